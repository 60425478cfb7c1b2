#pragma once

#include "ServerSide.h"

#include <string>

// A trigger on one of the shared tables that makes the next statements changing one company's
// rows fail with a given server error, as a Galera node refuses a change that lost its
// certification to another node's (1213), or a lock wait times out (1205), or a node leaves the
// cluster's primary component (1047). The statement is rolled back; how many failures are still
// to come is kept in a table that is not transactional, which that rollback leaves alone.
// Made through a session whose account may create triggers (the dev server's agent account may);
// removed when the object goes.
class ConflictTrigger {
public:
    // event: "UPDATE" or "DELETE".
    ConflictTrigger(ServerSide& admin, const std::string& table, const std::string& event,
                    const std::string& cnpj, unsigned code, int failures)
        : m_admin(admin), m_name("conflito_" + event.substr(0, 1) + "_" + cnpj) {
        m_admin.exec("CREATE TABLE IF NOT EXISTS conflitos_de_teste (gatilho VARCHAR(64) "
                     "PRIMARY KEY, restantes INT NOT NULL, codigo INT NOT NULL) ENGINE=MyISAM");
        m_admin.exec("REPLACE INTO conflitos_de_teste VALUES (" + m_admin.literal(m_name) + ", " +
                     std::to_string(failures) + ", " + std::to_string(code) + ")");
        m_admin.exec("DROP TRIGGER IF EXISTS " + m_name);
        const std::string name = m_admin.literal(m_name);
        m_admin.exec("CREATE TRIGGER " + m_name + " BEFORE " + event + " ON " + table +
                     " FOR EACH ROW BEGIN"
                     " DECLARE codigo INT DEFAULT 0;"
                     " IF OLD.CNPJ = " +
                     m_admin.literal(cnpj) +
                     " THEN"
                     "  SET codigo = COALESCE((SELECT c.codigo FROM conflitos_de_teste c"
                     "   WHERE c.gatilho = " +
                     name +
                     " AND c.restantes > 0), 0);"
                     "  IF codigo <> 0 THEN"
                     "   UPDATE conflitos_de_teste SET restantes = restantes - 1"
                     "    WHERE gatilho = " +
                     name +
                     ";"
                     "   SIGNAL SQLSTATE '40001' SET MESSAGE_TEXT = 'conflito de teste',"
                     "    MYSQL_ERRNO = codigo;"
                     "  END IF;"
                     " END IF;"
                     " END");
    }
    ConflictTrigger(const ConflictTrigger&) = delete;
    ConflictTrigger& operator=(const ConflictTrigger&) = delete;
    ~ConflictTrigger() {
        try {
            m_admin.exec("DROP TRIGGER IF EXISTS " + m_name);
            m_admin.exec("DELETE FROM conflitos_de_teste WHERE gatilho = " +
                         m_admin.literal(m_name));
        } catch (...) {
            // A test that failed already says why.
        }
    }

    // The failures still to come.
    long long Remaining() {
        return m_admin.count("SELECT restantes FROM conflitos_de_teste WHERE gatilho = " +
                             m_admin.literal(m_name));
    }

private:
    ServerSide& m_admin;
    std::string m_name;
};

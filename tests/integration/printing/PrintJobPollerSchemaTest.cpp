// The poller against jobs tables of other designs than dev/schema.sql's, each in a database of
// the test's own: whatever the key (or none) and the column types, every job is handed over once
// and exactly its own row is marked once.
#include "PollerFixture.h"
#include "ScratchDatabase.h"
#include "common/MessageTexts.h"
#include "os/GuidGenerator.h"
#include "printing/PrinterRegistry.h"
#include "printing/RemoteStatements.h"
#include "printing/database/DatabaseErrors.h"

#include <gmock/gmock.h>
#include <map>
#include <memory>

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The columns every jobs table has, the document among them.
const std::string kBaseColumns = "GUID VARCHAR(38) NOT NULL, CNPJ VARCHAR(14) NOT NULL, "
                                 "COMPUTADOR VARCHAR(64) NOT NULL, "
                                 "IMPRESSORA VARCHAR(255) NOT NULL DEFAULT '', ";
const std::string kDocumentColumns = "ARQUIVO LONGBLOB NULL, IMPRIMIR CHAR(1) NOT NULL DEFAULT 'S'";

class PrintJobPollerSchemaTest : public PollerFixture {
protected:
    void SetUp() override {
        PollerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // What the started program finds in the file its parameter line names (the last quoted
        // argument).
        launcher.onStart = [this] {
            const std::string& line = journal.back();
            const std::size_t open = line.rfind('"', line.size() - 2);
            handedOver.push_back(ReadFileBytes(line.substr(open + 1, line.size() - open - 2)));
        };
    }

    // A poller like the fixture's, on the scratch database.
    void Use(ScratchDatabase& database) {
        scratchStore = std::make_unique<RemotePrintStore>(database.Settings());
        scratchPoller = PollerWith(probe, *scratchStore);
        // Every document whose row is updated, in the order of the updates.
        database.Server().exec(
            "CREATE TABLE marcas (n INT NOT NULL AUTO_INCREMENT PRIMARY KEY, documento LONGBLOB)");
        database.Server().exec("CREATE TRIGGER registra_marca AFTER UPDATE ON impressoes_remotas "
                               "FOR EACH ROW INSERT INTO marcas (documento) VALUES (OLD.ARQUIVO)");
    }

    std::vector<std::string> Marked(ScratchDatabase& database) {
        std::vector<std::string> documents;
        for (const auto& row : database.Server().rows("SELECT documento FROM marcas ORDER BY n")) {
            documents.push_back(row[0].value_or("NULL"));
        }
        return documents;
    }

    static std::string Socket() { return AGENT_MARIADB_SOCKET; }

    std::vector<std::string> handedOver;
    std::unique_ptr<RemotePrintStore> scratchStore;
    std::unique_ptr<PrintJobPoller> scratchPoller;
};

struct Schema {
    const char* name;
    // The table's columns and keys, SQL: "#" stands for the base columns, "@" for the document's.
    std::string design;
    // The further columns' names and, per job, their values as SQL literals.
    std::string columns;
    std::vector<std::string> values;
    // Whether the three jobs share one GUID, so that only the further columns (or the key) tell
    // their rows apart.
    bool oneGuid;
};

TEST_F(PrintJobPollerSchemaTest, EveryJobIsHandedOverOnceAndOnlyItsRowIsMarked) {
    const Schema schemas[] = {
        {"BIGINT auto-increment key that is not the GUID",
         "ID BIGINT NOT NULL AUTO_INCREMENT, #@, PRIMARY KEY (ID)",
         "",
         {},
         true},
        {"key of two columns", "#@, PRIMARY KEY (CNPJ, GUID)", "", {}, false},
        {"no key at all", "#@", "", {}, false},
        {"no key, DOUBLE",
         "#@, VALOR DOUBLE",
         "VALOR",
         {"150.75", "150.75000000000003", "0.1"},
         true},
        {"no key, FLOAT", "#@, VALOR FLOAT", "VALOR", {"0.1", "0.10000001", "3.5"}, true},
        {"no key, DECIMAL beyond a double's digits",
         "#@, VALOR DECIMAL(30,10)",
         "VALOR",
         {"12345678901234.1234567890", "12345678901234.1234567891", "1.5"},
         true},
        {"no key, BIT", "#@, SINAIS BIT(5)", "SINAIS", {"b'101'", "b'110'", "b'1'"}, true},
        {"no key, DATETIME with microseconds",
         "#@, QUANDO DATETIME(6)",
         "QUANDO",
         {"'2024-02-29 13:14:15.123456'", "'2024-02-29 13:14:15.123457'", "'2024-02-29 13:14:15'"},
         true},
        {"no key, BIGINT UNSIGNED past a double's integers",
         "#@, NUMERO BIGINT UNSIGNED",
         "NUMERO",
         {"18446744073709551615", "9007199254740993", "9007199254740992"},
         true},
        {"no key, TEXT before and after the document, equal under the collation",
         "#NOTA TEXT, @, OBS TEXT",
         "NOTA, OBS",
         {"'ação', 'fim'", "'acao', 'fim'", "'AÇÃO', 'fim '"},
         true},
        {"no key, latin1 text",
         "#@, NOME VARCHAR(20) CHARACTER SET latin1",
         "NOME",
         {"'Ação'", "'ação'", "'acao'"},
         true},
        {"no key, NULL among the values",
         "#@, VALOR DOUBLE NULL",
         "VALOR",
         {"NULL", "0", "1"},
         true},
    };
    for (const Schema& schema : schemas) {
        SCOPED_TRACE(schema.name);
        std::string design = schema.design;
        design.replace(design.find('#'), 1, kBaseColumns);
        design.replace(design.find('@'), 1, kDocumentColumns);
        ScratchDatabase database(Socket(), design);
        Use(database);
        ServerSide& server = database.Server();
        const std::string extraNames = schema.columns.empty() ? "" : ", " + schema.columns;
        auto insert = [&](std::size_t job, const std::string& computer, const std::string& document,
                          const std::string& imprimir, const std::string& name) {
            const std::string guid = schema.oneGuid ? "{MESMO}" : "{" + name + "}";
            const std::string extraValues =
                schema.values.empty() ? "" : ", " + schema.values.at(job);
            server.exec("INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, "
                        "ARQUIVO, IMPRIMIR" +
                        extraNames + ") VALUES (" + server.literal(guid) + ", " +
                        server.literal(m_cnpj) + ", " + server.literal(computer) + ", 'Balcao', " +
                        (document.empty() ? std::string("NULL") : server.literal(document)) +
                        ", '" + imprimir + "'" + extraValues + ")");
        };
        std::vector<std::string> documents;
        for (std::size_t job = 0; job < 3; ++job) {
            documents.push_back(std::string(schema.name) + " / documento " + std::to_string(job));
            insert(job, "PC-A", documents.back(), "S", "JOB-" + std::to_string(job));
        }
        // Rows the cycles must leave alone: another computer's pending job with the first job's
        // values, and an earlier printed job with the second one's.
        insert(0, "PC-B", "de outro computador", "S", "OUTRO");
        insert(1, "PC-A", "", "N", "FEITO");
        handedOver.clear();
        alerta.shown.clear();
        alertaErro.shown.clear();
        // The first job fails once and is printed after the others: its row is still pending
        // when theirs are marked, so a mark that took another row for its own would show.
        launcher.failuresToCome = 1;

        scratchPoller->TimerEnviaMsgTimer();
        for (int later = 0; later < 2; ++later) {
            clock.Advance(PrintJobLedger::kLongestPause);
            scratchPoller->TimerEnviaMsgTimer();
        }

        ASSERT_EQ(alertaErro.shown.size(), 1U) << alertaErro.shown.back().text;
        EXPECT_THAT(alertaErro.shown[0].text, testing::StartsWith("falha de teste"));
        EXPECT_THAT(handedOver, ElementsAreArray({documents[1], documents[2], documents[0]}));
        // Each mark reached the row just printed, once.
        EXPECT_THAT(Marked(database), ElementsAreArray(handedOver));
        EXPECT_EQ(alerta.shown.size(), 3U);
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE COMPUTADOR = 'PC-A' "
                               "AND IMPRIMIR = 'N' AND ARQUIVO IS NULL"),
                  4);
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE COMPUTADOR = 'PC-B' "
                               "AND IMPRIMIR = 'S' AND ARQUIVO = 'de outro computador'"),
                  1);
        scratchPoller.reset();
        scratchStore.reset();
    }
}

// While the server refuses the mark (the UPDATE privilege taken away), the document is not handed
// over again: each cycle retries the mark alone, and the first one the server accepts completes
// the job.
TEST_F(PrintJobPollerSchemaTest, AMarkRefusedForAWhileLandsWithoutAReprint) {
    ScratchDatabase database(Socket(), kBaseColumns + kDocumentColumns + ", PRIMARY KEY (GUID)");
    Use(database);
    ServerSide& server = database.Server();
    server.exec("INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO) "
                "VALUES ('{NOTA}', " +
                server.literal(m_cnpj) + ", 'PC-A', 'Balcao', 'nota fiscal')");
    database.Revoke("UPDATE", "impressoes_remotas");

    for (int cycle = 0; cycle < 4; ++cycle) {
        scratchPoller->TimerEnviaMsgTimer();
        clock.Advance(std::chrono::seconds(1));
    }

    EXPECT_THAT(handedOver, ElementsAreArray({"nota fiscal"}));
    EXPECT_THAT(alerta.shown, IsEmpty());
    ASSERT_EQ(alertaErro.shown.size(), 4U);
    EXPECT_THAT(alertaErro.shown[0].text, testing::HasSubstr("UPDATE"));
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE IMPRIMIR = 'S'"), 1);
    EXPECT_EQ(scratchPoller->Ledger().Remembered(), 1U);

    database.Grant("UPDATE", "impressoes_remotas");
    journal.clear();
    scratchPoller->TimerEnviaMsgTimer();

    EXPECT_THAT(handedOver, ElementsAreArray({"nota fiscal"}));
    EXPECT_THAT(journal, ElementsAreArray({"timer off", "alerta Registro impresso com sucesso",
                                           "timer on 1000"}));
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE IMPRIMIR = 'N' AND "
                           "ARQUIVO IS NULL"),
              1);
    EXPECT_EQ(scratchPoller->Ledger().Remembered(), 0U);
    EXPECT_THAT(Marked(database), ElementsAreArray({"nota fiscal"}));
}

// The server side changes another column of a job while the agent prints it. With a key the mark
// still finds the row; without one the row's values were its identity, so the mark finds nothing
// and the next cycle reads what looks like a new job: it is known by its GUID, marked alone and
// not printed again.
TEST_F(PrintJobPollerSchemaTest, AJobChangedBetweenReadAndMarkIsPrintedOnce) {
    struct Design {
        const char* name;
        std::string columns;
        const char* change;
    };
    const Design designs[] = {
        {"key on the GUID", kBaseColumns + kDocumentColumns + ", PRIMARY KEY (GUID)",
         "UPDATE impressoes_remotas SET IMPRESSORA = 'Balcao 2'"},
        {"no key, the printer changed", kBaseColumns + kDocumentColumns,
         "UPDATE impressoes_remotas SET IMPRESSORA = 'Balcao 2'"},
        {"no key, a column of the server side's own changed",
         kBaseColumns + kDocumentColumns + ", SITUACAO VARCHAR(20) NULL",
         "UPDATE impressoes_remotas SET SITUACAO = 'enviado'"},
    };
    for (const Design& design : designs) {
        SCOPED_TRACE(design.name);
        ScratchDatabase database(Socket(), design.columns);
        Use(database);
        ServerSide& server = database.Server();
        server.exec("INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO) "
                    "VALUES ('{NOTA}', " +
                    server.literal(m_cnpj) + ", 'PC-A', 'Balcao', 'nota fiscal')");
        handedOver.clear();
        alerta.shown.clear();
        const auto record = launcher.onStart;
        launcher.onStart = [&] {
            record();
            server.exec(design.change);
        };

        for (int cycle = 0; cycle < 3; ++cycle) {
            scratchPoller->TimerEnviaMsgTimer();
            clock.Advance(std::chrono::seconds(1));
        }

        EXPECT_THAT(handedOver, ElementsAreArray({"nota fiscal"}));
        EXPECT_EQ(alerta.shown.size(), 1U);
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE IMPRIMIR = 'N' AND "
                               "ARQUIVO IS NULL"),
                  1);
        EXPECT_EQ(scratchPoller->Ledger().Remembered(), 0U);
        launcher.onStart = record;
        scratchPoller.reset();
        scratchStore.reset();
    }
}

// The grants the deployment guide lists, table by table: SELECT, INSERT and DELETE on the printers,
// SELECT, DELETE and UPDATE of ARQUIVO and IMPRIMIR on the jobs. With them every statement the
// agent sends goes through (registration, polling and marking, the tray's deletions); without any
// one of them a step is refused, so none is more than it needs. (AgentAccountGuideTest runs the
// guide's own statements.)
TEST_F(PrintJobPollerSchemaTest, TheGuidesLeastPrivilegesAreEnoughAndEachIsNeeded) {
    struct Grant {
        const char* privilege;
        const char* table;
        // The statement the server names when it refuses for want of it.
        const char* command;
    };
    const char* const kMarkColumns = "UPDATE (ARQUIVO, IMPRIMIR)";
    const Grant guide[] = {
        {"SELECT", "impressoras_remotas", "SELECT"},    {"INSERT", "impressoras_remotas", "INSERT"},
        {"DELETE", "impressoras_remotas", "DELETE"},    {"SELECT", "impressoes_remotas", "SELECT"},
        {kMarkColumns, "impressoes_remotas", "UPDATE"}, {"DELETE", "impressoes_remotas", "DELETE"}};
    // The scratch database's grants narrowed to the guide's.
    const auto narrow = [&](ScratchDatabase& database) {
        database.Revoke("UPDATE", "impressoras_remotas");
        database.Revoke("INSERT", "impressoes_remotas");
        database.Revoke("UPDATE", "impressoes_remotas");
        database.Grant(kMarkColumns, "impressoes_remotas");
    };
    // The database is the test's own: counting GUIDs cannot meet anyone else's.
    class Guids : public GuidGenerator {
    public:
        std::optional<Bytes> Generate() override {
            Bytes bytes{};
            bytes[15] = ++m_next;
            return bytes;
        }

    private:
        unsigned char m_next = 0;
    } guids;

    // Everything the agent does to the tables, in the order a day's use might; the first refusal
    // ends it and is returned.
    const auto useEveryStatement = [&](ScratchDatabase& database) -> std::string {
        Use(database);
        handedOver.clear();
        database.Server().exec("INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, "
                               "IMPRESSORA, ARQUIVO) VALUES ('{NOTA}', " +
                               database.Server().literal(m_cnpj) +
                               ", 'PC-A', 'Balcao', 'nota fiscal')");
        PrinterRegistry registry(*scratchStore, parametros, printSystem, guids);
        const auto forCompany = [&](const char* statement) {
            scratchStore->DBConexaoServidorMobile.Open();
            scratchStore->db_aux.Close();
            scratchStore->db_aux.SetSQL(statement);
            scratchStore->db_aux.ParamByName("CNPJ") = m_cnpj;
            scratchStore->db_aux.ExecSQL();
            scratchStore->DBConexaoServidorMobile.Close();
        };
        try {
            registry.RegistrarImpressoras();
            registry.RegistrarImpressoras(); // the second time deletes the first one's rows
            alertaErro.shown.clear();
            scratchPoller->TimerEnviaMsgTimer();
            if (!alertaErro.shown.empty()) {
                return alertaErro.shown.front().text;
            }
            forCompany(remote_statements::kApagarImpressoes);
            registry.RemoverImpressoras();
            forCompany(remote_statements::kApagarImpressoras);
        } catch (const DatabaseError& error) {
            return error.what();
        }
        return "";
    };

    {
        SCOPED_TRACE("the guide's grants");
        ScratchDatabase database(Socket(),
                                 kBaseColumns + kDocumentColumns + ", PRIMARY KEY (GUID)");
        narrow(database);
        EXPECT_EQ(useEveryStatement(database), "");
        EXPECT_THAT(handedOver, ElementsAreArray({"nota fiscal"}));
        EXPECT_EQ(database.Server().count("SELECT COUNT(*) FROM impressoes_remotas"), 0);
        EXPECT_EQ(database.Server().count("SELECT COUNT(*) FROM impressoras_remotas"), 0);
        scratchPoller.reset();
        scratchStore.reset();
    }
    for (const Grant& missing : guide) {
        SCOPED_TRACE(std::string("without ") + missing.privilege + " on " + missing.table);
        ScratchDatabase database(Socket(),
                                 kBaseColumns + kDocumentColumns + ", PRIMARY KEY (GUID)");
        narrow(database);
        database.Revoke(missing.privilege, missing.table);
        const std::string refusal = useEveryStatement(database);
        EXPECT_THAT(refusal, HasSubstr(std::string(missing.command) + " command denied"));
        EXPECT_THAT(refusal, HasSubstr(missing.table));
        scratchPoller.reset();
        scratchStore.reset();
    }
}

} // namespace

// The agent's login set up on the local MariaDB exactly as docs/deployment.md says, its statements
// read from the guide itself: the agent still publishes its printers, prints and marks its jobs and
// clears its queue and printer list, while the same login cannot forge a job for any company.
#include "GuideDeployment.h"
#include "PollerFixture.h"
#include "common/MessageTexts.h"
#include "support/FileContent.h"
#include "unit/TrayCommandsRig.h"

#include <gmock/gmock.h>
#include <initializer_list>
#include <stdexcept>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const char kRefusedByTrigger[] = "A conta do agente de impressão só pode marcar um trabalho como "
                                 "impresso (IMPRIMIR='N', ARQUIVO=NULL).";

// How a deployment came by its grants and trigger, each from the guide's own statements.
struct Deployment {
    const char* name;
    std::vector<std::string> statements;
    // Whether the agent's login may update ARQUIVO and IMPRIMIR only, or every column.
    bool columnGrants;
};

// The account as deployments made it before the trigger: UPDATE on the whole jobs table.
const std::vector<std::string> kEarlierAccount = {
    "CREATE USER 'agente'@'%' IDENTIFIED BY '...' REQUIRE SSL",
    "GRANT SELECT, INSERT, DELETE ON impressao_remota.impressoras_remotas TO 'agente'@'%'",
    "GRANT SELECT, UPDATE, DELETE ON impressao_remota.impressoes_remotas TO 'agente'@'%'"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

std::vector<Deployment> Deployments() {
    const auto guide = &GuideDeployment::GuideStatements;
    return {
        {"a new deployment", Joined({guide("schema"), guide("account"), guide("trigger")}), true},
        {"a deployment made with the earlier grants, upgraded",
         Joined({guide("schema"), kEarlierAccount, guide("upgrade"), guide("trigger")}), true},
        {"the trigger alone, over the earlier grants",
         Joined({guide("schema"), kEarlierAccount, guide("trigger")}), false},
    };
}

class AgentAccountGuideTest : public PollerFixture {
protected:
    static std::string Socket() { return AGENT_MARIADB_SOCKET; }

    // The jobs table, whole, in a fixed order.
    static std::vector<std::vector<std::optional<std::string>>> Jobs(ServerSide& server) {
        return server.rows("SELECT GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR FROM "
                           "impressoes_remotas ORDER BY GUID");
    }

    static long long Count(ServerSide& server, const char* table, const std::string& cnpj) {
        return server.count(std::string("SELECT COUNT(*) FROM ") + table +
                            " WHERE CNPJ = " + server.literal(cnpj));
    }
};

TEST_F(AgentAccountGuideTest, TheAgentStillRegistersPrintsMarksAndClearsUnderTheGuidesStatements) {
    for (const Deployment& d : Deployments()) {
        SCOPED_TRACE(d.name);
        GuideDeployment deployment(Socket(), d.statements);
        ServerSide& server = deployment.Server();
        server.insertJob("impressoes_remotas", guid("nota"), m_cnpj, "PC-A", "nota fiscal", "S",
                         "Balcao");
        server.insertJob("impressoes_remotas", guid("outra"), m_otherCnpj, "PC-A",
                         "de outra empresa", "S", "Balcao");
        server.insertPrinter(guid("impressora-outra"), m_otherCnpj, "PC-A", "Balcao");
        TrayCommandsRig rig(deployment.AgentSettings());
        rig.parametros.CNPJ = m_cnpj;
        rig.parametros.Computador = "PC-A";
        std::filesystem::create_directory(rig.work.path() / "PDF");
        const auto agentPoller = PollerWith(probe, rig.store);
        alerta.shown.clear();
        alertaErro.shown.clear();

        // Publishing twice: the second time deletes the first one's rows.
        rig.registry.RegistrarImpressoras();
        rig.registry.RegistrarImpressoras();
        EXPECT_EQ(Count(server, "impressoras_remotas", m_cnpj), 2);

        agentPoller->TimerEnviaMsgTimer();
        EXPECT_THAT(alertaErro.shown, IsEmpty());
        EXPECT_EQ(alerta.shown.size(), 1U);
        EXPECT_EQ(ReadFileBytes(rig.work.path() / "PDF" / (guid("nota") + ".pdf")), "nota fiscal");
        EXPECT_EQ(server.count("SELECT COUNT(*) FROM impressoes_remotas WHERE GUID = " +
                               server.literal(guid("nota")) +
                               " AND IMPRIMIR = 'N' AND ARQUIVO IS NULL"),
                  1);

        rig.commands.l1Click();
        rig.commands.L2Click();
        EXPECT_THAT(rig.alertaErro.shown, IsEmpty());
        EXPECT_THAT(rig.boxes.Shown(),
                    ElementsAre(texts::kQueueCleared, texts::kPrinterListCleared));
        EXPECT_EQ(Count(server, "impressoes_remotas", m_cnpj), 0);
        EXPECT_EQ(Count(server, "impressoras_remotas", m_cnpj), 0);
        EXPECT_EQ(Count(server, "impressoes_remotas", m_otherCnpj), 1);
        EXPECT_EQ(Count(server, "impressoras_remotas", m_otherCnpj), 1);

        rig.registry.RegistrarImpressoras();
        EXPECT_EQ(Count(server, "impressoras_remotas", m_cnpj), 2);
        rig.commands.S1Click();
        EXPECT_EQ(Count(server, "impressoras_remotas", m_cnpj), 0);
        EXPECT_EQ(rig.application.terminations, 1);
    }
}

// What the agent's login may not do to any company's jobs, and what the business application's
// own account still may: the same statements, on the same rows.
TEST_F(AgentAccountGuideTest, TheAgentsLoginCannotForgeAJobAndTheApplicationsAccountCan) {
    // Rows of this company and another, printed and waiting.
    const std::string printed = guid("impresso");
    const std::string pending = guid("pendente");
    const std::string otherPrinted = guid("outra-impresso");
    const std::string otherPending = guid("outra-pendente");
    const auto placeRows = [&](ServerSide& server) {
        server.exec("DELETE FROM impressoes_remotas");
        server.insertJob("impressoes_remotas", printed, m_cnpj, "PC-A", std::nullopt, "N",
                         "Balcao");
        server.insertJob("impressoes_remotas", pending, m_cnpj, "PC-A", "nota fiscal", "S",
                         "Balcao");
        server.insertJob("impressoes_remotas", otherPrinted, m_otherCnpj, "PC-B", std::nullopt, "N",
                         "Caixa");
        server.insertJob("impressoes_remotas", otherPending, m_otherCnpj, "PC-B",
                         "de outra empresa", "S", "Caixa");
    };
    const auto where = [&](const std::string& guidText) {
        return " WHERE GUID = '" + guidText + "'";
    };
    const std::string update = "UPDATE impressoes_remotas SET ";

    struct Forgery {
        const char* name;
        std::string statement;
        // Whether it assigns a column beside ARQUIVO and IMPRIMIR, which the column grants
        // already refuse.
        bool otherColumns;
    };
    const Forgery forgeries[] = {
        {"a printed row rewritten into a new job for another company's computer",
         update + "CNPJ = '" + m_otherCnpj + "', COMPUTADOR = 'PC-X', ARQUIVO = 'forjado', " +
             "IMPRIMIR = 'S'" + where(printed),
         true},
        {"a printed row given a document again",
         update + "ARQUIVO = 'forjado', IMPRIMIR = 'S'" + where(printed), false},
        {"IMPRIMIR set back to 'S'", update + "IMPRIMIR = 'S'" + where(printed), false},
        {"every printed row of every company set back to 'S' at once",
         update + "ARQUIVO = 'forjado', IMPRIMIR = 'S' WHERE IMPRIMIR = 'N'", false},
        {"a waiting job's document replaced", update + "ARQUIVO = 'forjado'" + where(pending),
         false},
        {"a waiting job's document replaced as it is marked",
         update + "ARQUIVO = 'forjado', IMPRIMIR = 'N'" + where(pending), false},
        {"a waiting job sent to another printer", update + "IMPRESSORA = 'Outra'" + where(pending),
         true},
        // With the mark itself, so that only the trigger's look at the row's own columns can
        // tell them from the agent's mark.
        {"a job moved to another printer as it is marked",
         update + "IMPRESSORA = 'Outra', ARQUIVO = NULL, IMPRIMIR = 'N'" + where(pending), true},
        {"a job moved to another computer as it is marked",
         update + "COMPUTADOR = 'PC-X', ARQUIVO = NULL, IMPRIMIR = 'N'" + where(pending), true},
        {"a job moved to another company as it is marked",
         update + "CNPJ = '" + m_otherCnpj + "', ARQUIVO = NULL, IMPRIMIR = 'N'" + where(pending),
         true},
        {"a job's GUID changed as it is marked",
         update + "GUID = '{forjado}', ARQUIVO = NULL, IMPRIMIR = 'N'" + where(pending), true},
    };

    // What the login still may do, as the guide says: mark again what is printed (the agent does
    // when it cannot tell whether its mark arrived), mark or delete another company's job.
    struct Allowed {
        const char* name;
        std::string statement;
        // Counts 1 afterwards.
        std::string check;
    };
    const std::string jobs = "SELECT COUNT(*) FROM impressoes_remotas";
    const Allowed allowed[] = {
        {"a printed job marked again", update + "ARQUIVO = NULL, IMPRIMIR = 'N'" + where(printed),
         jobs + where(printed) + " AND IMPRIMIR = 'N' AND ARQUIVO IS NULL"},
        {"another company's waiting job marked printed",
         update + "ARQUIVO = NULL, IMPRIMIR = 'N'" + where(otherPending),
         jobs + where(otherPending) + " AND IMPRIMIR = 'N' AND ARQUIVO IS NULL"},
        {"another company's job deleted", "DELETE FROM impressoes_remotas" + where(otherPending),
         "SELECT COUNT(*) = 0 FROM impressoes_remotas" + where(otherPending)},
    };

    for (const Deployment& d : Deployments()) {
        SCOPED_TRACE(d.name);
        GuideDeployment deployment(Socket(), d.statements);
        ServerSide& server = deployment.Server();
        const auto agent = ServerSide::Login(deployment.AgentSettings());
        const auto application = ServerSide::Login(deployment.ApplicationSettings());

        for (const Forgery& forgery : forgeries) {
            SCOPED_TRACE(forgery.name);
            placeRows(server);
            const auto before = Jobs(server);
            try {
                agent->exec(forgery.statement);
                ADD_FAILURE() << "the agent's login was let through";
            } catch (const std::runtime_error& refusal) {
                if (d.columnGrants && forgery.otherColumns) {
                    EXPECT_THAT(refusal.what(), HasSubstr("UPDATE command denied"));
                    EXPECT_THAT(refusal.what(), HasSubstr("for column"));
                } else {
                    EXPECT_THAT(refusal.what(), HasSubstr(kRefusedByTrigger));
                }
            }
            EXPECT_EQ(Jobs(server), before);

            application->exec(forgery.statement);
            EXPECT_NE(Jobs(server), before) << "the business application was held";
        }

        placeRows(server);
        EXPECT_THAT(agent->rows("SELECT ARQUIVO FROM impressoes_remotas" + where(otherPending)),
                    ElementsAre(ElementsAre(std::optional<std::string>("de outra empresa"))));
        for (const Allowed& change : allowed) {
            SCOPED_TRACE(change.name);
            agent->exec(change.statement);
            EXPECT_EQ(server.count(change.check), 1);
        }
    }
}

} // namespace

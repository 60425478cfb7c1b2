#include "PollerFixture.h"
#include "common/ErrorLog.h"
#include "common/MessageTexts.h"
#include "os/OutputFile.h"
#include "printing/RemoteStatements.h"

#include <functional>
#include <gmock/gmock.h>
#include <set>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

using namespace poller_expectations;

namespace {

class PrintJobPollerTest : public PollerFixture {};

// With no job pending the cycle shows nothing; its session ends with it unless it is kept.
TEST_F(PrintJobPollerTest, NoPendingJobShowsNothingAndEndsOrKeepsTheSession) {
    insertJob("feito", "pdf");
    m_server->exec("UPDATE impressoes_remotas SET IMPRIMIR = 'N' WHERE GUID = " +
                   m_server->literal(guid("feito")));
    m_server->insertJob("impressoes_remotas", guid("outro"), m_cnpj, "PC-B", "pdf", "S");

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000"));
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());
    EXPECT_FALSE(store.db_busca_impressao.Active());
    EXPECT_EQ(jobState(guid("outro")), Pending("pdf"));
}

// One cycle prints every pending job in the order the query gives; each program finds the spool
// files written so far, byte for byte, in the fixture's accented working folder.
TEST_F(PrintJobPollerTest, PrintsEveryPendingJobInQueryOrderInOneCycle) {
    // Each document holds every byte value, CR LF and Ctrl-Z among them, which a file written in
    // text mode would change or cut short.
    const auto document = [](const std::string& job) {
        std::string bytes = "%PDF-1.4\r\n" + job.substr(job.size() - 2, 1);
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
        return bytes + "\r\n\x1a%%EOF\n";
    };
    insertJob("b", document("b}"));
    insertJob("c", document("c}"));
    insertJob("a", document("a}"));
    std::vector<std::string> order;
    for (const auto& row : m_server->rows(
             "SELECT GUID FROM impressoes_remotas WHERE CNPJ = " + m_server->literal(m_cnpj) +
             " AND COMPUTADOR = 'PC-A' AND IMPRIMIR = 'S'")) {
        order.push_back(*row.front());
    }
    ASSERT_EQ(order.size(), 3U);
    // What each started program finds in the spool folder.
    std::vector<std::set<std::string>> handedOver;
    launcher.onStart = [&] {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "PDF")) {
            files.insert(Utf8FromPath(entry.path().filename()) + ": " +
                         ReadFileBytes(entry.path()));
        }
        handedOver.push_back(files);
    };

    poller.TimerEnviaMsgTimer();

    std::vector<std::string> expected{"timer off"};
    std::vector<std::set<std::string>> expectedHandOver;
    std::set<std::string> written;
    for (const auto& job : order) {
        expected.insert(expected.end(), {"default Balcao", "sleep 500", sumatraLine(job),
                                         "sleep 500", "alerta Registro impresso com sucesso"});
        written.insert(job + ".pdf: " + document(job));
        expectedHandOver.push_back(written);
    }
    expected.push_back("timer on 1000");
    EXPECT_THAT(journal, ElementsAreArray(expected));
    // APAGAR "N": every file stays, so each start finds the files of the jobs so far.
    EXPECT_EQ(handedOver, expectedHandOver);
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted, kPrinted, kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    for (const auto& job : order) {
        SCOPED_TRACE(job);
        EXPECT_EQ(jobState(job), kDone);
        EXPECT_EQ(ReadFileBytes(spoolFile(job)), document(job));
    }
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

// The waits around each back-end, and the delete, for each APAGAR value and each program.
TEST_F(PrintJobPollerTest, WaitsAndDeleteFollowTheSettings) {
    struct Case {
        const char* sumatra;
        const char* adobe;
        const char* apagar;
        bool deleted;
    };
    const Case cases[] = {
        {"S", "N", "S", true}, {"S", "N", "s", false}, {"S", "N", "", false},
        {"", "S", "N", false}, {"N", "", "S", true},   {"N", "S", "s", false},
    };
    int number = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("SUMATRA=\"") + row.sumatra + "\" ADOBE=\"" + row.adobe +
                     "\" APAGAR=\"" + row.apagar + "\"");
        parametros.Sumatra = row.sumatra;
        parametros.Adobe = row.adobe;
        parametros.Apagar = row.apagar;
        const std::string name = "w" + std::to_string(++number);
        insertJob(name, "pdf " + name);
        processes.entries = {{700, "/opt/acrobat/Acrobat.exe"}};
        journal.clear();
        alerta.shown.clear();

        poller.TimerEnviaMsgTimer();

        const std::string job = guid(name);
        std::vector<std::string> expected{"timer off", "default Balcao", "sleep 500"};
        if (row.sumatra == std::string("S") || row.sumatra == std::string()) {
            expected.push_back(sumatraLine(job));
        } else {
            expected.insert(expected.end(),
                            {"print " + Utf8FromPath(spoolFile(job)) + " on Balcao", "sleep 5000",
                             "close Adobe Acrobat DC (32 bits)", "terminate 700"});
        }
        expected.push_back("sleep 500");
        if (row.deleted) {
            expected.push_back("sleep 1500");
        }
        expected.insert(expected.end(), {"alerta Registro impresso com sucesso", "timer on 1000"});
        EXPECT_THAT(journal, ElementsAreArray(expected));
        EXPECT_EQ(std::filesystem::exists(spoolFile(job)), !row.deleted);
        EXPECT_EQ(jobState(job), kDone);
        EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    }
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}

// A job the agent must not or cannot print fails the cycle: the error is logged and shown, the
// timer runs again at one second, and the job stays pending with its document.
TEST_F(PrintJobPollerTest, ARefusedJobStaysPendingAndTakesTheErrorPath) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;            // the start of the notice's text
        std::vector<std::string> steps; // between "timer off" and "timer on 1000"
        bool spoolFileLeft;
    };
    const Case cases[] = {
        {"unknown printer",
         [this] { insertJob("j", "pdf", "Fiscal"); },
         "A impressora \"Fiscal\" não está instalada",
         {},
         false},
        {"no program selected",
         [this] {
             parametros.Sumatra = "s";
             parametros.Adobe = "N";
             insertJob("j", "pdf");
         },
         "Nenhum programa de impressão selecionado (SUMATRA e ADOBE)",
         {},
         false},
        {"program missing",
         [this] {
             launcher.failure = "SumatraPDF.exe não encontrado";
             insertJob("j", "pdf");
         },
         "SumatraPDF.exe não encontrado",
         {"default Balcao", "sleep 500"},
         true},
        {"document refused",
         [this] {
             parametros.Sumatra = "N";
             parametros.Adobe = "S";
             printSystem.refusal = "Documento recusado";
             insertJob("j", "pdf");
         },
         "Documento recusado",
         {"default Balcao", "sleep 500"},
         true},
        {"no PDF folder",
         [this] {
             std::filesystem::remove(folder.path() / "PDF");
             insertJob("j", "pdf");
         },
         "Não foi possível gravar o arquivo",
         {"default Balcao"},
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        removeRows();
        journal.clear();
        alertaErro.shown.clear();
        std::filesystem::remove_all(folder.path() / "PDF");
        std::filesystem::create_directory(folder.path() / "PDF");
        std::filesystem::remove(logFile());
        parametros.Sumatra = "S";
        parametros.Adobe = "N";
        launcher.failure.reset();
        printSystem.refusal.reset();
        printSystem.defaultPrinter = "PDF";
        // Each case's job has the same key: the previous case's pause must be over.
        clock.Advance(PrintJobLedger::kLongestPause);
        row.arrange();

        poller.TimerEnviaMsgTimer();

        // The job's own failure is reported at once; the cycle then ends as any other.
        std::vector<std::string> expected{"timer off"};
        expected.insert(expected.end(), row.steps.begin(), row.steps.end());
        expected.insert(expected.end(), {"alertaErro Erro ao imprimir registro", "timer on 1000"});
        EXPECT_THAT(journal, ElementsAreArray(expected));
        ASSERT_EQ(alertaErro.shown.size(), 1U);
        EXPECT_EQ(alertaErro.shown[0].caption, texts::kPrintFailedCaption);
        EXPECT_THAT(alertaErro.shown[0].text, StartsWith(row.message));
        EXPECT_EQ(ReadFileBytes(logFile()),
                  "Erro -> " + ToLocaleCharset(alertaErro.shown[0].text) + "\r\n");
        EXPECT_THAT(alerta.shown, IsEmpty());
        EXPECT_EQ(jobState(guid("j")), Pending("pdf"));
        EXPECT_EQ(std::filesystem::exists(spoolFile(guid("j"))), row.spoolFileLeft);
    }
}

TEST_F(PrintJobPollerTest, AnUnsafeGuidIsRefusedBeforeAnythingIsTouched) {
    const std::string outside = "../" + m_cnpj;
    m_server->insertJob("impressoes_remotas", outside, m_cnpj, "PC-A", "pdf", "S", "Balcao");

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "alertaErro Erro ao imprimir registro", "timer on 1000"));
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(alertaErro.shown[0].text, "O GUID \"" + outside +
                                            "\" não serve como nome de arquivo: contém "
                                            "separador de caminho");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / (m_cnpj + ".pdf")));
    EXPECT_EQ(printSystem.defaultPrinter, "PDF");
    EXPECT_EQ(jobState(outside), Pending("pdf"));
}

// A failed job is tried again once its pause is over; the cycles in between pass it over.
TEST_F(PrintJobPollerTest, AFailedJobIsRetriedAfterItsPause) {
    insertJob("j", "pdf");
    launcher.failure = "SumatraPDF.exe não encontrado";
    poller.TimerEnviaMsgTimer();
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());

    launcher.failure.reset();
    journal.clear();
    clock.Advance(PrintJobLedger::kFirstPause - std::chrono::milliseconds(1));
    poller.TimerEnviaMsgTimer();
    EXPECT_THAT(journal, ElementsAre("timer off", "timer on 1000"));
    EXPECT_EQ(jobState(guid("j")), Pending("pdf"));

    journal.clear();
    clock.Advance(std::chrono::milliseconds(1));
    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "default Balcao", "sleep 500", sumatraLine(guid("j")),
                            "sleep 500", "alerta Registro impresso com sucesso", "timer on 1000"));
    EXPECT_EQ(jobState(guid("j")), kDone);
    EXPECT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());
}

TEST_F(PrintJobPollerTest, AnEmptyPrinterKeepsTheCurrentDefault) {
    printSystem.defaultPrinter = "Balcao";
    insertJob("j", "pdf", "");

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "sleep 500", sumatraLine(guid("j"), ""), "sleep 500",
                            "alerta Registro impresso com sucesso", "timer on 1000"));
    EXPECT_EQ(printSystem.defaultPrinter, "Balcao");
    EXPECT_EQ(jobState(guid("j")), kDone);
}

// An empty document, NULL or no bytes, has nothing to print and the print system refuses it: on
// either program its empty spool file is written on the job's printer and the job is marked, but
// nothing is handed over; APAGAR still removes the file.
TEST_F(PrintJobPollerTest, AnEmptyDocumentIsMarkedWithoutBeingHandedOver) {
    struct Case {
        const char* name;
        std::optional<std::string> document;
        const char* sumatra;
        const char* adobe;
        const char* apagar;
    };
    const Case cases[] = {
        {"NULL, SumatraPDF", std::nullopt, "S", "N", "N"},
        {"'', SumatraPDF", std::string(), "S", "N", "N"},
        {"NULL, Acrobat", std::nullopt, "N", "S", "N"},
        {"'', Acrobat, deleted", std::string(), "N", "S", "S"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parametros.Sumatra = c.sumatra;
        parametros.Adobe = c.adobe;
        parametros.Apagar = c.apagar;
        const std::string name = "vazio" + std::to_string(++number);
        insertJob(name, c.document);
        const bool deleted = c.apagar == std::string("S");
        journal.clear();
        alerta.shown.clear();

        poller.TimerEnviaMsgTimer();

        const std::string job = guid(name);
        std::vector<std::string> expected{"timer off", "default Balcao", "sleep 500", "sleep 500"};
        if (deleted) {
            expected.push_back("sleep 1500");
        }
        expected.insert(expected.end(), {"alerta Registro impresso com sucesso", "timer on 1000"});
        EXPECT_THAT(journal, ElementsAreArray(expected));
        if (!deleted) {
            EXPECT_EQ(ReadFileBytes(spoolFile(job)), "");
        }
        EXPECT_EQ(std::filesystem::exists(spoolFile(job)), !deleted);
        EXPECT_EQ(jobState(job), kDone);
        EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    }
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}

// The server drops the session while the document is printing (a restart, a dropped link): the
// mark is made at once on a fresh session, without a second hand-over, and the jobs after it,
// whose cursor went with the old session, wait for the next cycle.
TEST_F(PrintJobPollerTest, AMarkWhoseSessionWasDroppedIsMadeOnAFreshOne) {
    insertJob("a", "pdf a");
    insertJob("b", "pdf b");
    std::vector<std::string> handedOver;
    launcher.onStart = [&] {
        handedOver.push_back(journal.back());
        if (handedOver.size() == 1) {
            m_server->exec("KILL " + std::to_string(store.DBConexaoServidorMobile.SessionId()));
        }
    };

    poller.TimerEnviaMsgTimer();

    ASSERT_EQ(handedOver.size(), 1U);
    const bool aFirst = jobState(guid("a")) == kDone;
    const std::string first = guid(aFirst ? "a" : "b");
    const std::string second = guid(aFirst ? "b" : "a");
    EXPECT_EQ(jobState(first), kDone) << "the mark was not made on a fresh session";
    EXPECT_EQ(jobState(second), Pending(aFirst ? "pdf b" : "pdf a"));
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_EQ(journal.back(), "timer on 1000");

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(handedOver.size(), 2U) << "a job was handed over twice or not at all";
    EXPECT_EQ(jobState(second), kDone);
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted, kPrinted));
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}

// A request to end the agent that comes while a job prints (SIGTERM at the session's end) lets
// that job finish and be marked; the cycle begins no further job, which stays pending for the next
// run, and leaves the timer off. A tick that comes afterwards begins no cycle.
TEST_F(PrintJobPollerTest, AStopRequestLetsTheJobInHandFinishAndBeginsNoOther) {
    insertJob("a", "pdf a");
    insertJob("b", "pdf b");
    insertJob("c", "pdf c");
    int handedOver = 0;
    launcher.onStart = [&] {
        ++handedOver;
        stop.Request();
    };

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(handedOver, 1);
    int marked = 0;
    for (const char* job : {"a", "b", "c"}) {
        const auto state = jobState(guid(job));
        if (state == kDone) {
            ++marked;
        } else {
            EXPECT_EQ(state, Pending(std::string("pdf ") + job)) << job;
        }
    }
    EXPECT_EQ(marked, 1) << "the job in hand was not marked, or a later one was begun";
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_EQ(journal.back(), "alerta Registro impresso com sucesso") << "the timer went on";
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(store.DBConexaoServidorMobile.Connected(), keptSession());

    journal.clear();
    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(journal, ElementsAre("timer off"));
    EXPECT_EQ(handedOver, 1);
}

TEST_F(PrintJobPollerTest, AnEmptyGuidIsSpooledAsDotPdf) {
    m_server->insertJob("impressoes_remotas", "", m_cnpj, "PC-A", "sem nome", "S", "Balcao");

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(ReadFileBytes(folder.path() / "PDF" / ".pdf"), "sem nome");
    EXPECT_EQ(jobState(""), kDone);
    EXPECT_THAT(alertaErro.shown, IsEmpty());
}

// Only a table without a key can hold two jobs with one GUID: both print, each from its own
// document written over the same spool file, and each row is marked on its own.
TEST_F(PrintJobPollerTest, TwoJobsWithOneGuidReuseTheSpoolFile) {
    std::string keyless = remote_statements::kBuscaImpressao;
    keyless.replace(keyless.find("impressoes_remotas"), 18, "impressoes_remotas_sem_chave");
    store.db_busca_impressao.SetSQL(keyless);
    m_server->insertJob("impressoes_remotas_sem_chave", guid("mesmo"), m_cnpj, "PC-A", "primeiro",
                        "S", "Balcao");
    m_server->insertJob("impressoes_remotas_sem_chave", guid("mesmo"), m_cnpj, "PC-A", "segundo",
                        "S", "Balcao");
    std::vector<std::string> handedOver;
    launcher.onStart = [&] { handedOver.push_back(ReadFileBytes(spoolFile(guid("mesmo")))); };

    poller.TimerEnviaMsgTimer();

    EXPECT_THAT(handedOver, testing::UnorderedElementsAre("primeiro", "segundo"));
    EXPECT_EQ(ReadFileBytes(spoolFile(guid("mesmo"))), handedOver.back());
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted, kPrinted));
    EXPECT_EQ(m_server->count("SELECT COUNT(*) FROM impressoes_remotas_sem_chave WHERE CNPJ = " +
                              m_server->literal(m_cnpj) +
                              " AND IMPRIMIR = 'N' AND ARQUIVO IS NULL"),
              2);
}

TEST_F(PrintJobPollerTest, OfflineCycleNeitherTouchesTheDatabaseNorTheLog) {
    insertJob("j", "pdf");
    LoopbackPort closed(false);
    ConnectivityProbe offline("127.0.0.1", closed.port());
    const auto offlinePoller = PollerWith(offline, store);
    timer.SetInterval(1000);

    offlinePoller->TimerEnviaMsgTimer();

    EXPECT_THAT(journal,
                ElementsAre("timer off", "alertaErro Sem acesso a internet", "timer on 5000"));
    EXPECT_THAT(alertaErro.shown,
                ElementsAre(Notice{"Sem acesso a internet", "Vamos tentar reconectar."}));
    EXPECT_FALSE(store.DBConexaoServidorMobile.Connected());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_EQ(jobState(guid("j")), Pending("pdf"));

    journal.clear();
    poller.TimerEnviaMsgTimer();
    EXPECT_EQ(jobState(guid("j")), kDone);
    EXPECT_EQ(journal.back(), "timer on 1000");
}

// A server whose certificate does not come from the authority the agent trusts is a database
// error like any other: the error notice and the log line say it is about TLS, nothing is
// printed, the job stays pending and the timer goes on.
TEST_F(PrintJobPollerTest, ACertificateFromAnotherAuthorityTakesTheErrorPath) {
    insertJob("j", "pdf");
    ConnectionSettings otherAuthority = ConnectionSettings::FromDeployment();
    otherAuthority.caFile = std::string(AGENT_DEV_TLS_DIR) + "/other-ca.pem";
    RemotePrintStore distrusting(otherAuthority);
    const auto distrustingPoller = PollerWith(probe, distrusting);

    distrustingPoller->TimerEnviaMsgTimer();

    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_THAT(
        alertaErro.shown[0].text,
        StartsWith("Falha de TLS na conexão com o banco de dados (certificado do servidor"));
    EXPECT_THAT(ReadFileBytes(logFile()), HasSubstr("Falha de TLS"));
    EXPECT_THAT(journal,
                ElementsAre("timer off", "timer on 1000", "alertaErro Erro ao imprimir registro"));
    EXPECT_THAT(alerta.shown, IsEmpty());
    EXPECT_FALSE(distrusting.DBConexaoServidorMobile.Connected());
    EXPECT_EQ(jobState(guid("j")), Pending("pdf"));
}

} // namespace

namespace {

// One bad job never holds up the others: with a job for a printer that is not installed and one
// whose GUID is refused ahead of a good one, the good one prints in the first cycle. The bad ones
// stay pending and are tried again after pauses that grow (5, 10, 20 and 40 s), so a minute of
// one-second cycles shows a handful of error notices, not sixty a job.
TEST_F(PrintJobPollerTest, BadJobsNeitherHoldUpTheQueueNorFloodTheOperator) {
    m_server->insertJob("impressoes_remotas", guid("1-impressora"), m_cnpj, "PC-A", "a", "S",
                        "Inexistente");
    m_server->insertJob("impressoes_remotas", guid("2-guid") + "?", m_cnpj, "PC-A", "b", "S",
                        "Balcao");
    m_server->insertJob("impressoes_remotas", guid("3-boa"), m_cnpj, "PC-A", "c", "S", "Balcao");
    // What each cycle tried: the number of the cycle for every error notice.
    std::vector<int> failedAt;

    for (int second = 0; second < 60; ++second) {
        const std::size_t before = alertaErro.shown.size();
        poller.TimerEnviaMsgTimer();
        for (std::size_t i = before; i < alertaErro.shown.size(); ++i) {
            failedAt.push_back(second);
        }
        if (second == 0) {
            EXPECT_EQ(jobState(guid("3-boa")), kDone) << "the good job waited behind the bad ones";
            EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
        }
        clock.Advance(std::chrono::seconds(1));
    }

    // Both bad jobs failed at 0, 5, 15 and 35 s (pauses of 5, 10 and 20 s; the next after 40 s).
    EXPECT_THAT(failedAt, ElementsAre(0, 0, 5, 5, 15, 15, 35, 35));
    EXPECT_EQ(jobState(guid("1-impressora")), Pending("a"));
    EXPECT_EQ(jobState(guid("2-guid") + "?"), Pending("b"));
    EXPECT_THAT(alerta.shown, ElementsAre(kPrinted));
    EXPECT_EQ(poller.Ledger().Remembered(), 2U);
    std::set<std::string> reasons;
    for (const auto& notice : alertaErro.shown) {
        EXPECT_EQ(notice.caption, texts::kPrintFailedCaption);
        reasons.insert(notice.text);
    }
    EXPECT_EQ(reasons.size(), 2U);

    // Once the jobs are gone (the server side took them back), nothing of them is kept.
    removeRows();
    poller.TimerEnviaMsgTimer();
    EXPECT_EQ(poller.Ledger().Remembered(), 0U);
}

// A spool file that is a symbolic link is the job's failure: the file it names is not written,
// the job stays pending, and the jobs behind it print.
TEST_F(PrintJobPollerTest, ASpoolFileThatIsALinkIsNotWrittenThrough) {
    insertJob("a-link", "documento");
    insertJob("b-boa", "outro");
    const auto outside = folder.path() / "App.ini";
    WriteFileBytes(outside, "[PARAMETROS]\r\nCNPJ=" + m_cnpj + "\r\n");
    std::error_code linkError;
    std::filesystem::create_symlink(outside, spoolFile(guid("a-link")), linkError);
    if (linkError == std::errc::function_not_supported) {
        // mingw's library makes no symbolic links, and Wine's CreateSymbolicLinkW makes none.
        GTEST_SKIP() << "symbolic links cannot be made here: " << linkError.message();
    }
    ASSERT_FALSE(linkError) << linkError.message();

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(ReadFileBytes(outside), "[PARAMETROS]\r\nCNPJ=" + m_cnpj + "\r\n");
    EXPECT_EQ(jobState(guid("a-link")), Pending("documento"));
    EXPECT_EQ(jobState(guid("b-boa")), kDone);
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_THAT(alertaErro.shown[0].text, HasSubstr("é um link simbólico"));
}

// So is a spool file that is another name of a file (a hard link, which Wine makes too): neither
// name's bytes change.
TEST_F(PrintJobPollerTest, ASpoolFileWithAnotherNameIsNotWrittenThrough) {
    insertJob("a-link", "documento");
    insertJob("b-boa", "outro");
    const auto outside = folder.path() / "App.ini";
    WriteFileBytes(outside, "[PARAMETROS]\r\nCNPJ=" + m_cnpj + "\r\n");
    std::filesystem::create_hard_link(outside, spoolFile(guid("a-link")));

    poller.TimerEnviaMsgTimer();

    EXPECT_EQ(ReadFileBytes(outside), "[PARAMETROS]\r\nCNPJ=" + m_cnpj + "\r\n");
    EXPECT_EQ(ReadFileBytes(spoolFile(guid("a-link"))), ReadFileBytes(outside));
    EXPECT_EQ(jobState(guid("a-link")), Pending("documento"));
    EXPECT_EQ(jobState(guid("b-boa")), kDone);
    ASSERT_EQ(alertaErro.shown.size(), 1U);
    EXPECT_THAT(alertaErro.shown[0].text, HasSubstr(OutputFile::kHasOtherLinks));
}

} // namespace

/*
 * Tests TFalavix against a LoopbackHttpServer. The fixture points the client at the server with a
 * fixed token, user and queue; each test calls EnviarMensagem or EnviarMidia and checks the
 * captured request, the return value, LastError and any exception. Text messages are compared as
 * exact JSON bodies. Media uploads are parsed with ParseMultipartForm into six parts, whose
 * quoted-printable fields are decoded. Respond and NeverAnswer choose the replies, and Connections
 * shows whether a request was refused before it reached the network.
 */
#include "messaging/TFalavix.h"

#include "LoopbackHttpServer.h"
#include "MultipartForm.h"
#include "TestFiles.h"
#include "common/Utf8Path.h"
#include "messaging/MessagingError.h"
#include "support/TemporaryDirectory.h"

#include <chrono>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every byte value several times over, then random bytes with the sequences that frame a
// multipart body ("\r\n--") planted among them.
std::string EveryByteValue(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed seed makes the file's bytes identical on every run, so a failure reproduces.
    std::mt19937 random(20261211);
    for (std::size_t i = 0; i < size; ++i) {
        // The first 4096 bytes cycle through 0 to 255 sixteen times, so every byte value appears.
        bytes[i] = static_cast<char>(i < 4096 ? i % 256 : random() % 256);
    }
    // Plants the sequence at 5000, 105003, 205003 and so on while four bytes still fit: 53 times
    // in the 5 MiB file used below.
    for (std::size_t at = 5000; at + 4 < size; at += 100003) {
        bytes.replace(at, 4, "\r\n--");
    }
    return bytes;
}

// A quoted-printable text as the wire must carry it: printable ASCII in lines of at most 76.
void ExpectQuotedPrintableWireForm(const std::string& encoded) {
    std::size_t lineStart = 0;
    // Runs to i equal to the size so that the final line, which has no CRLF, is measured too.
    for (std::size_t i = 0; i <= encoded.size(); ++i) {
        if (i == encoded.size() || encoded.compare(i, 2, "\r\n") == 0) {
            // The length excludes the CRLF: a 76-character line passes and a 77-character one
            // fails.
            EXPECT_LE(i - lineStart, 76u) << encoded;
            lineStart = i + 2;
            // This increment plus the loop's own skips both the CR and the LF.
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(encoded[i]);
        // A CR or LF outside a CRLF pair fails here as a non-printable byte.
        EXPECT_TRUE((c >= 32 && c < 127) || c == '\t') << "byte " << int(c) << " in " << encoded;
    }
}

class TFalavixTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order (folder, server, falavix) before this body
    // runs, so server.Url() is ready; destruction runs in reverse, stopping the server before the
    // folder goes.
    TFalavixTest() {
        falavix.SetUrl(server.Url());
        falavix.SetToken("tok-123");
        falavix.SetUserID(7);
        falavix.SetQueueID(3);
    }

    std::string SmallMedia() {
        const fs::path path = folder.path() / "nota.pdf";
        // Each call rewrites the same file.
        WriteFile(path, "%PDF-1.4 conteúdo");
        return Utf8FromPath(path);
    }

    CapturedRequest LastRequest() const {
        const auto requests = server.Requests();
        EXPECT_FALSE(requests.empty());
        // Fails the test when nothing was captured but still returns an empty request so the
        // caller can go on.
        return requests.empty() ? CapturedRequest{} : requests.back();
    }

    std::vector<FormPart> LastForm() const {
        const CapturedRequest request = LastRequest();
        // The request's own Content-Type carries the multipart boundary the parser needs.
        return ParseMultipartForm(request.Header("Content-Type"), request.body);
    }

    TemporaryDirectory folder;
    LoopbackHttpServer server;
    TFalavix falavix;
};

TEST_F(TFalavixTest, TextMessageGoesOutAsExactJsonWithVerbatimHeaders) {
    ASSERT_TRUE(falavix.EnviarMensagem("+55 (11) 99999-0000", "Olá \"mundo\" \\ fim\nação"));

    const CapturedRequest request = LastRequest();
    EXPECT_EQ(request.RequestLine(), "POST /api/messages/send HTTP/1.1");
    // Quote, backslash and newline are escaped, non-ASCII text stays as raw UTF-8, and the
    // identifiers and openTicket are JSON strings.
    EXPECT_EQ(
        request.body,
        R"({"number":"+55 (11) 99999-0000","body":"Olá \"mundo\" \\ fim\nação","userId":"7","queueId":"3","openTicket":"0"})");
    // Searching the raw head checks the exact name casing and spacing, which the case-insensitive,
    // trimmed Header() would hide.
    EXPECT_NE(request.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos)
        << request.head;
    EXPECT_NE(request.head.find("\r\nAuthorization: Bearer tok-123\r\n"), std::string::npos)
        << request.head;
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // Header() also fails on a missing or repeated Content-Length, so this shows the body went out
    // with one exact length.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(falavix.LastError(), "");
}

TEST_F(TFalavixTest, IdentifiersGoOutAsDecimalTextInBothRequests) {
    const std::string media = SmallMedia();
    const struct {
        int userId;
        int queueId;
        const char* userText;
        const char* queueText;
    } cases[] = {
        {-5, 0, "-5", "0"},
        {0, 0, "0", "0"},
        {INT_MIN, INT_MAX, "-2147483648", "2147483647"},
    };
    // Each case checks both operations; in the form, parts 1 and 2 are userId and queueId, in the
    // order checked in the six-part test below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userText);
        falavix.SetUserID(c.userId);
        falavix.SetQueueID(c.queueId);

        ASSERT_TRUE(falavix.EnviarMensagem("1", "x"));
        // Searching for both keys side by side checks their order and their quoting as strings.
        EXPECT_NE(LastRequest().body.find(std::string(R"("userId":")") + c.userText +
                                          R"(","queueId":")" + c.queueText + R"(")"),
                  std::string::npos)
            << LastRequest().body;

        ASSERT_TRUE(falavix.EnviarMidia("1", media, "x"));
        const auto parts = LastForm();
        ASSERT_EQ(parts.size(), 6u);
        EXPECT_EQ(DecodeQuotedPrintable(parts[1].content), c.userText);
        EXPECT_EQ(DecodeQuotedPrintable(parts[2].content), c.queueText);
    }
}

TEST_F(TFalavixTest, EmptyTokenStillSendsBearerAndOneBlank) {
    falavix.SetToken("");
    // An empty token must still give "Bearer" with one space and nothing else before the CRLF.
    ASSERT_TRUE(falavix.EnviarMensagem("1", "x"));
    EXPECT_NE(LastRequest().head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos)
        << LastRequest().head;
    ASSERT_TRUE(falavix.EnviarMidia("1", SmallMedia(), "x"));
    EXPECT_NE(LastRequest().head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos)
        << LastRequest().head;
}

// The two operations read the same reply differently: only 200 is a sent text message, while
// any 2xx is an accepted upload and every other status raises.
TEST_F(TFalavixTest, ReplyStatusesDecideEachOperationsOutcome) {
    const std::string media = SmallMedia();
    const struct {
        const char* statusLine;
        const char* replyBody;
        bool messageSent;
        const char* lastError;
        long mediaRaisesWith; // 0: accepted
        const char* reason;
    } cases[] = {
        {"HTTP/1.1 200 OK", "{}", true, "", 0, ""},
        {"HTTP/1.1 201 Created", "", false, "Erro ao enviar mensagem: Created", 0, ""},
        {"HTTP/1.1 204 No Content", "", false, "Erro ao enviar mensagem: No Content", 0, ""},
        {"HTTP/1.1 302 Found", "", false, "Erro ao enviar mensagem: Found", 302, "Found"},
        {"HTTP/1.1 404 Not Found", "rota inexistente", false, "Erro ao enviar mensagem: Not Found",
         404, "Not Found"},
        {"HTTP/1.1 500 Internal Server Error", R"({"error":"falhou"})", false,
         "Erro ao enviar mensagem: Internal Server Error", 500, "Internal Server Error"},
        {"HTTP/1.1 201", "", false, "Erro ao enviar mensagem: ", 0, ""},
        {"HTTP/1.1 500", "", false, "Erro ao enviar mensagem: ", 500, ""},
        {"HTTP/1.1 503 Serviço indisponível", "", false,
         "Erro ao enviar mensagem: Serviço indisponível", 503, "Serviço indisponível"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusLine);
        // The same reply answers both calls of the case.
        server.Respond(c.statusLine, c.replyBody);

        EXPECT_EQ(falavix.EnviarMensagem("1", "x"), c.messageSent);
        EXPECT_EQ(falavix.LastError(), c.lastError);

        if (c.mediaRaisesWith == 0) {
            EXPECT_TRUE(falavix.EnviarMidia("1", media, "x"));
        } else {
            try {
                falavix.EnviarMidia("1", media, "x");
                ADD_FAILURE() << "no error raised";
            } catch (const GatewayStatusError& error) {
                EXPECT_EQ(error.StatusCode(), c.mediaRaisesWith);
                EXPECT_EQ(error.ReasonPhrase(), c.reason);
                EXPECT_EQ(error.Body(), c.replyBody);
                const std::string text = error.what();
                // For example, 404 with "Not Found" must appear as "HTTP 404 Not Found", and 500
                // with no reason as "HTTP 500".
                const std::string status = "HTTP " + std::to_string(c.mediaRaisesWith) +
                                           (*c.reason != '\0' ? std::string(" ") + c.reason : "");
                EXPECT_NE(text.find(status), std::string::npos) << text;
                EXPECT_NE(text.find(c.replyBody), std::string::npos) << text;
            }
        }
        // The media call must leave the text message's LastError as it was.
        EXPECT_EQ(falavix.LastError(), c.lastError) << "changed by the media call";
    }
}

TEST_F(TFalavixTest, ClosedPortRaisesForBothAndLeavesLastErrorEmpty) {
    // Gives LastError a value first, so the check below shows that the refused connection clears
    // it.
    server.Respond("HTTP/1.1 500 Internal Server Error");
    ASSERT_FALSE(falavix.EnviarMensagem("1", "x"));
    ASSERT_NE(falavix.LastError(), "");

    // Kept alive to the end of the test so the port stays bound and keeps refusing.
    const RefusingPort closed;
    falavix.SetUrl(closed.Url());
    // A refused connection must raise instead of returning false, must not come as a gateway
    // status, and its message must name the URL.
    try {
        falavix.EnviarMensagem("1", "x");
        ADD_FAILURE() << "no error raised";
    } catch (const GatewayStatusError&) {
        ADD_FAILURE() << "a refused connection is not a reply";
    } catch (const MessagingError& error) {
        EXPECT_NE(std::string(error.what()).find(closed.Url()), std::string::npos) << error.what();
    }
    EXPECT_EQ(falavix.LastError(), "");
    EXPECT_THROW(falavix.EnviarMidia("1", SmallMedia(), "x"), MessagingError);
}

TEST_F(TFalavixTest, MediaFormCarriesSixPartsInOrderWithTheFileIntact) {
    // 5 MiB of content, large enough that the planted "\r\n--" sequences fall all through it.
    const std::string fileBytes = EveryByteValue(5 * 1024 * 1024);
    const fs::path path = folder.path() / "pasta com espaço" / "foto.JPG";
    WriteFile(path, fileBytes);
    // The CRLF, bare LF, equals signs, 200-character run and trailing space need quoted-printable
    // escapes and soft line breaks.
    const std::string text =
        "Preço = R$ 10,00; ação=ok\r\nsegunda linha\n" + std::string(200, 'a') + " =?fim?= ";

    ASSERT_TRUE(falavix.EnviarMidia("5511988887777", Utf8FromPath(path), text));

    const CapturedRequest request = LastRequest();
    EXPECT_EQ(request.RequestLine(), "POST /api/messages/send HTTP/1.1");
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok-123");
    const auto parts = ParseMultipartForm(request.Header("Content-Type"), request.body);
    ASSERT_EQ(parts.size(), 6u);

    const struct {
        const char* name;
        std::string value;
    } fields[] = {
        {"number", "5511988887777"}, {"userId", "7"}, {"queueId", "3"}, {"body", text},
        {"openTicket", "0"},
    };
    // The five text fields come first, in this order, each as UTF-8 quoted-printable text with no
    // file name.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(parts[i].name, fields[i].name);
        EXPECT_FALSE(parts[i].fileName.has_value());
        EXPECT_EQ(parts[i].contentType, "text/plain; charset=UTF-8");
        EXPECT_EQ(parts[i].transferEncoding, "quoted-printable");
        ExpectQuotedPrintableWireForm(parts[i].content);
        EXPECT_EQ(DecodeQuotedPrintable(parts[i].content), fields[i].value);
    }

    const FormPart& media = parts[5];
    EXPECT_EQ(media.name, "medias");
    // The file name is the last path component, and the upper-case ".JPG" still gives image/jpeg.
    EXPECT_EQ(media.fileName, "foto.JPG");
    EXPECT_EQ(media.contentType, "image/jpeg");
    EXPECT_EQ(media.transferEncoding, "binary");
    ASSERT_EQ(media.content.size(), fileBytes.size());
    // EXPECT_TRUE on == keeps a failure from printing 5 MiB of bytes.
    EXPECT_TRUE(media.content == fileBytes) << "the file's bytes changed on the way";
}

TEST_F(TFalavixTest, EmptyAccompanyingTextStillSendsTheBodyPart) {
    ASSERT_TRUE(falavix.EnviarMidia("1", SmallMedia(), ""));
    const auto parts = LastForm();
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[3].name, "body");
    // Compared raw, without decoding: the part is present but empty.
    EXPECT_EQ(parts[3].content, "");
    EXPECT_EQ(parts[4].name, "openTicket");
}

TEST_F(TFalavixTest, UnusableMediaFileRaisesBeforeAnyConnection) {
    // A directory whose name looks like a media file.
    fs::create_directories(folder.path() / "pasta.jpg");
    std::vector<fs::path> cases = {folder.path() / "nao-existe.jpg", folder.path() / "pasta.jpg"};
    // A file without permissions, where they keep its owner out: root reads any file, and
    // Windows takes the permission bits for the read-only attribute alone.
    const fs::path locked = folder.path() / "trancado.jpg";
    WriteFile(locked, "x");
    fs::permissions(locked, fs::perms::none);
    // Opened the same way a reader would; the case is added only when the open really fails.
    if (!std::ifstream(locked, std::ios::binary)) {
        cases.push_back(locked);
    }
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        try {
            falavix.EnviarMidia("1", Utf8FromPath(path), "x");
            ADD_FAILURE() << "no error raised";
        } catch (const MessagingError& error) {
            EXPECT_NE(std::string(error.what()).find(Utf8FromPath(path)), std::string::npos)
                << error.what();
        }
    }
    // None of the unusable files led to a connection.
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(TFalavixTest, RequestsThatCannotGoOutAsGivenRaiseBeforeAnyConnection) {
    // A CRLF in the token would add a header line of its own, so both calls must refuse the
    // request.
    falavix.SetToken("tok\r\nX-Injected: 1");
    EXPECT_THROW(falavix.EnviarMensagem("1", "x"), MessagingError);
    EXPECT_THROW(falavix.EnviarMidia("1", SmallMedia(), "x"), MessagingError);

    falavix.SetToken("tok");
    // "\xC3" starts a two-byte UTF-8 sequence that never finishes, so the text is not valid UTF-8.
    EXPECT_THROW(falavix.EnviarMensagem("1", "meia letra \xC3"), MessagingError);
    // Raising leaves LastError unset.
    EXPECT_EQ(falavix.LastError(), "");
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(TFalavixTest, LastErrorOfATextMessageOutlivesMediaCallsUntilTheNextTextMessage) {
    const std::string media = SmallMedia();
    server.Respond("HTTP/1.1 502 Bad Gateway");
    ASSERT_FALSE(falavix.EnviarMensagem("1", "x"));
    const std::string expected = "Erro ao enviar mensagem: Bad Gateway";
    ASSERT_EQ(falavix.LastError(), expected);

    // Media failures and successes alike leave the text message's LastError in place.
    EXPECT_THROW(falavix.EnviarMidia("1", media, "x"), GatewayStatusError);
    server.Respond("HTTP/1.1 200 OK");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(falavix.EnviarMidia("1", media, "x"));
    }
    EXPECT_THROW(falavix.EnviarMidia("1", Utf8FromPath(folder.path() / "sumiu.png"), "x"),
                 MessagingError);
    EXPECT_EQ(falavix.LastError(), expected);

    // Only the next successful text message clears it.
    EXPECT_TRUE(falavix.EnviarMensagem("1", "x"));
    EXPECT_EQ(falavix.LastError(), "");
}

TEST_F(TFalavixTest, GatewayThatNeverAnswersIsGivenUpAfterTheStallLimit) {
    server.NeverAnswer();
    // The 30-second bound below leaves ample room over the 1-second limit while still catching a
    // client that waits without end.
    falavix.SetStallTimeout(1s);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(falavix.EnviarMensagem("1", "x"), MessagingError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(falavix.LastError(), "");
    // One captured request shows the stall came while waiting for the reply, not while sending.
    EXPECT_EQ(server.Requests().size(), 1u) << "the request itself went out";
}

} // namespace

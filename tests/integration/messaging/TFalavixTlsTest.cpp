// The messaging client against a loopback HTTPS gateway with a self-signed certificate.
#include "LoopbackHttpServer.h"
#include "MultipartForm.h"
#include "SelfSignedCertificate.h"
#include "TestFiles.h"
#include "messaging/MessagingError.h"
#include "messaging/TFalavix.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class TFalavixTlsTest : public ::testing::Test {
protected:
    TFalavixTlsTest() {
        falavix.SetUrl(server.Url());
        falavix.SetToken("tok-tls");
        // Gives EnviarMidia a real file to upload. Its bytes are checked again in the trusted
        // test.
        WriteFile(media, "imagem");
    }

    // Members are built in declaration order, so the folder must come first: the certificate is
    // written into it, the server serves that certificate, and the media file lives beside them.
    TemporaryDirectory folder;
    SelfSignedCertificate certificate{folder.path()};
    LoopbackHttpServer server{
        LoopbackHttpServer::Tls{certificate.CertificateFile(), certificate.KeyFile()}};
    fs::path media = folder.path() / "imagem.png";
    TFalavix falavix;
};

TEST_F(TFalavixTlsTest, SelfSignedGatewayIsRefusedWithoutItsCaFile) {
    fs::create_directories(folder.path() / "outra");
    const SelfSignedCertificate stranger(folder.path() / "outra");
    // There are two untrusted cases: no CA file at all, and a CA file from an unrelated
    // self-signed certificate.
    const std::string caFiles[] = {"", stranger.CertificateFile().string()};
    for (const auto& caFile : caFiles) {
        SCOPED_TRACE(caFile);
        falavix.SetCaFile(caFile);
        EXPECT_THROW(falavix.EnviarMensagem("1", "x"), MessagingError);
        // The refusal is reported only by the exception, and LastError stays empty.
        EXPECT_EQ(falavix.LastError(), "");
        EXPECT_THROW(falavix.EnviarMidia("1", media.string(), "x"), MessagingError);
    }
    // Each of the two CA files makes two calls (2 × 2), and every call opens a connection that
    // fails during the TLS handshake.
    EXPECT_EQ(server.Connections(), 4);
    EXPECT_TRUE(server.Requests().empty()) << "a request went out over an untrusted connection";
}

TEST_F(TFalavixTlsTest, GatewayTrustedThroughTheCaFileGetsBothRequests) {
    falavix.SetCaFile(certificate.CertificateFile().string());
    ASSERT_TRUE(falavix.EnviarMensagem("1", "olá"));
    ASSERT_TRUE(falavix.EnviarMidia("1", media.string(), "olá"));

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body,
              R"({"number":"1","body":"olá","userId":"0","queueId":"0","openTicket":"0"})");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok-tls");
    const auto parts = ParseMultipartForm(requests[1].Header("Content-Type"), requests[1].body);
    // The media request is a six-part form, and its last part carries the file.
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[5].fileName, "imagem.png");
    EXPECT_EQ(parts[5].content, "imagem");
    EXPECT_EQ(requests[1].Header("Authorization"), "Bearer tok-tls");
}

} // namespace

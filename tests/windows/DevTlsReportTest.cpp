// What the TLS failure report reads from certificates: the lengths of an ECDSA signature's r and
// s, against fixtures of known lengths, and the chain status CryptoAPI gives a folder's leaf.
#include "DevTlsReport.h"

#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <string>
#include <vector>
#include <windows.h>
// After <windows.h>.
#include <wincrypt.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// The fixtures folder comes from the AGENT_SIGNATURE_FIXTURES build definition; each name below is
// a PEM file in it.
const std::filesystem::path kFixtures = AGENT_SIGNATURE_FIXTURES;

// Expects exactly one certificate or CRL in the file. When there is none, it returns an empty DER
// so that callers fail on their own checks instead of reading past an empty vector.
std::vector<unsigned char> OnlyObject(const std::string& file) {
    const auto objects = ReadPemObjects(kFixtures / file);
    EXPECT_EQ(objects.size(), 1U) << file;
    return objects.empty() ? std::vector<unsigned char>{} : objects.front();
}

// Uses the usual two calls: the first, with no buffer, sets size to what the encoding needs. The
// second writes the text and sets size to the characters written, without the terminating null,
// which the resize then drops.
void WritePem(const std::filesystem::path& file, const std::vector<unsigned char>& der) {
    DWORD size = 0;
    const auto flags = CRYPT_STRING_BASE64HEADER;
    ASSERT_TRUE(
        CryptBinaryToStringA(der.data(), static_cast<DWORD>(der.size()), flags, nullptr, &size));
    std::string text(size, '\0');
    ASSERT_TRUE(CryptBinaryToStringA(der.data(), static_cast<DWORD>(der.size()), flags, text.data(),
                                     &size));
    text.resize(size);
    std::ofstream(file, std::ios::binary) << text;
}

// The line of the report that starts with text.
std::string LineOf(const std::string& report, const std::string& text) {
    // Each report line searched for is indented two spaces after a newline. For "x\n  a: 1\n",
    // begin is 1, the next newline is at 8, and substr(4, 4) gives "a: 1". A last line with no
    // newline after it runs to the end.
    const std::size_t begin = report.find("\n  " + text);
    if (begin == std::string::npos) {
        return "(no line " + text + ")";
    }
    return report.substr(begin + 3, report.find('\n', begin + 1) - begin - 3);
}

TEST(DevTlsReportTest, SignatureSizesOfCertificatesAndCrls) {
    struct Case {
        const char* file;
        std::size_t r;
        std::size_t s;
    };
    // Lengths are counted without DER's leading zeros. The short fixtures carry an r or s of 31 or
    // 30 bytes, against 32 for the full ones.
    const Case cases[] = {
        {"authority.pem", 32, 32},       {"leaf.pem", 32, 32},      {"short-r.pem", 31, 32},
        {"short-s.pem", 32, 31},         {"short.crl.pem", 32, 30}, {"full.crl.pem", 32, 32},
        {"short-authority.pem", 32, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto sizes = EcdsaSignatureSizesOf(OnlyObject(c.file));
        ASSERT_TRUE(sizes.has_value());
        EXPECT_EQ(sizes->r, c.r);
        EXPECT_EQ(sizes->s, c.s);
    }
}

TEST(DevTlsReportTest, NoSizesWithoutASignature) {
    const auto leaf = OnlyObject("leaf.pem");
    // cut loses the end of the signature. lengthPastTheEnd opens a SEQUENCE whose four-byte
    // length, 0x7fffffff, runs far past its seven bytes.
    const std::vector<unsigned char> cut(leaf.begin(), leaf.end() - 10);
    const std::vector<unsigned char> lengthPastTheEnd = {0x30, 0x84, 0x7f, 0xff, 0xff, 0xff, 0x00};
    EXPECT_FALSE(EcdsaSignatureSizesOf({}).has_value());
    EXPECT_FALSE(EcdsaSignatureSizesOf(cut).has_value());
    EXPECT_FALSE(EcdsaSignatureSizesOf(lengthPastTheEnd).has_value());
    // A key file holds no certificate or CRL.
    EXPECT_TRUE(ReadPemObjects(kFixtures / "leaf-key.pem").empty());
}

TEST(DevTlsReportTest, TheReportMarksAShortSignature) {
    TemporaryDirectory folder;
    for (const char* file : {"authority.pem", "short-s.pem", "short-s-key.pem"}) {
        std::filesystem::copy_file(kFixtures / file, folder.path() / file);
    }

    const std::string report = DescribeTlsFolder(folder.path(), "short-s.pem");

    const std::string authority = LineOf(report, "authority.pem: ");
    EXPECT_THAT(authority, HasSubstr("CN=authority"));
    EXPECT_THAT(authority, HasSubstr("r 32, s 32 bytes"));
    EXPECT_THAT(authority, Not(HasSubstr("short")));
    const std::string leaf = LineOf(report, "short-s.pem: ");
    EXPECT_THAT(leaf, HasSubstr("CN=short-s"));
    EXPECT_THAT(leaf, HasSubstr("from O=Servidor de impressao remota (fixture), CN=authority"));
    EXPECT_THAT(leaf, HasSubstr("r 32, s 31 bytes: short"));
    EXPECT_THAT(report, Not(HasSubstr("key.pem")));
    EXPECT_THAT(report, HasSubstr("the chain of short-s.pem: 0x"));
}

// A leaf whose signature was altered: CryptoAPI's chain says so on that element, here and on
// Windows; the unaltered leaf's chain does not.
TEST(DevTlsReportTest, TheChainStatusNamesABadSignature) {
    TemporaryDirectory folder;
    std::filesystem::copy_file(kFixtures / "authority.pem", folder.path() / "authority.pem");
    std::filesystem::copy_file(kFixtures / "leaf.pem", folder.path() / "leaf.pem");
    auto forged = OnlyObject("leaf.pem");
    ASSERT_FALSE(forged.empty());
    // The signature is the certificate's last field, so its last byte is s's. Flipping it keeps
    // the DER well formed and breaks only the signature.
    forged.back() ^= 0x01; // the last byte of s
    WritePem(folder.path() / "forged.pem", forged);

    // The folder holds forged.pem in both calls, so the good chain stays valid even with the
    // forged certificate lying beside it.
    const std::string good = DescribeTlsFolder(folder.path(), "leaf.pem");
    const std::string bad = DescribeTlsFolder(folder.path(), "forged.pem");

    EXPECT_THAT(LineOf(good, "the chain of leaf.pem"), Not(HasSubstr("signature not valid")));
    EXPECT_THAT(LineOf(bad, "the chain of forged.pem"), HasSubstr("signature not valid"));
    // The text begins with two more spaces, so it matches a chain element's line, which is
    // indented four spaces, and not the certificate lines.
    EXPECT_THAT(LineOf(bad, "  O=Servidor de impressao remota (fixture), CN=leaf: "),
                HasSubstr("signature not valid"));
}

TEST(DevTlsReportTest, AFolderWithoutTheLeaf) {
    TemporaryDirectory folder;
    std::filesystem::copy_file(kFixtures / "authority.pem", folder.path() / "authority.pem");

    // The folder exists but has no server.pem, so the report says the leaf is missing instead of
    // failing.
    EXPECT_THAT(DescribeTlsFolder(folder.path(), "server.pem"),
                HasSubstr("no certificate in server.pem"));
    EXPECT_THAT(DescribeTlsFolder(folder.path() / "missing"), HasSubstr("cannot be read"));
}

} // namespace

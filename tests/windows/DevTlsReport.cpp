/*
 * Describes a folder of PEM files for a TLS test's diagnostics. Each certificate or CRL block is
 * decoded to DER, named by subject and issuer through CryptoAPI, and measured for its ECDSA
 * signature's r and s lengths by a small DER walker. The first certificate from the file named as
 * the leaf starts the chain, and the others go into a memory store. CryptoAPI then builds the
 * leaf's chain, and the report lists its trust status and that of each element.
 */
#include "DevTlsReport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <windows.h>
// After <windows.h>.
#include <wincrypt.h>

namespace {

// An r or s with fewer significant bytes than this is flagged as short.
constexpr std::size_t kFullLength = 32; // P-256, the dev material's curve

// One DER element inside [pos, end): its tag and content; pos moves past it.
struct Element {
    unsigned char tag = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Needs pos <= end. Sizes are compared as end - pos so that no sum can overflow. A length byte
// with its top bit set counts the length bytes that follow, from 1 to 4: 0x82 0x01 0x23 means 291
// content bytes. On nullopt, pos may already have moved; every caller then returns nullopt.
std::optional<Element> Next(const std::vector<unsigned char>& der, std::size_t& pos,
                            std::size_t end) {
    if (end - pos < 2) {
        return std::nullopt;
    }
    Element element;
    element.tag = der[pos++];
    std::size_t length = der[pos++];
    if (length & 0x80) {
        const std::size_t bytes = length & 0x7f;
        if (bytes == 0 || bytes > 4 || end - pos < bytes) {
            return std::nullopt;
        }
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            length = length << 8 | der[pos++];
        }
    }
    if (end - pos < length) {
        return std::nullopt;
    }
    element.begin = pos;
    element.end = pos + length;
    pos = element.end;
    return element;
}

// Counts the integer's bytes after its leading zeros. A 33-byte content of 00 followed by 32 bytes
// counts 32, while a smaller value counts 31 or fewer and is flagged.
std::size_t Magnitude(const std::vector<unsigned char>& der, const Element& integer) {
    std::size_t begin = integer.begin;
    while (begin < integer.end && der[begin] == 0) {
        ++begin;
    }
    return integer.end - begin;
}

// CertNameToStrA is called twice: first without a buffer to get the size, which includes the
// terminating NUL, then to fill the buffer. The resize drops that NUL.
std::string Name(const CERT_NAME_BLOB& name) {
    auto blob = const_cast<CERT_NAME_BLOB*>(&name);
    const DWORD size = CertNameToStrA(X509_ASN_ENCODING, blob, CERT_X500_NAME_STR, nullptr, 0);
    std::string text(size, '\0');
    CertNameToStrA(X509_ASN_ENCODING, blob, CERT_X500_NAME_STR, text.data(), size);
    text.resize(size > 0 ? size - 1 : 0);
    return text;
}

// Frees one reference, so each Certificate owns the context it holds.
struct CertificateFree {
    void operator()(const CERT_CONTEXT* certificate) const noexcept {
        CertFreeCertificateContext(certificate);
    }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

struct StoreClose {
    void operator()(void* store) const noexcept { CertCloseStore(store, 0); }
};

// Returns null when CryptoAPI cannot read the bytes as a certificate, as with a CRL block. The
// caller still reports that object's signature.
Certificate Decode(const std::vector<unsigned char>& der) {
    return Certificate(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(),
                                                    static_cast<DWORD>(der.size())));
}

// The hex value comes first, then the names of any known bits that are set, in parentheses. A
// status of zero gives 0x0 alone, and bits missing from the table show only in the hex.
std::string TrustBits(DWORD status) {
    static const std::pair<DWORD, const char*> kBits[] = {
        {CERT_TRUST_IS_NOT_TIME_VALID, "not time valid"},
        {CERT_TRUST_IS_REVOKED, "revoked"},
        {CERT_TRUST_IS_NOT_SIGNATURE_VALID, "signature not valid"},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, "not valid for usage"},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, "untrusted root"},
        {CERT_TRUST_REVOCATION_STATUS_UNKNOWN, "revocation unknown"},
        {CERT_TRUST_IS_CYCLIC, "cyclic"},
        {CERT_TRUST_INVALID_EXTENSION, "invalid extension"},
        {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, "invalid basic constraints"},
        {CERT_TRUST_IS_PARTIAL_CHAIN, "partial chain"},
    };
    std::ostringstream text;
    text << "0x" << std::hex << status;
    const char* separator = " (";
    for (const auto& [bit, name] : kBits) {
        if (status & bit) {
            text << separator << name;
            separator = ", ";
        }
    }
    // The separator turns into ", " after the first name, so its first character tells whether a
    // parenthesis was opened.
    if (*separator == ',') {
        text << ')';
    }
    return text.str();
}

} // namespace

// Each step must find the expected tag or the result is nullopt, so a signature whose bit string
// does not hold a SEQUENCE of two INTEGERs yields nothing. A CRL has the same outer shape and is
// measured the same way.
std::optional<EcdsaSignatureSizes> EcdsaSignatureSizesOf(const std::vector<unsigned char>& der) {
    // SEQUENCE { to-be-signed, algorithm, BIT STRING { SEQUENCE { INTEGER r, INTEGER s } } }
    std::size_t pos = 0;
    const auto outer = Next(der, pos, der.size());
    if (!outer || outer->tag != 0x30) {
        return std::nullopt;
    }
    pos = outer->begin;
    const auto signed_part = Next(der, pos, outer->end);
    const auto algorithm = Next(der, pos, outer->end);
    const auto bits = Next(der, pos, outer->end);
    // The bit string's first byte counts unused bits. It must be 0, and the signature's DER starts
    // after it.
    if (!signed_part || !algorithm || !bits || bits->tag != 0x03 || bits->begin == bits->end ||
        der[bits->begin] != 0) {
        return std::nullopt;
    }
    pos = bits->begin + 1;
    const auto pair = Next(der, pos, bits->end);
    if (!pair || pair->tag != 0x30) {
        return std::nullopt;
    }
    pos = pair->begin;
    const auto r = Next(der, pos, pair->end);
    const auto s = Next(der, pos, pair->end);
    if (!r || !s || r->tag != 0x02 || s->tag != 0x02) {
        return std::nullopt;
    }
    return EcdsaSignatureSizes{Magnitude(der, *r), Magnitude(der, *s)};
}

// Reads the file whole and takes each block from a BEGIN marker through the end of the following
// END line, keeping only CERTIFICATE and X509 CRL blocks. Decoding asks once for the size and
// again to fill the buffer; a block that fails either call is skipped. A missing newline makes
// find return npos, which substr treats as reaching the end of the text.
std::vector<std::vector<unsigned char>> ReadPemObjects(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<unsigned char>> objects;
    for (std::size_t begin = text.find("-----BEGIN "); begin != std::string::npos;
         begin = text.find("-----BEGIN ", begin + 1)) {
        const std::size_t end = text.find("-----END ", begin);
        if (end == std::string::npos) {
            break;
        }
        const std::string header = text.substr(begin, text.find('\n', begin) - begin);
        if (header.find("CERTIFICATE-----") == std::string::npos &&
            header.find("X509 CRL-----") == std::string::npos) {
            continue;
        }
        const std::string block = text.substr(begin, text.find('\n', end) - begin);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                  CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
            continue;
        }
        std::vector<unsigned char> der(size);
        if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                 CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
            der.resize(size);
            objects.push_back(std::move(der));
        }
    }
    return objects;
}

std::string DescribeTlsFolder(const std::filesystem::path& folder, const std::string& leaf) {
    std::ostringstream report;
    report << "The TLS folder " << folder.string()
           << " as this system's CryptoAPI reads it (r and s: the ECDSA signature's halves):\n";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Private-key files ending in -key.pem are left out, and the rest are sorted so that the
        // report's order does not depend on the directory's.
        if (entry.path().extension() == ".pem" && !name.ends_with("-key.pem")) {
            files.push_back(entry.path());
        }
    }
    // The error is set when the folder cannot be opened; the loop has then run over nothing.
    if (error) {
        return report.str() + "  cannot be read: " + error.message() + "\n";
    }
    std::sort(files.begin(), files.end());

    // Holds every certificate except the leaf; the chain engine gets it as extra certificates to
    // search.
    const std::unique_ptr<void, StoreClose> others(
        CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    Certificate leafCertificate;
    for (const auto& file : files) {
        for (const auto& der : ReadPemObjects(file)) {
            report << "  " << file.filename().string() << ": ";
            const Certificate certificate = Decode(der);
            if (certificate) {
                report << Name(certificate->pCertInfo->Subject) << " from "
                       << Name(certificate->pCertInfo->Issuer) << "; ";
            }
            if (const auto sizes = EcdsaSignatureSizesOf(der)) {
                report << "r " << sizes->r << ", s " << sizes->s << " bytes";
                if (sizes->r < kFullLength || sizes->s < kFullLength) {
                    report << ": short, Wine's crypt32 cannot verify it";
                }
            } else {
                report << "no ECDSA signature";
            }
            report << '\n';
            if (!certificate) {
                continue;
            }
            // The first certificate in the leaf file is the leaf. It is duplicated because
            // certificate is freed at the end of this iteration. Later ones, such as a bundled
            // intermediate, join the store, which keeps its own copy.
            if (file.filename() == leaf && !leafCertificate) {
                leafCertificate.reset(CertDuplicateCertificateContext(certificate.get()));
            } else {
                CertAddCertificateContextToStore(others.get(), certificate.get(),
                                                 CERT_STORE_ADD_ALWAYS, nullptr);
            }
        }
    }
    if (!leafCertificate) {
        report << "  no certificate in " << leaf << " to build a chain for\n";
        return report.str();
    }
    // Only cbSize is set, so no usage is required. With a null engine and a null time, the default
    // engine and the current time are used.
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, leafCertificate.get(), nullptr, others.get(), &parameters,
                                 0, nullptr, &chain)) {
        report << "  no chain for " << leaf << ": error " << GetLastError() << '\n';
        return report.str();
    }
    report << "  the chain of " << leaf << ": " << TrustBits(chain->TrustStatus.dwErrorStatus)
           << '\n';
    // The first simple chain lists its elements starting from the leaf.
    if (chain->cChain > 0) {
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        for (DWORD i = 0; i < simple->cElement; ++i) {
            const CERT_CHAIN_ELEMENT* element = simple->rgpElement[i];
            report << "    " << Name(element->pCertContext->pCertInfo->Subject) << ": "
                   << TrustBits(element->TrustStatus.dwErrorStatus) << '\n';
        }
    }
    // The chain is freed here; the leaf and the store are freed by their owners on return.
    CertFreeCertificateChain(chain);
    return report.str();
}

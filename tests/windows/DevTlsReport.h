#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What this system's CryptoAPI makes of a folder of PEM certificates, for a test whose TLS
// session failed: Wine's crypt32 refuses an ECDSA signature whose r or s is short, which OpenSSL
// and Windows accept, and a chain's status bits say which certificate it refused.

struct EcdsaSignatureSizes {
    std::size_t r;
    std::size_t s;
};

// The byte lengths of r and s, without DER's leading zeros, of the ECDSA signature on a DER
// certificate or CRL; nothing when it carries no such signature.
std::optional<EcdsaSignatureSizes> EcdsaSignatureSizesOf(const std::vector<unsigned char>& der);

// The DER of each certificate and CRL in a PEM file, in order; keys are passed over.
std::vector<std::vector<unsigned char>> ReadPemObjects(const std::filesystem::path& file);

// One line per certificate of the folder's PEM files (subject, issuer, the signature's r and s,
// marked when short), then the status of the chain CryptoAPI builds for leaf from the folder's
// other certificates, element by element.
std::string DescribeTlsFolder(const std::filesystem::path& folder,
                              const std::string& leaf = "server.pem");

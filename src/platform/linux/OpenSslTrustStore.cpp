#include "platform/TrustStore.h"

#include <cstdlib>
#include <filesystem>
#include <openssl/x509.h>

namespace {

// OpenSSL's own rule: the environment variable when it is set, the built-in place otherwise.
std::string Location(const char* variable, const char* builtIn) {
    const char* configured = std::getenv(variable);
    std::string location = configured != nullptr && *configured != '\0' ? configured : builtIn;
    std::error_code error;
    return std::filesystem::exists(location, error) ? location : std::string();
}

} // namespace

TrustStoreLocations SystemTrustStore() {
    return {Location(X509_get_default_cert_file_env(), X509_get_default_cert_file()),
            Location(X509_get_default_cert_dir_env(), X509_get_default_cert_dir())};
}

#pragma once

#include <string>

// The certificate authorities this system trusts, in the form the database client's TLS library
// loads them: a PEM file and a folder of certificates. Each is empty where the system has none.
struct TrustStoreLocations {
    std::string file;
    std::string folder;
};

TrustStoreLocations SystemTrustStore();

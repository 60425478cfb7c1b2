#pragma once

#include <string>

// The certificate authorities this system trusts, as the database client's TLS library is to be
// told of them.
struct TrustStoreLocations {
    // A PEM file and a folder of certificates; each is empty where the system has none.
    std::string file;
    std::string folder;
    // The library checks the server against the system's store by itself when it is asked to
    // verify the server's name, and names no file or folder for it (Schannel and the Windows
    // store). Without the name check it then checks nothing.
    bool builtIntoLibrary = false;
};

TrustStoreLocations SystemTrustStore();

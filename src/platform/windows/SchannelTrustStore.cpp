#include "platform/TrustStore.h"

// Schannel verifies the server's chain against the Windows certificate store whenever the client
// library asks it to check the server's name; there is no file or folder to name.
TrustStoreLocations SystemTrustStore() {
    return {{}, {}, true};
}

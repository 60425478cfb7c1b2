/*
 * Sets the client library's TLS options on a session before it connects, each mode adding to the
 * last: Off sets nothing, every other mode enforces TLS, the verified modes add authorities, and
 * VerifyIdentity also asks for the server certificate check. Without a file in the settings, the
 * system trust store supplies a file, a folder, both, or the library's own set.
 */
#include "printing/database/SessionTls.h"

#include "platform/TrustStore.h"
#include "printing/database/DatabaseErrors.h"

#include <errmsg.h>
#include <mysql.h>

namespace {

void SetFlag(MYSQL* session, mysql_option option) {
    const my_bool on = 1;
    mysql_options(session, option, &on);
}

} // namespace

void RequestTls(st_mysql* session, const ConnectionSettings& settings) {
    if (settings.tls == DatabaseTls::Off) {
        return;
    }
    SetFlag(session, MYSQL_OPT_SSL_ENFORCE);
    if (settings.tls == DatabaseTls::Required) {
        return;
    }
    if (!settings.caFile.empty()) {
        mysql_options(session, MYSQL_OPT_SSL_CA, settings.caFile.c_str());
    } else {
        // Without a file the library would check nothing at the handshake: name the system's
        // authorities to it.
        const TrustStoreLocations system = SystemTrustStore();
        // When the library holds the system's authorities itself, only VerifyIdentity may go on
        // with them; VerifyCa is refused.
        if (system.builtIntoLibrary) {
            if (settings.tls == DatabaseTls::VerifyCa) {
                throw ConnectionFailedError(
                    "TLS com o banco de dados: sem um arquivo de autoridades, este sistema só "
                    "verifica o certificado do servidor junto com o nome do servidor "
                    "(VERIFY_IDENTITY)",
                    CR_SSL_CONNECTION_ERROR);
            }
        } else if (system.file.empty() && system.folder.empty()) {
            // Neither a file nor a folder leaves nothing to verify the certificate against.
            throw ConnectionFailedError(
                "TLS com o banco de dados: este computador não tem autoridades certificadoras "
                "instaladas para verificar o certificado do servidor",
                CR_SSL_CONNECTION_ERROR);
        }
        // A file and a folder may both be given, and each is passed on.
        if (!system.file.empty()) {
            mysql_options(session, MYSQL_OPT_SSL_CA, system.file.c_str());
        }
        if (!system.folder.empty()) {
            mysql_options(session, MYSQL_OPT_SSL_CAPATH, system.folder.c_str());
        }
    }
    if (settings.tls == DatabaseTls::VerifyIdentity) {
        SetFlag(session, MYSQL_OPT_SSL_VERIFY_SERVER_CERT);
    }
}

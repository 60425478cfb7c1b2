#include "printing/database/LoginGuard.h"

#include "common/Sha1.h"
#include "printing/database/DatabaseErrors.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <errmsg.h>
#include <mutex>
#include <mysql.h>
#include <string>
#include <string_view>

// The client library's plugin interface. Its headers pull in headers that Debian's package does not
// ship, and Windows' own on Windows, so what the agent needs is repeated here as they have it.
struct st_mysql_client_plugin;
// The connection as a login method sees it (MYSQL_PLUGIN_VIO).
struct LoginVio {
    int (*read_packet)(LoginVio* vio, unsigned char** packet);
    int (*write_packet)(LoginVio* vio, const unsigned char* packet, int length);
    void (*info)(LoginVio* vio, void* info);
};
// What a login method returns (CR_ERROR, CR_OK, CR_OK_HANDSHAKE_COMPLETE).
constexpr int kStepFailed = 0;
constexpr int kStepDone = -1;
constexpr int kLoginComplete = -2;
struct LoginStepPlugin {
    int type;
    unsigned int interface_version;
    const char* name;
    const char* author;
    const char* desc;
    unsigned int version[3];
    const char* license;
    void* mysql_api;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)();
    int (*options)(const char* option, const void*);
    int (*authenticate_user)(LoginVio* vio, MYSQL* mysql);
};
extern "C" st_mysql_client_plugin* STDCALL
mysql_client_register_plugin(MYSQL* mysql, st_mysql_client_plugin* plugin);
constexpr int kAuthenticationPlugin = 2;              // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthenticationInterface = 0x0100; // its interface version

namespace {

// The agent's first login step, as the server sees it: a method it does not know, so that it
// names the account's own.
constexpr const char* kFirstStep = "servidor_impressao_tls";
constexpr std::string_view kNativePassword = "mysql_native_password";
constexpr std::size_t kScrambleLength = 20;
// The library's own words when it finds no TLS on a verified connection: the same in every mode.
constexpr const char* kNoTls = "TLS/SSL error: SSL is required, but the server does not support it";

// The methods the library may answer, by mode (it matches each name as a part of this list).
const char* AllowedMethods(DatabaseTls tls) {
    switch (tls) {
    case DatabaseTls::Required:
        return "servidor_impressao_tls,client_ed25519";
    case DatabaseTls::VerifyCa:
        return "servidor_impressao_tls,client_ed25519,caching_sha2_password,sha256_password";
    case DatabaseTls::Off:
    case DatabaseTls::VerifyIdentity:
        break;
    }
    return "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password";
}

int Refuse(MYSQL* session, unsigned code, const char* message) {
    // Where the library keeps a session's error; it reports it once the login step has failed.
    session->net.last_errno = code;
    std::snprintf(session->net.sqlstate, sizeof session->net.sqlstate, "%s", "HY000");
    std::snprintf(session->net.last_error, sizeof session->net.last_error, "%s", message);
    return kStepFailed;
}

bool Encrypted(MYSQL* session) {
    return mysql_get_ssl_cipher(session) != nullptr;
}

// mysql_native_password's answer to a challenge:
// SHA1(password) XOR SHA1(challenge + SHA1(SHA1(password))).
Sha1Digest NativePasswordAnswer(std::string_view challenge, std::string_view password) {
    const Sha1Digest stage1 = Sha1(password);
    const Sha1Digest stage2 =
        Sha1(std::string_view(reinterpret_cast<const char*>(stage1.data()), stage1.size()));
    std::string salted(challenge);
    salted.append(reinterpret_cast<const char*>(stage2.data()), stage2.size());
    Sha1Digest answer = Sha1(salted);
    for (std::size_t i = 0; i < answer.size(); ++i) {
        answer[i] ^= stage1[i];
    }
    return answer;
}

int LogInOnlyEncrypted(LoginVio* vio, MYSQL* session) {
    if (Encrypted(session)) {
        // Named once more after the session began: no real server does that.
        return Refuse(session, CR_SERVER_HANDSHAKE_ERR,
                      "O servidor do banco de dados repetiu o início do login");
    }
    unsigned long capabilities = 0;
    mariadb_get_infov(session, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
    if ((capabilities & CLIENT_SSL) == 0) {
        return Refuse(session, CR_SSL_CONNECTION_ERROR, kNoTls);
    }
    // The library sends the first packet, the user name without an answer, when this step first
    // reads: it encrypts the session before, and fails instead when the handshake or the
    // certificate does. Then comes the server's reply.
    unsigned char* packet = nullptr;
    const int replyLength = vio->read_packet(vio, &packet);
    if (!Encrypted(session)) {
        return mysql_errno(session) != 0 ? kStepFailed
                                         : Refuse(session, CR_SSL_CONNECTION_ERROR, kNoTls);
    }
    if (replyLength >= 0) {
        // Accepted without any method (an account without a password), or not a login reply.
        if (session->net.read_pos[0] == 0) {
            return kLoginComplete;
        }
        return Refuse(session, CR_MALFORMED_PACKET,
                      "O servidor do banco de dados respondeu ao login fora do protocolo");
    }
    // Not a change of method: the server's refusal (or a lost connection), already recorded.
    const unsigned char* reply = session->net.read_pos;
    if (reply[0] != 254) {
        return kStepFailed;
    }
    // The library ends every packet read with a zero, so the method's name ends inside it.
    const char* method = reinterpret_cast<const char*>(reply + 1);
    if (method != kNativePassword) {
        return kStepFailed; // the library takes the change of method up, among the allowed ones
    }
    // The challenge follows the name; the read buffer holds far more than these bytes.
    const std::string_view challenge(method + kNativePassword.size() + 1, kScrambleLength);
    const std::string_view password = session->passwd != nullptr ? session->passwd : "";
    if (password.empty()) {
        return vio->write_packet(vio, nullptr, 0) == 0 ? kStepDone : kStepFailed;
    }
    const Sha1Digest answer = NativePasswordAnswer(challenge, password);
    return vio->write_packet(vio, answer.data(), static_cast<int>(answer.size())) == 0
               ? kStepDone
               : kStepFailed;
}

LoginStepPlugin firstStep = {
    kAuthenticationPlugin,
    kAuthenticationInterface,
    kFirstStep,
    "Servidor de impressão remota",
    "Login only inside an encrypted session",
    {1, 0, 0},
    "GPL",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    LogInOnlyEncrypted,
};

// The library keeps client plugins for the whole process; the first step is added once.
bool AddFirstStep(MYSQL* session) {
    static std::once_flag once;
    static bool added = false;
    std::call_once(once, [session] {
        added = mysql_client_register_plugin(
                    session, reinterpret_cast<st_mysql_client_plugin*>(&firstStep)) != nullptr;
    });
    return added;
}

} // namespace

void GuardLogin(st_mysql* session, DatabaseTls tls) {
    mysql_optionsv(session, MARIADB_OPT_RESTRICTED_AUTH, AllowedMethods(tls));
    if (tls != DatabaseTls::Required && tls != DatabaseTls::VerifyCa) {
        // OFF is in the clear on purpose; under VERIFY_IDENTITY the library itself sends nothing
        // before the session is encrypted and the certificate verified.
        return;
    }
    if (!AddFirstStep(session)) {
        throw ConnectionFailedError(
            std::string("TLS com o banco de dados: o login protegido não pôde ser preparado: ") +
                mysql_error(session),
            CR_SSL_CONNECTION_ERROR);
    }
    mysql_options(session, MYSQL_DEFAULT_AUTH, kFirstStep);
}

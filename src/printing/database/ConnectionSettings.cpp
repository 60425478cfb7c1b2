/*
 * Builds this build's connection settings from its deployment values.
 */
#include "printing/database/ConnectionSettings.h"

#include "DeploymentValues.h"

// A mistyped TLS or session value stops the build here, which is why FromDeployment can
// dereference the parsed optionals without checking them.
static_assert(ParseDatabaseTls(deployment::kDbTls).has_value(),
              "AGENT_DB_TLS must be OFF, REQUIRED, VERIFY_CA or VERIFY_IDENTITY");
static_assert(ParseDatabaseSession(deployment::kDbSession).has_value(),
              "AGENT_DB_SESSION must be KEPT or PER_POLL");

ConnectionSettings ConnectionSettings::FromDeployment() {
    ConnectionSettings settings;
    settings.host = deployment::kDbHost;
    settings.port = deployment::kDbPort;
    settings.database = deployment::kDbName;
    settings.user = deployment::kDbUser;
    settings.password = deployment::kDbPassword;
    settings.tls = *ParseDatabaseTls(deployment::kDbTls);
    settings.session = *ParseDatabaseSession(deployment::kDbSession);
    settings.caFile = deployment::kDbCaFile;
    return settings;
}

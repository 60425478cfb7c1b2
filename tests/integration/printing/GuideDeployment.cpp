/*
 * Builds the guide's deployment in a throwaway database. GuideStatements pulls a marked SQL block
 * out of the deployment guide, and SplitSqlScript cuts it into statements. The constructor
 * rewrites those statements to the run's own names, runs them as administrator and then adds the
 * application login. A per-process counter together with the run's number keeps each instance's
 * database, logins and password apart. drop, called by the destructor or by a failing constructor,
 * removes the logins and the database. The settings methods copy the deployment's connection
 * settings and swap in this instance's database, login and password.
 */
#include "GuideDeployment.h"

#include "support/RunUnique.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Strips spaces, tabs and line ends at both ends; a text made only of these gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool StartsWithWord(const std::string& text, std::size_t at, const std::string& word) {
    // Compares case-insensitively by upper-casing only the text, so word must be given in
    // capitals; too few characters left after at is no match.
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) {
            return false;
        }
    }
    return true;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that itself contains from is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

std::vector<std::string> SplitSqlScript(const std::string& script) {
    std::vector<std::string> statements;
    std::string delimiter = ";";
    std::string current;
    const auto finish = [&] {
        if (std::string statement = Trimmed(current); !statement.empty()) {
            statements.push_back(std::move(statement));
        }
        current.clear();
    };
    char quote = 0;
    std::size_t i = 0;
    while (i < script.size()) {
        const char c = script[i];
        if (quote != 0) {
            current += c;
            // Inside single or double quotes a backslash carries the next character along
            // unchecked, so an escaped quote does not close the string; inside backticks it is an
            // ordinary character.
            if (c == '\\' && quote != '`' && i + 1 < script.size()) {
                current += script[++i];
            } else if (c == quote) {
                quote = 0; // a doubled quote opens again at once
            }
            ++i;
            continue;
        }
        const bool lineStart = i == 0 || script[i - 1] == '\n';
        // A DELIMITER line counts only at a line start with no statement begun. The ten characters
        // of "DELIMITER " are skipped and the rest of the line becomes the delimiter, so
        // "DELIMITER //" makes "END//" end a trigger body.
        if (lineStart && Trimmed(current).empty() && StartsWithWord(script, i, "DELIMITER ")) {
            const std::size_t end = std::min(script.find('\n', i), script.size());
            delimiter = Trimmed(script.substr(i + 10, end - i - 10));
            i = end;
            continue;
        }
        // The comment is skipped up to the line end; the newline itself is then read as part of
        // the statement.
        if (script.compare(i, 3, "-- ") == 0) {
            i = std::min(script.find('\n', i), script.size());
            continue;
        }
        // This check comes before the quote check, so only a delimiter outside quotes ends a
        // statement; an empty statement between two delimiters is dropped by finish.
        if (script.compare(i, delimiter.size(), delimiter) == 0) {
            finish();
            i += delimiter.size();
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        }
        current += c;
        ++i;
    }
    // A last statement with no delimiter after it still counts.
    finish();
    return statements;
}

std::vector<std::string> GuideDeployment::GuideStatements(const std::string& block) {
    std::ifstream guide(AGENT_DEPLOYMENT_GUIDE);
    if (!guide) {
        throw std::runtime_error("cannot read " + std::string(AGENT_DEPLOYMENT_GUIDE));
    }
    const std::string marker = "<!-- run by the tests: " + block + " -->";
    std::string line;
    while (std::getline(guide, line)) {
        if (Trimmed(line) != marker) {
            continue;
        }
        // The opening fence must be the very next line after the marker; the block runs to the
        // closing fence or, without one, to the end of the guide.
        if (!std::getline(guide, line) || Trimmed(line) != "```sql") {
            throw std::runtime_error("the guide's block " + block + " does not start with ```sql");
        }
        std::ostringstream script;
        while (std::getline(guide, line) && Trimmed(line) != "```") {
            script << line << '\n';
        }
        return SplitSqlScript(script.str());
    }
    throw std::runtime_error("the guide has no block marked " + marker);
}

GuideDeployment::GuideDeployment(const std::string& socket,
                                 const std::vector<std::string>& statements) {
    static std::atomic<int> made{0};
    // The counter tells apart deployments made in the same run; the modulo keeps the run's part to
    // at most nine digits.
    const std::string suffix =
        std::to_string(RunUnique() % 1000000000) + "_" + std::to_string(++made);
    m_database = "agente_guia_" + suffix;
    m_agent = "agente_g" + suffix;
    m_application = "aplicacao_g" + suffix;
    m_password = "senha-" + suffix;
    m_admin = ServerSide::Administrator(socket);
    m_admin->exec("CREATE DATABASE `" + m_database +
                  "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    // From here on the database exists, so any failure drops it and any logins made so far before
    // rethrowing.
    try {
        m_server = ServerSide::Administrator(socket, m_database);
        for (std::string statement : statements) {
            ReplaceAll(statement, "impressao_remota.", "`" + m_database + "`.");
            ReplaceAll(statement, "'agente'", "'" + m_agent + "'");
            ReplaceAll(statement, "'...'", "'" + m_password + "'");
            m_server->exec(statement);
        }
        const std::string application = "'" + m_application + "'@'%'";
        // The application's login shares the agent's password and may connect only over TLS.
        m_admin->exec("CREATE USER " + application + " IDENTIFIED BY '" + m_password +
                      "' REQUIRE SSL");
        for (const char* table : {"impressoras_remotas", "impressoes_remotas"}) {
            m_admin->exec("GRANT SELECT, INSERT, UPDATE, DELETE ON `" + m_database + "`." + table +
                          " TO " + application);
        }
    } catch (...) {
        drop();
        throw;
    }
}

GuideDeployment::~GuideDeployment() {
    drop();
}

void GuideDeployment::drop() noexcept {
    try {
        m_admin->exec("DROP USER IF EXISTS '" + m_agent + "'@'%', '" + m_application + "'@'%'");
        // The session held in the database is closed before the database itself is dropped.
        m_server.reset();
        m_admin->exec("DROP DATABASE IF EXISTS `" + m_database + "`");
    } catch (...) {
        // Left behind on a server that went away; each run's names are its own.
    }
}

ConnectionSettings GuideDeployment::AgentSettings() const {
    // Everything other than database, login and password comes from the deployment's settings.
    ConnectionSettings settings = ConnectionSettings::FromDeployment();
    settings.database = m_database;
    settings.user = m_agent;
    settings.password = m_password;
    return settings;
}

ConnectionSettings GuideDeployment::ApplicationSettings() const {
    ConnectionSettings settings = AgentSettings();
    settings.user = m_application;
    return settings;
}

# shellcheck shell=bash
# Sourced by dev/mariadb.sh and dev/galera.sh: the agent's database on a server of theirs.

# load_agent_database CLIENT... : through the client command given (the server's administrator),
# makes the database and the agent's account ($database, $user, $password of the caller) when
# missing, with every privilege on that database, and loads dev/schema.sql into it.
load_agent_database() {
    "$@" <<SQL
CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`$database\`.* TO '$user'@'localhost';
GRANT ALL PRIVILEGES ON \`$database\`.* TO '$user'@'127.0.0.1';
SQL
    "$@" "$database" <"$(dirname "${BASH_SOURCE[0]}")/schema.sql"
}

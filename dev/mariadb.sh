#!/usr/bin/env bash
# The throwaway MariaDB of the tests and the demo: its own data folder under dev/run/mariadb, on
# loopback only, with the dev preset's database, user and password, and the schema of dev/schema.sql.
# It speaks TLS only (require_secure_transport: a client over TCP without TLS is refused; the socket
# is for the administrator), with a certificate for 127.0.0.1 and localhost from a throwaway
# authority that the script makes in dev/run/mariadb/tls. The dev presets verify it with ca.pem.
# The same folder holds what the TLS tests need besides: another authority, and certificates from
# this authority for another name and through an intermediate authority, and one for this host
# from the other authority.
# Every signature on them has an r and an s of full length, which Wine needs (dev/tls-signatures.sh):
# the script signs again until it has, and makes again what an older folder holds that has not.
# Usage: dev/mariadb.sh start|stop|status|reset|certificates [FOLDER]
#   start   installs mariadb-server when missing, creates the data folder on first use, makes or
#           mends the TLS folder, starts the server (nothing when it already runs; it reads the
#           certificates again when they changed) and loads the schema
#   stop    shuts the server down and waits until it has gone
#   status  exits 0 when the server answers
#   reset   stops the server and removes its data folder
#   certificates [FOLDER]  makes or mends the TLS material alone, in FOLDER (the server's folder
#           by default)
# AGENT_DB_PORT, AGENT_DB_NAME, AGENT_DB_USER and AGENT_DB_PASSWORD override the dev preset's values.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait-for.sh"
source "$here/agent-database.sh"
source "$here/tls-signatures.sh"

port=${AGENT_DB_PORT:-33061}
database=${AGENT_DB_NAME:-impressao_remota}
user=${AGENT_DB_USER:-agente}
password=${AGENT_DB_PASSWORD:-agente-dev}

# Resolved: a worktree whose dev/run links to another's then gives the server the same folders
# (its temporary folder among them, which start compares and a worktree removed would take away).
base=$(realpath -m "$here/run/mariadb")
data="$base/data"
socket="$base/mariadb.sock"
tls="$base/tls"
pidfile="$base/mariadb.pid"
logfile="$base/mariadb.log"
# A folder of its own for the server's temporary tables: a server starting removes every "#sql"
# file in its temporary folder, and another one starting on the shared /tmp (a test's private
# server) would take away this one's while its queries use them.
tmpdir="$base/tmp"

admin() { mariadb-admin --no-defaults --socket="$socket" --user=root "$@"; }
client() { mariadb --no-defaults --socket="$socket" --user=root "$@"; }
answers() { admin --connect-timeout=2 ping >/dev/null 2>&1; }

server_gone() { [[ ! -f "$pidfile" ]] || ! kill -0 "$(cat "$pidfile")" 2>/dev/null; }

start() {
    if ! command -v mariadbd >/dev/null; then
        "$here/install-packages.sh" mariadb-server
    fi
    mkdir -p "$base"
    make_certificates
    mkdir -p "$tmpdir"
    # A server started before it spoke TLS or had its own temporary folder (an older checkout of
    # this script) is started again.
    if answers && [[ "$(client -N -e "SELECT @@have_ssl = 'YES' AND @@require_secure_transport \
            AND @@tmpdir = '$tmpdir'")" != 1 ]]; then
        stop
    fi
    if answers; then
        # A server already running reads the certificates made again.
        [[ -z "$tls_changed" ]] || client -e 'FLUSH SSL'
        load_schema
        return 0
    fi
    if [[ ! -d "$data/mysql" ]]; then
        rm -rf "$data"
        mariadb-install-db --no-defaults --datadir="$data" --user=root \
            --auth-root-authentication-method=normal --skip-test-db >"$base/install.log" 2>&1
    fi
    # setsid: the server outlives whoever started it (a test restarting it, or this shell).
    setsid mariadbd --no-defaults --user=root --datadir="$data" --socket="$socket" \
        --pid-file="$pidfile" --port="$port" --bind-address=127.0.0.1 --skip-log-bin \
        --tmpdir="$tmpdir" \
        --max-allowed-packet=256M --log-error="$logfile" \
        --ssl-ca="$tls/ca.pem" --ssl-cert="$tls/server.pem" --ssl-key="$tls/server-key.pem" \
        --require-secure-transport=ON </dev/null >/dev/null 2>&1 &
    if ! wait_for 300 answers; then
        echo "MariaDB did not start; see $logfile" >&2
        return 1
    fi
    load_schema
    echo "MariaDB on 127.0.0.1:$port (database $database, user $user)"
}

# The dev TLS material, each line NAME ISSUER [SUBJECT_ALT_NAMES], every issuer before what it
# signs; "self" signs itself. Without names it is an authority.
tls_material=(
    "ca self"
    "server ca IP:127.0.0.1,DNS:localhost"
    "other-ca self"
    "other-name ca DNS:outro.example"
    "other-authority other-ca IP:127.0.0.1,DNS:localhost"
    "intermediate-ca ca"
    "chained intermediate-ca IP:127.0.0.1,DNS:localhost"
)
# EC keys: quick to make. Every signature's r and s are this curve's full length: Wine cannot
# verify a shorter one (dev/tls-signatures.sh).
curve=prime256v1
signature_bytes=32

# certificate NAME ISSUER [SUBJECT_ALT_NAMES]: NAME.pem signed by ISSUER (ISSUER.pem and
# ISSUER-key.pem) with NAME-key.pem, signed again until its signature is full length. A
# self-signed authority is made whole, with a new key; another keeps its key when it has one.
certificate() {
    local name=$1 issuer=$2 names=${3:-} extensions
    if [[ -z "$names" ]]; then
        extensions=$'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign'
    else
        extensions=$'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature'
        extensions+=$'\nextendedKeyUsage=serverAuth\nsubjectAltName='"$names"
    fi
    local key="$tls/$name-key.pem" signer=(-signkey "$tls/$name-key.pem.new")
    [[ "$issuer" == self ]] ||
        signer=(-CA "$tls/$issuer.pem" -CAkey "$tls/$issuer-key.pem" -CAcreateserial)
    for ((try = 1; try <= 20; try++)); do
        if [[ "$issuer" == self || ! -f "$key" ]]; then
            openssl ecparam -genkey -name "$curve" -noout -out "$tls/$name-key.pem.new"
        else
            cp "$key" "$tls/$name-key.pem.new"
        fi
        openssl req -new -key "$tls/$name-key.pem.new" \
            -subj "/O=Servidor de impressao remota (dev)/CN=$name" |
            openssl x509 -req -days 3650 "${signer[@]}" -extfile <(printf '%s\n' "$extensions") \
                -out "$tls/$name.pem.new" 2>/dev/null
        if full_length_signatures "$tls/$name.pem.new" "$signature_bytes" 2>/dev/null; then
            mv "$tls/$name-key.pem.new" "$key"
            mv "$tls/$name.pem.new" "$tls/$name.pem"
            return 0
        fi
    done
    echo "no full-length signature for $tls/$name.pem in 20 tries" >&2
    return 1
}

# make_certificates: makes the TLS folder, or in one made before, what is missing and what is
# signed with a short r or s, with whatever an authority made again with a new key had signed.
# Sets tls_changed when it changed a file.
make_certificates() {
    command -v openssl >/dev/null || "$here/install-packages.sh" openssl
    tls_changed=
    local final=$tls
    if [[ ! -f "$tls/server.pem" ]]; then
        # A first folder is made aside and put in place whole.
        rm -rf "$tls.partial"
        mkdir -p "$tls.partial"
        tls="$tls.partial"
    fi
    local entry name issuer names rekeyed=" "
    for entry in "${tls_material[@]}"; do
        read -r name issuer names <<<"$entry"
        if [[ ! -f "$tls/$name.pem" ]]; then
            :
        elif [[ "$rekeyed" == *" $issuer "* ]]; then
            echo "dev TLS: $name.pem is signed again: its authority $issuer was made again"
        elif ! full_length_signatures "$tls/$name.pem" "$signature_bytes"; then
            echo "dev TLS: $name.pem is made again: Wine cannot verify a short signature"
        else
            continue
        fi
        certificate "$name" "$issuer" "$names"
        [[ "$issuer" != self ]] || rekeyed+="$name "
        tls_changed=1
    done
    if [[ -n "$tls_changed" ]]; then
        cat "$tls/chained.pem" "$tls/intermediate-ca.pem" >"$tls/chained-with-intermediate.pem"
        rm -f "$tls"/*.srl
    fi
    if [[ "$tls" != "$final" ]]; then
        tls=$final
        mv "$tls.partial" "$tls"
    fi
}

load_schema() {
    load_agent_database client
}

stop() {
    if answers; then
        admin shutdown
    fi
    if ! wait_for 300 server_gone; then
        echo "MariaDB did not stop; see $logfile" >&2
        return 1
    fi
}

case "${1:-}" in
start) start ;;
stop) stop ;;
status) answers ;;
certificates)
    tls=${2:-$tls}
    mkdir -p "$(dirname "$tls")"
    make_certificates
    ;;
reset)
    stop
    rm -rf "$base"
    ;;
*)
    echo "usage: $0 start|stop|status|reset|certificates [FOLDER]" >&2
    exit 2
    ;;
esac

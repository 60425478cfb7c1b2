#!/usr/bin/env bash
# Checks dev/galera.sh against the real cluster it starts: the agent writes a row through HAProxy
# over verified TLS and each node has it; a login without TLS is refused; a second start changes
# nothing; start --also-on PORT has HAProxy listen there too, a start without takes it away, and
# a bad port is refused; the writer node killed with SIGKILL, HAProxy sends the agent to the first
# backup within a bounded time and writes go on there; that backup desynced (it still takes
# logins), HAProxy sends the agent to the other one, and back once it is in sync; the killed node
# started again catches up by incremental state transfer, becomes Synced with the rows written
# meanwhile, and HAProxy sends the agent back to it; status tells a whole cluster from one with a
# node down; stop leaves nothing listening.
# Prints PASS/FAIL lines, the times measured on the way, and a verdict; exits 1 on any failure.
# Not part of dev/test.sh (which runs the agent on the cluster, cluster.agent_failover); it takes
# a minute.
# Usage: tests/cluster/galera-check.sh [--keep]   (--keep leaves the cluster running at the end)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/dev/wait-for.sh"
galera=$root/dev/galera.sh
keep=
[[ "${1:-}" != --keep ]] || keep=1

database=${AGENT_DB_NAME:-impressao_remota}
user=${AGENT_DB_USER:-agente}
password=${AGENT_DB_PASSWORD:-agente-dev}
tls=$(realpath -m "$root/dev/run/mariadb/tls")
base=$(realpath -m "$root/dev/run/galera")
proxy=33070
declare -A node_port=([node1]=33071 [node2]=33072 [node3]=33073)
declare -A health_port=([node1]=45701 [node2]=45702 [node3]=45703)

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION command...: PASS or FAIL on the command's status
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
now() { echo "${EPOCHREALTIME/,/.}"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# sql PORT STATEMENT: runs the statement as the agent at 127.0.0.1:PORT over TLS that verifies the
# server's certificate; prints the result without headers.
sql() {
    timeout 60 mariadb --no-defaults --host=127.0.0.1 --port="$1" --user="$user" \
        --password="$password" --ssl-ca="$tls/ca.pem" --ssl-verify-server-cert \
        --connect-timeout=3 --batch --skip-column-names "$database" -e "$2"
}
# root_sql NODE STATEMENT: as root over the node's socket.
root_sql() {
    timeout 60 mariadb --no-defaults --socket="$base/$1/mariadbd.sock" --user=root -e "$2"
}
# health_code NODE: the HTTP status the health responder answers for the node.
health_code() {
    # shellcheck disable=SC2016 # the inner shell expands $1, the port
    timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" && printf "GET / HTTP/1.0\r\n\r\n" >&3 &&
        head -n 1 <&3' - "${health_port[$1]}" 2>/dev/null | cut -d' ' -f2
}
writer() { sql "$proxy" 'SELECT @@wsrep_node_name' 2>/dev/null; }
writer_is() { [[ "$(writer)" == "$1" ]]; }
# expect_writer NODE [SINCE]: HAProxy sends the agent to NODE within 30 s (timed from SINCE).
expect_writer() {
    if wait_for 300 writer_is "$1"; then
        pass "HAProxy sends the agent to $1${2:+ in $(since "$2") s}"
    else
        fail "HAProxy sends the agent to $1 within 30 s (it answers: $(writer || echo nothing))"
    fi
}
# has_row NODE GUID: the node holds the row, read after everything the cluster committed before
# (wsrep_sync_wait).
has_row() {
    [[ "$(sql "${node_port[$1]}" "SET SESSION wsrep_sync_wait = 1;
        SELECT COUNT(*) FROM impressoes_remotas WHERE GUID = '$2'" 2>/dev/null)" == 1 ]]
}
# write_row GUID: inserts a job through HAProxy; true once the row is there (a retry after a cut
# session may find it written already).
write_row() {
    sql "$proxy" "INSERT IGNORE INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, ARQUIVO)
        VALUES ('$1', '$cnpj', 'GALERA-CHECK', 'documento')" >/dev/null 2>&1 &&
        [[ "$(sql "$proxy" "SELECT COUNT(*) FROM impressoes_remotas WHERE GUID = '$1'" \
            2>/dev/null)" == 1 ]]
}
new_guid() { echo "{$(tr '[:lower:]' '[:upper:]' </proc/sys/kernel/random/uuid)}"; }
node_pids() { cat "$base"/node*/mariadbd.pid 2>/dev/null | tr '\n' ' '; }
# refuses PORT: nothing listens there.
refuses() { ! timeout 2 bash -c ": </dev/tcp/127.0.0.1/$1" 2>/dev/null; }
indent() { sed "s/^/   /"; }
quietly() { "$@" >/dev/null; }
status_fails() { ! "$galera" status >/dev/null 2>&1; }

cnpj=99$(printf '%012d' $$)
finish() {
    if [[ -z "$keep" ]] && "$galera" status >/dev/null 2>&1; then
        sql "$proxy" "DELETE FROM impressoes_remotas WHERE CNPJ = '$cnpj'" || true
    fi
    if [[ -z "$keep" ]]; then
        "$galera" stop >/dev/null || true
    fi
}
trap finish EXIT

echo "== start"
started=$(now)
output=$("$galera" start 2>&1)
status=$?
indent <<<"$output"
check "dev/galera.sh start: status 0 (in $(since "$started") s)" test "$status" == 0
((status == 0)) || { echo "galera check FAILED: the cluster did not start"; exit 1; }
check "status: status 0 with all three Synced" "$galera" status
for node in node1 node2 node3; do
    check "$node is in a cluster of three" test "$(sql "${node_port[$node]}" \
        "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" 2>/dev/null | cut -f2)" == 3
done
check "HAProxy sends the agent to node1" writer_is node1

echo "== a row written through HAProxy"
first=$(new_guid)
check "the agent writes a job through HAProxy over verified TLS" write_row "$first"
for node in node1 node2 node3; do
    check "$node has it" has_row "$node" "$first"
done
# The same login without TLS: the server refuses it (as dev/mariadb.sh's does: "Access denied").
refusal=$(timeout 30 mariadb --no-defaults --host=127.0.0.1 --port="$proxy" --user="$user" \
    --password="$password" --skip-ssl --connect-timeout=3 "$database" -e 'SELECT 1' 2>&1)
check "the same login without TLS through HAProxy is refused" \
    grep -Eq '^ERROR (1045|3159) ' <<<"$refusal"

echo "== start again while running"
pids=$(node_pids)
check "start again: status 0" quietly "$galera" start
check "no node was started again" test "$(node_pids)" == "$pids"
check "the row is still there" has_row node2 "$first"

echo "== a second port for HAProxy"
# A free port above the cluster's: HAProxy takes it with start --also-on, and gives it back with
# a start without.
extra_port=45710
check "start --also-on $extra_port: status 0" quietly "$galera" start --also-on "$extra_port"
check "no node was started again" test "$(node_pids)" == "$pids"
check "the agent reads the row through port $extra_port" \
    test "$(sql "$extra_port" "SELECT COUNT(*) FROM impressoes_remotas WHERE GUID = '$first'")" == 1
check "start without it: status 0" quietly "$galera" start
check "port $extra_port refuses connections again" refuses "$extra_port"
check "port $proxy still serves the agent" writer_is node1
for bad in "--also-on" "--also-on 0" "--also-on 65536" "--also-on x" "--other 1"; do
    # shellcheck disable=SC2086 # the words are the arguments
    check "start $bad is refused with status 2" \
        eval "\"$galera\" start $bad >/dev/null 2>&1; test \$? == 2"
done

echo "== the writer killed"
check "kill node1: status 0" "$galera" kill node1
killed=$(now)
expect_writer node2 "$killed"
second=$(new_guid)
if wait_for 600 write_row "$second"; then
    pass "a write through HAProxy succeeds $(since "$killed") s after the kill"
else
    fail "a write through HAProxy succeeds within 60 s of the kill"
fi
check "node3 has it" has_row node3 "$second"
echo "== a backup that is not Synced"
# Desynced, node2 still takes logins; only its state tells HAProxy to leave it.
check "node2 desynced" root_sql node2 'SET GLOBAL wsrep_desync = ON'
check "its health port answers 503" test "$(health_code node2)" == 503
desynced=$(now)
expect_writer node3 "$desynced"
third=$(new_guid)
check "a write through HAProxy succeeds there" write_row "$third"
check "node2 in sync again" root_sql node2 'SET GLOBAL wsrep_desync = OFF'
check "HAProxy sends the agent to node2 again" wait_for 300 writer_is node2
check "node2 has the row written on node3" has_row node2 "$third"

status_output=$("$galera" status 2>&1)
status=$?
check "status: not 0 while node1 is down" test "$status" != 0
check "status names node1 not running" grep -q '^node1 .*not running' <<<"$status_output"

echo "== the writer back"
back=$(now)
output=$("$galera" start 2>&1)
status=$?
indent <<<"$output"
check "start brings node1 back: status 0 (in $(since "$back") s)" test "$status" == 0
check "node1 caught up by incremental state transfer" \
    grep -q '^node1 Synced .*(incremental state transfer)' <<<"$output"
check "node1 has the row written while it was down" has_row node1 "$second"
check "node1 has the row written before" has_row node1 "$first"
check "node1 has the row written on node3" has_row node1 "$third"
expect_writer node1
check "status: status 0 with all three Synced" "$galera" status

if [[ -z "$keep" ]]; then
    echo "== stop"
    sql "$proxy" "DELETE FROM impressoes_remotas WHERE CNPJ = '$cnpj'" ||
        fail "the check's rows could not be deleted"
    stopped=$(now)
    check "dev/galera.sh stop: status 0" "$galera" stop
    echo "   stopped in $(since "$stopped") s"
    check "no node runs" test -z "$(for f in "$base"/node*/mariadbd.pid; do
        [[ -f "$f" ]] && kill -0 "$(cat "$f")" 2>/dev/null && echo "$f"; done)"
    check "HAProxy's port refuses connections" refuses "$proxy"
    check "status: not 0 once stopped" status_fails
fi

if ((failures > 0)); then
    echo "galera check FAILED: $failures failure(s); the logs are in $base"
    exit 1
fi
echo "galera check passed in $(since "$started") s"

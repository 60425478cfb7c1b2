#!/usr/bin/env bash
# The agent on a MariaDB Galera cluster behind HAProxy (dev/galera.sh), as a deployment on a
# cluster runs it, offscreen, against the local CUPS and probe listener: while a stream of jobs is
# inserted through node3 (the business application on another node), node1 (the writer HAProxy
# sends the agent to) is killed with SIGKILL and started again. Every job must come out of CUPS
# exactly once (its page_log line, named by the spool file, i.e. the job's GUID), none may stay
# pending, the agent must run throughout, and its log must hold no conflict (a deadlock that the
# retries resolved is not the operator's business). Prints how long printing paused.
# The agent must be built for HAProxy's port:
#   cmake --preset dev -B build/cluster -DAGENT_DB_PORT=33070 &&
#   cmake --build build/cluster --target servidor-impressao
# Usage: tests/cluster/agent-failover.sh AGENT [JOBS, default 60]
set -uo pipefail
agent=$(realpath "$1")
total=${2:-60}
source "$(dirname "$0")/../e2e/common.sh"
require_tools mariadb lpstat
require_services
"$root/dev/galera.sh" start >/dev/null || { echo "FAIL: the cluster did not start"; exit 1; }

galera="$root/dev/run/galera"
page_log="$root/dev/run/cups/log/page_log"
work_root=$(mktemp -d)
work="$work_root/agente"
agent_pid=""
cnpj=$(run_cnpj 5)
# The business application's side: node3, through its socket.
node3() {
    mariadb --no-defaults --socket="$galera/node3/mariadbd.sock" --user=root --batch \
        --skip-column-names impressao_remota -e "$1"
}
remove_rows() {
    node3 "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'; DELETE FROM impressoes_remotas WHERE CNPJ='$cnpj'"
}
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null
    wait 2>/dev/null
    # Whatever happened, the cluster is whole again for whoever comes next.
    "$root/dev/galera.sh" start >/dev/null 2>&1
    remove_rows
    rm -rf "$work_root"
}
trap cleanup EXIT
use_private_home "$work_root"
remove_rows

mkdir -p "$work/PDF" "$work/LOG"
printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' "$cnpj" >"$work/App.ini"
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$agent") >"$work_root/agent.log" 2>&1 &
agent_pid=$!
registered() { [[ "$(node3 "SELECT COUNT(*) FROM impressoras_remotas WHERE CNPJ='$cnpj'")" -gt 0 ]]; }
until_true "$patience" registered || fail "the agent did not publish its printers through HAProxy"

guid_of() { printf '{C1A57E40-%04d-4000-8000-%012d}' "$1" "$$"; }
pending() { node3 "SELECT COUNT(*) FROM impressoes_remotas WHERE CNPJ='$cnpj' AND IMPRIMIR='S'"; }
echo "== $total jobs inserted through node3 over about $((total / 4)) s; node1 killed after a third, started after two thirds"
started=$SECONDS
for ((n = 1; n <= total; n++)); do
    node3 "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
           VALUES ('$(guid_of "$n")', '$cnpj', '$computer', 'Impressora_A', '%PDF-1.4 job $n %%EOF', 'S')" ||
        fail "job $n could not be inserted through node3"
    if ((n == total / 3)); then
        "$root/dev/galera.sh" kill node1 >/dev/null && echo "node1 killed at $((SECONDS - started)) s"
    elif ((n == 2 * total / 3)); then
        ("$root/dev/galera.sh" start >"$work_root/restart.log" 2>&1
            echo "node1 back (Synced) at $((SECONDS - started)) s") &
        restart_pid=$!
    fi
    sleep 0.25
done
wait "$restart_pid" || fail "node1 did not come back"
all_marked() { [[ "$(pending)" == 0 ]]; }
until_true $((patience * 2)) all_marked || fail "$(pending) job(s) still pending"
echo "all marked $((SECONDS - started)) s after the first insert"

kill -0 "$agent_pid" 2>/dev/null || fail "the agent ended during the run"
printed_once=0
for ((n = 1; n <= total; n++)); do
    count=$(grep -cF " $(guid_of "$n").pdf " "$page_log")
    if [[ "$count" == 1 ]]; then
        printed_once=$((printed_once + 1))
    else
        fail "job $n came out of CUPS $count times"
    fi
done
echo "$printed_once of $total jobs came out of CUPS exactly once"
if grep -aE 'Deadlock|1213|try restarting' "$work/LOG/"* 2>/dev/null; then
    fail "a conflict reached the log"
fi
echo "-- the agent's log (what the operator was told):"
cat "$work/LOG/"* 2>/dev/null | iconv -f ISO-8859-1 -t UTF-8 || true

kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
agent_pid=""
if ((failures > 0)); then
    echo "--- agent output"
    cat "$work_root/agent.log"
    echo "$failures failure(s)"
    exit 1
fi
echo "agent on a cluster: all checks passed"

#!/usr/bin/env bash
# The agent on a MariaDB Galera cluster behind HAProxy (dev/galera.sh), as a deployment on a
# cluster runs it, offscreen, against the local CUPS and probe listener: while a stream of jobs is
# inserted through node3 (the business application on another node), node1 (the writer HAProxy
# sends the agent to) is killed with SIGKILL and started again. Every job must come out of CUPS
# exactly once (its page_log line, named by the spool file, i.e. the job's GUID), none may stay
# pending, the agent must run throughout, and its log must hold no conflict (a deadlock that the
# retries resolved is not the operator's business), and at most two errors (a cycle cut when
# node1 went, one cut when HAProxy sent the agent back to it). Prints how long printing paused.
# AGENT_PORT is the port the agent was built for (AGENT_DB_PORT), HAProxy's own 33070 by default.
# Another port is one HAProxy listens on as well for the run; when it is the local MariaDB's
# (the dev and ci presets' agent), that server is stopped for the run and started again after it.
# A cluster that was not running before is stopped again at the end.
# It stops and starts the shared MariaDB: nothing else may run meanwhile.
# Usage: tests/cluster/agent-failover.sh [--agent-port AGENT_PORT] AGENT [JOBS, default 60]
set -uo pipefail
agent_port=33070
if [[ "${1:-}" == --agent-port ]]; then
    agent_port=$2
    shift 2
fi
agent=$(realpath "$1")
total=${2:-60}
source "$(dirname "$0")/../e2e/common.sh"
require_tools mariadb lpstat haproxy mariabackup socat
if [[ ! -f /usr/lib/galera/libgalera_smm.so ]]; then
    [[ -n "${AGENT_TOOLS_REQUIRED:-}" ]] && { echo "FAIL: galera-4 is not installed"; exit 1; }
    echo "SKIP: galera-4 is not installed (dev/install-packages.sh --cluster)"
    exit 77
fi
require_services

also_on=()
[[ "$agent_port" == 33070 ]] || also_on=(--also-on "$agent_port")
cluster_was_running=
"$root/dev/galera.sh" status >/dev/null 2>&1 && cluster_was_running=1
local_server_stopped=
if [[ "$agent_port" == "${AGENT_DB_PORT:-33061}" ]]; then
    if ! "$root/dev/mariadb.sh" stop >/dev/null; then
        echo "FAIL: the local MariaDB did not stop"
        exit 1
    fi
    local_server_stopped=1
fi
restore_services() {
    # A cluster that ran before runs on, without the second port; one started here is stopped.
    if [[ -n "$cluster_was_running" ]]; then
        "$root/dev/galera.sh" start >/dev/null 2>&1
    else
        "$root/dev/galera.sh" stop >/dev/null 2>&1
    fi
    [[ -z "$local_server_stopped" ]] || "$root/dev/mariadb.sh" start >/dev/null 2>&1
}
if ! "$root/dev/galera.sh" start "${also_on[@]}" >/dev/null; then
    echo "FAIL: the cluster did not start"
    restore_services
    exit 1
fi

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
    # The cluster is whole again to remove the rows, then as it was before.
    "$root/dev/galera.sh" start "${also_on[@]}" >/dev/null 2>&1
    remove_rows
    restore_services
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
        ("$root/dev/galera.sh" start "${also_on[@]}" >"$work_root/restart.log" 2>&1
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
# The longest wait between two of the run's jobs coming out of CUPS (page_log's seconds).
grep -F -- "-4000-8000-$(printf '%012d' "$$")}.pdf " "$page_log" |
    sed -n 's/.*\[[0-9]*\/[A-Za-z]*\/[0-9]*:\([0-9]*\):\([0-9]*\):\([0-9]*\) .*/\1 \2 \3/p' |
    awk '{ t = $1 * 3600 + $2 * 60 + $3; if (NR > 1 && t - last > gap) gap = t - last; last = t }
         END { printf "printing paused at most %d s between two jobs\n", gap }'
log_text=$(cat "$work/LOG/"* 2>/dev/null)
if grep -aE 'Deadlock|1213|try restarting' <<<"$log_text"; then
    fail "a conflict reached the log"
fi
# Offscreen there is no notification area; that error is not the cluster's.
errors=$(grep -a '^Erro -> ' <<<"$log_text" | grep -avc 'Área de notificação indisponível')
((errors <= 2)) || fail "$errors errors logged: more than the two cycles a node loss may cut"
echo "-- the agent's log (what the operator was told):"
echo "$log_text"

kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
agent_pid=""
verdict "agent on a cluster" "$work_root/agent.log"

#!/usr/bin/env bash
# The agent gets well by itself, against the local MariaDB, CUPS and probe listener, started
# offscreen in working folders of its own:
#   1. started while the database is stopped (log-in before the server): it stays up and says so
#      in its log; once the database is started it publishes the printers and prints the job that
#      was waiting, with no restart;
#   2. SIGTERM during a cycle of five jobs on the print-action path (ADOBE=S: each job waits five
#      seconds after CUPS took it): the agent ends within the job in hand, that job marked, the
#      rest pending; started again, it prints the rest, and CUPS has received each job once.
# It stops and starts the shared MariaDB: nothing else may run meanwhile.
# Usage: recovery.sh <servidor-impressao>
set -uo pipefail
agent=$(realpath "$1")
source "$(dirname "$0")/common.sh"
require_tools mariadb lpstat
require_services

work_root=$(mktemp -d)
agent_pid=""
cnpj=$(run_cnpj 8)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'; DELETE FROM impressoes_remotas WHERE CNPJ='$cnpj'"
}
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null
    wait 2>/dev/null
    # Whatever happened, the tests after this one find the database running.
    "$root/dev/mariadb.sh" start >/dev/null 2>&1
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT
use_private_home "$work_root"

start_agent() { # start_agent FOLDER LOG
    (cd "$1" && QT_QPA_PLATFORM=offscreen exec "$agent") >"$2" 2>&1 &
    agent_pid=$!
}
prepare() { # prepare FOLDER ADOBE SUMATRA: a working folder as the first run leaves it
    mkdir -p "$1/PDF" "$1/LOG"
    printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=%s\r\nSUMATRA=%s\r\n' "$cnpj" "$2" "$3" >"$1/App.ini"
}
add_job() { # add_job GUID: a small document for Impressora_A
    sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
         VALUES ('$1', '$cnpj', '$computer', 'Impressora_A', '%PDF-1.4 $1 %%EOF', 'S')"
}
state_of() { sql "SELECT CONCAT(IMPRIMIR, '/', ISNULL(ARQUIVO)) FROM impressoes_remotas WHERE GUID='$1'"; }
printers_of_agent() { sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$cnpj' AND COMPUTADOR='$computer' ORDER BY IMPRESSORA" | paste -sd, -; }
# The numbers of the queue's jobs, completed or not. CUPS keeps at most MaxJobs (500) of them and
# forgets the oldest completed ones first, so a count of all of them stops growing on a server
# that has printed many: the jobs of this test are told by their numbers, which only grow.
cups_job_numbers() { lpstat -W all -o Impressora_A 2>/dev/null | sed -n 's/^Impressora_A-\([0-9]*\) .*/\1/p'; }
last_cups_job() { cups_job_numbers | sort -n | tail -n 1; }
cups_jobs_after() { cups_job_numbers | awk -v after="${1:-0}" '$1 > after' | wc -l; }
remove_rows

echo "== 1. started with the database stopped, then the database started"
work="$work_root/sem-banco"
prepare "$work" N S
first="{E2E$(printf '%05d' $$)-0001-0000-0000-000000000000}"
add_job "$first"
"$root/dev/mariadb.sh" stop >/dev/null || fail "the database did not stop"
start_agent "$work" "$work_root/sem-banco.log"
log="$work/LOG/AppErro.txt"
until_true "$patience" test -s "$log" || fail "the failed registration was not logged"
echo "log: $(iconv -f ISO-8859-1 -t UTF-8 "$log" 2>/dev/null | tr -d '\r')"
exited && fail "the agent ended while the database was stopped"
"$root/dev/mariadb.sh" start >/dev/null || fail "the database did not start again"
started_at=$SECONDS
until_true "$patience" eval '[[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" ]]' ||
    fail "the printers were not published once the database was up: $(printers_of_agent)"
until_true "$patience" eval '[[ "$(state_of "$first")" == N/1 ]]' ||
    fail "the waiting job was not printed: $(state_of "$first"); log: $(cat "$log")"
echo "printers published and the job printed $((SECONDS - started_at)) s after the database started"
kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
agent_pid=""

echo "== 2. SIGTERM during a cycle of five jobs on the print-action path"
work="$work_root/acao"
prepare "$work" S N
guids=()
for n in 1 2 3 4 5; do
    guids+=("{E2E$(printf '%05d' $$)-0002-0000-0000-00000000000$n}")
    add_job "${guids[-1]}"
done
cups_before=$(last_cups_job)
start_agent "$work" "$work_root/acao.log"
# The cycle is in its first job once a spool file is there (CUPS gets it right after).
spooled() { compgen -G "$work/PDF/*.pdf" >/dev/null; }
until_true "$patience" spooled || fail "no job was begun"
kill -TERM "$agent_pid"
term_at=$SECONDS
until_true "$patience" exited || fail "SIGTERM did not end the agent"
wait "$agent_pid"
status=$?
agent_pid=""
took=$((SECONDS - term_at))
echo "ended $took s after SIGTERM, status $status"
[[ $status == 0 ]] || fail "the exit status after SIGTERM was $status"
# The job in hand takes its five-second wait and two half-second ones; the cycle of five took 30.
((took <= 12)) || fail "the agent took $took s to end: it went on with the cycle"
marked=0
for guid in "${guids[@]}"; do
    [[ "$(state_of "$guid")" == N/1 ]] && marked=$((marked + 1))
done
((marked >= 1 && marked <= 2)) || fail "$marked job(s) marked at the end, not the job in hand alone"
echo "marked before the end: $marked of 5"
start_agent "$work" "$work_root/acao-2.log"
all_marked() {
    local guid
    for guid in "${guids[@]}"; do [[ "$(state_of "$guid")" == N/1 ]] || return 1; done
}
until_true $((patience * 2)) all_marked || fail "the rest was not printed after the restart"
kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
agent_pid=""
printed=$(cups_jobs_after "$cups_before")
[[ $printed == 5 ]] || fail "CUPS received $printed jobs for the five: a job was printed twice or not at all"

verdict "recovery"

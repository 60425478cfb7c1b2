#!/usr/bin/env bash
# The agent on a full disk, against the local MariaDB, CUPS and probe listener: its working folder
# on a tmpfs of 2 MiB of its own, started offscreen with the first run's App.ini (SUMATRA=S and no
# SumatraPDF.exe: printed through CUPS).
#   1. a job for a printer that is not installed leaves a line in the log;
#   2. the disk is filled to the last byte; a large and a tiny job then each begin a spool file
#      that the agent takes away again (seen through inotify): no partial file stays, the log still
#      holds the earlier line, and both jobs stay pending;
#   3. once the filler is removed both jobs print, byte for byte, with no restart.
# Mounting the tmpfs needs root (or a mount namespace); without it the test is skipped.
# Usage: full_disk.sh <servidor-impressao> <file-churn-watch>
set -uo pipefail
agent=$(realpath "$1")
watch=$(realpath "$2")
source "$(dirname "$0")/common.sh"
require_tools mariadb mount umount dd
require_services

work_root=$(mktemp -d)
disk="$work_root/disco"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=2m,mode=0755 tmpfs "$disk" 2>"$work_root/mount.err"; then
    echo "SKIP: a tmpfs cannot be mounted here: $(cat "$work_root/mount.err")"
    rm -rf "$work_root"
    exit 77
fi
agent_pid=""
watch_pid=""
cnpj=$(run_cnpj 7)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'; DELETE FROM impressoes_remotas WHERE CNPJ='$cnpj'"
}
cleanup() {
    for pid in "$agent_pid" "$watch_pid"; do
        [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    umount "$disk" 2>/dev/null
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT
use_private_home "$work_root"
remove_rows

work="$disk/trabalho"
mkdir -p "$work/PDF" "$work/LOG"
printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' "$cnpj" >"$work/App.ini"
log="$work/LOG/AppErro.txt"
state_of() { sql "SELECT CONCAT(IMPRIMIR, '/', ISNULL(ARQUIVO)) FROM impressoes_remotas WHERE GUID='$1'"; }
add_job() { # add_job GUID PRINTER DOCUMENT-FILE
    printf "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
            VALUES ('%s', '%s', '%s', '%s', FROM_BASE64('%s'), 'S');" \
        "$1" "$cnpj" "$computer" "$2" "$(base64 -w0 "$3")" |
        mariadb --no-defaults --socket="$root/dev/run/mariadb/mariadb.sock" --user=root impressao_remota
}
guid_of() { echo "{E2E$(printf '%05d' $$)-0003-0000-0000-00000000000$1}"; }

(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$agent") >"$work_root/agent.log" 2>&1 &
agent_pid=$!
published() { [[ -n "$(sql "SELECT 1 FROM impressoras_remotas WHERE CNPJ='$cnpj' LIMIT 1")" ]]; }
until_true "$patience" published || fail "the printers were not published"

echo "== 1. a line in the log"
missing=$(guid_of 1)
printf '%%PDF-1.4 ausente\n' >"$work_root/ausente.pdf"
add_job "$missing" Impressora_Ausente "$work_root/ausente.pdf"
until_true "$patience" grep -q Impressora_Ausente "$log" || fail "the missing printer was not logged"
cp "$log" "$work_root/previous-log"
echo "log: $(tr -d '\r' <"$log")"
# The server side withdraws it: its retries would write the log again.
sql "UPDATE impressoes_remotas SET IMPRIMIR='N' WHERE GUID='$missing'"

echo "== 2. the disk full: two jobs begin their spool files and take them away"
dd if=/dev/zero of="$disk/enchimento" bs=64k >/dev/null 2>&1 # ends with "No space left"
available=$(df --output=avail "$disk" | tail -n 1 | tr -d ' ')
[[ "$available" == 0 ]] || fail "the disk was not full: $available KiB left"
"$watch" "$work/PDF" 2 "$patience" >"$work_root/churn" &
watch_pid=$!
until_true "$patience" grep -q '^ready$' "$work_root/churn" || fail "the watch did not start"
large=$(guid_of 2)
tiny=$(guid_of 3)
{ printf '%%PDF-1.4\n'; head -c 300000 /dev/urandom | base64; printf '%%%%EOF\n'; } >"$work_root/large.pdf"
printf '%%PDF-1.4 pequeno %%%%EOF\n' >"$work_root/tiny.pdf"
add_job "$large" Impressora_A "$work_root/large.pdf"
add_job "$tiny" Impressora_A "$work_root/tiny.pdf"
wait "$watch_pid" || fail "the agent did not begin and take away both spool files: $(tail -n +2 "$work_root/churn")"
watch_pid=""
[[ -z "$(ls -A "$work/PDF")" ]] || fail "a spool file was left on the full disk: $(ls -l "$work/PDF")"
cmp -s "$log" "$work_root/previous-log" ||
    fail "the log lost its earlier line on the full disk: $(od -c "$log" | head -n 4)"
for job in "$large" "$tiny"; do
    [[ "$(state_of "$job")" == S/0 ]] || fail "the job $job is not pending: $(state_of "$job")"
done

echo "== 3. space freed: both jobs print"
rm -f "$disk/enchimento"
freed_at=$SECONDS
both_printed() { [[ "$(state_of "$large")" == N/1 && "$(state_of "$tiny")" == N/1 ]]; }
# Each failed job waits a pause (5 s after its first failure) before its next try.
until_true "$patience" both_printed ||
    fail "the queued jobs were not printed once space was freed: $(state_of "$large") $(state_of "$tiny")"
echo "printed $((SECONDS - freed_at)) s after the space was freed"
cmp -s "$work_root/large.pdf" "$work/PDF/$large.pdf" || fail "the large spool file is not its document"
cmp -s "$work_root/tiny.pdf" "$work/PDF/$tiny.pdf" || fail "the tiny spool file is not its document"
kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
agent_pid=""

verdict "full disk" "$work_root/agent.log"

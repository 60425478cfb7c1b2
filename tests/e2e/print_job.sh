#!/usr/bin/env bash
# The agent from start to printed job against the local MariaDB, CUPS and probe listener: started
# offscreen in a working folder of its own whose App.ini is what the first run writes (SUMATRA=S,
# and no SumatraPDF.exe in the folder), it publishes the printers, prints a pending job on its
# CUPS printer byte for byte and unscaled (print-scaling=none on the CUPS job), marks it printed
# and ends cleanly on SIGTERM leaving its printer rows; then under Xvfb with a tray host,
# "Fechar API" chosen from the tray menu removes the rows and ends it.
# Usage: print_job.sh <servidor-impressao> <x11-test-tool> <cups-job-attribute>
set -uo pipefail
agent=$(realpath "$1")
x11_tool=$(realpath "$2")
job_attribute=$(realpath "$3")
source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool xwininfo trayer mariadb
require_services

no_tray_area="Área de notificação indisponível"
title="Servidor de impressão remota"
already_running="O servidor de impressão já está em execução neste computador."
work_root=$(mktemp -d)
agent_pid=""
xvfb_pid=""
trayer_pid=""
# A company of this run's own, so the rows it looks at are only the agent's.
cnpj=$(run_cnpj 9)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'; DELETE FROM impressoes_remotas WHERE CNPJ='$cnpj'"
}
cleanup() {
    for pid in "$agent_pid" "$trayer_pid" "$xvfb_pid"; do
        [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT
use_private_home "$work_root"

exit_status() { wait "$agent_pid"; echo $?; }

# The agent's printer rows, GUIDs included: a new registration gives new GUIDs.
printer_rows() { sql "SELECT GUID, IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$cnpj' ORDER BY GUID" | paste -sd, -; }
printers_of_agent() { sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$cnpj' AND COMPUTADOR='$computer' ORDER BY IMPRESSORA" | paste -sd, -; }
prepare() { # prepare FOLDER: a working folder as the first run leaves it, with PDF and LOG
    mkdir -p "$1/PDF" "$1/LOG"
    printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' "$cnpj" >"$1/App.ini"
}
remove_rows
# The agent's session is TLS, verified: the server refuses any other over TCP.
[[ "$(sql "SELECT @@require_secure_transport")" == 1 ]] ||
    fail "the local MariaDB does not require secure transport (dev/mariadb.sh)"

echo "== offscreen: a pending job printed, SIGTERM leaves the printer rows"
work="$work_root/offscreen"
prepare "$work"
guid="{E2E$(printf '%05d' $$)-0000-0000-0000-000000000000}"
document="$work_root/documento.pdf"
{ printf '%%PDF-1.4\n%%%s\n' "$guid"; head -c 200000 /dev/urandom | base64; printf '%%%%EOF\n'; } >"$document"
# The statement goes through standard input: the document is too large for a command line.
printf "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
        VALUES ('%s', '%s', '%s', 'Impressora_A', FROM_BASE64('%s'), 'S');" \
    "$guid" "$cnpj" "$computer" "$(base64 -w0 "$document")" |
    mariadb --no-defaults --socket="$root/dev/run/mariadb/mariadb.sock" --user=root impressao_remota
(cd "$work" && QT_QPA_PLATFORM=offscreen exec "$agent") >"$work_root/offscreen.log" 2>&1 &
agent_pid=$!
# The rows go in one at a time: wait for the whole list.
until_true "$patience" eval '[[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" ]]' ||
    fail "the printers were not published; the table holds: $(printers_of_agent)"
printed() { [[ "$(sql "SELECT CONCAT(IMPRIMIR, '/', ISNULL(ARQUIVO)) FROM impressoes_remotas WHERE GUID='$guid'")" == "N/1" ]]; }
until_true "$patience" printed || fail "the job was not marked printed: $(cat "$work/LOG/AppErro.txt" 2>/dev/null)"
until_true "$patience" cmp -s "$document" "$root/dev/run/cups/out/Impressora_A.pdf" ||
    fail "the printout on Impressora_A is not the job's document"
cmp -s "$document" "$work/PDF/$guid.pdf" || fail "the spool file is not the job's document"
scaling=$("$job_attribute" Impressora_A print-scaling)
[[ "$scaling" == none ]] || fail "the CUPS job's print-scaling is '$scaling', not none"
# Offscreen there is no notification area: the agent said so and printed all the same.
grep -q "^$no_tray_area" "$work_root/offscreen.log" || fail "the missing notification area went unsaid"

echo "== a printer name with terminal controls reaches the log as blanks"
# "Fila", ESC [2J (clear the screen), ESC ]0;dono BEL (set the title), CSI (U+009B) 2J, U+2028,
# "fim": whoever can write the jobs table must not steer the terminal of whoever reads the log.
controls_guid="{E2E$(printf '%05d' $$)-0000-0000-0000-0000000000C1}"
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
     VALUES ('$controls_guid', '$cnpj', '$computer',
             CONVERT(UNHEX('46696C611B5B324A1B5D303B646F6E6F07C29B324AE280A866696D') USING utf8mb4),
             '%PDF-1.4 controles', 'S')"
log="$work/LOG/AppErro.txt"
until_true "$patience" grep -q "instalada" "$log" || fail "the job's failure was not logged: $(cat "$log" 2>/dev/null)"
# One line ending in CR LF; no C0 control, DEL, C1 control (in UTF-8 or as a Latin-1 byte) or
# line separator before it, and the blanks where the controls were.
line=$(LC_ALL=C sed -n '1{s/\r$//;p;q}' "$log")
[[ "$(wc -l <"$log")" == 1 && "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" == 0d0a ]] ||
    fail "the log is not one line ending in CR LF: $(od -c "$log")"
LC_ALL=C grep -qP '[\x00-\x1f\x7f]|\xc2[\x80-\x9f]|\x9b|\xe2\x80[\xa8\xa9]' <<<"$line" &&
    fail "a control character reached the log: $(od -c "$log")"
[[ "$line" == "Erro -> Impressora n"*"o instalada: Fila [2J ]0;dono  2J fim" ]] ||
    fail "the log line is not the printer's name with blanks for its controls: $(od -c "$log")"
# It stays pending, tried again and again: the later cases count this company's pending jobs.
sql "DELETE FROM impressoes_remotas WHERE GUID='$controls_guid'"
exited && fail "the agent ended by itself"
kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
[[ $(exit_status) == 0 ]] || fail "exit status after SIGTERM was not 0"
agent_pid=""
[[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" ]] || fail "SIGTERM removed the printer rows"

echo "== a tray host that comes after the agent gets its icon; Fechar API removes the printer rows and ends it"
work="$work_root/tray"
prepare "$work"
Xvfb -displayfd 1 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work_root/display" 2>/dev/null &
xvfb_pid=$!
until_true "$patience" test -s "$work_root/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(<"$work_root/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
(cd "$work" && exec "$agent") >"$work_root/tray.log" 2>&1 &
agent_pid=$!
# No notification area yet: the agent says so, and goes online all the same.
until_true "$patience" grep -q "^$no_tray_area" "$work_root/tray.log" ||
    fail "the missing notification area went unsaid"
until_true "$patience" eval '[[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" ]]' ||
    fail "the printers were not published without a notification area"
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
trayer_pid=$!
until_true "$patience" "$x11_tool" tray-ready || fail "the tray host did not start"
icon=""
find_icon() { icon=$(xdotool search --onlyvisible --pid "$agent_pid" 2>/dev/null | head -n 1); [[ -n "$icon" ]]; }
until_true "$patience" find_icon || fail "the tray icon did not appear once a tray host came"
until_true "$patience" eval '[[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" ]]' ||
    fail "the printers were not published; the table holds: $(printers_of_agent)"

echo "== a second agent on this computer says that one runs already, and ends touching nothing"
published=$(printer_rows)
# An empty folder: an agent that went on would ask for a CNPJ and write App.ini there.
second="$work_root/second"
mkdir -p "$second"
(cd "$second" && exec "$agent") >"$work_root/second.log" 2>&1 &
second_pid=$!
box=""
# The first agent's tray icon carries the same title: the box is the second agent's own window.
find_box() {
    box=$(xdotool search --onlyvisible --pid "$second_pid" 2>/dev/null | head -n 1)
    [[ -n "$box" && "$("$x11_tool" title "$box" 2>/dev/null)" == "$title" ]]
}
until_true "$patience" find_box || fail "the second agent showed no box"
grep -qxF "$already_running" "$work_root/second.log" ||
    fail "the second agent did not say that the computer's agent runs already"
# The box has the keyboard: Enter closes it, and the second agent ends.
press_when_active "$box" Return || fail "the second agent's box did not take the keyboard"
until_true "$patience" eval '! kill -0 "$second_pid" 2>/dev/null' || fail "the second agent did not end"
wait "$second_pid"
[[ $? == 0 ]] || fail "the second agent's exit status was not 0"
[[ -z "$(ls -A "$second")" ]] || fail "the second agent wrote into its folder: $(ls -A "$second")"
[[ "$(printer_rows)" == "$published" ]] || fail "the second agent touched the printer rows"
exited && fail "the first agent ended"

echo "== a crashed agent leaves nothing that keeps the next one from starting"
kill -KILL "$agent_pid"
until_true "$patience" exited || fail "SIGKILL did not end the agent"
wait "$agent_pid" 2>/dev/null
(cd "$work" && exec "$agent") >"$work_root/restarted.log" 2>&1 &
agent_pid=$!
# Its registration replaces the rows with new ones.
republished() {
    [[ "$(printers_of_agent)" == "Impressora_A,Impressora_B" && "$(printer_rows)" != "$published" ]]
}
until_true "$patience" republished || fail "the agent started after a crash did not publish its printers"
grep -qF "$already_running" "$work_root/restarted.log" && fail "the crashed agent's lock was still held"
until_true "$patience" find_icon || fail "the tray icon of the agent started after a crash did not appear"
echo "== during a cycle of six jobs the tray menu opens; Fechar API chosen there ends the agent after it"
# In one statement, so that one cycle takes them all: a second or more each.
rows=()
for n in $(seq 6); do
    rows+=("('{E2E$(printf '%05d' $$)-0000-0000-0000-00000000000$n}', '$cnpj', '$computer', 'Impressora_A', '%PDF-1.4 $n', 'S')")
done
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
     VALUES $(IFS=,; echo "${rows[*]}")"
pending() { sql "SELECT COUNT(*) FROM impressoes_remotas WHERE CNPJ='$cnpj' AND IMPRIMIR='S'"; }
until_true "$patience" eval '(($(pending) < 6))' || fail "the cycle did not begin"
# Right button on the icon opens the menu: besides the icon, the agent's one window that no window
# manager places (the notices of the jobs printed so far are managed). Up from its top reaches its
# last item, "Fechar API".
xdotool mousemove --window "$icon" 8 8 click 3
menu_open() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$agent_pid" 2>/dev/null); do
        [[ "$id" != "$icon" ]] && xwininfo -id "$id" 2>/dev/null |
            grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
until_true "$patience" menu_open || fail "the tray menu did not open"
left=$(pending)
echo "the tray menu opened with $left job(s) of the cycle left"
((left > 0)) || fail "the tray menu opened only after the cycle"
[[ -n "${AGENT_E2E_SCREENSHOT:-}" ]] && import -window root "$AGENT_E2E_SCREENSHOT"
xdotool key --delay 50 Up Return
until_true "$patience" exited || fail "Fechar API did not end the agent"
[[ $(exit_status) == 0 ]] || fail "exit status after Fechar API was not 0"
agent_pid=""
[[ -z "$(printers_of_agent)" ]] || fail "Fechar API left the printer rows: $(printers_of_agent)"
(($(pending) == 0)) || fail "Fechar API cut the cycle short: $(pending) job(s) left"

verdict "print job"

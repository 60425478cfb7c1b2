#!/usr/bin/env bash
# The agent's first run under a real X server, from an empty working folder that is not the
# program's folder: the prompt, the CNPJ dialog typed into and closed both ways, the settings file
# written (or not), and a clean exit on SIGTERM (in the main loop, and during the dialog or the
# confirmation, where start-up ends) or at the fatal end message.
# Usage: first_run.sh <servidor-impressao> <x11-test-tool>
set -uo pipefail
agent=$(realpath "$1")
x11_tool=$(realpath "$2")
title='Servidor de impressão remota'
dialog='Informe o CNPJ'

source "$(dirname "$0")/common.sh"
require_tools Xvfb xdotool xwininfo trayer mariadb
# After the CNPJ, start-up goes online: the probe, the database and the printer list.
require_services

# Company numbers of this run's own (one with leading zeros, which a number would lose): going
# online publishes this computer's printers under them, and they are removed at the end.
typed_cnpj=$(run_cnpj 00)
configured_cnpj=$(run_cnpj 8)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ IN ('$typed_cnpj', '$configured_cnpj')"
}
remove_rows

work_root=$(mktemp -d)
# Xvfb picks a free display number and writes it once it accepts connections; -noreset keeps
# it from restarting (and refusing connections) whenever its last client leaves.
Xvfb -displayfd 1 -noreset -screen 0 1280x800x24 -nolisten tcp >"$work_root/display" 2>/dev/null &
xvfb_pid=$!
agent_pid=""
trayer_pid=""
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null
    [[ -n "$trayer_pid" ]] && kill -9 "$trayer_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT

until_true "$patience" test -s "$work_root/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
# The user's CUPS settings (the default printer) stay in the test's folder.
use_private_home "$work_root"
export DISPLAY=":$(<"$work_root/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

window_id() { "$x11_tool" find "$1" 2>/dev/null | head -n 1; }
has_window() { [[ -n "$(window_id "$1")" ]]; }
no_window() { ! has_window "$1"; }
# press_in TITLE KEYS...: real key strokes into the window with that exact title, once it has
# taken the keyboard focus by itself.
press_in() {
    local id
    id=$(window_id "$1"); shift
    [[ -n "$id" ]] && press_when_active "$id" "$@"
}
# type_in TITLE TEXT: the button "Entrar" has the focus first, so Tab leads to the entry.
type_in() {
    local id
    id=$(window_id "$1")
    [[ -n "$id" ]] && press_when_active "$id" Tab && xdotool type --delay 30 "$2"
}
exit_status() { wait "$agent_pid"; echo $?; }

# start_agent FOLDER: runs the agent with FOLDER as its working directory.
start_agent() {
    (cd "$1" && exec "$agent") >"$1.log" 2>&1 &
    agent_pid=$!
}

# A box is dismissed; then the next thing must appear.
dismiss_box() {
    until_true "$patience" has_window "$title" || { fail "$1: the message box did not appear"; return 1; }
    press_in "$title" Return
    until_true "$patience" no_window "$title" || { fail "$1: the message box did not close"; return 1; }
}

echo "== fourteen digits through Entrar"
work="$work_root/accepted"; mkdir -p "$work"
start_agent "$work"
dismiss_box "ask" &&
    until_true "$patience" has_window "$dialog" || fail "the CNPJ dialog did not appear"
type_in "$dialog" "$typed_cnpj"
press_in "$dialog" Return
until_true "$patience" no_window "$dialog" || fail "Entrar did not close the dialog"
dismiss_box "configured"
until_true "$patience" test -f "$work/App.ini" || fail "App.ini was not written"
expected=$'[PARAMETROS]\r\nCNPJ='"$typed_cnpj"$'\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n'
[[ "$(cat "$work/App.ini")"$'\n' == "$expected" ]] || fail "App.ini holds: $(od -c "$work/App.ini" | head)"
exited && fail "the agent ended after a successful capture"
kill -TERM "$agent_pid"
until_true "$patience" exited || fail "SIGTERM did not end the agent"
[[ $(exit_status) == 0 ]] || fail "exit status after SIGTERM was not 0"
agent_pid=""

echo "== thirteen digits and Entrar keep the dialog open; ten digits and the close box end the agent"
work="$work_root/rejected"; mkdir -p "$work"
start_agent "$work"
dismiss_box "ask"
until_true "$patience" has_window "$dialog" || fail "the CNPJ dialog did not appear"
type_in "$dialog" "1234567890123"
press_in "$dialog" Return
dismiss_box "incorrect"
has_window "$dialog" || fail "the dialog closed on 13 digits"
press_in "$dialog" BackSpace BackSpace BackSpace
"$x11_tool" close "$(window_id "$dialog")" || fail "could not ask the dialog to close"
until_true "$patience" no_window "$dialog" || fail "the close box did not close the dialog"
dismiss_box "end"
until_true "$patience" exited || fail "the agent did not end after the end message"
[[ $(exit_status) == 0 ]] || fail "exit status after the end message was not 0"
agent_pid=""
[[ -e "$work/App.ini" ]] && fail "App.ini was written for a rejected entry"

echo "== SIGTERM while the dialog holds fourteen digits, or during the confirmation, ends start-up there"
for during in dialog confirmation; do
    work="$work_root/term-$during"; mkdir -p "$work"
    start_agent "$work"
    dismiss_box "ask ($during)"
    until_true "$patience" has_window "$dialog" || fail "$during: the CNPJ dialog did not appear"
    type_in "$dialog" "$typed_cnpj"
    if [[ $during == confirmation ]]; then
        press_in "$dialog" Return
        until_true "$patience" has_window "$title" || fail "$during: the confirmation did not appear"
    fi
    kill -TERM "$agent_pid"
    until_true "$patience" exited || fail "SIGTERM during the $during did not end the agent"
    [[ $(exit_status) == 0 ]] || fail "exit status after SIGTERM during the $during was not 0"
    agent_pid=""
    # The dialog's digits are never stored; the confirmation comes after they were.
    if [[ $during == dialog ]]; then
        [[ -e "$work/App.ini" ]] && fail "App.ini was written after SIGTERM during the dialog"
    else
        [[ -e "$work/App.ini" ]] || fail "App.ini was not written before the confirmation"
    fi
done

echo "== a configured CNPJ shows only the tray icon"
work="$work_root/configured"; mkdir -p "$work"
printf '[PARAMETROS]\r\nCNPJ=%s\r\n' "$configured_cnpj" >"$work/App.ini"
# A notification area for the icon to live in.
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
trayer_pid=$!
until_true "$patience" "$x11_tool" tray-ready || fail "the tray host did not start"
start_agent "$work"
agent_windows() { xdotool search --onlyvisible --pid "$agent_pid" 2>/dev/null; }
# Start-up is over once the icon is in the tray: any box of start-up would be mapped before.
until_true "$patience" eval '[[ -n "$(agent_windows)" ]]' || fail "the tray icon did not appear"
windows=$(agent_windows)
[[ $(wc -l <<<"$windows") == 1 ]] || fail "more than the tray icon is shown: $windows"
read -r width height < <(xwininfo -id "$(head -n 1 <<<"$windows")" |
    awk '/Width/{w=$NF} /Height/{h=$NF} END{print w, h}')
((width <= 64 && height <= 64)) || fail "the only window is not a tray icon (${width}x${height})"
[[ "$("$x11_tool" title "$(head -n 1 <<<"$windows")")" == "$title" ]] || fail "the tray icon is not titled '$title'"
exited && fail "the agent ended with a configured CNPJ"
kill -INT "$agent_pid"
until_true "$patience" exited || fail "SIGINT did not end the agent"
[[ $(exit_status) == 0 ]] || fail "exit status after SIGINT was not 0"
agent_pid=""
kill "$trayer_pid" 2>/dev/null

verdict "first run"

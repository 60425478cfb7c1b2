#!/usr/bin/env bash
# The Windows agent from its first run to "Fechar API", as an operator meets it: the real
# servidor-impressao.exe under Wine, on a private X display with a window manager (openbox) and a
# tray host (trayer) that docks Wine's tray icon, against the local MariaDB (over TLS) and CUPS
# (Wine's spooler lists its queues). Every step is a real key stroke or click:
#   1. first run in an empty working folder with an accented name: the prompt, the CNPJ dialog
#      typed into, the confirmation, App.ini written with CRLF line ends;
#   2. the printers of Wine's spooler published under that CNPJ and the computer's name;
#   3. two jobs for two printers printed through a stand-in SumatraPDF.exe that records its
#      command line and, as a viewer that starts slowly, prints 1.5 s later through Wine's spooler
#      on the printer it was told: each job comes out of its own printer, the spool files byte for
#      byte the jobs' documents, the rows marked printed; a second agent started meanwhile says
#      that one runs already and ends, touching nothing;
#   4. two jobs for printers that are not installed stay pending, two error notices stacked in the
#      bottom-left corner, the log line in the ANSI code page (CP1252); a printer name holding
#      terminal controls logged with blanks in their place; then, during a cycle of ten jobs, a
#      notice closes by its close button and the tray menu opens;
#   5. the tray icon's menu, opened with the right button, each item clicked where it shows:
#      "Alterar CNPJ" (App.ini rewritten, printers registered under the new CNPJ), "Limpar fila de
#      impressão" (the company's jobs gone, the other company's kept), "Criar atalho para iniciar
#      automáticamente" (the shell link in the Startup folder, read back through the shell's link
#      object: target and working folder), and "Fechar API" (this computer's printer rows removed,
#      exit status 0);
#   6. started again after an agent that was killed (nothing of it keeps this one from starting),
#      the print action (ADOBE=S) through the shell's "printto" verb of a PDF program registered
#      for it (the stand-in again): the job comes out of its own printer;
#   7. log-off during a cycle of ten jobs: the stand-in SumatraPDF.exe asks the agent's window
#      WM_QUERYENDSESSION as Windows does; the agent holds the session's end off until the job in
#      hand is marked, begins no other, and ends by itself with status 0.
# Keys go only to a window that has taken the keyboard focus by itself: the test never moves it.
# With AGENT_E2E_SCREENSHOTS=DIR (and ImageMagick's import) it saves PNGs of the CNPJ dialogs, the
# stacked notices and the open tray menu there.
# Usage: windows_agent.sh <servidor-impressao.exe> <recording SumatraPDF stand-in .exe>
#                         <E2eShortcutReader.exe> <E2eMenuItem.exe>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
require_tools Xvfb xdotool xwininfo xprop xev openbox trayer wine wineserver winepath mariadb iconv
# The rest runs on the private display of tests/support/with-xvfb.sh: Xvfb, and openbox once it
# manages windows.
if [[ -z "${AGENT_WINDOWS_E2E_DISPLAY:-}" ]]; then
    require_services
    # Wine with a fixed address-space layout (dev/fixed-layout.sh says why).
    AGENT_WINDOWS_E2E_DISPLAY=1 exec "$root/dev/fixed-layout.sh" \
        bash "$root/tests/support/with-xvfb.sh" bash "$0" "$@"
fi
require_services
agent_program=$(realpath "$1")
sumatra_stand_in=$(realpath "$2")
shortcut_reader=$(realpath "$3")
menu_item=$(realpath "$4")

title='Servidor de impressão remota'
dialog='Informe o CNPJ'
error_notice='Erro ao imprimir registro'

# Companies of this run's own: the rows the test looks at and removes are only its agent's.
cnpj=$(run_cnpj 71)
new_cnpj=$(run_cnpj 72)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ IN ('$cnpj', '$new_cnpj');
         DELETE FROM impressoes_remotas WHERE CNPJ IN ('$cnpj', '$new_cnpj')"
}
remove_rows

work_root=$(mktemp -d)
work="$work_root/Impressão"
agent_pid=""
trayer_pid=""
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null
    # The prefix's own wineserver, and with it every Wine process of this run (explorer, the
    # stand-in, the reader).
    [[ -n "${WINEPREFIX:-}" ]] && wineserver -k >/dev/null 2>&1
    [[ -n "$trayer_pid" ]] && kill "$trayer_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT

# finish: the verdict, with the agent's output when something failed.
finish() {
    if ((failures > 0)); then
        echo "--- agent output"
        cat "$work_root/agent.log" 2>/dev/null
        echo "$failures failure(s)"
        exit 1
    fi
    echo "windows agent: all checks passed"
    exit 0
}
# fatal MESSAGE: a failure that leaves nothing further to check.
fatal() { fail "$@"; finish; }

# A Wine of this run's own: a wineserver, desktop and tray of its own, and its own user profile
# (the Startup folder receives the shortcut).
use_private_wine "$work_root" "$root"

# The working folder as the installation leaves it: the program, PDF and LOG, SumatraPDF.exe.
mkdir -p "$work/PDF" "$work/LOG"
cp "$agent_program" "$work/servidor-impressao.exe"
cp "$sumatra_stand_in" "$work/SumatraPDF.exe"
record="$work/SumatraPDF.exe.record"

# --- the screen --------------------------------------------------------------------------------

shots=${AGENT_E2E_SCREENSHOTS:-}
if [[ -n "$shots" ]] && ! command -v import >/dev/null; then
    echo "NOTE: no screenshots: ImageMagick's import is not installed"
    shots=""
fi
[[ -n "$shots" ]] && mkdir -p "$shots"
# screenshot NAME: the whole screen once two captures in a row are alike (what was just mapped has
# been drawn).
screenshot() {
    [[ -n "$shots" ]] || return 0
    local previous="" current deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        import -window root "$shots/$1.png" 2>/dev/null || break
        current=$(md5sum <"$shots/$1.png")
        [[ "$current" == "$previous" ]] && { echo "saved $shots/$1.png"; return 0; }
        previous=$current
    done
    echo "NOTE: the screenshot $1 did not settle"
}

# search_windows ARGS...: xdotool search, made again when a window closed while it walked the
# windows: xdotool ends at the first X error, and a notice that times out meanwhile causes one.
search_windows() {
    local found attempt
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        found=$(xdotool search "$@" 2>"$work_root/search.err")
        if ! grep -q 'X Error' "$work_root/search.err"; then
            [[ -n "$found" ]] && printf '%s\n' "$found"
            return 0
        fi
    done
    echo "NOTE: xdotool search $* kept failing: $(cat "$work_root/search.err")" >&2
    return 1
}
# The agent's visible windows; with a title, those with exactly that title.
agent_windows() {
    if (($# > 0)); then
        search_windows --all --onlyvisible --pid "$agent_pid" --name "^$1\$"
    else
        search_windows --onlyvisible --pid "$agent_pid"
    fi
}
window_id() { agent_windows "$1" | head -n 1; }
has_window() { [[ -n "$(window_id "$1")" ]]; }
no_window() { ! has_window "$1"; }
# press_in TITLE KEYS...: real key strokes into the window with that title, once it has the
# keyboard focus.
press_in() {
    local id
    id=$(window_id "$1")
    shift
    [[ -n "$id" ]] && press_when_active "$id" "$@"
}
# type_cnpj DIGITS: "Entrar" has the focus first, so Tab leads to the entry; Ctrl+A selects what
# it holds, and the first digit typed replaces it.
type_cnpj() {
    press_in "$dialog" Tab ctrl+a && xdotool type --delay 30 "$1"
}
# press_until_gone TITLE KEY: presses the key in the window until the window goes. On a loaded
# machine a key pressed just as a window comes up was seen to be lost; a window that is still
# there after a few seconds gets the key again.
press_until_gone() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        press_in "$1" "$2"
        until_true 5 no_window "$1" && return 0
    done
    return 1
}
# dismiss_box WHAT: a message box comes, takes the focus, is answered with Enter and goes.
# Under Wine the agent's first box may lose Windows' activation while it keeps the X focus: Wine's
# explorer, docking the tray icon the agent has just added, deactivates the foreground window
# (seen in about one start in six on an idle machine, never on Windows, whose shell does no such
# thing), and Wine then drops the keys. An operator whose Enter does nothing clicks the box, and
# so does this, once the box has had the focus by itself and Enter has been pressed in it.
dismiss_box() {
    local deadline=$((SECONDS + patience)) id
    until_true "$patience" has_window "$title" || { fail "$1: the message box did not appear"; return 1; }
    while ((SECONDS < deadline)); do
        press_in "$title" Return || break
        until_true 5 no_window "$title" && return 0
        id=$(window_id "$title")
        [[ -n "$id" ]] || continue
        echo "NOTE: $1: Enter did not close the box; clicking it, as an operator would"
        xdotool mousemove --window "$id" 12 12 click 1
    done
    fail "$1: the message box did not close (or never had the focus)"
    return 1
}

# The tray icon: the window of Wine's explorer docked into the tray host, so not a top-level
# window (explorer has small hidden ones of its own), and not its tooltip.
icon=""
find_icon() {
    icon=""
    local id info width height
    for id in $(search_windows --onlyvisible --classname '^explorer\.exe$'); do
        info=$(xwininfo -id "$id" -children -stats 2>/dev/null) || continue
        [[ "$(awk '/Parent window id:/{print $4}' <<<"$info")" != \
            "$(awk '/Root window id:/{print $4}' <<<"$info")" ]] || continue
        read -r width height < <(awk '/Width:/{w=$2} /Height:/{h=$2} END{print w + 0, h + 0}' <<<"$info")
        ((width > 1 && width <= 64 && height > 1 && height <= 64)) && { icon=$id; return 0; }
    done
    return 1
}
# The open popup menu: the agent's visible window without a title (boxes, dialogs and notices all
# have one).
menu=""
find_menu() {
    menu=""
    local id name
    for id in $(agent_windows); do
        # A window that closed meanwhile has no name either.
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [[ -z "$name" ]] && { menu=$id; return 0; }
    done
    return 1
}
# open_menu: the right button on the tray icon, as an operator clicks it; a click that opens
# nothing within a few seconds is repeated (with no menu open, a click cannot toggle one shut).
open_menu() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        until_true 5 find_icon || { fail "the tray icon is not in the tray"; return 1; }
        xdotool mousemove --window "$icon" 10 10 click 3
        until_true 5 find_menu && return 0
    done
    fail "the tray menu did not open"
    return 1
}
# choose ITEM: opens the menu and clicks the item with that caption, where the menu shows it.
# Under Wine the menu of a tray icon takes no keys (its owner, the agent's main window, is hidden
# and so never has the X server's keyboard focus), so the mouse picks it, as an operator may.
choose() {
    local item=$1 dx dy left top
    open_menu || return 1
    [[ -n "${menu_shot:-}" ]] && { screenshot "$menu_shot"; menu_shot=""; }
    read -r dx dy < <(wine "$menu_item" "$item" 2>"$work_root/menu-item.err" | tr -d '\r') ||
        { fail "$item: $(tr -d '\r' <"$work_root/menu-item.err")"; return 1; }
    read -r left top < <(xwininfo -id "$menu" 2>/dev/null |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
    xdotool mousemove $((left + dx)) $((top + dy)) click 1
}

# --- the database ------------------------------------------------------------------------------

# printers_of CNPJ COMPUTER: the printer names registered, in order, comma-separated.
printers_of() {
    sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$1' AND COMPUTADOR='$2'
         ORDER BY IMPRESSORA" | paste -sd, -
}
# holds_test_printers LIST: Wine's spooler lists the CUPS queues; the test's two must be there.
holds_test_printers() { [[ ",$1," == *,Impressora_A,* && ",$1," == *,Impressora_B,* ]]; }
job_state() {
    sql "SELECT CONCAT(IMPRIMIR, '/', ISNULL(ARQUIVO)) FROM impressoes_remotas WHERE GUID='$1'"
}
new_guid() { echo "{$(tr '[:lower:]' '[:upper:]' </proc/sys/kernel/random/uuid)}"; }
records() {
    local count
    count=$(grep -c '^command-line: ' "$record" 2>/dev/null)
    echo "${count:-0}"
}

# --- the session -------------------------------------------------------------------------------

# The tray host first: Wine docks an icon only into a notification area that is already there.
# Its width is fixed: Wine routes a click by its own record of the X windows the icon sits in,
# and it was seen to miss a tray that widens as the icon docks, leaving the icon's clicks to an
# empty 2-pixel-wide tray, so that the menu never opened.
trayer --edge bottom --align right --widthtype pixel --width 64 --height 32 >/dev/null 2>&1 &
trayer_pid=$!
until_true "$patience" eval '[[ -n "$(xdotool search --onlyvisible --class "^trayer$" 2>/dev/null)" ]]' ||
    fatal "the tray host did not start"
work_win=$(winepath -w "$work" 2>/dev/null)
[[ "$work_win" == ?:\\* ]] || fatal "Wine gave no Windows path for $work: '$work_win'"

echo "== 1. first run in $work_win: the prompt, the CNPJ dialog, the confirmation"
# The stand-in prints 1.5 s after it starts, once the next job has changed the default printer.
export AGENT_SUMATRA_PRINT_AFTER_MS=1500
(cd "$work" && exec wine "$work/servidor-impressao.exe") >"$work_root/agent.log" 2>&1 &
agent_pid=$!
dismiss_box "the first-run prompt" || fatal "no first-run prompt"
until_true "$patience" has_window "$dialog" || fatal "the CNPJ dialog did not appear"
type_cnpj "$cnpj" || fail "could not type into the CNPJ dialog"
screenshot cnpj-dialog-first-run
press_until_gone "$dialog" Return || fatal "Enter did not close the CNPJ dialog"
dismiss_box "the confirmation" || fatal "no confirmation"
until_true "$patience" test -f "$work/App.ini" || fatal "App.ini was not written"
expected=$'[PARAMETROS]\r\nCNPJ='"$cnpj"$'\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n'
[[ "$(cat "$work/App.ini"; echo .)" == "$expected." ]] ||
    fail "App.ini holds: $(od -c "$work/App.ini" | head -n 8)"
exited && fatal "the agent ended after the first run"

echo "== 2. the printers published under the CNPJ and the computer's name"
published() { holds_test_printers "$(sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$cnpj'" | paste -sd, -)"; }
until_true "$patience" published || fatal "Impressora_A and Impressora_B were not published for $cnpj"
computer=$(sql "SELECT DISTINCT COMPUTADOR FROM impressoras_remotas WHERE CNPJ='$cnpj'")
# GetComputerNameW: the NetBIOS name, upper-case, at most 15 characters.
[[ $(wc -l <<<"$computer") == 1 && -n "$computer" && ${#computer} -le 15 &&
    "$computer" == "${computer^^}" ]] || fatal "the printers' computer is not one NetBIOS name: '$computer'"
echo "computer: $computer; printers: $(printers_of "$cnpj" "$computer")"
until_true "$patience" find_icon || fail "the tray icon was not docked in the tray host"

echo "== 3. two jobs for two printers through SumatraPDF.exe (the stand-in): each on its own"
# In the query's order (their GUIDs'): the first for Impressora_B, the second for Impressora_A.
mapfile -t guids < <(printf '%s\n' "$(new_guid)" "$(new_guid)" | sort)
printers=(Impressora_B Impressora_A)
documents=()
for i in 0 1; do
    documents+=("$work_root/documento-$i.pdf")
    # Line ends, a Ctrl+Z and arbitrary bytes: a spool file written in text mode would differ.
    { printf '%%PDF-1.4\r\n%%%s\n' "${guids[$i]}"; head -c 65536 /dev/urandom
      printf '\r\n\x1a\n%%%%EOF\n'; } >"${documents[$i]}"
done
# The statement goes through standard input: the documents are too large for a command line.
printf "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
        VALUES ('%s', '%s', '%s', '%s', FROM_BASE64('%s'), 'S'), ('%s', '%s', '%s', '%s', FROM_BASE64('%s'), 'S');" \
    "${guids[0]}" "$cnpj" "$computer" "${printers[0]}" "$(base64 -w0 "${documents[0]}")" \
    "${guids[1]}" "$cnpj" "$computer" "${printers[1]}" "$(base64 -w0 "${documents[1]}")" |
    mariadb --no-defaults --socket="$root/dev/run/mariadb/mariadb.sock" --user=root impressao_remota
printed() { [[ "$(job_state "${guids[0]}")" == "N/1" && "$(job_state "${guids[1]}")" == "N/1" ]]; }
until_true "$patience" printed ||
    fail "the jobs were not marked printed: $(cat "$work/LOG/AppErro.txt" 2>/dev/null)"
until_true "$patience" eval '(($(grep -c "^printed: " "$record" 2>/dev/null) >= 2))' ||
    fail "the stand-in did not print both jobs: $(grep '^print' "$record" 2>/dev/null)"
for i in 0 1; do
    spool="$work_win\\PDF\\${guids[$i]}.pdf"
    parameters="-print-to \"${printers[$i]}\" -print-settings \"noscale\" \"$spool\""
    command_line=$(sed -n 's/^command-line: //p' "$record" 2>/dev/null | sed -n "$((i + 1))p")
    echo "SumatraPDF.exe's command line: $command_line"
    # The shell starts the program of the working folder, quoted, followed by the parameter line.
    [[ "$command_line" == "\"$work_win\\SumatraPDF.exe\" $parameters" ]] ||
        fail "SumatraPDF.exe was not started from the working folder with $parameters"
    # Wine resets the default printer in each new process, so the default the stand-in read
    # says nothing here; the printer it printed on is the one it was told.
    grep -q "^printed: ${guids[$i]}\.pdf told=${printers[$i]} .* on=${printers[$i]}\$" "$record" ||
        fail "the job for ${printers[$i]} was not printed on it: $(grep "${guids[$i]}" "$record")"
    cmp -s "${documents[$i]}" "$work/PDF/${guids[$i]}.pdf" ||
        fail "the spool file of the job for ${printers[$i]} is not its document"
    until_true "$patience" cmp -s "${documents[$i]}" "$root/dev/run/cups/out/${printers[$i]}.pdf" ||
        fail "the job for ${printers[$i]} did not come out of it"
done
started_in=$(sed -n 's/^folder: //p' "$record" 2>/dev/null | head -n 1)
[[ "$started_in" == "$work_win" ]] || fail "SumatraPDF.exe ran in '$started_in', not the agent's folder"
records_so_far=$(records)

echo "== 3. a second agent on this computer says that one runs already, and ends touching nothing"
second="$work_root/segundo"
mkdir -p "$second"
published_rows=$(sql "SELECT GUID FROM impressoras_remotas WHERE CNPJ='$cnpj' ORDER BY GUID" | paste -sd, -)
(cd "$second" && exec wine "$work/servidor-impressao.exe") >"$work_root/second.log" 2>&1 &
second_pid=$!
second_box() { search_windows --all --onlyvisible --pid "$second_pid" --name "^$title\$" | head -n 1; }
until_true "$patience" eval '[[ -n "$(second_box)" ]]' || fail "the second agent showed no box"
box=$(second_box)
[[ -n "$box" ]] && { press_when_active "$box" Return || fail "the second agent's box did not take the keyboard"; }
until_true "$patience" eval '! kill -0 "$second_pid" 2>/dev/null' || fail "the second agent did not end"
wait "$second_pid"
[[ $? == 0 ]] || fail "the second agent's exit status was not 0"
[[ -z "$(ls -A "$second")" ]] || fail "the second agent wrote into its folder: $(ls -A "$second")"
[[ "$(sql "SELECT GUID FROM impressoras_remotas WHERE CNPJ='$cnpj' ORDER BY GUID" | paste -sd, -)" == "$published_rows" ]] ||
    fail "the second agent touched the printer rows"
grep -qF "O servidor de impressão já está em execução neste computador." "$work_root/second.log" ||
    fail "the second agent did not say that the computer's agent runs already: $(cat "$work_root/second.log")"
exited && fatal "the first agent ended"

echo "== 4. two jobs for printers that are not installed: pending, two error notices, the log"
missing_guids=("$(new_guid)" "$(new_guid)")
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES
     ('${missing_guids[0]}', '$cnpj', '$computer', 'Impressora_Ausente_1', 'x', 'S'),
     ('${missing_guids[1]}', '$cnpj', '$computer', 'Impressora_Ausente_2', 'x', 'S')"
# Each failed job is tried again after a growing pause, and shows its notice again: the deadline
# covers a few attempts. The notices' positions are read as they are found (they close by
# themselves after a few seconds).
positions=""
notices_stacked() {
    local id
    positions=$(for id in $(agent_windows "$error_notice"); do
        xwininfo -id "$id" 2>/dev/null |
            awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{if (x != "") print x, y}'
    done | sort -u)
    (($(grep -c . <<<"$positions") >= 2))
}
if until_true "$patience" notices_stacked; then
    # Bottom-left corner, one above the other.
    screen_height=$(xwininfo -root | awk '/Height:/{print $2}')
    awk -v h="$screen_height" '{ if ($1 > 50 || $2 < h / 2) bad = 1; ys[$2] = 1 }
        END { exit (bad || length(ys) < 2) }' <<<"$positions" ||
        fail "the error notices are not stacked in the bottom-left corner: $positions"
    screenshot notices-stacked
else
    fail "two error notices '$error_notice' were never on screen together"
fi
log="$work/LOG/AppErro.txt"
until_true "$patience" test -s "$log" || fail "nothing was written to LOG\\AppErro.txt"
# One line, in CP1252: "ã" and "í" one byte each (0xE3, 0xED), no UTF-8.
logged_printer=$(LC_ALL=C grep -ao 'Impressora_Ausente_[12]' "$log" | head -n 1)
expected_start=$(printf 'Erro -> Não foi possível definir a impressora padrão %s: ' "$logged_printer" |
    iconv -f UTF-8 -t CP1252)
if [[ -z "$logged_printer" ]] ||
    [[ "$(head -c "$(printf %s "$expected_start" | wc -c)" "$log")" != "$expected_start" ]] ||
    [[ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" != 0d0a ]] || (($(wc -l <"$log") != 1)) ||
    LC_ALL=C grep -q $'\xc3' "$log"; then
    fail "the log is not the CP1252 line of the failure: $(od -c "$log" | head -n 6)"
fi
echo "log: $(iconv -f CP1252 -t UTF-8 "$log" | tr -d '\r')"
for missing in "${missing_guids[@]}"; do
    [[ "$(job_state "$missing")" == "S/0" ]] || fail "the job $missing is not pending: $(job_state "$missing")"
    [[ -e "$work/PDF/$missing.pdf" ]] && fail "a spool file was written for the job $missing"
done
(($(records) == records_so_far)) || fail "SumatraPDF.exe was started for a job whose printer is not installed"
# The server side withdraws them: their retries would go on showing notices over the menu.
sql "UPDATE impressoes_remotas SET IMPRIMIR='N' WHERE CNPJ='$cnpj' AND IMPRESSORA LIKE 'Impressora_Ausente_%'"
until_true "$patience" eval '[[ -z "$(agent_windows "$error_notice")" ]]' ||
    fail "the error notices did not close by themselves"

echo "== 4. a printer name with terminal controls reaches the log as blanks"
# "Fila", ESC [2J (clear the screen), ESC ]0;dono BEL (set the title), CSI (U+009B) 2J, U+2028,
# "fim": whoever can write the jobs table must not steer the terminal of whoever reads the log.
controls_guid=$(new_guid)
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES
     ('$controls_guid', '$cnpj', '$computer',
      CONVERT(UNHEX('46696C611B5B324A1B5D303B646F6E6F07C29B324AE280A866696D') USING utf8mb4),
      'x', 'S')"
until_true "$patience" grep -q "Fila" "$log" || fail "the job's failure was not logged: $(od -c "$log" | head -n 6)"
expected_start=$(printf 'Erro -> Não foi possível definir a impressora padrão Fila [2J ]0;dono  2J fim: ' |
    iconv -f UTF-8 -t CP1252)
# One line ending in CR LF, no C0 control, DEL or CSI byte before it, the blanks where the
# controls were.
if [[ "$(head -c "$(printf %s "$expected_start" | wc -c)" "$log")" != "$expected_start" ]] ||
    [[ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" != 0d0a ]] || (($(wc -l <"$log") != 1)) ||
    LC_ALL=C grep -qP '[\x00-\x1f\x7f\x9b]' <<<"$(LC_ALL=C sed 's/\r$//' "$log")"; then
    fail "a control character reached the log: $(od -c "$log" | head -n 6)"
fi
sql "UPDATE impressoes_remotas SET IMPRIMIR='N' WHERE GUID='$controls_guid'"
until_true "$patience" eval '[[ -z "$(agent_windows "$error_notice")" ]]' ||
    fail "the error notices did not close by themselves"

echo "== 4. during a cycle of ten jobs the windows answer: a notice closes by its button, the menu opens"
# In the query's order: first a job for a printer that is not installed (an error notice, 4 s),
# then nine that print, a second or more each.
mapfile -t cycle_guids < <(for n in $(seq 10); do new_guid; done | sort)
for n in "${!cycle_guids[@]}"; do
    printer=Impressora_A
    ((n == 0)) && printer=Impressora_Ausente_3
    sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
         VALUES ('${cycle_guids[$n]}', '$cnpj', '$computer', '$printer', '%PDF-1.4 $n', 'S')"
done
pending_of_cycle() {
    sql "SELECT COUNT(*) FROM impressoes_remotas WHERE CNPJ='$cnpj' AND IMPRIMIR='S' AND
         IMPRESSORA='Impressora_A'"
}
notice=""
find_notice() { notice=$(agent_windows "$error_notice" | head -n 1); [[ -n "$notice" ]]; }
if until_true "$patience" find_notice; then
    # The close button sits at the top right of the notice.
    width=$(xwininfo -id "$notice" 2>/dev/null | awk '/Width:/{print $2}')
    clicked=$SECONDS
    xdotool mousemove --window "$notice" $((width - 15)) 14 click 1
    notice_gone() { ! xwininfo -id "$notice" 2>/dev/null | grep -q 'IsViewable'; }
    until_true "$patience" notice_gone
    gone_after=$((SECONDS - clicked))
    left=$(pending_of_cycle)
    echo "the notice closed ${gone_after} s after its click, with $left job(s) of the cycle left"
    # It stays 4 s by itself; a window that did not answer during the cycle would close only
    # after it.
    ((left > 0 && gone_after <= 3)) || fail "the notice did not close by its button during the cycle"
else
    fail "the cycle's error notice did not appear"
fi
if open_menu; then
    left=$(pending_of_cycle)
    echo "the tray menu opened with $left job(s) of the cycle left"
    ((left > 0)) || fail "the tray menu opened only after the cycle"
    # A click beside the menu closes it.
    xdotool mousemove 300 200 click 1
    until_true "$patience" eval '! find_menu' || fail "the tray menu did not close"
fi
until_true "$patience" eval '(($(pending_of_cycle) == 0))' || fail "the cycle's jobs were not all printed"
sql "UPDATE impressoes_remotas SET IMPRIMIR='N' WHERE CNPJ='$cnpj' AND IMPRESSORA LIKE 'Impressora_Ausente_%'"
until_true "$patience" eval '[[ -z "$(agent_windows "$error_notice")" ]]' ||
    fail "the error notices did not close by themselves"

echo "== 4. a printer name with terminal controls reaches the log as blanks"
# "Fila", ESC [2J (clear the screen), ESC ]0;dono BEL (set the title), CSI (U+009B) 2J, U+2028,
# "fim": whoever can write the jobs table must not steer the terminal of whoever reads the log.
controls_guid=$(new_guid)
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES
     ('$controls_guid', '$cnpj', '$computer',
      CONVERT(UNHEX('46696C611B5B324A1B5D303B646F6E6F07C29B324AE280A866696D') USING utf8mb4),
      'x', 'S')"
until_true "$patience" grep -q "Fila" "$log" || fail "the job's failure was not logged: $(od -c "$log" | head -n 6)"
expected_start=$(printf 'Erro -> Não foi possível definir a impressora padrão Fila [2J ]0;dono  2J fim: ' |
    iconv -f UTF-8 -t CP1252)
# One line ending in CR LF, no C0 control, DEL or CSI byte before it, the blanks where the
# controls were.
if [[ "$(head -c "$(printf %s "$expected_start" | wc -c)" "$log")" != "$expected_start" ]] ||
    [[ "$(tail -c 2 "$log" | od -An -tx1 | tr -d ' ')" != 0d0a ]] || (($(wc -l <"$log") != 1)) ||
    LC_ALL=C grep -qP '[\x00-\x1f\x7f\x9b]' <<<"$(LC_ALL=C sed 's/\r$//' "$log")"; then
    fail "a control character reached the log: $(od -c "$log" | head -n 6)"
fi
sql "UPDATE impressoes_remotas SET IMPRIMIR='N' WHERE GUID='$controls_guid'"
until_true "$patience" eval '[[ -z "$(agent_windows "$error_notice")" ]]' ||
    fail "the error notices did not close by themselves"

echo "== 5. the tray menu: Alterar CNPJ"
menu_shot=tray-menu
choose "Alterar CNPJ"
until_true "$patience" has_window "$dialog" || fatal "Alterar CNPJ did not show the CNPJ dialog"
type_cnpj "$new_cnpj" || fail "could not type into the CNPJ dialog"
screenshot cnpj-dialog-change
press_until_gone "$dialog" Return || fatal "Enter did not close the CNPJ dialog"
dismiss_box "CNPJ alterado com sucesso!"
expected=$'[PARAMETROS]\r\nCNPJ='"$new_cnpj"$'\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n'
[[ "$(cat "$work/App.ini"; echo .)" == "$expected." ]] ||
    fail "App.ini after Alterar CNPJ holds: $(od -c "$work/App.ini" | head -n 8)"
until_true "$patience" eval 'holds_test_printers "$(printers_of "$new_cnpj" "$computer")"' ||
    fail "the printers were not registered under the new CNPJ: $(printers_of "$new_cnpj" "$computer")"

echo "== 5. the tray menu: Limpar fila de impressão"
# The new company's jobs, one of another computer still pending; the first company's stay.
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR) VALUES
     ('$(new_guid)', '$new_cnpj', '$computer', 'Impressora_A', NULL, 'N'),
     ('$(new_guid)', '$new_cnpj', 'OUTRO-COMPUTADOR', 'Impressora_A', 'x', 'S')"
jobs_of() { sql "SELECT COUNT(*) FROM impressoes_remotas WHERE CNPJ='$1'"; }
first_company_jobs=$(jobs_of "$cnpj")
choose "Limpar fila de impressão"
dismiss_box "Fila de impressão limpa com sucesso!"
[[ "$(jobs_of "$new_cnpj")" == 0 ]] || fail "Limpar fila left $(jobs_of "$new_cnpj") job(s) of the company"
[[ "$(jobs_of "$cnpj")" == "$first_company_jobs" ]] || fail "Limpar fila touched another company's jobs"

echo "== 5. the tray menu: Criar atalho para iniciar automáticamente"
choose "Criar atalho para iniciar automáticamente"
dismiss_box "Atalho criado com sucesso!"
link=$(find "$WINEPREFIX/drive_c/users" -ipath '*/Start Menu/Programs/StartUp/Servidor de impressão.lnk' | head -n 1)
if [[ -z "$link" ]]; then
    fail "no 'Servidor de impressão.lnk' in the Startup folder"
else
    echo "shortcut: ${link#"$WINEPREFIX/"}"
    wine "$shortcut_reader" "$(winepath -w "$link" 2>/dev/null)" >"$work_root/shortcut.txt" \
        2>"$work_root/shortcut.err" || fail "the shortcut cannot be read: $(cat "$work_root/shortcut.err")"
    tr -d '\r' <"$work_root/shortcut.txt" >"$work_root/shortcut"
    cat "$work_root/shortcut"
    grep -qxF "target: $work_win\\servidor-impressao.exe" "$work_root/shortcut" ||
        fail "the shortcut does not start the agent's program"
    # The program's folder with a trailing backslash, as the link is meant to be written.
    grep -qxF "folder: $work_win\\" "$work_root/shortcut" ||
        fail "the shortcut's working folder is not the program's folder ending in a backslash"
    grep -qx "arguments: " "$work_root/shortcut" || fail "the shortcut carries arguments"
fi

echo "== 5. the tray menu: Fechar API"
choose "Fechar API"
until_true "$patience" exited || fatal "Fechar API did not end the agent"
wait "$agent_pid"
status=$?
agent_pid=""
[[ $status == 0 ]] || fail "the agent's exit status after Fechar API was $status, not 0"
[[ -z "$(printers_of "$new_cnpj" "$computer")" ]] ||
    fail "Fechar API left this computer's printers: $(printers_of "$new_cnpj" "$computer")"
until_true "$patience" eval '! find_icon' || fail "the tray icon stayed in the tray"

echo "== 6. an agent killed leaves nothing that keeps the next one from starting"
printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=S\r\nSUMATRA=N\r\n' "$new_cnpj" >"$work/App.ini"
(cd "$work" && exec wine "$work/servidor-impressao.exe") >"$work_root/agent-killed.log" 2>&1 &
agent_pid=$!
until_true "$patience" eval 'holds_test_printers "$(printers_of "$new_cnpj" "$computer")"' ||
    fail "the agent did not publish its printers"
kill -KILL "$agent_pid"
until_true "$patience" exited || fail "SIGKILL did not end the agent"
wait "$agent_pid" 2>/dev/null
killed_rows=$(sql "SELECT GUID FROM impressoras_remotas WHERE CNPJ='$new_cnpj' ORDER BY GUID" | paste -sd, -)
(cd "$work" && exec wine "$work/servidor-impressao.exe") >"$work_root/agent-3.log" 2>&1 &
agent_pid=$!
republished() {
    local rows
    rows=$(sql "SELECT GUID FROM impressoras_remotas WHERE CNPJ='$new_cnpj' ORDER BY GUID" | paste -sd, -)
    [[ -n "$rows" && "$rows" != "$killed_rows" ]]
}
until_true "$patience" republished || fail "the agent started after a killed one did not publish its printers"
exited && fail "the agent started after a killed one ended: $(cat "$work_root/agent-3.log")"

echo "== 6. the print action through the shell's printto verb: the job on its own printer"
# A PDF program registered for "print" and "printto": the stand-in under Acrobat's image name,
# which the print action ends after its 5 s; its records go beside it. Wine puts the argument of
# the agent's parameter line in place of %2 as it stands, quotes included.
cp "$sumatra_stand_in" "$work_root/Acrobat.exe"
acrobat_win=$(winepath -w "$work_root/Acrobat.exe" 2>/dev/null)
acrobat_record="$work_root/Acrobat.exe.record"
wine reg add 'HKCR\.pdf' /ve /d AgenteTeste.PDF /f >/dev/null 2>&1
wine reg add 'HKCR\AgenteTeste.PDF\shell\print\command' /ve /d "\"$acrobat_win\" -print-to-default \"%1\"" /f >/dev/null 2>&1
wine reg add 'HKCR\AgenteTeste.PDF\shell\printto\command' /ve /d "\"$acrobat_win\" -print-to %2 \"%1\"" /f >/dev/null 2>&1
action_guid=$(new_guid)
action_document="$work_root/acao.pdf"
printf '%%PDF-1.4\n%% %s\n%%%%EOF\n' "$action_guid" >"$action_document"
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
     VALUES ('$action_guid', '$new_cnpj', '$computer', 'Impressora_B',
             FROM_BASE64('$(base64 -w0 "$action_document")'), 'S')"
until_true "$patience" eval '[[ "$(job_state "$action_guid")" == N/1 ]]' ||
    fail "the print action's job was not marked printed: $(cat "$work/LOG/AppErro.txt" 2>/dev/null)"
until_true "$patience" grep -q "^printed: $action_guid\.pdf told=Impressora_B .* on=Impressora_B\$" "$acrobat_record" ||
    fail "the print action did not name the job's printer: $(cat "$acrobat_record" 2>/dev/null)"
until_true "$patience" cmp -s "$action_document" "$root/dev/run/cups/out/Impressora_B.pdf" ||
    fail "the print action's job did not come out of Impressora_B"
kill -KILL "$agent_pid"
until_true "$patience" exited || fail "SIGKILL did not end the agent"
wait "$agent_pid" 2>/dev/null
agent_pid=""
printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' "$new_cnpj" >"$work/App.ini"
unset AGENT_SUMATRA_PRINT_AFTER_MS

echo "== 7. log-off during a cycle: the job in hand finished and marked, the session's end held off"
started_before=$(records)
logoff_guids=()
# Ten jobs of a second each: the stand-in's question comes while the cycle runs, however slowly
# Wine starts it.
for n in $(seq 10); do
    logoff_guids+=("$(new_guid)")
    sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
         VALUES ('${logoff_guids[-1]}', '$new_cnpj', '$computer', 'Impressora_A', '%PDF-1.4 $n', 'S')"
done
(cd "$work" && AGENT_SUMATRA_END_SESSION=1 exec wine "$work/servidor-impressao.exe") \
    >"$work_root/agent-2.log" 2>&1 &
agent_pid=$!
until_true "$patience" exited || fatal "the agent did not end at the session's end"
wait "$agent_pid"
status=$?
agent_pid=""
[[ $status == 0 ]] || fail "the agent's exit status at the session's end was $status, not 0"
answer=$(sed -n 's/^query-end-session: //p' "$record" | head -n 1)
[[ "$answer" == 0 ]] || fail "the session's end was answered '$answer', not held off while a job printed"
handed_over=$(($(records) - started_before))
marked=0
for guid in "${logoff_guids[@]}"; do
    [[ "$(job_state "$guid")" == N/1 ]] && marked=$((marked + 1))
done
echo "log-off: $handed_over job(s) handed over, $marked marked, answer $answer"
((handed_over >= 1 && handed_over < 10)) || fail "$handed_over of the ten jobs were handed over"
((marked == handed_over)) || fail "$handed_over job(s) handed over but $marked marked"

finish

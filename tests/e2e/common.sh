# Sourced by the end-to-end scripts: their shared checks and polling.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# require_tools TOOL...: skips the test (exit 77) when a tool is missing, or fails it where the
# tools are required (dev/test.sh installs them all).
require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        [[ -n "${AGENT_TOOLS_REQUIRED:-}" ]] && { echo "FAIL: $tool is not installed"; exit 1; }
        echo "SKIP: $tool is not installed (dev/install-packages.sh)"
        exit 77
    done
}

# require_services: the local probe listener, MariaDB and CUPS the agent goes online with. Their
# absence skips the test, or fails it where they are required (dev/test.sh).
require_services() {
    for service in probe mariadb cups; do
        if ! "$root/dev/$service.sh" status >/dev/null 2>&1; then
            [[ -n "${AGENT_DB_REQUIRED:-}" ]] && { echo "FAIL: the local $service is not running"; exit 1; }
            echo "SKIP: the local $service is not running (dev/$service.sh start)"
            exit 77
        fi
    done
    eval "$("$root/dev/cups.sh" env)"
}

# verdict NAME [LOG...]: ends the script. When a check failed: each log (by default every
# $work_root/*.log) and the count, and status 1; otherwise "NAME: all checks passed".
verdict() {
    local name=$1 log
    shift
    if ((failures > 0)); then
        (($# > 0)) || set -- "$work_root"/*.log
        for log in "$@"; do
            echo "--- $log"
            cat "$log"
        done
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$name: all checks passed"
}

# fail MESSAGE: a failed check; the script goes on and counts the failures for its verdict.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# use_private_home FOLDER: HOME in a folder of the run's own (FOLDER/home), where the agent's
# libcups keeps the user's default printer and Qt its settings.
use_private_home() {
    export HOME="$1/home"
    mkdir -p "$HOME"
}

# use_private_wine WORK_ROOT ROOT: a Wine of this run's own under WORK_ROOT: its own wineserver,
# desktop and user profile (the install folder and the Startup folder are the user's), beside the
# Windows folders of the shared prefix of ROOT's dev/wine.sh (made on first use). Also a private
# HOME.
use_private_wine() {
    local work_root=$1 shared="$2/dev/run/wine" entry
    if [[ ! -f "$shared/system.reg" ]]; then
        WINEPREFIX=$shared "$2/dev/wine.sh" cmd /c exit >/dev/null 2>&1
    fi
    export WINEPREFIX="$work_root/prefix"
    mkdir -p "$WINEPREFIX/drive_c/users" "$WINEPREFIX/dosdevices"
    cp "$shared"/*.reg "$shared"/.update-timestamp "$WINEPREFIX"/
    for entry in "$shared"/drive_c/*; do
        [[ "${entry##*/}" == users ]] || ln -s "$entry" "$WINEPREFIX/drive_c/"
    done
    (cd "$shared/drive_c/users" && tar cf - --exclude='*/Temp/*' .) |
        (cd "$WINEPREFIX/drive_c/users" && tar xf -)
    ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
    ln -s / "$WINEPREFIX/dosdevices/z:"
    export WINEDEBUG=-all
    # No Mono or Gecko offers, and no menu entries made for the shortcuts in the user's desktop.
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    # A UTF-8 locale (accented folders are Unix file names), whose Windows code page is 1252.
    export LC_ALL=C.UTF-8
    use_private_home "$work_root"
}

# exited: whether the agent whose process is $agent_pid has ended.
exited() { ! kill -0 "$agent_pid" 2>/dev/null; }

# How long to wait for what the agent, the X server or a service does at its own pace. A bound for a
# loaded 2-core machine, not the time it is expected to take: each wait ends as soon as it can.
patience=60

# until_true SECONDS COMMAND...: polls the command until it succeeds or the deadline passes.
until_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# has_focus WINDOW: whether the window (an id as xdotool and x11-test-tool print it) has the
# keyboard focus.
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }

# press_when_active WINDOW KEYS...: real key strokes, once the window has taken the keyboard focus
# by itself, as the program must give it; the test never moves the focus, so a window shown
# without it fails here instead of its keys going elsewhere.
press_when_active() {
    local window=$1
    shift
    until_true "$patience" has_focus "$window" || return 1
    xdotool key --delay 30 "$@"
}

# sql STATEMENTS: runs statements on the local MariaDB as its administrator; prints the rows.
sql() {
    mariadb --no-defaults --socket="$root/dev/run/mariadb/mariadb.sock" --user=root \
        --batch --skip-column-names impressao_remota -e "$1"
}

# This computer's name as the agent publishes it: the host name's first label, upper-case, at most
# 15 characters.
computer=$(hostname | cut -d. -f1 | tr '[:lower:]' '[:upper:]' | cut -c1-15)

# run_cnpj PREFIX: a company number (14 digits, starting with PREFIX) of this run's own, so the rows
# a test looks at and removes are only those its agent wrote. Each call gives another number.
run_cnpj() {
    local width=$((14 - ${#1}))
    printf '%s%0*d' "$1" "$width" $((($$ * 7919 + RANDOM * 32768 + RANDOM) % 10 ** width))
}

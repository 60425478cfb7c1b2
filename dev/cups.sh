#!/usr/bin/env bash
# The throwaway CUPS of the tests and the demo: its own configuration, spool, cache, state and log
# folders under dev/run/cups, listening only on the socket dev/run/cups/cups.sock, with two
# printers, Impressora_A and Impressora_B, that store each job's PDF unchanged in
# dev/run/cups/out/<printer>.pdf (the passthrough PPD of dev/cups/). Each job overwrites its
# printer's file. The server has no default printer of its own: the default is the user's
# (lpoptions under $HOME).
# Clients reach it with CUPS_SERVER=dev/run/cups/cups.sock (printed by `env`).
# Test back-ends (dev/cups/backends), for printers a test adds with lpadmin -v SCHEME:/NAME:
# falha (every job fails, and is aborted), parada (out of paper: the queue stops, the job waits)
# and cancela (every job is cancelled at the printer).
# The filters run as the unprivileged user lp and open the spooled files by their path, so lp must
# be able to reach the server's folder. Where the project lies out of lp's reach (a clone under
# /root, whose mode is 0700), the folder is kept in /var/tmp instead and dev/run/cups links to it.
# Usage: dev/cups.sh start|stop|status|env|reset
#   start   installs cups when missing, writes the configuration, starts the server (nothing when
#           it already runs) and (re)creates the printers, enabled and accepting jobs
#   stop    stops the server and waits until it has gone
#   status  exits 0 when the server answers
#   env     prints `export CUPS_SERVER=...` for eval
#   reset   stops the server and removes its folder
#   add-printer NAME     adds one more printer like the two (a test's own, accents allowed)
#   remove-printer NAME  removes it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait-for.sh"

base="$here/run/cups"
socket="$base/cups.sock"
pidfile="$base/cupsd.pid"
out="$base/out"
ppd="$here/cups/passthrough.ppd"
printers=(Impressora_A Impressora_B)
export CUPS_SERVER="$socket"

# lpstat's answer is translated: read it in the C locale.
answers() { [[ -S "$socket" ]] && LC_ALL=C lpstat -r 2>/dev/null | grep -q "is running"; }

server_gone() { [[ ! -f "$pidfile" ]] || ! kill -0 "$(cat "$pidfile")" 2>/dev/null; }

lp_reaches() { setpriv --reuid=lp --regid=lp --clear-groups test -x "$1" 2>/dev/null; }

# Makes dev/run/cups a folder the user lp can reach: the folder itself when lp can reach dev/run,
# otherwise a link to a folder of its own in /var/tmp.
place_folder() {
    mkdir -p "$here/run"
    if lp_reaches "$here/run"; then
        [[ ! -L "$base" ]] || rm -f "$base"
        mkdir -p "$base"
    elif [[ ! -L "$base" ]] || ! lp_reaches "$base/"; then
        rm -rf "$base"
        ln -s "$(mktemp -d /var/tmp/servidor-impressao-cups.XXXXXX)" "$base"
    fi
    chmod 0755 "$(realpath "$base")"
}

# install_backends SERVERBIN: the server's programs are the system's, through links, with the
# test back-ends of dev/cups/backends beside the system's own back-ends. They are copied, owned
# by root and not writable by others, as the server wants its programs.
install_backends() {
    local serverbin=$1 entry
    rm -rf "$serverbin"
    mkdir -p "$serverbin/backend"
    for entry in /usr/lib/cups/*; do
        [[ "$(basename "$entry")" == backend ]] || ln -s "$entry" "$serverbin/"
    done
    for entry in /usr/lib/cups/backend/*; do
        ln -s "$entry" "$serverbin/backend/"
    done
    install -m 0755 "$here/cups/backends/"* "$serverbin/backend/"
}

write_configuration() {
    # The real path: the filters, running as lp, must not have to pass through a link's folder.
    local real
    real=$(realpath "$base")
    mkdir -p "$real/etc/ppd" "$real/spool/tmp" "$real/cache" "$real/state" "$real/log" "$out"
    chmod 0755 "$real/spool" "$out"
    chmod 1777 "$real/spool/tmp"
    install_backends "$real/serverbin"
    cat >"$real/cups-files.conf" <<EOF
ServerRoot $real/etc
RequestRoot $real/spool
TempDir $real/spool/tmp
CacheDir $real/cache
StateDir $real/state
AccessLog $real/log/access_log
ErrorLog $real/log/error_log
PageLog $real/log/page_log
ServerBin $real/serverbin
FileDevice Yes
Sandboxing Relaxed
Printcap $real/printcap
EOF
    # Anyone who can reach the socket may administer this server: it serves this machine's tests.
    cat >"$base/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
ErrorPolicy abort-job
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
}

# lpadmin with its warning that PPD files are deprecated left out: a PPD of our own is the only way
# to get a printer whose output is the submitted PDF unchanged, and the warning says nothing more.
lpadmin_quietly() {
    local output status=0
    output=$(LC_ALL=C lpadmin "$@" 2>&1) || status=$?
    [[ -z "$output" ]] || grep -v 'Printer drivers are deprecated' <<<"$output" >&2 || true
    return "$status"
}

# add_printer NAME: its output file is named by NAME with every byte but ASCII letters, digits, '-'
# and '_' made '_' (a device URI takes no others).
add_printer() {
    local file
    file=$(printf '%s' "$1" | LC_ALL=C tr -c 'A-Za-z0-9_-' '_')
    lpadmin_quietly -p "$1" -E -v "file://$out/$file.pdf" -P "$ppd"
    cupsenable "$1"
    cupsaccept "$1"
}

add_printers() {
    for printer in "${printers[@]}"; do
        add_printer "$printer"
    done
}

start() {
    if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
        "$here/install-packages.sh" cups cups-client
    fi
    # A server started before it had programs of its own (an older checkout's) has no test
    # back-ends: it is started again with them.
    if answers && [[ ! -d "$base/serverbin/backend" ]]; then
        stop
    fi
    if answers; then
        install -m 0755 "$here/cups/backends/"* "$base/serverbin/backend/"
    else
        place_folder
        write_configuration
        # setsid: the server outlives whoever started it (a test, or this shell). `cupsd -l`
        # (launched on demand) does not work here; -f keeps it in the foreground of its session.
        setsid cupsd -f -c "$base/cupsd.conf" -s "$base/cups-files.conf" \
            </dev/null >>"$base/log/cupsd.out" 2>&1 &
        echo $! >"$pidfile"
        if ! wait_for 300 answers; then
            echo "CUPS did not start; see $base/log/error_log" >&2
            return 1
        fi
    fi
    add_printers
    echo "CUPS on $socket (printers ${printers[*]}, output in $out)"
}

stop() {
    if [[ -f "$pidfile" ]] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        kill "$(cat "$pidfile")"
    fi
    if ! wait_for 300 server_gone; then
        echo "CUPS did not stop; see $base/log/error_log" >&2
        return 1
    fi
    rm -f "$pidfile"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
status) answers ;;
env) echo "export CUPS_SERVER=$(printf '%q' "$socket")" ;;
add-printer) add_printer "${2:?usage: $0 add-printer NAME}" ;;
remove-printer) lpadmin -x "${2:?usage: $0 remove-printer NAME}" ;;
reset)
    stop
    rm -rf "$(realpath -m "$base")"
    rm -rf "$base"
    ;;
*)
    echo "usage: $0 start|stop|status|env|reset|add-printer NAME|remove-printer NAME" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Runs a command against a private Xvfb display with Qt's X11 platform; exits 77 (skipped) when
# Xvfb is not installed. Usage: with-xvfb.sh COMMAND [ARG...]
set -uo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed (dev/install-packages.sh)"; exit 77; }
display_file=$(mktemp)
# -displayfd: Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 1 -noreset -screen 0 1280x800x24 -nolisten tcp >"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
deadline=$((SECONDS + 60))
until [[ -s "$display_file" ]]; do
    ((SECONDS < deadline)) || { echo "Xvfb did not start"; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(<"$display_file")" QT_QPA_PLATFORM=xcb
# A window manager, as on a desktop: it decides which window gets the focus. AGENT_XVFB_NO_WM=1
# leaves it out, for what must also work on a bare X server.
if [[ -z "${AGENT_XVFB_NO_WM:-}" ]] && command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -f "$display_file"' EXIT
    # openbox announces itself (_NET_SUPPORTING_WM_CHECK) before it handles map requests, and a
    # window mapped in between was seen never to be managed. So it is ready once it has managed a
    # probe window (an xev window, given WM_STATE); a probe it passes over is replaced by another.
    probe_managed() {
        local probe_pid attempt_end=$((SECONDS + 3))
        xev -name with-xvfb-probe >/dev/null 2>&1 &
        probe_pid=$!
        until xprop -name with-xvfb-probe WM_STATE 2>/dev/null | grep -q 'window state'; do
            if ((SECONDS >= attempt_end)); then
                kill "$probe_pid" 2>/dev/null
                wait "$probe_pid" 2>/dev/null
                return 1
            fi
            sleep 0.1
        done
        kill "$probe_pid" 2>/dev/null
        wait "$probe_pid" 2>/dev/null
        # Gone before the command starts: the command's windows are the only ones.
        while xprop -name with-xvfb-probe WM_NAME >/dev/null 2>&1; do
            ((SECONDS < deadline)) || return 1
            sleep 0.1
        done
    }
    deadline=$((SECONDS + 60))
    until probe_managed; do
        ((SECONDS < deadline)) || { echo "openbox did not start managing windows"; exit 1; }
    done
fi
"$@"

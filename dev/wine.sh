#!/usr/bin/env bash
# Runs a Windows program under Wine, in the project's own Wine prefix (dev/run/wine) without
# Wine's debug chatter; the CMake toolchain for Windows uses it to run the tests. The prefix is
# made on first use, once, however many programs start at the same time.
# Usage: dev/wine.sh program.exe [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/run/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# Wine would offer to install Mono and Gecko: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            wineboot --init >/dev/null 2>&1
            wineserver --wait
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"

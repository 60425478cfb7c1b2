#!/usr/bin/env bash
# Runs a Windows program under Wine, in the project's own Wine prefix (dev/run/wine) without
# Wine's debug chatter; the CMake toolchain for Windows uses it to run the tests. The prefix is
# made on first use, once, however many programs start at the same time.
# Usage: dev/wine.sh program.exe [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/run/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# Wine stores Windows file names as Unix ones in the locale's character set: without a UTF-8 one
# (a shell with no LANG) "Pastação" cannot be a file name at all.
if [[ "$(LC_ALL=${LC_ALL:-} LANG=${LANG:-} locale charmap 2>/dev/null)" != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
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
# The program's output goes through a file: processes it started, which Wine gives its Unix output
# as well, must not keep the caller (CTest) reading after the program itself has ended.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$@" >"$output" 2>&1 || status=$?
cat "$output"
exit "$status"

#!/usr/bin/env bash
# Runs a Windows program under Wine, in the project's own Wine prefix (dev/run/wine, or
# WINEPREFIX) without Wine's debug chatter; the CMake toolchain for Windows uses it to run the
# tests. The prefix is made on first use, once, however many programs start at the same time, and
# checked whole before a program runs in it: one that an interrupted wineboot left half made is
# made again, and when wineboot cannot make it the script says so and fails. Wine runs with a
# fixed address-space layout (dev/fixed-layout.sh says why).
# Usage: dev/wine.sh program.exe [arguments...]
#        dev/wine.sh --prepare    makes the prefix only
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/run/wine}
# Wine's own reason when a process cannot start (its address space taken) stays in the output.
export WINEDEBUG=${WINEDEBUG:--all,err+virtual}
# Wine stores Windows file names as Unix ones in the locale's character set: without a UTF-8 one
# (a shell with no LANG) "Pastação" cannot be a file name at all.
if [[ "$(LC_ALL=${LC_ALL:-} LANG=${LANG:-} locale charmap 2>/dev/null)" != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
# Wine would offer to install Mono and Gecko: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Whole once wineboot has written the registry and drive C:'s system folder. A half-made prefix
# (no system.reg) runs programs that fail in odd ways, such as Schannel refusing every chain.
prefix_whole() {
    local file
    for file in system.reg user.reg userdef.reg; do
        [[ -s "$WINEPREFIX/$file" ]] || return 1
    done
    [[ -d "$WINEPREFIX/drive_c/windows/system32" ]]
}

# Run holding the prefix's lock.
make_prefix() {
    if prefix_whole; then
        return 0
    fi
    if [[ -e "$WINEPREFIX" ]]; then
        echo "dev/wine.sh: the Wine prefix $WINEPREFIX is half made; making it again" >&2
        # A wineserver left on it would keep serving the old registry.
        wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
    fi
    local log="$WINEPREFIX.boot.log"
    if ! "$here/fixed-layout.sh" wineboot --init >"$log" 2>&1 || ! wineserver --wait >>"$log" 2>&1 || ! prefix_whole; then
        echo "dev/wine.sh: wineboot did not make a whole Wine prefix in $WINEPREFIX" \
            "(system.reg, user.reg, userdef.reg and drive_c/windows/system32); it printed:" >&2
        tail -n 20 "$log" >&2
        return 1
    fi
    rm -f "$log"
}

if ! prefix_whole; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        make_prefix
    ) 9>"$WINEPREFIX.lock" || exit 1
fi
if [[ "${1:-}" == --prepare ]]; then
    exit 0
fi
# The program's output goes through a file: processes it started, which Wine gives its Unix output
# as well, must not keep the caller (CTest) reading after the program itself has ended.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
"$here/fixed-layout.sh" wine "$@" >"$output" 2>&1 || status=$?
cat "$output"
# A program that ends in failure without a word (killed, or Wine failing before it ran) would
# leave a test's log empty: say at least how it ended.
if ((status != 0)) && [[ ! -s "$output" ]]; then
    echo "dev/wine.sh: $1 ended with status $status and printed nothing" >&2
fi
exit "$status"

#!/usr/bin/env bash
# How often Wine fails to start a process, with the kernel's address-space randomisation on (as
# `wine` runs by itself) and off (dev/fixed-layout.sh, as the project's scripts run Wine): SPAWNERS
# programs at once, each starting STARTS children, in a scratch Wine prefix, both ways in turn.
# Builds its program with the MinGW compiler of dev/install-packages.sh --windows. Takes about two
# minutes a way with the defaults on 2 cores.
# Usage: bench/wine/process-starts.sh [SPAWNERS [STARTS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
spawners=${1:-4}
starts=${2:-3000}
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -static \
    -o "$scratch/process-starts.exe" "$here/ProcessStarts.cpp"
"$root/dev/wine.sh" --prepare
# Without dev/wine.sh's own wrapper, so that the plain way really runs with randomisation on; with
# Wine's reason for a failed start shown.
export WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES=mscoree,mshtml=

run_way() { # run_way NAME [WRAPPER...]: the failures of SPAWNERS × STARTS starts, and their reasons
    local name=$1 i
    shift
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    local started=$SECONDS
    for ((i = 1; i <= spawners; i++)); do
        "$@" wine "$scratch/process-starts.exe" "$starts" >"$scratch/$name.$i" 2>&1 &
    done
    wait || true
    # A spawner that Wine could not start itself leaves no summary line: one failed start more.
    local failed
    failed=$(awk '/^[0-9]+ failed of [0-9]+\r?$/ { failed += $1; summed++ }
                  END { print failed + (ARGC - 1 - summed) }' "$scratch/$name".*)
    printf '%-28s %d failed of %d starts (%d s)\n' "$name:" "$failed" $((spawners * starts)) \
        $((SECONDS - started))
    grep -h "err:" "$scratch/$name".* | sed 's/^[0-9a-f]*://' | sort | uniq -c | sed 's/^/    /' ||
        true
}

run_way "randomisation on" env
run_way "randomisation off" "$root/dev/fixed-layout.sh"

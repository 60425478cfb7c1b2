#!/usr/bin/env bash
# Checks Windows programs as they are shipped (the windows-release preset's): no debug
# information (no .debug_* section and no symbol table, by objdump -h and -f), no assertion of
# ours left (no path of this project's sources in it), and imports only from Windows' own DLLs (each
# "DLL Name" of objdump -p in the list below), so that a workstation needs nothing else installed.
# Prints each program's size. Usage: dev/windows-release-check.sh PROGRAM.exe...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: $0 PROGRAM.exe..." >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
command -v strings >/dev/null || { echo "FAIL: strings (binutils) is not installed"; exit 1; }
command -v "$objdump" >/dev/null || { echo "FAIL: $objdump is not installed (dev/install-packages.sh --windows)"; exit 1; }

# DLLs every supported Windows (10 and 11, 64-bit) has in System32. The agent links everything
# else statically.
system_dlls=(advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll gdi32.dll
    iphlpapi.dll kernel32.dll msvcrt.dll ncrypt.dll ole32.dll oleaut32.dll rpcrt4.dll
    secur32.dll shell32.dll shlwapi.dll user32.dll userenv.dll version.dll winspool.drv
    ws2_32.dll)

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
    name=$(basename "$program")
    if ! headers=$("$objdump" -h "$program" 2>&1) || ! private=$("$objdump" -p "$program" 2>&1); then
        fail "$name cannot be read by $objdump: $headers"
        continue
    fi
    debug=$(awk '$2 ~ /^\.debug/ {print $2}' <<<"$headers" | paste -sd' ' -)
    [[ -z "$debug" ]] && pass "$name has no debug sections" || fail "$name has debug sections: $debug"
    flags=$("$objdump" -f "$program" | sed -n '/^architecture:/{n;p}')
    if grep -qE 'HAS_DEBUG|HAS_SYMS' <<<"$flags"; then
        fail "$name keeps a symbol table (objdump -f: $flags)"
    else
        pass "$name keeps no symbol table"
    fi
    # An assertion keeps its source file's path for its message; so does a libstdc++ assertion
    # (_GLIBCXX_ASSERTIONS) in our code. The toolchain's own libstdc++ keeps a few of its own,
    # which are not ours to drop.
    kept=$(strings -a "$program" | grep -F "$root/src/" | head -n 3 | paste -sd' ' -)
    [[ -z "$kept" ]] && pass "$name keeps no assertion of ours" ||
        fail "$name keeps assertions (it holds the source paths $kept)"
    foreign=()
    while read -r dll; do
        lower=${dll,,}
        [[ " ${system_dlls[*]} " == *" $lower "* ]] || foreign+=("$dll")
    done < <(sed -n 's/^\s*DLL Name: //p' <<<"$private")
    if ((${#foreign[@]} == 0)); then
        pass "$name imports only Windows' own DLLs"
    else
        fail "$name imports ${foreign[*]}, which Windows does not have"
    fi
    echo "$name: $(du -k "$program" | cut -f1) KiB"
done
if ((failures > 0)); then
    echo "windows release check FAILED: $failures failure(s)"
    exit 1
fi
echo "windows release check passed"

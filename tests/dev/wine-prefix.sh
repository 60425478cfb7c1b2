#!/usr/bin/env bash
# dev/wine.sh and the Wine prefix it runs programs in, in a scratch WINEPREFIX.
# Usage:
#   wine-prefix.sh stubs REPOSITORY   against stand-ins for wineboot, wineserver and wine: a whole
#       prefix is used as it is, a half-made one is made again, and a wineboot that leaves one
#       half made or fails ends the script with its reason and no program run
#   wine-prefix.sh wine REPOSITORY    with the real Wine: a half-made prefix is made again, whole,
#       and runs a program
set -euo pipefail
mode=${1:-}
repository=$(cd "${2:-.}" && pwd)
scratch=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# half_made PREFIX: what an interrupted wineboot leaves, with a file to tell it by.
half_made() {
    mkdir -p "$1/drive_c/windows"
    touch "$1/left-over"
}

if [[ "$mode" == wine ]]; then
    export WINEPREFIX="$scratch/prefix"
    trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
    half_made "$WINEPREFIX"
    status=0
    output=$("$repository/dev/wine.sh" cmd /c echo made again 2>&1) || status=$?
    ((status == 0)) || fail "status $status: $output"
    [[ "$output" == *"made again"* ]] || fail "the program did not run: $output"
    [[ "$output" == *"half made"* ]] || fail "nothing says the prefix was half made: $output"
    [[ ! -e "$WINEPREFIX/left-over" ]] || fail "the half-made prefix was kept"
    for file in system.reg user.reg userdef.reg drive_c/windows/system32; do
        [[ -e "$WINEPREFIX/$file" ]] || fail "no $file"
    done
    ((failures == 0)) || exit 1
    echo "the half-made prefix was made again"
    exit 0
fi
[[ "$mode" == stubs ]] || {
    echo "usage: $0 stubs|wine REPOSITORY" >&2
    exit 2
}
trap 'rm -rf "$scratch"' EXIT

# Stand-ins that log their calls, and the personality each ran with in STUB_CALLS.layout;
# wineboot does what STUB_BOOT says.
mkdir "$scratch/bin"
cat >"$scratch/bin/wineboot" <<'STUB'
#!/usr/bin/env bash
echo wineboot >>"$STUB_CALLS"
cat /proc/self/personality >>"$STUB_CALLS.layout"
case "$STUB_BOOT" in
whole)
    mkdir -p "$WINEPREFIX/drive_c/windows/system32"
    for file in system.reg user.reg userdef.reg; do echo registry >"$WINEPREFIX/$file"; done
    ;;
half) mkdir -p "$WINEPREFIX/drive_c/windows" ;;
fail)
    echo "wineboot: could not load kernel32.dll"
    exit 1
    ;;
esac
STUB
printf '#!/bin/sh\necho "wineserver $*" >>"$STUB_CALLS"\n' >"$scratch/bin/wineserver"
printf '#!/bin/sh\necho "wine $*" >>"$STUB_CALLS"\ncat /proc/self/personality >>"$STUB_CALLS.layout"
echo "program output"\nexit 3\n' >"$scratch/bin/wine"
chmod +x "$scratch/bin"/*
whole() {
    STUB_BOOT=whole WINEPREFIX=$1 STUB_CALLS=/dev/null "$scratch/bin/wineboot"
    touch "$1/left-over"
}

# name | arrange (with $prefix) | STUB_BOOT | status | wineboot runs | the output holds | left-over kept
cases=(
    "a whole prefix is used as it is|whole \$prefix|half|3|0|program output|yes"
    "no prefix: it is made|:|whole|3|1|program output|no"
    "a half-made prefix is made again|half_made \$prefix|whole|3|1|is half made; making it again|no"
    "a prefix with an empty registry is made again|whole \$prefix; : >\$prefix/system.reg|whole|3|1|program output|no"
    "wineboot leaving it half made fails|:|half|1|1|did not make a whole Wine prefix|no"
    "wineboot failing fails with its output|half_made \$prefix|fail|1|1|could not load kernel32.dll|no"
)
layout_fixed=
setarch "$(uname -m)" -R true 2>/dev/null && layout_fixed=yes
n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name arrange boot expected_status boots says kept <<<"$entry"
    n=$((n + 1))
    prefix="$scratch/$n/prefix"
    calls="$scratch/$n/calls"
    mkdir -p "$scratch/$n"
    : >"$calls"
    eval "$arrange"
    status=0
    output=$(PATH="$scratch/bin:$PATH" WINEPREFIX=$prefix STUB_BOOT=$boot STUB_CALLS=$calls \
        "$repository/dev/wine.sh" program.exe 2>&1) || status=$?
    ((status == expected_status)) || fail "$name: status $status, not $expected_status: $output"
    [[ "$(grep -c '^wineboot' "$calls")" == "$boots" ]] || fail "$name: calls $(cat "$calls")"
    [[ "$output" == *"$says"* ]] || fail "$name: the output does not say '$says': $output"
    if ((expected_status == 3)); then
        grep -q '^wine program.exe$' "$calls" || fail "$name: the program did not run"
    elif grep -q '^wine ' "$calls"; then
        fail "$name: the program ran in a half-made prefix"
    fi
    if [[ -e "$prefix/left-over" ]]; then actual=yes; else actual=no; fi
    [[ "$actual" == "$kept" ]] || fail "$name: the left-over file kept: $actual"
    # Wineboot and the program run with address-space randomisation off (ADDR_NO_RANDOMIZE),
    # where the system allows it.
    if [[ -n "$layout_fixed" && -s "$calls.layout" ]] &&
        grep -qv '^00040000$' "$calls.layout"; then
        fail "$name: Wine ran with randomisation on: $(paste -sd, "$calls.layout")"
    fi
done

# --prepare makes the prefix and runs nothing.
prefix="$scratch/prepare/prefix"
calls="$scratch/prepare-calls"
: >"$calls"
PATH="$scratch/bin:$PATH" WINEPREFIX=$prefix STUB_BOOT=whole STUB_CALLS=$calls \
    "$repository/dev/wine.sh" --prepare || fail "--prepare: status $?"
[[ -s "$prefix/system.reg" ]] || fail "--prepare made no prefix"
grep -q '^wine ' "$calls" && fail "--prepare ran a program"

((failures == 0)) || exit 1
echo "every case passed"

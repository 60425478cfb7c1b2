#!/usr/bin/env bash
# dev/fixed-layout.sh: the command runs with its arguments and status intact, it and what it
# starts with address-space randomisation off where setarch may turn it off, and as it is, with
# one warning, where the system refuses.
# Usage: fixed-layout.sh REPOSITORY
set -uo pipefail
script="$(cd "${1:-.}" && pwd)/dev/fixed-layout.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
no_randomize=00040000

# A setarch that refuses, as where a seccomp filter forbids the personality: it logs its calls.
mkdir "$scratch/refusing"
printf '#!/bin/sh\necho "setarch $*" >>"%s"\necho "setarch: failed to set personality" >&2\nexit 1\n' \
    "$scratch/refused-calls" >"$scratch/refusing/setarch"
chmod +x "$scratch/refusing/setarch"

# Arguments and status, whichever way the command is run.
expected='a b||*|$HOME|'
for path in "$PATH" "$scratch/refusing:$PATH"; do
    status=0
    output=$(PATH=$path "$script" bash -c 'printf "%s|" "$@"; exit 3' x "a b" "" "*" '$HOME' \
        2>/dev/null) || status=$?
    ((status == 3)) || fail "status $status, not 3 (PATH $path)"
    [[ "$output" == "$expected" ]] || fail "arguments '$output', not '$expected' (PATH $path)"
done

status=0
"$script" >/dev/null 2>&1 || status=$?
((status == 2)) || fail "no command: status $status, not 2"

# Where setarch may turn randomisation off: the command and its children run without it, and a
# nested call keeps it off.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    layouts=$("$script" bash -c 'cat /proc/self/personality; bash -c "cat /proc/self/personality"
                                 "$0" cat /proc/self/personality' "$script")
    [[ "$layouts" == "$no_randomize"$'\n'"$no_randomize"$'\n'"$no_randomize" ]] ||
        fail "personalities with setarch: $layouts"
else
    echo "setarch -R is refused here: only the refusing stand-in is checked"
fi

# Where the system refuses: the command runs as it is, and one warning is said however deeply
# the script is nested.
: >"$scratch/refused-calls"
before=$(cat /proc/self/personality)
output=$(PATH="$scratch/refusing:$PATH" "$script" bash -c '
    cat /proc/self/personality; "$0" cat /proc/self/personality' "$script" 2>"$scratch/stderr")
[[ "$output" == "$before"$'\n'"$before" ]] || fail "personalities with setarch refused: $output"
warnings=$(grep -c "refuses to turn address-space randomisation off" "$scratch/stderr")
((warnings == 1)) || fail "$warnings warnings, not one: $(cat "$scratch/stderr")"
grep -q -- '-R true' "$scratch/refused-calls" || fail "setarch was not asked"

((failures == 0)) || exit 1
echo "every case passed"

#!/usr/bin/env bash
# Checks the Authenticode signatures of signed Windows programs with osslsigncode: each file
# given verifies against the authority CA.pem (the signing certificate's chain, the digest of
# the whole file), is signed once with SHA-256 and carries no timestamp; and a copy of the first
# file with one byte changed no longer verifies, so that a check that cannot fail is seen.
# dev/test.sh signs the windows-release build with dev/code-signing.sh's throwaway certificate
# and runs this on its programs and installer; dev/windows-installer-check.sh --signed-by checks
# the uninstaller the installer writes.
# Usage: dev/windows-signature-check.sh CA.pem FILE.exe...
set -uo pipefail
[[ $# -ge 2 && -f "$1" ]] || { echo "usage: $0 CA.pem FILE.exe..." >&2; exit 2; }
ca=$1
shift
command -v osslsigncode >/dev/null ||
    { echo "FAIL: osslsigncode is not installed (dev/install-packages.sh --windows)"; exit 1; }

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# verify FILE: osslsigncode's report on FILE in $report; its status.
verify() { report=$(osslsigncode verify -CAfile "$ca" -in "$1" 2>&1); }

for file in "$@"; do
    name=$(basename "$file")
    if ! verify "$file"; then
        fail "$name: the signature does not verify against $ca:"$'\n'"$(tail -n 5 <<<"$report")"
        continue
    fi
    pass "$name: the signature verifies against $(basename "$ca")"
    grep -qE '^Message digest algorithm +: SHA256' <<<"$report" &&
        pass "$name: signed with SHA-256" ||
        fail "$name: not signed with SHA-256: $(grep -m1 '^Message digest algorithm' <<<"$report")"
    grep -q '^Number of verified signatures: 1$' <<<"$report" &&
        pass "$name: one signature" ||
        fail "$name: $(grep -m1 'Number of verified signatures' <<<"$report" || echo 'not one signature')"
    grep -q '^Timestamp is not available' <<<"$report" &&
        pass "$name: no timestamp" || fail "$name: carries a timestamp"
done

first=$1
tampered="$scratch/$(basename "$first")"
cp "$first" "$tampered"
size=$(stat -c %s "$tampered")
offset=$((size / 3))
byte=$(od -An -tu1 -j "$offset" -N1 "$tampered" | tr -d ' ')
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$tampered" bs=1 seek="$offset" conv=notrunc 2>/dev/null
if verify "$tampered"; then
    fail "a copy of $(basename "$first") with byte $offset changed still verifies"
else
    pass "a copy of $(basename "$first") with byte $offset changed does not verify"
fi

if ((failures > 0)); then
    echo "windows signature check FAILED: $failures failure(s)"
    exit 1
fi
echo "windows signature check passed: $# file(s)"

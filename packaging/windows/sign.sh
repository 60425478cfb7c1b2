#!/usr/bin/env bash
# Signs one Windows program in place with an Authenticode signature (SHA-256, no timestamp) by
# osslsigncode, from a PKCS#12 file holding the code-signing certificate and its key. The build
# runs it on each program it links and makensis on the installer and its uninstaller.
# The password comes from PASSWORD_FILE (its first line) or, when that is "", from the
# environment's AGENT_SIGNING_PASSWORD; without either the PKCS#12 file must have none. It never
# goes on a command line, where other users of the machine could read it.
# Usage: sign.sh OSSLSIGNCODE PFX PASSWORD_FILE PROGRAM.exe
set -euo pipefail
[[ $# -eq 4 ]] || { echo "usage: $0 OSSLSIGNCODE PFX PASSWORD_FILE PROGRAM.exe" >&2; exit 2; }
osslsigncode=$1 pfx=$2 password_file=$3 program=$4
signed="$program.signing"
trap 'rm -f "$signed"' EXIT
rm -f "$signed"
options=(sign -pkcs12 "$pfx" -h sha256 -in "$program" -out "$signed")
if [[ -n "$password_file" ]]; then
    "$osslsigncode" "${options[@]}" -readpass "$password_file" >/dev/null
elif [[ -n "${AGENT_SIGNING_PASSWORD:-}" ]]; then
    printf '%s' "$AGENT_SIGNING_PASSWORD" | "$osslsigncode" "${options[@]}" -readpass /dev/stdin >/dev/null
else
    "$osslsigncode" "${options[@]}" -pass "" >/dev/null
fi || {
    echo "$0: osslsigncode could not sign $program with $pfx (is the password right?)" >&2
    exit 1
}
mv -f "$signed" "$program"

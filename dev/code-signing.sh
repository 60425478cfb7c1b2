#!/usr/bin/env bash
# Makes a throwaway code-signing certificate for the tests of the Windows build's signatures:
# an authority of its own (ca.pem) and a code-signing certificate it issued, with its key, in a
# PKCS#12 file (signing.pfx) locked with a random password (signing.pass, the file the build's
# AGENT_SIGNING_PASSWORD_FILE names). Nothing a workstation would trust: a deployment signs with
# a certificate from a public code-signing authority. Kept when already made.
# Usage: dev/code-signing.sh FOLDER (prints nothing; the files are FOLDER/ca.pem, signing.pfx,
# signing.pass)
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 FOLDER" >&2; exit 2; }
folder=$1
[[ -s "$folder/ca.pem" && -s "$folder/signing.pfx" && -s "$folder/signing.pass" ]] && exit 0
command -v openssl >/dev/null || { echo "$0: openssl is not installed" >&2; exit 1; }
mkdir -p "$folder"
work=$(mktemp -d "$folder/.making.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 077

openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Autoridade de teste do agente" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca-key.pem" -out "$work/ca.pem" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Assinatura de teste do agente/O=Teste" \
    -keyout "$work/signing-key.pem" -out "$work/signing.csr" 2>/dev/null
openssl x509 -req -days 3650 -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" -CAcreateserial \
    -extfile <(printf '%s\n' "basicConstraints=critical,CA:FALSE" \
        "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning") \
    -in "$work/signing.csr" -out "$work/signing.pem" 2>/dev/null
# A password with a blank in it, as a real one may have.
printf 'senha %s\n' "$(openssl rand -hex 12)" >"$work/signing.pass"
openssl pkcs12 -export -inkey "$work/signing-key.pem" -in "$work/signing.pem" \
    -certfile "$work/ca.pem" -passout "file:$work/signing.pass" -out "$work/signing.pfx"
mv "$work/signing.pass" "$work/signing.pfx" "$folder/"
mv "$work/ca.pem" "$folder/"

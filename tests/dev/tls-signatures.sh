#!/usr/bin/env bash
# The length of the dev TLS material's ECDSA signatures (dev/tls-signatures.sh), which Wine needs
# full.
# Usage:
#   tls-signatures.sh functions REPOSITORY   the check against the fixtures of known lengths in
#       tests/fixtures/ecdsa-signatures, and dev/mariadb.sh mending a folder made before
#   tls-signatures.sh folder FOLDER          every certificate in FOLDER (the dev MariaDB's) is
#       signed at full length; skipped (77) when the folder is not there, unless
#       AGENT_DB_REQUIRED is set
set -euo pipefail

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

check_folder() {
    local folder=$1 file checked=0
    if [[ ! -d "$folder" ]]; then
        echo "no TLS folder $folder (dev/mariadb.sh start makes it)"
        [[ -n "${AGENT_DB_REQUIRED:-}" ]] && exit 1
        exit 77
    fi
    for file in "$folder"/*.pem; do
        [[ "$file" != *-key.pem ]] || continue
        checked=$((checked + 1))
        full_length_signatures "$file" 32 || fail "$file"
    done
    ((checked > 0)) || fail "no certificate in $folder"
}

check_functions() {
    local repository=$1 fixtures=$1/tests/fixtures/ecdsa-signatures
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cat "$fixtures/leaf.pem" "$fixtures/short-s.pem" >"$scratch/bundle-short-last.pem"
    cat "$fixtures/leaf-key.pem" "$fixtures/leaf.pem" >"$scratch/key-and-certificate.pem"
    printf 'not PEM\n' >"$scratch/text.pem"

    # file | r s of the first object ("" when none) | passes the check | what the check says
    local cases=(
        "$fixtures/authority.pem|32 32|yes|"
        "$fixtures/leaf.pem|32 32|yes|"
        "$fixtures/full.crl.pem|32 32|yes|"
        "$fixtures/short-r.pem|31 32|no|object 1 is signed with r and s of 31 and 32 bytes, not 32"
        "$fixtures/short-s.pem|32 31|no|object 1 is signed with r and s of 32 and 31 bytes, not 32"
        "$fixtures/short-authority.pem|32 31|no|not 32"
        "$fixtures/short.crl.pem|32 30|no|object 1 is signed with r and s of 32 and 30 bytes, not 32"
        "$scratch/bundle-short-last.pem|32 32|no|object 2 is signed with r and s of 32 and 31 bytes"
        "$scratch/key-and-certificate.pem||yes|"
        "$fixtures/leaf-key.pem||no|holds no certificate or CRL"
        "$scratch/text.pem||no|holds no certificate or CRL"
    )
    local entry file sizes passes says output actual
    for entry in "${cases[@]}"; do
        IFS='|' read -r file sizes passes says <<<"$entry"
        if [[ -n "$sizes" ]]; then
            actual=$(ecdsa_signature_sizes <"$file") || actual="(failed)"
            [[ "$actual" == "$sizes" ]] || fail "$file: sizes $actual, not $sizes"
        fi
        if output=$(full_length_signatures "$file" 32 2>&1); then actual=yes; else actual=no; fi
        [[ "$actual" == "$passes" ]] || fail "$file: the check passes: $actual ($output)"
        [[ "$output" == *"$says"* ]] || fail "$file: the check says '$output', not '$says'"
    done
    # Another curve's length: P-256's signatures are short of 48 bytes.
    full_length_signatures "$fixtures/leaf.pem" 48 2>/dev/null && fail "leaf.pem passes as 48 bytes"

    # dev/mariadb.sh mending a folder it made before: a case's ARRANGE spoils it, and afterwards
    # exactly the files CHANGED differ, every signature is full length and every chain verifies.
    local mariadb=$repository/dev/mariadb.sh tls=$scratch/tls
    bash "$mariadb" certificates "$tls" >/dev/null
    # name | arrange (in the folder) | the files that change, in the order of their names
    local repairs=(
        "nothing to mend|:|"
        "a short leaf is signed again, with its key|cp $fixtures/short-s.pem server.pem; cp $fixtures/short-s-key.pem server-key.pem|server.pem"
        "a short self-signed authority is made whole, and what it signed signed again|cp $fixtures/short-authority.pem ca.pem; cp $fixtures/short-authority-key.pem ca-key.pem|ca-key.pem ca.pem chained-with-intermediate.pem intermediate-ca.pem other-name.pem server.pem"
        "a missing certificate is made|rm other-authority.pem other-authority-key.pem|other-authority-key.pem other-authority.pem"
    )
    local name arrange changed before after file_name
    for entry in "${repairs[@]}"; do
        IFS='|' read -r name arrange changed <<<"$entry"
        (cd "$tls" && eval "$arrange")
        before=$(cd "$tls" && sha256sum -- *.pem)
        bash "$mariadb" certificates "$tls" >/dev/null || fail "$name: dev/mariadb.sh failed"
        after=$(cd "$tls" && sha256sum -- *.pem)
        actual=$({ diff <(echo "$before") <(echo "$after") || true; } | sed -n 's/^> [0-9a-f]*  //p' | tr '\n' ' ')
        [[ "${actual% }" == "$changed" ]] || fail "$name: changed '${actual% }', not '$changed'"
        for file_name in "$tls"/*.pem; do
            [[ "$file_name" == *-key.pem ]] || full_length_signatures "$file_name" 32 ||
                fail "$name: $file_name"
        done
        (cd "$tls" &&
            openssl verify -CAfile ca.pem -untrusted intermediate-ca.pem server.pem other-name.pem \
                chained.pem >/dev/null &&
            openssl verify -CAfile other-ca.pem other-authority.pem >/dev/null) ||
            fail "$name: a chain does not verify"
        # Each certificate holds its own key's public half.
        for file_name in "$tls"/*-key.pem; do
            [[ "$(openssl ec -in "$file_name" -pubout 2>/dev/null)" == \
                "$(openssl x509 -in "${file_name%-key.pem}.pem" -noout -pubkey)" ]] ||
                fail "$name: ${file_name%-key.pem}.pem does not hold $file_name's key"
        done
    done
    [[ ! -e "$scratch/tls.partial" ]] || fail "a partial folder is left"
}

mode=${1:-}
case "$mode" in
functions) repository=$(cd "$2" && pwd) ;;
folder) repository=$(cd "$(dirname "$0")/../.." && pwd) ;;
*)
    echo "usage: $0 functions REPOSITORY | folder FOLDER" >&2
    exit 2
    ;;
esac
source "$repository/dev/tls-signatures.sh"
if [[ "$mode" == folder ]]; then
    check_folder "$2"
else
    check_functions "$repository"
fi
((failures == 0)) || exit 1
echo "every case passed"

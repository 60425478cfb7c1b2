# shellcheck shell=bash
# Sourced by dev/mariadb.sh (and the tests): the length of the ECDSA signatures on certificates
# and CRLs. Wine's crypt32 rejects an ECDSA signature whose r or s is shorter than the curve's
# order (one signature in about 128 on P-256): Schannel under Wine then refuses the chain with
# TRUST_E_CERT_SIGNATURE, although it is valid. Windows and OpenSSL accept it.

# ecdsa_signature_sizes: the byte lengths of r and s, without DER's leading zero, of the ECDSA
# signature on the one certificate or CRL given as PEM on standard input ("32 31"). Fails when it
# carries no such signature.
ecdsa_signature_sizes() {
    local pem offset sizes
    pem=$(cat)
    # The signature is the last BIT STRING directly inside the outer SEQUENCE.
    offset=$(openssl asn1parse <<<"$pem" 2>/dev/null |
        awk '/d=1 / && /prim: BIT STRING/ { offset = $1 } END { sub(/:.*/, "", offset); print offset }')
    [[ -n "$offset" ]] || return 1
    sizes=$(openssl asn1parse -strparse "$offset" <<<"$pem" 2>/dev/null |
        awk '/prim: INTEGER/ { sub(/^.*:/, ""); sub(/^(00)+/, ""); printf "%s%d", sep, (length($0) + 1) / 2; sep = " " }')
    [[ "$sizes" =~ ^[0-9]+\ [0-9]+$ ]] || return 1
    echo "$sizes"
}

# full_length_signatures FILE [BYTES]: every certificate and CRL in the PEM file FILE is signed
# with an r and an s of BYTES bytes (32, P-256's); keys in it are passed over. Says on standard
# error what is not, and fails then, or when FILE holds no certificate or CRL.
full_length_signatures() {
    local file=$1 bytes=${2:-32} block sizes found=0 short=0
    while IFS= read -r -d '' block; do
        found=$((found + 1))
        if ! sizes=$(ecdsa_signature_sizes <<<"$block"); then
            echo "$file: object $found carries no ECDSA signature" >&2
            short=1
        elif [[ "$sizes" != "$bytes $bytes" ]]; then
            echo "$file: object $found is signed with r and s of ${sizes/ / and } bytes, not $bytes" >&2
            short=1
        fi
    done < <(awk '/^-----BEGIN (CERTIFICATE|X509 CRL)-----$/ { block = ""; inside = 1 }
                  inside { block = block $0 "\n" }
                  inside && /^-----END / { inside = 0; printf "%s%c", block, 0 }' "$file")
    if ((found == 0)); then
        echo "$file: holds no certificate or CRL" >&2
        return 1
    fi
    ((short == 0))
}

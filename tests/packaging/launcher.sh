#!/usr/bin/env bash
# The Linux launcher, unpacked as the package installs it, in front of a stand-in for the agent
# that reports what it was started with: the launcher makes the working folder with LOG and PDF,
# leaves PDF to the user alone whatever it was before, keeps what PDF holds, and starts the agent
# there with its arguments.
# Usage: launcher.sh <packaging/iniciar>
set -uo pipefail
launcher_source=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

launcher="$scratch/root/usr/libexec/servidor-impressao/iniciar"
mkdir -p "$(dirname "$launcher")" "$scratch/root/usr/bin"
cp "$launcher_source" "$launcher"
chmod 0755 "$launcher"
report="$scratch/report"
cat >"$scratch/root/usr/bin/servidor-impressao" <<'AGENT'
#!/bin/sh
{
    pwd
    stat -c %a PDF
    [ -d LOG ] && echo LOG
    echo "$SERVIDOR_IMPRESSAO_INICIAR"
    printf '<%s>' "$@"
    echo
} >"$REPORT"
AGENT
chmod 0755 "$scratch/root/usr/bin/servidor-impressao"

# run_case NAME XDG ARRANGE: runs the launcher with a fresh HOME, XDG_DATA_HOME unset ("none"), an
# absolute folder or a relative one, after ARRANGE (a command run with $work set to the folder the
# launcher is to use), and checks what the agent saw.
run_case() {
    local name=$1 xdg=$2 arrange=$3
    echo "== $name"
    export HOME="$scratch/$name/home"
    work="$HOME/.local/share/servidor-impressao"
    if [[ "$xdg" == absolute ]]; then
        export XDG_DATA_HOME="$scratch/$name/dados"
        work="$XDG_DATA_HOME/servidor-impressao"
    elif [[ "$xdg" == relative ]]; then
        export XDG_DATA_HOME="dados"
    else
        unset XDG_DATA_HOME
    fi
    mkdir -p "$HOME"
    eval "$arrange"
    rm -f "$report"
    (cd "$scratch" && REPORT="$report" "$launcher" "um argumento" -b) ||
        { fail "$name: the launcher failed"; return; }
    local expected
    expected=$(printf '%s\n700\nLOG\n%s\n<um argumento><-b>' "$work" "$launcher")
    [[ "$(cat "$report" 2>/dev/null)" == "$expected" ]] ||
        fail "$name: the agent saw $(cat "$report" 2>/dev/null), not $expected"
    [[ "$(stat -c %a "$work/PDF")" == 700 ]] || fail "$name: PDF is $(stat -c %a "$work/PDF")"
}

run_case "first start" none ""
run_case "XDG_DATA_HOME" absolute ""
run_case "relative XDG_DATA_HOME ignored" relative ""
run_case "PDF readable by all before" none 'mkdir -p "$work/PDF" && chmod 0755 "$work/PDF"'
run_case "PDF writable by all before, with a document" none \
    'mkdir -p "$work/PDF" && echo documento >"$work/PDF/a.pdf" && chmod 0777 "$work/PDF"'
[[ "$(cat "$work/PDF/a.pdf" 2>/dev/null)" == documento ]] || fail "the document in PDF was not kept"
run_case "PDF already the user's alone" none 'mkdir -p -m 0700 "$work/PDF"'

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "launcher: all checks passed"

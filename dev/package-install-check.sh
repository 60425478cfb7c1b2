#!/usr/bin/env bash
# Installs the agent's Debian package with apt-get, as a user of a Debian 12 machine would, and
# starts the installed agent once offscreen through its launcher: the machine must then hold every
# library the program needs (apt-get pulled them in from the package's Depends), and the agent must
# come up (it says that the desktop has no notification area) and end with status 0 on SIGTERM.
# dev/fresh-machine-check.sh runs it on a fresh Debian 12 root.
# Usage: dev/package-install-check.sh servidor-impressao_<version>_amd64.deb   (as root)
set -uo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
apt-get update -q || exit 1
apt-get install -y -q "$deb" || { echo "FAIL: apt-get could not install $deb"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
missing=$(ldd /usr/bin/servidor-impressao | grep 'not found')
[[ -z "$missing" ]] || fail "libraries the installed program cannot find: $missing"

scratch=$(mktemp -d)
agent_pid=""
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null && wait "$agent_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
work="$HOME/.local/share/servidor-impressao"
mkdir -p "$work"
# A configured agent: start-up goes past the first-run questions to the main window.
printf '[PARAMETROS]\r\nCNPJ=11222333000181\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' >"$work/App.ini"
/usr/libexec/servidor-impressao/iniciar >"$scratch/agent.out" 2>&1 &
agent_pid=$!
came_up() { grep -q 'Área de notificação indisponível' "$scratch/agent.out"; }
running() { kill -0 "$agent_pid" 2>/dev/null; }
deadline=$((SECONDS + 60))
until came_up || ! running || ((SECONDS >= deadline)); do sleep 0.1; done
came_up || fail "the agent did not come up"
[[ -d "$work/LOG" && -d "$work/PDF" ]] || fail "the launcher did not make LOG and PDF in $work"
if running; then
    kill -TERM "$agent_pid"
    deadline=$((SECONDS + 60))
    while running && ((SECONDS < deadline)); do sleep 0.1; done
    if running; then
        fail "SIGTERM did not end the agent"
    else
        wait "$agent_pid"
        status=$?
        agent_pid=""
        ((status == 0)) || fail "the agent ended with status $status on SIGTERM"
    fi
else
    fail "the agent ended by itself"
fi
if ((failures > 0)); then
    echo "-- the agent's output:"
    cat "$scratch/agent.out"
    exit 1
fi
echo "package install check passed: $(dpkg-query -W -f='${Package} ${Version}' servidor-impressao)"

#!/usr/bin/env bash
# Builds the Debian package as a deployment would (the release preset, pointed at the local
# services), checks what it declares and holds, unpacks it into a scratch root and runs it from
# there as an installed agent: its launcher prepares the user's working folder, the agent
# publishes this computer's printers, prints a pending job through CUPS and ends with status 0 on
# SIGTERM. Needs the local MariaDB, CUPS and probe listener running (dev/test.sh starts them).
# Usage: dev/package-check.sh
set -uo pipefail
source "$(dirname "$0")/../tests/e2e/common.sh"
cd "$root"
require_services
build="$root/build/package"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "== building the package"
cmake --preset release -B "$build" -DAGENT_DB_HOST=127.0.0.1 -DAGENT_DB_PORT=33061 \
    -DAGENT_DB_PASSWORD=agente-dev -DAGENT_DB_TLS=VERIFY_IDENTITY \
    "-DAGENT_DB_CA_FILE=$root/dev/run/mariadb/tls/ca.pem" \
    -DAGENT_PROBE_HOST=127.0.0.1 -DAGENT_PROBE_PORT=18080 \
    -DAGENT_GATEWAY_URL=http://127.0.0.1:18081 >/dev/null || exit 1
rm -f "$build"/servidor-impressao_*.deb
cmake --build "$build" --target package || exit 1
debs=("$build"/servidor-impressao_*_amd64.deb)
deb=${debs[0]}
[[ -f "$deb" ]] || { echo "FAIL: no package in $build"; exit 1; }
echo "package: $deb"

echo "== what it declares and holds"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libmariadb3 libcups2 \
    libuuid1 libx11-6 libssl3 ca-certificates; do
    [[ ",$depends," =~ [,\ ]$package[\ ,] ]] || fail "Depends lacks $package"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == cups ]] || fail "Recommends is not cups"
contents=$(dpkg -c "$deb" | awk '{print $1, $6}')
for entry in "-rwxr-xr-x ./usr/bin/servidor-impressao" \
    "-rwxr-xr-x ./usr/libexec/servidor-impressao/iniciar" \
    "-rw-r--r-- ./usr/share/applications/servidor-impressao.desktop" \
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/servidor-impressao.svg"; do
    grep -qxF -- "$entry" <<<"$contents" || fail "the package does not hold $entry"
done

scratch=$(mktemp -d)
agent_pid=""
cnpj=$(run_cnpj 8)
remove_rows() {
    sql "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'; DELETE FROM impressoes_remotas WHERE CNPJ='$cnpj'"
}
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null && wait "$agent_pid" 2>/dev/null
    rm -rf "$scratch"
    remove_rows
}
trap cleanup EXIT
dpkg -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/servidor-impressao.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
grep -qxF "Exec=/usr/libexec/servidor-impressao/iniciar" \
    "$scratch/root/usr/share/applications/servidor-impressao.desktop" ||
    fail "the desktop entry does not start the launcher"

echo "== the unpacked agent, started through its launcher"
export HOME="$scratch/home" QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME
work="$HOME/.local/share/servidor-impressao"
# The settings the first run writes; the launcher makes LOG, and narrows to the user alone a PDF
# folder left readable by all.
mkdir -p "$work/PDF"
chmod 0755 "$work/PDF"
printf '[PARAMETROS]\r\nCNPJ=%s\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n' "$cnpj" >"$work/App.ini"
remove_rows
"$scratch/root/usr/libexec/servidor-impressao/iniciar" >"$scratch/agent.out" 2>&1 &
agent_pid=$!

cups_printers=$(lpstat -e | sort | paste -sd, -)
[[ -n "$cups_printers" ]] || fail "CUPS lists no printers"
published() {
    [[ "$(sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$cnpj' AND COMPUTADOR='$computer' ORDER BY IMPRESSORA" |
        paste -sd, -)" == "$cups_printers" ]]
}
until_true "$patience" published || fail "the printers ($cups_printers) were not published"
[[ -d "$work/LOG" ]] || fail "the launcher did not make LOG"
[[ "$(stat -c %a "$work/PDF" 2>/dev/null)" == 700 ]] || fail "PDF is not a folder for the user alone"

guid="{$(tr '[:lower:]' '[:upper:]' </proc/sys/kernel/random/uuid)}"
document="$scratch/documento.pdf"
printout="$root/dev/run/cups/out/Impressora_B.pdf"
rm -f "$printout"
printf '%%PDF-1.4\n%%%s\n%%%%EOF\n' "$guid" >"$document"
sql "INSERT INTO impressoes_remotas (GUID, CNPJ, COMPUTADOR, IMPRESSORA, ARQUIVO, IMPRIMIR)
     VALUES ('$guid', '$cnpj', '$computer', 'Impressora_B', FROM_BASE64('$(base64 -w0 "$document")'), 'S')"
printed() { [[ "$(sql "SELECT IMPRIMIR FROM impressoes_remotas WHERE GUID='$guid'")" == N ]]; }
until_true "$patience" printed || fail "the job was not marked printed"
until_true "$patience" cmp -s "$document" "$printout" || fail "the printout is not the document"

kill -TERM "$agent_pid"
exited() { ! kill -0 "$agent_pid" 2>/dev/null; }
until_true "$patience" exited || fail "SIGTERM did not end the agent"
wait "$agent_pid"
status=$?
agent_pid=""
((status == 0)) || fail "the agent ended with status $status"
if ((failures > 0)); then
    echo "-- the agent's output:"
    cat "$scratch/agent.out"
    echo "-- its log:"
    cat "$work/LOG/AppErro.txt" 2>/dev/null
    exit 1
fi
echo "package check passed: $(basename "$deb")"

#!/usr/bin/env bash
# A silent deployment, then the next log-in: the installer run with /S /AUTOINICIAR /CNPJ= into
# the default per-user folder of a Wine of this run's own; the Startup-folder link it leaves, read
# back through the shell's link object, started as Windows starts it at log-in (its target in its
# working folder). The agent must go online under the deployed CNPJ without a box or the CNPJ
# dialog (its printers registered under that CNPJ and this computer's name), with App.ini as the
# installer wrote it. Against the local MariaDB, probe and CUPS, on a private X display.
# Usage: windows_deployment.sh <installer.exe> <E2eShortcutReader.exe>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
require_tools Xvfb xdotool wine wineserver winepath mariadb
if [[ -z "${AGENT_WINDOWS_E2E_DISPLAY:-}" ]]; then
    require_services
    # Wine with a fixed address-space layout (dev/fixed-layout.sh says why).
    AGENT_WINDOWS_E2E_DISPLAY=1 exec "$root/dev/fixed-layout.sh" \
        bash "$root/tests/support/with-xvfb.sh" bash "$0" "$@"
fi
require_services
installer=$(realpath "$1")
shortcut_reader=$(realpath "$2")
title='Servidor de impressão remota'
dialog='Informe o CNPJ'

cnpj=$(run_cnpj 73)
printers_of() { # printers_of CNPJ COMPUTER: the printer names registered, comma-separated
    sql "SELECT IMPRESSORA FROM impressoras_remotas WHERE CNPJ='$1' AND COMPUTADOR='$2'
         ORDER BY IMPRESSORA" | paste -sd, -
}
remove_rows() { sql "DELETE FROM impressoras_remotas WHERE CNPJ='$cnpj'"; }
remove_rows

work_root=$(mktemp -d)
agent_pid=""
cleanup() {
    [[ -n "$agent_pid" ]] && kill -9 "$agent_pid" 2>/dev/null
    [[ -n "${WINEPREFIX:-}" ]] && wineserver -k >/dev/null 2>&1
    wait 2>/dev/null
    rm -rf "$work_root"
    remove_rows
}
trap cleanup EXIT
finish() {
    if ((failures > 0)); then
        echo "--- installer and agent output"
        cat "$work_root/wine.log" "$work_root/agent.log" 2>/dev/null
        echo "$failures failure(s)"
        exit 1
    fi
    echo "windows deployment: all checks passed"
    exit 0
}
fatal() { fail "$@"; finish; }

# A Wine of this run's own: its own wineserver and user profile.
use_private_wine "$work_root" "$root"

echo "== the silent deployment"
status=0
wine "$installer" /S /AUTOINICIAR "/CNPJ=$cnpj" >>"$work_root/wine.log" 2>&1 || status=$?
timeout "$patience" wineserver --wait
[[ $status == 0 ]] || fatal "the installer ended with status $status"

startup=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs\Startup'
link="$startup\\Servidor de impressão.lnk"
wine "$shortcut_reader" "$link" >"$work_root/link.txt" 2>>"$work_root/wine.log" ||
    fatal "no autostart link $link"
target=$(sed -n 's/^target: //p' "$work_root/link.txt" | tr -d '\r')
folder=$(sed -n 's/^folder: //p' "$work_root/link.txt" | tr -d '\r')
[[ "$target" == *'\servidor-impressao.exe' ]] || fail "the autostart link starts '$target'"
[[ "$folder" == "${target%\\*}\\" ]] || fail "the autostart link starts it in '$folder'"
unix_folder=$(winepath -u "$folder" 2>/dev/null)
[[ -d "$unix_folder" ]] || fatal "the link's working folder $folder is not there"
settings=$'[PARAMETROS]\r\nCNPJ='"$cnpj"$'\r\nAPAGAR=N\r\nADOBE=N\r\nSUMATRA=S\r\n'
[[ "$(cat "$unix_folder/App.ini"; echo .)" == "$settings." ]] ||
    fail "App.ini holds: $(od -c "$unix_folder/App.ini" | head -n 8)"

echo "== the next log-in: the link's program in its working folder"
(cd "$unix_folder" && exec wine "$target") >"$work_root/agent.log" 2>&1 &
agent_pid=$!
registered() { [[ -n "$(printers_of "$cnpj" "$computer")" ]]; }
until_true "$patience" registered || fatal "no printer was registered under the deployed CNPJ $cnpj"
exited && fatal "the agent ended after going online"
for name in "$title" "$dialog"; do
    [[ -z "$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null)" ]] ||
        fail "the agent shows a window titled \"$name\""
done
[[ "$(cat "$unix_folder/App.ini"; echo .)" == "$settings." ]] || fail "the agent changed App.ini"
finish

#!/usr/bin/env bash
# Runs a Windows program under Wine against a private Xvfb display (tests/support/with-xvfb.sh,
# with its window manager unless AGENT_XVFB_NO_WM=1), for tests that create and show windows.
# Exits 77 (skipped) when Xvfb is not installed.
# Usage: tests/windows/with-xvfb-wine.sh PROGRAM.exe [ARG...]
# With AGENT_WINE_DPI set (144 is 150 %), the private prefix draws at that dpi.
#
# Wine processes of one prefix share one wineserver, and with it the desktop, its foreground
# window and the explorer that draws it on the display of whichever process came first. So each
# run gets a prefix of its own: a copy of the project's registry files beside links to its drive
# C:, which starts a wineserver of its own in a second or so instead of a full wineboot.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if ! command -v Xvfb >/dev/null; then
    # Listing a test program's tests shows no window.
    if [[ " $* " == *" --gtest_list_tests "* ]]; then
        exec "$root/dev/wine.sh" "$@"
    fi
    echo "SKIP: Xvfb is not installed (dev/install-packages.sh)"
    exit 77
fi
shared=${WINEPREFIX:-$root/dev/run/wine}
# dev/wine.sh makes the shared prefix, or makes again a half-made one, and says why it cannot.
WINEPREFIX=$shared "$root/dev/wine.sh" --prepare || exit 1
private=$(mktemp -d "${TMPDIR:-/tmp}/agent-wine.XXXXXX")
cleanup() {
    WINEPREFIX=$private wineserver -k >/dev/null 2>&1
    rm -rf "$private"
}
trap cleanup EXIT
cp "$shared"/*.reg "$shared"/.update-timestamp "$private"/
ln -s "$shared/drive_c" "$private/drive_c"
mkdir "$private/dosdevices"
ln -s ../drive_c "$private/dosdevices/c:"
ln -s / "$private/dosdevices/z:"
# The wineserver and the programs it started end before the display they were drawing on.
WINEPREFIX=$private bash "$root/tests/support/with-xvfb.sh" bash -c '
    if [[ -n "${AGENT_WINE_DPI:-}" ]]; then
        # Read at each start: where winecfg puts it, and where Windows itself keeps it.
        for key in "HKCU\\Control Panel\\Desktop" "HKCC\\Software\\Fonts"; do
            "$0" reg add "$key" /v LogPixels /t REG_DWORD /d "$AGENT_WINE_DPI" /f >/dev/null ||
                { echo "cannot set the dpi to $AGENT_WINE_DPI"; exit 1; }
        done
    fi
    status=0
    "$0" "$@" || status=$?
    wineserver -k >/dev/null 2>&1
    exit "$status"' "$root/dev/wine.sh" "$@"
status=$?
if ((status != 0 && status != 77)); then
    echo "with-xvfb-wine.sh: $1 ended with status $status after ${SECONDS}s" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Adds a queue to the CUPS of dev/cups.sh and waits, a minute or two at most, until Wine's spooler
# lists it in the shared Wine prefix.
# Wine's spooler copies the CUPS queues into the prefix's registry when a process loads it, under
# a named mutex that the process keeps until it ends; a process that finds the mutex already there
# waits for it and copies nothing. So while another test program that loaded the spooler before
# the queue was added still runs, a new one reads the list without the queue. Each look here is a
# process of its own, so the tests start once a copy holding the queue is in the registry.
# Usage: tests/windows/spooler-printer-added.sh NAME SpoolerListsPrinter.exe
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
name=${1:?usage: $0 NAME SpoolerListsPrinter.exe}
lister=${2:?usage: $0 NAME SpoolerListsPrinter.exe}
source "$root/dev/wait-for.sh"

# spooler_lists: whether a new Wine process's spooler lists the queue; ends the script when the
# lister itself fails.
spooler_lists() {
    local status=0 output
    output=$("$root/dev/wine.sh" "$lister" "$name" 2>&1) || status=$?
    if ((status > 1)); then
        echo "spooler-printer-added.sh: the lister failed with status $status: $output" >&2
        exit 1
    fi
    return "$status"
}

"$root/dev/cups.sh" add-printer "$name" || exit 1
# 300 looks, each a Wine start and a tenth of a second: a minute or two.
wait_for 300 spooler_lists && exit 0
echo "spooler-printer-added.sh: Wine's spooler does not list $name" >&2
exit 1

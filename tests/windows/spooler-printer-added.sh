#!/usr/bin/env bash
# Adds a queue to the CUPS of dev/cups.sh and waits, a minute at most, until Wine's spooler lists
# it in the shared Wine prefix.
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
"$root/dev/cups.sh" add-printer "$name" || exit 1
deadline=$((SECONDS + 60))
while :; do
    status=0
    output=$("$root/dev/wine.sh" "$lister" "$name" 2>&1) || status=$?
    case $status in
    0) exit 0 ;;
    1) ;;
    *)
        echo "spooler-printer-added.sh: the lister failed with status $status: $output" >&2
        exit 1
        ;;
    esac
    if ((SECONDS >= deadline)); then
        echo "spooler-printer-added.sh: Wine's spooler does not list $name after a minute" >&2
        exit 1
    fi
    sleep 0.2
done

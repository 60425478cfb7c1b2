#!/usr/bin/env bash
# Runs a command with the kernel's address-space randomisation off for it and every process it
# starts, where the system allows that (setarch -R); otherwise runs it as it is, saying so once
# on standard error.
#
# Wine needs it. Debian's Wine starts without a preloader, so nothing reserves the page every
# Windows process maps its shared user data at (0x7ffe0000) before the kernel places the loader's
# randomised brk heap, which can start anywhere in the gigabyte above the loader (0x7d000000).
# About one Wine process start in 8,000 finds its heap there and ends before the program runs:
# "failed to map the shared user data", status 1, and CreateProcess in the parent fails with
# ERROR_INTERNAL_ERROR. Without randomisation the heap starts right after the loader, 46 MB below.
# Every program Wine starts is forked by a process of the same tree, so one setting covers them all.
# Usage: dev/fixed-layout.sh COMMAND [ARGUMENT...]
set -uo pipefail
if (($# == 0)); then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi
# ADDR_NO_RANDOMIZE in the personality this process inherited.
personality=$(cat /proc/self/personality 2>/dev/null || echo 0)
if (((16#$personality & 16#0040000) != 0)); then
    exec "$@"
fi
machine=$(uname -m)
if setarch "$machine" -R true 2>/dev/null; then
    exec setarch "$machine" -R "$@"
fi
if [[ -z "${AGENT_FIXED_LAYOUT_WARNED:-}" ]]; then
    echo "dev/fixed-layout.sh: this system refuses to turn address-space randomisation off;" \
        "about one Wine process start in 8,000 may fail" >&2
    export AGENT_FIXED_LAYOUT_WARNED=1
fi
exec "$@"

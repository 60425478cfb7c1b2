# shellcheck shell=bash
# Sourced by dev/test.sh (and its test): what a failed test printed, from a CTest log.
#
# failure_output LOG: the lines CTest printed for each failed test (it prints a test's output on
# failure), at most 40 of each and 200 in all: the summary at the end then says why, where a log
# shown in part would not. awk stops by itself: under pipefail a reader that stops early (head)
# would end awk with SIGPIPE and the caller with status 141, before its summary.
failure_output() {
    awk '/\*\*\*(Failed|Timeout|Exception)/ { n = 40 }
         n > 0 { print; n--; if (++shown == 200) exit; if (/ FAILED TESTS?$/) n = 0 }' "$1"
}

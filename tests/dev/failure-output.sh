#!/usr/bin/env bash
# dev/failure-output.sh's failure_output against CTest logs made here: under pipefail a log whose
# failures print far more than 200 lines gives exactly the first 200 and status 0, and each failed
# test gives at most 40 lines, or fewer when its output ends with GoogleTest's list of failures.
# Usage: failure-output.sh <dev/failure-output.sh>
set -euo pipefail
# shellcheck source=../../dev/failure-output.sh
source "$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A failed test's block as CTest prints it: its line, then OUTPUT lines of its output.
failed_block() {
    local number=$1 lines=$2
    printf '%d/99 Test #%d: suite.case_%d ........***Failed    0.10 sec\n' "$number" "$number" "$number"
    for ((i = 1; i <= lines; i++)); do
        printf 'case_%d line %d %s\n' "$number" "$i" "$(printf '%080d' 0)"
    done
}

# Far more than a pipe holds: a reader that stops at 200 lines leaves the writer blocked.
log="$scratch/long.log"
{
    echo "1/99 Test #1: suite.passed .......   Passed    0.01 sec"
    for ((t = 2; t <= 200; t++)); do failed_block "$t" 60; done
} >"$log"
status=0
output=$(failure_output "$log") || status=$?
((status == 0)) || fail "a long log: status $status"
[[ "$(wc -l <<<"$output")" == 200 ]] || fail "a long log: $(wc -l <<<"$output") lines, not 200"
[[ "$(sed -n 1p <<<"$output")" == "2/99 Test #2: "* ]] || fail "a long log: starts $(head -n 1 <<<"$output")"
[[ "$(sed -n 41p <<<"$output")" == "3/99 Test #3: "* ]] ||
    fail "a long log: line 41 is $(sed -n 41p <<<"$output"), not the second failure"
[[ "$(sed -n 200p <<<"$output")" == "case_6 line 39 "* ]] || fail "a long log: ends $(sed -n 200p <<<"$output")"
grep -q passed <<<"$output" && fail "a long log: a passed test's line is shown"

# A test whose output ends with GoogleTest's list of failures stops there, the next one counts
# from its own first line.
log="$scratch/short.log"
{
    failed_block 1 3
    echo "[  FAILED  ] suite.case_1"
    echo " 1 FAILED TEST"
    echo "after the list"
    echo "2/99 Test #2: suite.passed .......   Passed    0.01 sec"
    failed_block 3 2
} >"$log"
expected=$(
    failed_block 1 3
    echo "[  FAILED  ] suite.case_1"
    echo " 1 FAILED TEST"
    failed_block 3 2
)
status=0
output=$(failure_output "$log") || status=$?
((status == 0)) || fail "a short log: status $status"
[[ "$output" == "$expected" ]] || fail "a short log gave:"$'\n'"$output"

((failures == 0)) || exit 1
echo "failure_output: every case passed"

#!/usr/bin/env bash
# What CTest holds for the Windows tests as they will run (ctest --show-only=json-v1): every test
# has a time-out, and each test of the print system through Wine's spooler requires the fixture
# that adds its accented queue and holds the lock of the shared CUPS.
# Usage: tests/windows/test-properties.sh CTEST BUILD_DIRECTORY
set -euo pipefail
ctest=${1:?usage: $0 CTEST BUILD_DIRECTORY}
build=${2:?usage: $0 CTEST BUILD_DIRECTORY}
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$ctest" --test-dir "$build" --show-only=json-v1 >"$listing"
python3 - "$listing" <<'PYTHON'
import json
import sys

tests = json.load(open(sys.argv[1]))["tests"]
failures = []
for test in tests:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    name = test["name"]
    if "TIMEOUT" not in properties:
        failures.append(f"{name}: no TIMEOUT (properties {sorted(properties)})")
    if name.startswith(("WinPrintSystemTest.", "WinPrintJobWatchTest.")):
        if "accented_printer" not in properties.get("FIXTURES_REQUIRED", []):
            failures.append(f"{name}: does not require the accented_printer fixture")
        if "dev_cups" not in properties.get("RESOURCE_LOCK", []):
            failures.append(f"{name}: does not hold the dev_cups lock")
spooler_tests = [t for t in tests if t["name"].startswith("WinPrintSystemTest.")]
if not spooler_tests:
    failures.append("no WinPrintSystemTest among the tests")
for failure in failures:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print(f"{len(tests)} tests checked")
PYTHON

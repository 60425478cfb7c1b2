#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is laid out as .clang-format says, builds
# with warnings as errors, checks the toolkit-free core with clang-tidy (.clang-tidy) and runs
# every test, then builds again under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more, then builds the Debian package and
# runs it unpacked (dev/package-check.sh), then builds the Windows preset
# (mingw-w64) and runs its tests under Wine, and last builds the Windows release preset's agent and
# installer, signed with a throwaway certificate (dev/code-signing.sh), checks what they ship and
# their signatures (dev/windows-release-check.sh, dev/windows-signature-check.sh), and installs
# and uninstalls that installer under Wine (dev/windows-installer-check.sh). Each step runs
# whatever the one before gives; the summaries are printed at the end, and the script fails when
# any step did.
# Usage: dev/test.sh [ctest arguments, e.g. -L unit]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
presets=(ci asan)

dev/install-packages.sh --windows --cluster

declare -A built outcome
logs="$root/dev/run/test-logs"
mkdir -p "$logs"

# The layout of every C++ file the project tracks, as .clang-format has it: only reported here,
# `cmake --build --preset dev --target format` applies it.
echo "== checking the format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if ((${#sources[@]} == 0)); then
    format_outcome="check FAILED: no git checkout to list the sources"
else
    status=0
    report=$(clang-format --dry-run -Werror "${sources[@]}" 2>&1) || status=$?
    unformatted=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u || true)
    if ((status == 0)); then
        format_outcome="check passed (${#sources[@]} files)"
    elif [[ -n "$unformatted" ]]; then
        format_outcome="check FAILED: not as .clang-format lays them out:"$'\n'"$unformatted"
    else
        format_outcome="check FAILED: clang-format: ${report%%$'\n'*}"
    fi
fi
for preset in "${presets[@]}"; do
    echo "== building the $preset preset"
    if cmake --preset "$preset" && cmake --build --preset "$preset"; then
        built[$preset]=1
    else
        outcome[$preset]="build FAILED"
    fi
done

# The toolkit-free core (src/common, src/printing, src/messaging, the agent in src/agent and the
# Linux automatic start) through clang-tidy with the checks of .clang-tidy, as the ci build compiles it: a
# warning fails the step.
echo "== checking the core with clang-tidy"
if [[ -n "${built[ci]:-}" ]]; then
    mapfile -t core < <(git ls-files 'src/common/*.cpp' 'src/printing/*.cpp' 'src/messaging/*.cpp' \
        'src/agent/*.cpp' src/platform/linux/AutostartEntry.cpp)
    status=0
    printf '%s\0' "${core[@]}" | xargs -0 -P 2 -n 4 clang-tidy -p build/ci --quiet \
        >"$logs/clang-tidy.log" 2>&1 || status=$?
    findings=$(grep -E '(warning|error): ' "$logs/clang-tidy.log" | sort -u || true)
    if ((status == 0)) && [[ -z "$findings" ]]; then
        tidy_outcome="check passed (${#core[@]} files)"
    else
        tidy_outcome="check FAILED (status $status):"$'\n'"${findings:-see $logs/clang-tidy.log}"
    fi
else
    tidy_outcome="not run: the ci build FAILED"
fi

# The tests run against the local MariaDB, CUPS and probe listener. Each is started here and
# stopped again at the end unless it was already running; their absence then fails the tests
# instead of skipping them.
started=()
trap 'for service in "${started[@]}"; do dev/$service.sh stop; done' EXIT
for service in mariadb cups probe; do
    dev/$service.sh status >/dev/null 2>&1 || started+=("$service")
    dev/$service.sh start
done
eval "$(dev/cups.sh env)"
export AGENT_DB_REQUIRED=1 AGENT_CUPS_REQUIRED=1 AGENT_TOOLS_REQUIRED=1
# Qt keeps per-session files there; a root shell without a desktop session has none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="$root/dev/run/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 0700 "$XDG_RUNTIME_DIR"
fi

source dev/failure-output.sh

failed=0
for preset in "${presets[@]}"; do
    [[ -n "${built[$preset]:-}" ]] || { failed=1; continue; }
    echo "== running the $preset suite"
    status=0
    ctest --preset "$preset" --parallel 2 "$@" 2>&1 | tee "$logs/$preset.log" || status=$?
    # CTest's own summary: the pass rate and the list of what failed.
    summary=$(sed -n '/tests passed/,/^$/p; /The following tests/,/^$/p; /No tests were found/p' \
        "$logs/$preset.log")
    if ((status == 0)); then
        outcome[$preset]="suite passed (${summary%%$'\n'*})"
    else
        outcome[$preset]="suite FAILED (ctest status $status)"$'\n'"${summary:-see $logs/$preset.log}"
        outcome[$preset]+=$'\n'"$(failure_output "$logs/$preset.log")"
        failed=1
    fi
done

# The Debian package as a deployment builds it, unpacked and run as an installed agent.
echo "== checking the Debian package"
if dev/package-check.sh 2>&1 | tee "$logs/package.log"; then
    package_outcome="check passed ($(tail -n 1 "$logs/package.log"))"
else
    package_outcome="check FAILED"$'\n'"$(grep '^FAIL' "$logs/package.log" || echo "see $logs/package.log")"
    failed=1
fi

# The Windows build of the toolkit-free core, its tests run under Wine, with the libraries
# dev/windows-deps.sh cross-builds once into its cache.
echo "== building the windows preset and running its tests under Wine"
if dev/windows-deps.sh && cmake --preset windows && cmake --build --preset windows; then
    status=0
    ctest --preset windows --parallel 2 2>&1 | tee "$logs/windows.log" || status=$?
    summary=$(sed -n '/tests passed/,/^$/p; /The following tests/,/^$/p' "$logs/windows.log")
    if ((status == 0)); then
        windows_outcome="suite passed (${summary%%$'\n'*})"
    else
        windows_outcome="suite FAILED (ctest status $status)"$'\n'"${summary:-see $logs/windows.log}"
        windows_outcome+=$'\n'"$(failure_output "$logs/windows.log")"
        failed=1
    fi
else
    windows_outcome="build FAILED"
    failed=1
fi

# The Windows release build (the windows-release preset, with the dev values: only the programs
# and the installer are built, no tests), signed with a throwaway certificate as a deployment
# signs with its own: shipped without debug information or assertions, needing only Windows' own
# DLLs, each file's signature verified.
echo "== building the Windows release preset, signed, and checking what it ships"
release=build/windows-release
signing=dev/run/code-signing
if dev/code-signing.sh "$signing" >"$logs/windows-release.log" 2>&1 &&
    cmake --preset windows-release -DAGENT_SIGNING_PFX="$root/$signing/signing.pfx" \
        -DAGENT_SIGNING_PASSWORD_FILE="$root/$signing/signing.pass" >>"$logs/windows-release.log" 2>&1 &&
    cmake --build --preset windows-release 2>&1 | tee -a "$logs/windows-release.log"; then
    installer=$(ls "$release"/servidor-impressao-*-instalador.exe)
    programs=("$release/src/shells/win32/servidor-impressao.exe" "$release/src/installer/lock-install-folder.exe"
        "$release/src/installer/agent-settings.exe")
    if dev/windows-release-check.sh "${programs[@]}" 2>&1 | tee -a "$logs/windows-release.log" &&
        dev/windows-signature-check.sh "$signing/ca.pem" "${programs[@]}" "$installer" 2>&1 |
        tee -a "$logs/windows-release.log"; then
        release_outcome="check passed ($(grep '^servidor-impressao.exe: ' "$logs/windows-release.log"),"
        release_outcome+=" installer $(du -k "$installer" | cut -f1) KiB, each signed)"
    else
        release_outcome="check FAILED"$'\n'"$(grep '^FAIL' "$logs/windows-release.log")"
        failed=1
    fi
    # That installer, installed and uninstalled silently under Wine in a Wine prefix of its own.
    echo "== checking the Windows release installer under Wine"
    if dev/windows-installer-check.sh --signed-by "$signing/ca.pem" "$installer" \
        "$release/src/shells/win32/servidor-impressao.exe" 2>&1 | tee "$logs/installer.log"; then
        installer_outcome="check passed ($(tail -n 1 "$logs/installer.log"))"
    else
        installer_outcome="check FAILED"$'\n'"$(grep '^FAIL' "$logs/installer.log" ||
            echo "see $logs/installer.log")"
        failed=1
    fi
else
    release_outcome="build FAILED (see $logs/windows-release.log)"
    installer_outcome="not run: the release build FAILED"
    failed=1
fi

echo "== summary"
echo "format: $format_outcome"
echo "clang-tidy: $tidy_outcome"
for preset in "${presets[@]}"; do
    echo "$preset: ${outcome[$preset]}"
done
echo "package: $package_outcome"
echo "windows: $windows_outcome"
echo "windows-release: $release_outcome"
echo "installer: $installer_outcome"
[[ "$format_outcome" != *FAILED* && "$tidy_outcome" == *passed* ]] || failed=1
exit "$failed"

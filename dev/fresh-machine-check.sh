#!/usr/bin/env bash
# Tries the README's two commands as a newcomer would, on a freshly bootstrapped Debian 12 machine:
# a debootstrap root with only git and sudo added, the project cloned from this repository's
# committed HEAD, no LANG, a clean environment, run as root. Reports each command's outcome and time,
# what it downloaded and the disk the machine grew to.
#
# The machine runs in namespaces of its own: its own network (reaching the internet through
# slirp4netns, so its ports 33061 and 18080 and its X displays never meet this machine's), host name,
# processes (all of them end with the check) and mounts. It is too slow for CI (about 30 minutes on 2
# cores); run it whenever the build's dependencies change.
#
# Usage: dev/fresh-machine-check.sh [--new-root] [demo] [test] [package]
#   demo       `bash dev/demo.sh`, ended with Ctrl+C (SIGINT to its process group) once the job
#              is printed
#   test       `bash dev/test.sh`
#   package    `apt-get install ./servidor-impressao_*.deb` of the package that this check's test
#              command built, and the installed agent started once (dev/package-install-check.sh);
#              needs test before it in the same check
#   --new-root bootstraps the pristine root again instead of reusing dev/run/fresh-machine/pristine
# With no command, runs all three, each on its own fresh copy of the pristine root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/.." && pwd)
base="$project/dev/run/fresh-machine"
pristine="$base/pristine"
suite=bookworm
# The host name of the new machine: the agent's computer name comes from it.
machine_name=estacao-nova
# How long each command may take before the check gives up on it.
demo_limit=$((40 * 60))
test_limit=$((90 * 60))
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# --- inside the namespaces -----------------------------------------------------------------------

# mount_machine ROOT: the kernel's file systems and the project, read-only, at /mnt/origin.
mount_machine() {
    local machine=$1
    mount -t proc proc "$machine/proc"
    mount -t sysfs sysfs "$machine/sys"
    mount --rbind /dev "$machine/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$machine/dev/shm"
    mkdir -p "$machine/mnt/origin"
    mount --bind "$project" "$machine/mnt/origin"
    mount -o remount,bind,ro "$machine/mnt/origin"
    # The package that the test command built on its own machine.
    if [[ -d "$base/machine-test/root/servidor-impressao/build/package" ]]; then
        mkdir -p "$machine/mnt/deb"
        mount --bind "$base/machine-test/root/servidor-impressao/build/package" "$machine/mnt/deb"
        mount -o remount,bind,ro "$machine/mnt/deb"
    fi
}

# in_machine ROOT COMMAND: runs a shell command in the machine as a newcomer's root shell would,
# with nothing of this environment.
in_machine() {
    chroot "$1" /usr/bin/env -i HOME=/root PATH="$path" TERM=dumb SHELL=/bin/bash USER=root \
        LOGNAME=root /bin/bash -c "$2"
}

# run_demo ROOT LOG: starts the demo in a process group of its own, waits for the printed job, then
# presses Ctrl+C and waits for the demo to stop what it started.
run_demo() {
    local machine=$1 log=$2 pid deadline left
    in_machine "$machine" 'cd /root/servidor-impressao && exec setsid bash dev/demo.sh' \
        >"$log" 2>&1 </dev/null &
    pid=$!
    deadline=$((SECONDS + demo_limit))
    until grep -q '^Job printed:' "$log"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the demo ended before printing its job"
            wait "$pid" || true
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "the demo did not print its job within $((demo_limit / 60)) minutes"
            kill -KILL "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 1
    done
    # Ctrl+C reaches every process of the terminal's foreground group: the demo's own group, which
    # setsid gave it.
    local group
    group=$(ps -o pgid= -p "$(pgrep -o -f -x 'bash dev/demo.sh')" | tr -d ' ')
    kill -INT -- "-$group"
    deadline=$((SECONDS + 120))
    while kill -0 "$pid" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            echo "the demo did not end within 2 minutes of Ctrl+C"
            kill -KILL -- "-$group" 2>/dev/null || true
            return 1
        fi
        sleep 1
    done
    wait "$pid" || true
    left=$(ps -eo pid=,comm= | grep -E ' (mariadbd|cupsd|socat|servidor-impre)' || true)
    if [[ -n "$left" ]]; then
        echo "after Ctrl+C these still run: $left"
        return 1
    fi
}

# inside COMMAND ROOT LOG COMMIT: one README command on the machine ROOT, in a clone of COMMIT; its
# output goes to LOG.
inside() {
    local command=$1 machine=$2 log=$3 commit=$4
    # Wait for the network that slirp4netns gives this namespace.
    local deadline=$((SECONDS + 30))
    until ip -o addr show tap0 2>/dev/null | grep -q 'inet '; do
        ((SECONDS < deadline)) || { echo "the machine got no network"; exit 1; }
        sleep 0.2
    done
    ip link set lo up
    hostname "$machine_name"
    mount_machine "$machine"
    in_machine "$machine" "git clone -q /mnt/origin /root/servidor-impressao &&
        git -C /root/servidor-impressao checkout -q $commit" >"$log" 2>&1
    case "$command" in
    demo) run_demo "$machine" "$log" ;;
    test) in_machine "$machine" 'cd /root/servidor-impressao && bash dev/test.sh' >>"$log" 2>&1 \
        </dev/null ;;
    package) in_machine "$machine" 'cd /root && cp /mnt/deb/servidor-impressao_*.deb . &&
        bash servidor-impressao/dev/package-install-check.sh ./servidor-impressao_*.deb' >>"$log" 2>&1 \
        </dev/null ;;
    esac
}

if [[ "${1:-}" == --inside ]]; then
    shift
    inside "$@"
    exit
fi

# --- on this machine -----------------------------------------------------------------------------

if [[ $(id -u) -ne 0 ]]; then
    echo "run as root: it bootstraps a Debian root and enters it with chroot and namespaces" >&2
    exit 2
fi
new_root=""
commands=()
for argument in "$@"; do
    case "$argument" in
    --new-root) new_root=1 ;;
    demo | test | package) commands+=("$argument") ;;
    *)
        echo "usage: $0 [--new-root] [demo] [test] [package]" >&2
        exit 2
        ;;
    esac
done
((${#commands[@]} > 0)) || commands=(demo test package)

missing=()
for tool in debootstrap slirp4netns; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# debian_mirror [SUITE]: the first address this machine's apt sources name for that suite.
debian_mirror() {
    local suite=${1:-$suite}
    {
        # One-line style: deb [options] URI SUITE COMPONENTS...
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk -v s="$suite" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == s) print $2 }'
        # deb822 style: a stanza with URIs: and Suites:
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="$suite" '
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) print uri }
            /^$/ { uri = "" }'
    } | head -n 1
}

mirror=$(debian_mirror)
mirror=${mirror:-http://deb.debian.org/debian}
security=$(debian_mirror "$suite-security")
security=${security:-http://security.debian.org/debian-security}

if [[ -n "$new_root" || ! -x "$pristine/usr/bin/git" ]]; then
    echo "== bootstrapping Debian $suite from $mirror"
    rm -rf "$pristine" "$pristine.partial"
    mkdir -p "$base"
    start=$SECONDS
    debootstrap --include=git,sudo "$suite" "$pristine.partial" "$mirror" >"$base/debootstrap.log" 2>&1 ||
        { echo "debootstrap failed; see $base/debootstrap.log"; exit 1; }
    # The sources an installed Debian 12 has: the release, its updates and its security fixes.
    cat >"$pristine.partial/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
    # The packages' lists are not part of a fresh machine: its first apt-get update fetches them.
    rm -rf "$pristine.partial/var/lib/apt/lists/"* "$pristine.partial/var/cache/apt/archives/"*.deb
    mv "$pristine.partial" "$pristine"
    echo "   bootstrapped in $((SECONDS - start)) s"
fi

# Every command runs on the same commit, whatever is committed meanwhile.
commit=$(git -C "$project" rev-parse HEAD)
echo "== checking commit ${commit:0:7} (what is committed, not the work tree)"
report=()
failed=0
for command in "${commands[@]}"; do
    machine="$base/machine-$command"
    log="$base/$command.log"
    rm -rf "$machine"
    cp -a "$pristine" "$machine"
    size_before=$(du -sxm "$machine" | cut -f1)
    if [[ "$command" == package ]] && { [[ -z "${tested:-}" ]] ||
        ! compgen -G "$base/machine-test/root/servidor-impressao/build/package/*.deb" >/dev/null; }; then
        report+=("package: FAILED: no package; run the test command first, in the same check")
        failed=1
        echo "   ${report[-1]}"
        continue
    fi
    echo "== $command (log: $log)"
    start=$SECONDS
    limit=$demo_limit
    [[ "$command" == test ]] && limit=$test_limit
    # A network, host name, process tree and mount table of its own; slirp4netns connects its
    # network to the internet once its first process exists.
    timeout --kill-after=30 "$((limit + 300))" \
        unshare --net --uts --ipc --mount --pid --fork --kill-child --mount-proc \
        bash "$0" --inside "$command" "$machine" "$log" "$commit" &
    outer=$!
    until inner=$(pgrep -P "$(pgrep -P "$outer" | head -n 1)" 2>/dev/null | head -n 1) &&
        [[ -n "$inner" ]]; do
        kill -0 "$outer" 2>/dev/null || break
        sleep 0.1
    done
    slirp_pid=""
    if [[ -n "${inner:-}" ]]; then
        slirp4netns --configure --mtu=65520 --disable-host-loopback "$inner" tap0 \
            >"$base/slirp4netns-$command.log" 2>&1 &
        slirp_pid=$!
    fi
    status=0
    wait "$outer" || status=$?
    [[ -n "$slirp_pid" ]] && kill "$slirp_pid" 2>/dev/null && wait "$slirp_pid" 2>/dev/null || true
    elapsed=$((SECONDS - start))
    size_after=$(du -sxm "$machine" | cut -f1)
    download=$(grep -ho 'Need to get [0-9.,]* [kMG]B' "$log" | awk '
        { n = $4; gsub(",", "", n); u = $5; n *= (u == "kB") ? 0.001 : (u == "GB") ? 1000 : 1; t += n }
        END { printf "%.0f MB", t }')
    outcome=passed
    ((status == 0)) || { outcome="FAILED (status $status)"; failed=1; }
    line="$command: $outcome in $((elapsed / 60)) min $((elapsed % 60)) s;"
    line+=" downloaded $download; the machine grew from $size_before MB to $size_after MB"
    report+=("$line")
    echo "   $line"
    [[ "$command" == test ]] && tested=1
    if [[ "$command" == test ]]; then
        # dev/test.sh's own summary: its last lines, from "== summary" on.
        sed -n '/^== summary/,$p' "$log" | sed 's/^/   /'
    fi
    ((status == 0)) || tail -n 30 "$log" | sed 's/^/   | /'
done

echo "== report (commit ${commit:0:7}, Debian $suite from $mirror)"
printf '%s\n' "${report[@]}"
exit "$failed"

#!/usr/bin/env bash
# Starts and stops the tests' hostile database stand-in (mysql-relay.py) in the background.
# Usage: mysql-relay.sh start RECORD_DIR CERTIFICATE KEY | stop RECORD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
command=$1
dir=$2
stop() {
    if [[ -f "$dir/pid" ]]; then
        kill "$(cat "$dir/pid")" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
}
case "$command" in
start)
    mkdir -p "$dir"
    stop
    rm -f "$dir"/ports "$dir"/*.record "$dir"/*.partial
    nohup python3 "$here/mysql-relay.py" "$dir" "$3" "$4" >"$dir/relay.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 600); do
        [[ -f "$dir/ports" ]] && exit 0
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    echo "the relay did not start:" >&2
    cat "$dir/relay.log" >&2
    exit 1
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start RECORD_DIR CERTIFICATE KEY | stop RECORD_DIR" >&2
    exit 2
    ;;
esac

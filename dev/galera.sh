#!/usr/bin/env bash
# A throwaway three-node MariaDB Galera cluster behind HAProxy on loopback, for the tests that need
# a cluster: Debian's MariaDB with Debian's Galera library, each node with its own folder under
# dev/run/galera/NODE (data, socket, temporary folder, option file, logs), the database, agent
# account and schema of dev/mariadb.sh, and client TLS exactly as there (the certificates of
# dev/run/mariadb/tls, require_secure_transport). Everything listens on 127.0.0.1 only:
#   HAProxy           33070  the agent's entry: TCP mode, node1 the one writer, node2 and node3
#                            backups in that order, so that two nodes never take writes at once
#   node1/node2/node3 33071-33073 client (TLS only), 45671-45673 Galera, 45681-45683 incremental
#                     state transfer, 45691-45693 full state transfer, 45701-45703 health
# HAProxy's check asks each node's health port, where dev/galera-health.py (one process for the
# three) answers 200 while the node is Synced, ready and in the primary component, and 503
# otherwise: a node that is joining, a donor, or one that does not answer is taken out. HAProxy
# cannot log in itself (the client port wants TLS), so the responder asks over the node's socket.
# A node taken out has its sessions cut; node1 back in cuts the backup's, so clients return to it.
# State transfer: a node that comes back catches up from the others' write-set cache (IST); after
# a kill the script first reads the node's last position from its data (mariadbd --wsrep-recover,
# as Debian's galera_recovery does for its own user). Otherwise (a node's first join) it takes a
# full copy (SST) with mariabackup and socat, which run as root as the servers do; rsync's daemon
# would drop to "nobody" and could not write root's files.
# Usage: dev/galera.sh start [--also-on PORT]|stop [NODE]|kill NODE|status|reset
#   start       installs the packages when missing, makes the TLS folder when missing
#               (dev/mariadb.sh certificates), starts the nodes that are not running (the first
#               one a new cluster when none runs, then each other joining in turn), loads the
#               schema, starts the health responder and HAProxy, and waits until every node is
#               Synced, HAProxy finds all three healthy and the agent logs in through it over
#               verified TLS. Running already: nothing; a killed node is started again and rejoins.
#               --also-on PORT: HAProxy listens on 127.0.0.1:PORT as well, for an agent built for
#               another port (a start without it takes that port away again)
#   stop        stops HAProxy, the responder and the nodes (node1 last: it then starts the next
#               cluster) and waits until they have gone; stop NODE shuts that node down alone
#   kill NODE   kills the node with SIGKILL and waits until it has gone (start brings it back)
#   status      prints each node's state and where HAProxy sends the agent; exits 0 when all
#               three are Synced and the agent logs in through HAProxy
#   reset       stops everything and removes dev/run/galera
# A whole cluster that was killed (no node left it last, so none is known to be safe to start it
# again) is started again from node1, and the others take a full copy of it.
# AGENT_DB_NAME, AGENT_DB_USER and AGENT_DB_PASSWORD override the dev preset's values.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wait-for.sh"
source "$here/agent-database.sh"
source "$here/packages.sh"

database=${AGENT_DB_NAME:-impressao_remota}
user=${AGENT_DB_USER:-agente}
password=${AGENT_DB_PASSWORD:-agente-dev}

# Resolved, as dev/mariadb.sh does: worktrees that share dev/run share the cluster.
base=$(realpath -m "$here/run/galera")
tls=$(realpath -m "$here/run/mariadb/tls")
nodes=(node1 node2 node3)
proxy_port=33070
# A second port HAProxy listens on (start --also-on), or none.
extra_proxy_port=
# port NODE BASE: node N's port in a range: client 33070+N, Galera 45670+N, IST 45680+N,
# SST 45690+N, health 45700+N.
port() { echo $(($2 + ${1#node})); }
cluster_address="gcomm://127.0.0.1:45671,127.0.0.1:45672,127.0.0.1:45673"

node_client() { # node_client NODE [ARGUMENT...]: the client as root over the node's socket
    local node=$1
    shift
    mariadb --no-defaults --socket="$base/$node/mariadbd.sock" --user=root "$@"
}
# agent_client [ARGUMENT...]: the client as the agent through HAProxy, over TLS that verifies the
# server's certificate.
agent_client() {
    mariadb --no-defaults --host=127.0.0.1 --port="$proxy_port" --user="$user" \
        --password="$password" --ssl-ca="$tls/ca.pem" --ssl-verify-server-cert \
        --connect-timeout=3 "$database" "$@"
}

# process_of PIDFILE TEXT: prints the pid in PIDFILE when that process runs with TEXT in its
# command line (a stale file's pid may belong to something else by now).
process_of() {
    local pid
    [[ -f "$1" ]] && pid=$(<"$1") && [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    # grep reads all (no -q): under pipefail, tr cut off by an early exit would fail the test.
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -F -- "$2" >/dev/null || return 1
    echo "$pid"
}
node_pid() { process_of "$base/$1/mariadbd.pid" "--defaults-file=$base/$1/my.cnf"; }
node_running() { node_pid "$1" >/dev/null; }
node_gone() { ! node_running "$1"; }
health_pid() { process_of "$base/health.pid" galera-health.py; }
proxy_pid() { process_of "$base/haproxy.pid" "$base/haproxy.cfg"; }

# node_state NODE: "READY COMPONENT SIZE STATE" of a node that answers ("ON Primary 3 Synced").
node_state() {
    node_client "$1" --connect-timeout=2 --batch --skip-column-names -e "SHOW GLOBAL STATUS
        WHERE Variable_name IN ('wsrep_local_state_comment', 'wsrep_ready',
                                'wsrep_cluster_status', 'wsrep_cluster_size')" 2>/dev/null |
        awk -F'\t' '{ v[$1] = $2 } END { if (NR) print v["wsrep_ready"], v["wsrep_cluster_status"],
            v["wsrep_cluster_size"], v["wsrep_local_state_comment"] }'
}
synced() { [[ "$(node_state "$1")" == "ON Primary "*" Synced" ]]; }
synced_or_gone() { synced "$1" || node_gone "$1"; }

# health_answers: the responder answers for each node (whatever it says).
health_answers() {
    local node
    for node in "${nodes[@]}"; do
        # shellcheck disable=SC2016 # the inner shell expands $1, the port
        timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" &&
            printf "GET / HTTP/1.0\r\n\r\n" >&3 && head -n 1 <&3' - "$(port "$node" 45700)" \
            2>/dev/null | grep -q '^HTTP/1\.[01] [25]0[03] ' || return 1
    done
}
# proxy_servers: "NAME STATUS CHECK" for each node as HAProxy sees it (UP L7OK, DOWN L7STS, ...;
# HAProxy marks a check in progress with "* ", left out here).
proxy_servers() {
    echo "show stat" | socat -t 2 - "UNIX-CONNECT:$base/haproxy.sock" 2>/dev/null |
        awk -F, '$1 == "galera" && $2 ~ /^node/ { sub(/^\* /, "", $37); print $2, $18, $37 }'
}
proxy_finds_all_healthy() { [[ "$(proxy_servers | grep -c ' UP L7OK$')" == "${#nodes[@]}" ]]; }
health_answers_or_gone() { health_answers || ! health_pid >/dev/null; }
proxy_healthy_or_gone() { proxy_finds_all_healthy || ! proxy_pid >/dev/null; }
agent_logs_in() { [[ "$(agent_client --batch --skip-column-names -e 'SELECT 1' 2>/dev/null)" == 1 ]]; }

ensure_packages() {
    local package
    for package in "${AGENT_CLUSTER_PACKAGES[@]}"; do
        if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]]
        then
            "$here/install-packages.sh" "${AGENT_CLUSTER_PACKAGES[@]}"
            return
        fi
    done
}

write_node_config() {
    local node=$1 dir="$base/$1"
    cat >"$dir/my.cnf" <<EOF
# Written by dev/galera.sh at each start of the node.
[mysqld]
user = root
datadir = $dir/data
socket = $dir/mariadbd.sock
pid-file = $dir/mariadbd.pid
log-error = $dir/mariadbd.log
# Its own: a server starting empties its temporary folder.
tmpdir = $dir/tmp
bind-address = 127.0.0.1
port = $(port "$node" 33070)
skip-log-bin
max-allowed-packet = 256M
ssl-ca = $tls/ca.pem
ssl-cert = $tls/server.pem
ssl-key = $tls/server-key.pem
require-secure-transport = ON
# Small, so that three fit beside the other services.
innodb-buffer-pool-size = 32M
innodb-log-file-size = 16M
key-buffer-size = 1M
aria-pagecache-buffer-size = 8M
performance-schema = OFF
max-connections = 64
# The cluster keeps the data: a commit need not wait for the disk.
innodb-flush-log-at-trx-commit = 2
binlog-format = ROW
default-storage-engine = InnoDB
innodb-autoinc-lock-mode = 2
wsrep-on = ON
wsrep-provider = /usr/lib/galera/libgalera_smm.so
wsrep-cluster-name = impressao-remota-dev
wsrep-cluster-address = $cluster_address
wsrep-node-name = $node
wsrep-node-address = 127.0.0.1:$(port "$node" 45670)
wsrep-node-incoming-address = 127.0.0.1:$(port "$node" 33070)
wsrep-provider-options = "gmcast.listen_addr=tcp://127.0.0.1:$(port "$node" 45670);ist.recv_addr=127.0.0.1:$(port "$node" 45680);gcache.size=32M"
wsrep-sst-method = mariabackup
wsrep-sst-auth = root:
wsrep-sst-receive-address = 127.0.0.1:$(port "$node" 45690)

[sst]
# The logs of earlier transfers go here, not to the shared /tmp.
sst-log-archive-dir = $dir/sst-logs
EOF
}

# recovered_position NODE: the last transaction the node's data holds, UUID:SEQNO.
recovered_position() {
    local dir="$base/$1"
    mariadbd --defaults-file="$dir/my.cnf" --wsrep-recover --log-error="$dir/recovery.log" \
        </dev/null >/dev/null 2>&1 9>&- || return 1
    sed -n 's/.*WSREP: Recovered position: *\([0-9a-f-]*:-\{0,1\}[0-9]*\).*/\1/p' \
        "$dir/recovery.log" | tail -n 1 | grep .
}

# how_it_joined NODE: how the node's last start got its state, from its log.
how_it_joined() {
    local log="$base/$1/mariadbd.log" last
    last=$(grep -n 'WSREP: Loading provider' "$log" | tail -n 1 | cut -d: -f1)
    tail -n +"${last:-1}" "$log" | awk '
        /mariabackup SST completed on joiner/ { sst = 1 }
        /mariabackup IST completed on joiner/ { ist = 1 }
        END { if (sst) print " (full state transfer)"
              else if (ist) print " (incremental state transfer)" }'
}

# start_node NODE [new-cluster]: starts the node, as the first of a new cluster or joining the
# others, and waits until it is Synced.
start_node() {
    local node=$1 dir="$base/$1" options=() position started=$SECONDS
    mkdir -p "$dir/data" "$dir/tmp"
    write_node_config "$node"
    if [[ "${2:-}" == new-cluster ]]; then
        options=(--wsrep-new-cluster)
        if [[ ! -d "$dir/data/mysql" ]]; then
            rm -rf "$dir/data"
            mariadb-install-db --no-defaults --datadir="$dir/data" --user=root \
                --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
        fi
        [[ ! -f "$dir/data/grastate.dat" ]] ||
            sed -i 's/^safe_to_bootstrap: 0/safe_to_bootstrap: 1/' "$dir/data/grastate.dat"
    fi
    if grep -qx 'seqno: *-1' "$dir/data/grastate.dat" 2>/dev/null; then
        if position=$(recovered_position "$node"); then
            options+=(--wsrep-start-position="$position")
        else
            echo "$node: no position in its data (see $dir/recovery.log): a full state transfer"
        fi
    fi
    # setsid: the node outlives whoever started it.
    setsid mariadbd --defaults-file="$dir/my.cnf" "${options[@]}" \
        </dev/null >>"$dir/mariadbd.out" 2>&1 9>&- &
    echo $! >"$dir/mariadbd.pid"
    wait_for 3000 synced_or_gone "$node" || true
    if ! synced "$node"; then
        echo "$node did not become Synced; the end of $dir/mariadbd.log:" >&2
        tail -n 20 "$dir/mariadbd.log" >&2 || true
        return 1
    fi
    echo "$node Synced in $((SECONDS - started)) s$(how_it_joined "$node")"
}

# stop_node NODE: shuts the node down cleanly and waits until it has gone.
stop_node() {
    local node=$1 pid
    pid=$(node_pid "$node") || return 0
    mariadb-admin --no-defaults --socket="$base/$node/mariadbd.sock" --user=root \
        --connect-timeout=2 shutdown >/dev/null 2>&1 || kill -TERM "$pid" 2>/dev/null || true
    if ! wait_for 1200 node_gone "$node"; then
        echo "$node did not stop (pid $pid); see $base/$node/mariadbd.log" >&2
        return 1
    fi
}

# first_node: the node to start a new cluster from when none runs: the one that left the last
# cluster last, else node1. When node1 has data but was not the last to leave (every node was
# killed), the others forget their state and take a full copy of node1's.
first_node() {
    local node
    for node in "${nodes[@]}"; do
        if grep -qx 'safe_to_bootstrap: 1' "$base/$node/data/grastate.dat" 2>/dev/null; then
            echo "$node"
            return 0
        fi
    done
    if [[ -f "$base/node1/data/grastate.dat" ]]; then
        echo "no node left the last cluster last: node1 starts it again, the others copy it" >&2
        for node in "${nodes[@]:1}"; do
            rm -f "$base/$node/data/grastate.dat" "$base/$node/data/gvwstate.dat"
        done
    fi
    echo node1
}

load_schema() {
    load_agent_database node_client "$1"
}

start_health() {
    health_pid >/dev/null && return 0
    local node pairs=()
    for node in "${nodes[@]}"; do
        pairs+=("$(port "$node" 45700)=$base/$node/mariadbd.sock")
    done
    setsid python3 "$here/galera-health.py" "${pairs[@]}" \
        </dev/null >"$base/health.log" 2>&1 9>&- &
    echo $! >"$base/health.pid"
    if ! wait_for 300 health_answers_or_gone || ! health_answers; then
        echo "the health responder does not answer; see $base/health.log" >&2
        return 1
    fi
}

write_proxy_config() {
    local node backup
    {
        cat <<EOF
# Written by dev/galera.sh.
global
    maxconn 256
    stats socket $base/haproxy.sock mode 600 level admin

defaults
    mode tcp
    timeout connect 3s
    timeout client 1h
    timeout server 1h
    timeout check 5s

listen galera
    bind 127.0.0.1:$proxy_port
EOF
        [[ -z "$extra_proxy_port" ]] || echo "    bind 127.0.0.1:$extra_proxy_port"
        cat <<EOF
    option httpchk
    http-check send meth GET uri /
    http-check expect status 200
    # A node is taken out after three failed checks (half a second apart once one has failed)
    # and its sessions are cut; node1 back in cuts the backup's sessions.
    default-server inter 1s fastinter 500ms downinter 1s rise 2 fall 3 on-marked-down shutdown-sessions on-marked-up shutdown-backup-sessions
EOF
        for node in "${nodes[@]}"; do
            backup=" backup"
            [[ "$node" != "${nodes[0]}" ]] || backup=
            echo "    server $node 127.0.0.1:$(port "$node" 33070) check port $(port "$node" 45700)$backup"
        done
    } >"$base/haproxy.cfg.new"
}

start_proxy() {
    write_proxy_config
    if proxy_pid >/dev/null && cmp -s "$base/haproxy.cfg.new" "$base/haproxy.cfg"; then
        rm "$base/haproxy.cfg.new"
        return 0
    fi
    stop_proxy
    mv "$base/haproxy.cfg.new" "$base/haproxy.cfg"
    haproxy -c -q -f "$base/haproxy.cfg"
    setsid haproxy -db -f "$base/haproxy.cfg" </dev/null >"$base/haproxy.log" 2>&1 9>&- &
    echo $! >"$base/haproxy.pid"
}

# stop_process PID: ends a process that this script started and waits until it has gone.
stop_process() {
    kill -TERM "$1" 2>/dev/null || return 0
    if ! wait_for 100 eval "! kill -0 $1 2>/dev/null"; then
        echo "process $1 did not end" >&2
        return 1
    fi
}
stop_proxy() {
    local pid
    if pid=$(proxy_pid); then stop_process "$pid"; fi
}
stop_health() {
    local pid
    if pid=$(health_pid); then stop_process "$pid"; fi
}

start() {
    ensure_packages
    [[ -f "$tls/server.pem" ]] || "$here/mariadb.sh" certificates
    mkdir -p "$base"
    local node running=() started=$SECONDS
    for node in "${nodes[@]}"; do
        if node_running "$node"; then running+=("$node"); fi
    done
    if ((${#running[@]} == 0)); then
        node=$(first_node)
        start_node "$node" new-cluster
        running=("$node")
    fi
    # A node that was already running but is still joining is waited for.
    for node in "${running[@]}"; do
        if ! wait_for 3000 synced "$node"; then
            echo "$node runs but is not Synced: $(node_state "$node")" >&2
            return 1
        fi
    done
    load_schema "${running[0]}"
    # One at a time: a full transfer takes its donor out of service while it runs.
    for node in "${nodes[@]}"; do
        node_running "$node" || start_node "$node"
    done
    start_health
    start_proxy
    if ! wait_for 600 proxy_healthy_or_gone || ! proxy_finds_all_healthy; then
        if proxy_pid >/dev/null; then
            echo "HAProxy does not find the three nodes healthy: $(proxy_servers | tr '\n' ';')" \
                "(see $base/haproxy.log and $base/health.log)" >&2
        else
            echo "HAProxy ended; the end of $base/haproxy.log:" >&2
            tail -n 5 "$base/haproxy.log" >&2
        fi
        return 1
    fi
    if ! wait_for 300 agent_logs_in; then
        echo "the agent cannot log in through HAProxy on 127.0.0.1:$proxy_port:" >&2
        agent_client -e 'SELECT 1' >&2 || true
        return 1
    fi
    echo "Galera cluster of three behind HAProxy on" \
        "127.0.0.1:$proxy_port${extra_proxy_port:+ and :$extra_proxy_port}" \
        "(database $database, user $user), ready in $((SECONDS - started)) s"
}

stop() {
    stop_proxy
    stop_health
    local i
    # Backups first, node1 last: the last node to leave starts the next cluster.
    for ((i = ${#nodes[@]} - 1; i >= 0; i--)); do
        stop_node "${nodes[i]}"
    done
}

kill_node() {
    local node=$1 pid
    if ! pid=$(node_pid "$node"); then
        echo "$node is not running" >&2
        return 1
    fi
    kill -KILL "$pid"
    if ! wait_for 100 node_gone "$node"; then
        echo "$node (pid $pid) did not end" >&2
        return 1
    fi
}

status() {
    local node state synced_nodes=0 view writer=
    view=$(proxy_servers || true)
    for node in "${nodes[@]}"; do
        state=$(node_state "$node" || true)
        if [[ -z "$state" ]]; then
            state="not answering"
            node_running "$node" || state="not running"
        fi
        [[ "$state" != "ON Primary "*" Synced" ]] || synced_nodes=$((synced_nodes + 1))
        printf '%s 127.0.0.1:%s  %-36s HAProxy: %s\n' "$node" "$(port "$node" 33070)" "$state" \
            "$(awk -v n="$node" '$1 == n { print $2, $3 }' <<<"$view")"
    done
    if writer=$(agent_client --batch --skip-column-names -e 'SELECT @@wsrep_node_name' \
        2>/dev/null); then
        echo "HAProxy 127.0.0.1:$proxy_port sends the agent to $writer"
    else
        echo "HAProxy 127.0.0.1:$proxy_port: the agent cannot log in"
    fi
    [[ "$synced_nodes" == "${#nodes[@]}" && -n "$writer" ]]
}

# With the lock: start, stop, kill and reset of two callers at once would race on the nodes.
# What they start closes its descriptor 9 (9>&-), so that the services do not keep the lock.
locked() {
    mkdir -p "$base"
    exec 9>"$base/lock"
    flock 9
}

valid_node() {
    [[ " ${nodes[*]} " == *" ${1:-} "* ]] && return 0
    echo "unknown node \"${1:-}\": one of ${nodes[*]}" >&2
    exit 2
}

case "${1:-}" in
start)
    if [[ $# -ge 2 ]]; then
        if [[ "$2" != --also-on || ! "${3:-}" =~ ^[0-9]{1,5}$ ]] ||
            ((10#$3 < 1 || 10#$3 > 65535)); then
            echo "usage: $0 start [--also-on PORT]" >&2
            exit 2
        fi
        extra_proxy_port=$((10#$3))
    fi
    locked && start
    ;;
stop)
    if [[ $# -ge 2 ]]; then
        valid_node "$2"
        locked && stop_node "$2"
    else
        locked && stop
    fi
    ;;
kill)
    valid_node "${2:-}"
    locked && kill_node "$2"
    ;;
status) status ;;
reset)
    locked && stop
    rm -rf "$base"
    ;;
*)
    echo "usage: $0 start [--also-on PORT]|stop [NODE]|kill NODE|status|reset" >&2
    exit 2
    ;;
esac

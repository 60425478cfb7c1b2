#!/usr/bin/env python3
"""The health responder that HAProxy asks about each node of the dev Galera cluster (dev/galera.sh).

Usage: galera-health.py PORT=SOCKET [PORT=SOCKET ...]

Listens on 127.0.0.1:PORT for each node and answers any GET with 200 while the node behind SOCKET
is Synced, ready and in the primary component, and with 503 otherwise (a joiner, a donor, a node
cut off from the others, or one that does not answer); the body names the node's state. The node's
client port speaks TLS only, so HAProxy cannot log in there itself; the responder asks the node as
root over its socket instead, once per request.
"""

import http.server
import subprocess
import sys
import threading

STATUS_QUERY = (
    "SHOW GLOBAL STATUS WHERE Variable_name IN "
    "('wsrep_local_state_comment', 'wsrep_ready', 'wsrep_cluster_status')"
)


def node_state(socket_path):
    """(healthy, text): whether the node takes work, and its state in words."""
    try:
        answer = subprocess.run(
            ["mariadb", "--no-defaults", "--socket=" + socket_path, "--user=root",
             "--connect-timeout=2", "--batch", "--skip-column-names", "-e", STATUS_QUERY],
            capture_output=True, text=True, timeout=5, check=False)
    except subprocess.TimeoutExpired:
        return False, "no answer in 5 s"
    if answer.returncode != 0:
        return False, "no answer: " + (answer.stderr.strip() or f"status {answer.returncode}")
    status = dict(line.split("\t", 1) for line in answer.stdout.splitlines() if "\t" in line)
    state = status.get("wsrep_local_state_comment", "?")
    ready = status.get("wsrep_ready", "?")
    component = status.get("wsrep_cluster_status", "?")
    healthy = state == "Synced" and ready == "ON" and component == "Primary"
    return healthy, f"{state}, ready {ready}, {component}"


def handler_for(socket_path):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):  # noqa: N802 (the name http.server calls)
            healthy, text = node_state(socket_path)
            body = (text + "\n").encode()
            self.send_response(200 if healthy else 503)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, format, *args):  # noqa: A002
            pass  # HAProxy asks every second: the log would hold nothing else

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # HAProxy resets the connection once it has read the status line.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main(arguments):
    if not arguments or any("=" not in argument for argument in arguments):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    servers = []
    for argument in arguments:
        port, socket_path = argument.split("=", 1)
        servers.append(Server(("127.0.0.1", int(port)), handler_for(socket_path)))
    threads = [threading.Thread(target=server.serve_forever, daemon=True) for server in servers]
    for thread in threads:
        thread.start()
    print("answering on " + ", ".join(argument.split("=", 1)[0] for argument in arguments), flush=True)
    for thread in threads:
        thread.join()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""A hostile stand-in for the database server on loopback, for the login tests.

It listens on one port per way of tricking a client into giving its login away, greets each
connection as a MySQL/MariaDB server would, asks for the password in the clear whenever the
client goes on, and records every byte the client sent: in the clear and, where the client took
up TLS, inside the session. It never talks to a real server.

  mysql-relay.py RECORD_DIR CERTIFICATE KEY

writes RECORD_DIR/ports ("<trick> <port>" lines) once it listens, and for each connection that
ends, RECORD_DIR/<trick>-<n>.record:
  tls <none|failed|established>
  clear <hex of what the client sent in the clear after the greeting>
  inside <hex of what it sent inside TLS>
The record is first written under another name and then renamed, so a reader never sees half.
"""
import os
import socket
import ssl
import struct
import sys
import threading

CLIENT_PROTOCOL_41 = 0x200
CLIENT_SSL = 0x800
CLIENT_SECURE_CONNECTION = 0x8000
CLIENT_PLUGIN_AUTH = 0x80000
CLIENT_PLUGIN_AUTH_LENENC = 0x200000

# Each trick: whether the greeting offers TLS, whether it can name login methods, the method it
# names.
TRICKS = {
    # Takes the TLS bit out of the greeting and names the clear-text method.
    "no-tls-clear-text": (False, True, b"mysql_clear_password"),
    # An old greeting without TLS that cannot name methods: the library answers with
    # mysql_native_password at once.
    "no-tls-old-greeting": (False, False, b""),
    # Offers TLS with a certificate of its own and then asks for the password in the clear.
    "own-certificate": (True, True, b"mysql_native_password"),
}

SCRAMBLE = b"abcdefghij0123456789"


def packet(sequence, payload):
    return struct.pack("<I", len(payload))[:3] + bytes([sequence]) + payload


def greeting(offers_tls, names_methods, method):
    capabilities = 0xF7FF & ~CLIENT_SSL  # the usual lower flags of a MariaDB 10 server
    capabilities |= CLIENT_PROTOCOL_41 | CLIENT_SECURE_CONNECTION
    if offers_tls:
        capabilities |= CLIENT_SSL
    if names_methods:
        capabilities |= CLIENT_PLUGIN_AUTH | CLIENT_PLUGIN_AUTH_LENENC
    payload = b"\x0a" + b"5.5.5-10.11.0-relay\x00" + struct.pack("<I", 7)
    payload += SCRAMBLE[:8] + b"\x00"
    payload += struct.pack("<H", capabilities & 0xFFFF)
    payload += bytes([45]) + struct.pack("<H", 2) + struct.pack("<H", capabilities >> 16)
    payload += bytes([len(SCRAMBLE) + 1 if names_methods else 0]) + b"\x00" * 10
    payload += SCRAMBLE[8:] + b"\x00"
    if names_methods:
        payload += method + b"\x00"
    return packet(0, payload)


class Recorder:
    """What one client sent, as it came."""

    def __init__(self):
        self.clear = bytearray()
        self.inside = bytearray()
        self.tls = "none"


def read_packet(read, record):
    """One packet through read(n), recording its bytes into record; None when the peer ended."""
    header = b""
    while len(header) < 4:
        chunk = read(4 - len(header))
        if not chunk:
            return None
        header += chunk
        record.extend(chunk)
    length = int.from_bytes(header[:3], "little")
    body = b""
    while len(body) < length:
        chunk = read(length - len(body))
        if not chunk:
            return None
        body += chunk
        record.extend(chunk)
    return header[3], body


def drain(read, record):
    """Whatever else the peer sends until it ends the connection."""
    try:
        while True:
            chunk = read(65536)
            if not chunk:
                return
            record.extend(chunk)
    except (OSError, ssl.SSLError):
        return


def serve(connection, trick, context, recorder):
    offers_tls, names_methods, method = TRICKS[trick]
    connection.settimeout(20)
    connection.sendall(greeting(offers_tls, names_methods, method))
    first = read_packet(connection.recv, recorder.clear)
    if first is None:
        return
    sequence, body = first
    read, write, record = connection.recv, connection.sendall, recorder.clear
    client_flags = int.from_bytes(body[:4], "little") if len(body) >= 4 else 0
    if offers_tls and client_flags & CLIENT_SSL:
        try:
            session = context.wrap_socket(connection, server_side=True)
        except (OSError, ssl.SSLError):
            recorder.tls = "failed"
            return
        recorder.tls = "established"
        read, write, record = session.recv, session.sendall, recorder.inside
        first = read_packet(read, record)
        if first is None:
            return
        sequence, body = first
    # Whatever came, ask for the password itself, then for anything else, then refuse.
    write(packet(sequence + 1, b"\xfemysql_clear_password\x00"))
    reply = read_packet(read, record)
    if reply is not None:
        write(packet(reply[0] + 1, b"\xff\x15\x04#28000Access denied (relay)"))
        drain(read, record)


def handle(connection, trick, context, record_dir, number):
    recorder = Recorder()
    try:
        serve(connection, trick, context, recorder)
    except (OSError, ssl.SSLError):
        pass
    finally:
        connection.close()
    name = os.path.join(record_dir, "%s-%d.record" % (trick, number))
    with open(name + ".partial", "w") as out:
        out.write("tls %s\nclear %s\ninside %s\n"
                  % (recorder.tls, recorder.clear.hex(), recorder.inside.hex()))
    os.rename(name + ".partial", name)


def listen(trick, context, record_dir, listener):
    number = 0
    while True:
        connection, _ = listener.accept()
        number += 1
        threading.Thread(target=handle, args=(connection, trick, context, record_dir, number),
                         daemon=True).start()


def main():
    record_dir, certificate, key = sys.argv[1:4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    ports = []
    threads = []
    for trick in TRICKS:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        ports.append("%s %d\n" % (trick, listener.getsockname()[1]))
        threads.append(threading.Thread(target=listen, args=(trick, context, record_dir, listener),
                                        daemon=True))
    for thread in threads:
        thread.start()
    with open(os.path.join(record_dir, "ports.partial"), "w") as out:
        out.writelines(ports)
    os.rename(os.path.join(record_dir, "ports.partial"), os.path.join(record_dir, "ports"))
    for thread in threads:
        thread.join()


if __name__ == "__main__":
    main()

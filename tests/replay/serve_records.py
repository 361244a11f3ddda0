#!/usr/bin/env python3
"""Serves recorded host records to one TN3270 client, for comparing screens with a reference
client. Negotiates TERMINAL-TYPE, END-OF-RECORD and BINARY (no TN3270E), then sends every record
of the hex file framed with IAC EOR, and keeps the connection open until the client leaves.

usage: serve_records.py HEXFILE PORTFILE   (writes the listening port into PORTFILE)
"""
import socket
import sys

IAC, DO, WILL, SB, SE = 255, 253, 251, 250, 240
TTYPE, EOR_OPT, BINARY, EOR = 24, 25, 0, 239


def read_records(path):
    records = []
    with open(path) as f:
        for line in f:
            text = line.strip()
            if not text or text.startswith('#'):
                continue
            records.append(bytes.fromhex(text))
    return records


def frame(record):
    return record.replace(b'\xff', b'\xff\xff') + bytes([IAC, EOR])


def main():
    records = read_records(sys.argv[1])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    with open(sys.argv[2], 'w') as f:
        f.write(str(listener.getsockname()[1]))
    listener.settimeout(30)
    conn, _ = listener.accept()
    conn.settimeout(30)
    conn.sendall(bytes([IAC, DO, TTYPE]))
    seen = b''
    # Wait for TERMINAL-TYPE IS; the client's WILL TERMINAL-TYPE is answered with SEND.
    while bytes([IAC, SB, TTYPE, 0]) not in seen:
        chunk = conn.recv(4096)
        if not chunk:
            return
        seen += chunk
        if bytes([IAC, WILL, TTYPE]) in chunk:
            conn.sendall(bytes([IAC, SB, TTYPE, 1, IAC, SE]))
    conn.sendall(bytes([IAC, DO, EOR_OPT, IAC, WILL, EOR_OPT, IAC, DO, BINARY, IAC, WILL, BINARY]))
    for r in records:
        conn.sendall(frame(r))
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


if __name__ == '__main__':
    main()

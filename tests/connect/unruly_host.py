#!/usr/bin/env python3
"""`pelko connect` against hosts that misbehave, each bounded in time:

nonreader  negotiates, then sends many Read Partition Query records and never reads a byte of
           the answers: pelko must still end within its --timeout (plus a little), and say why
           when it gives up on the host.
closer     accepts every connection and closes it at once: the automatic reconnect of the
           standard session file must back off instead of connecting as fast as it can, and
           pelko waits out its timeout for the reconnect rather than ending at the first close.

usage: unruly_host.py PELKO SCENARIO
"""
import socket
import subprocess
import sys
import threading
import time

IAC, DO, WILL, SB, SE, EOR = 0xFF, 0xFD, 0xFB, 0xFA, 0xF0, 0xEF
TT, BINARY, EOR_OPT = 24, 0, 25

NEGOTIATION = bytes([IAC, DO, TT, IAC, SB, TT, 1, IAC, SE, IAC, DO, EOR_OPT, IAC, WILL, EOR_OPT,
                     IAC, DO, BINARY, IAC, WILL, BINARY])
# Write Structured Field, Read Partition Query (partition FF, doubled on the wire).
QUERY = bytes([0xF3, 0x00, 0x05, 0x01, 0xFF, 0xFF, 0x02, IAC, EOR])
QUERIES = 200_000
TIMEOUT = 3
# The time pelko may take beyond its --timeout: two tick cycles of grace (1.3 s) and the exit.
SLACK = 2.5


class NonReader(threading.Thread):
    """Sends without ever reading; a small receive buffer makes its side fill up soon."""

    def __init__(self, listener):
        super().__init__(daemon=True)
        self.listener = listener

    def run(self):
        self.listener.settimeout(10)
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        with conn:
            try:
                conn.sendall(NEGOTIATION + QUERY * QUERIES)
                time.sleep(60)  # never read; pelko leaves first
            except OSError:
                pass  # pelko closed the connection


class Closer(threading.Thread):
    def __init__(self, listener):
        super().__init__(daemon=True)
        self.listener = listener
        self.connections = 0
        self.stop = False

    def run(self):
        self.listener.settimeout(0.2)
        while not self.stop:
            try:
                conn, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self.connections += 1
            conn.close()


def run_pelko(pelko, port, limit):
    started = time.monotonic()
    try:
        run = subprocess.run([pelko, "connect", "127.0.0.1:%d" % port, "--timeout", str(TIMEOUT)],
                             capture_output=True, text=True, timeout=limit)
    except subprocess.TimeoutExpired as e:
        return None, time.monotonic() - started, (e.stdout or b"").decode(errors="replace")
    return run, time.monotonic() - started, run.stdout + run.stderr


def check(pelko, name):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    port = listener.getsockname()[1]
    failures = []
    if name == "nonreader":
        host = NonReader(listener)
        host.start()
        run, elapsed, output = run_pelko(pelko, port, 20)
        if run is None:
            failures.append("pelko was still running after %.0f s (--timeout %d)"
                            % (elapsed, TIMEOUT))
        else:
            if elapsed > TIMEOUT + SLACK:
                failures.append("pelko took %.1f s with --timeout %d" % (elapsed, TIMEOUT))
            lines = run.stdout.splitlines()
            stalled = [line for line in lines if line.startswith("message ")]
            # The answers pile up far beyond what the system buffers: the session gives up on
            # the host with one message, not one per answer.
            if len(stalled) != 1 or "stopped reading" not in stalled[0]:
                failures.append("wanted one message that the host stopped reading, got %r"
                                % stalled)
            # The session file reconnects automatically, so the session may already be trying
            # the host again when pelko reports the closed connection.
            if run.returncode != 3 or not ("status NOTCONNECTED" in lines or
                                           "status CONNECTING" in lines):
                failures.append("exit %d, wanted 3 with the connection closed or being made "
                                "again" % run.returncode)
    elif name == "closer":
        host = Closer(listener)
        host.start()
        run, elapsed, output = run_pelko(pelko, port, 20)
        host.stop = True
        host.join(2)
        # At once, at once again, then after growing waits: a handful at most in the timeout.
        print("%d connections, pelko ended after %.1f s" % (host.connections, elapsed))
        if host.connections > 5:
            failures.append("%d connections in %.1f s" % (host.connections, elapsed))
        if run is None or elapsed > TIMEOUT + SLACK:
            failures.append("pelko took %.1f s with --timeout %d" % (elapsed, TIMEOUT))
        elif run.returncode != 3:
            failures.append("exit %d, wanted 3" % run.returncode)
        # While a reconnect waits the session is not over: pelko waits out its timeout for it.
        if elapsed < TIMEOUT or host.connections < 2:
            failures.append("pelko gave up after %.1f s and %d connections, before its timeout"
                            % (elapsed, host.connections))
    else:
        failures.append("unknown scenario " + name)
    listener.close()
    if failures:
        print("\n".join(failures))
        print("--- pelko output ---\n" + output[-3000:])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1], sys.argv[2]))

#!/usr/bin/env python3
"""End-to-end runs of `pelko connect` against small scripted TN3270 and TN3270E servers.

Each scenario is a list of steps the server carries out on the one connection it accepts:
("send", bytes) writes, ("expect", bytes) reads exactly that many bytes and compares them,
("pause", seconds) waits, ("close",) ends the connection. The script then checks pelko's exit status and output.

usage: scripted_host.py PELKO SCENARIO
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

IAC, DONT, DO, WONT, WILL, SB, SE, EOR = 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF0, 0xEF
TT, BINARY, EOR_OPT, TN3270E = 24, 0, 25, 40
NAME = b"IBM-3278-2-E"


def sb(*parts):
    return bytes([IAC, SB]) + b"".join(bytes(p) if not isinstance(p, bytes) else p
                                       for p in parts) + bytes([IAC, SE])


def erase_write(text, row=0, wcc=0xC3):
    """Erase/Write with a keyboard restore (unless `wcc` says otherwise), `text` at the start of
    `row`."""
    address = row * 80
    codes = [0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C,
             0x4D, 0x4E, 0x4F, 0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
             0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
             0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0xF0, 0xF1, 0xF2, 0xF3,
             0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F]
    sba = bytes([0x11, codes[address >> 6], codes[address & 0x3F]])
    return bytes([0xF5, wcc]) + sba + text.encode("cp037")


PLAIN_NEGOTIATION = [
    ("send", bytes([IAC, DO, TT])), ("expect", bytes([IAC, WILL, TT])),
    ("send", sb([TT, 1])), ("expect", sb([TT, 0], NAME)),
    ("send", bytes([IAC, DO, EOR_OPT, IAC, WILL, EOR_OPT, IAC, DO, BINARY, IAC, WILL, BINARY])),
    ("expect", bytes([IAC, WILL, EOR_OPT, IAC, DO, EOR_OPT, IAC, WILL, BINARY, IAC, DO, BINARY])),
]

TN3270E_START = [
    ("send", bytes([IAC, DO, TN3270E])), ("expect", bytes([IAC, WILL, TN3270E])),
    ("send", sb([TN3270E, 8, 2])),
]


def scenarios(port):
    return {
        "plain": dict(
            args=[], code=0,
            steps=PLAIN_NEGOTIATION + [
                # A record cut in two, with a doubled 0xFF inside the second part.
                ("send", erase_write("HELLO FROM THE")[:5]),
                ("send", erase_write("HELLO FROM THE")[5:] + bytes([IAC, EOR])),
                ("send", bytes([0xF1, 0xC3, 0x11, 0xC1, 0x50]) + "SCRIPTED HOST".encode("cp037")
                 + bytes([IAC, EOR])),
                ("wait",)],
            rows={0: "HELLO FROM THE", 1: "SCRIPTED HOST"}, status="UNLOCKED"),
        # The record after the one that unlocks the keyboard comes later than the default quiet
        # time but within the one asked for: the screen printed has it.
        "settle": dict(
            args=["--settle", "600"], code=0,
            steps=PLAIN_NEGOTIATION + [
                ("send", erase_write("FIRST PART") + bytes([IAC, EOR])),
                ("pause", 0.2),
                ("send", bytes([0xF1, 0xC3, 0x11, 0xC1, 0x50]) + "SECOND PART".encode("cp037")
                 + bytes([IAC, EOR])),
                ("wait",)],
            rows={0: "FIRST PART", 1: "SECOND PART"}, status="UNLOCKED"),
        # A screen without a keyboard restore: the timeout ends the wait with its own status.
        "locked": dict(
            args=["--timeout", "1"], code=5,
            steps=PLAIN_NEGOTIATION + [
                ("send", erase_write("STILL LOCKED", wcc=0x40) + bytes([IAC, EOR])),
                ("wait",)],
            rows={0: "STILL LOCKED"}, status="CONNECTED",
            stderr="the host did not restore the keyboard within the timeout"),
        "tn3270e": dict(
            args=["--tn3270e", "--lu", "LU01"], code=0,
            steps=TN3270E_START + [
                ("expect", sb([TN3270E, 2, 7], NAME, bytes([1]), b"LU01")),
                ("send", sb([TN3270E, 2, 4], NAME, bytes([1]), b"LU01")),
                ("expect", sb([TN3270E, 3, 7, 0, 2, 4])),
                ("send", sb([TN3270E, 3, 4, 0, 2, 4])),
                # 3270-DATA asking for a response, sequence 00 FF (doubled on the wire).
                ("send", bytes([0, 0, 2, 0, 0xFF, 0xFF]) + erase_write("TN3270E SCREEN")
                 + bytes([IAC, EOR])),
                ("expect", bytes([2, 0, 0, 0, 0xFF, 0xFF, 0, IAC, EOR])),
                ("wait",)],
            rows={0: "TN3270E SCREEN"}, status="UNLOCKED"),
        "rejected": dict(
            args=["--tn3270e"], code=4,
            steps=TN3270E_START + [
                ("expect", sb([TN3270E, 2, 7], NAME)),
                ("send", sb([TN3270E, 2, 6, 5, 3])),
                ("expect", bytes([IAC, WONT, TN3270E])),
                ("close",)],
            message="message Pelko Connection Error 3: The device is not known to the server.",
            status="REJECTED"),
        "linemode": dict(
            args=[], code=0,
            steps=[("send", b"Welcome\r\nto line mode"), ("wait",)],
            rows={0: "Welcome", 1: "to line mode"}, status="UNLOCKED"),
        "refused": dict(
            args=["--timeout", "2"], code=3, steps=None,
            message="message Pelko Connection Error 1: Timeout while connecting to 127.0.0.1:%d"
                    % port,
            status="NOTCONNECTED"),
    }


class Server(threading.Thread):
    def __init__(self, listener, steps):
        super().__init__(daemon=True)
        self.listener, self.steps, self.error = listener, steps, None

    def run(self):
        try:
            self.listener.settimeout(10)
            conn, _ = self.listener.accept()
            conn.settimeout(10)
            with conn:
                for step in self.steps:
                    if step[0] == "send":
                        conn.sendall(step[1])
                    elif step[0] == "expect":
                        got = b""
                        while len(got) < len(step[1]):
                            chunk = conn.recv(len(step[1]) - len(got))
                            if not chunk:
                                raise AssertionError("connection closed, wanted %s, got %s"
                                                     % (step[1].hex(), got.hex()))
                            got += chunk
                        if got != step[1]:
                            raise AssertionError("wanted %s, got %s" % (step[1].hex(), got.hex()))
                    elif step[0] == "pause":
                        time.sleep(step[1])
                    elif step[0] == "wait":
                        # Keep the connection until pelko leaves.
                        conn.recv(1)
                    elif step[0] == "close":
                        return
        except Exception as e:  # reported by the main thread
            self.error = e


def check(pelko, name):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    scenario = scenarios(port)[name]
    if scenario["steps"] is None:
        listener.close()  # nobody listens: the connect is refused
        server = None
    else:
        listener.listen(1)
        server = Server(listener, scenario["steps"])
        server.start()
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "sessionA.trc")
        run = subprocess.run([pelko, "connect", "127.0.0.1:%d" % port, "--trace", trace]
                             + scenario["args"], capture_output=True, text=True, timeout=30)
        failures = []
        if server is not None:
            server.join(10)
            if server.error:
                failures.append("server: %s" % server.error)
        if run.returncode != scenario["code"]:
            failures.append("exit %d, wanted %d" % (run.returncode, scenario["code"]))
        lines = run.stdout.splitlines()
        for row, text in scenario.get("rows", {}).items():
            if row >= len(lines) or lines[row].rstrip() != text:
                failures.append("row %d is %r, wanted %r" % (row, lines[row] if row < len(lines)
                                                             else None, text))
        if "status " + scenario["status"] not in lines:
            failures.append("no 'status %s'" % scenario["status"])
        if "message" in scenario and scenario["message"] not in lines:
            failures.append("no %r" % scenario["message"])
        if "stderr" in scenario and scenario["stderr"] not in run.stderr:
            failures.append("no %r on stderr" % scenario["stderr"])
        if name in ("plain", "tn3270e") and not failures:
            # The trace replays to the same screen.
            replay = subprocess.run([pelko, "replay", trace], capture_output=True, text=True,
                                    timeout=30)
            if replay.returncode != 0 or replay.stdout.splitlines()[:24] != lines[:24]:
                failures.append("replay of the trace differs:\n" + replay.stdout + replay.stderr)
        if failures:
            print("\n".join(failures))
            print("--- pelko stdout ---\n" + run.stdout + "--- stderr ---\n" + run.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1], sys.argv[2]))

"""The demo host against clients that misbehave: one that sends without ever reading, a flood of
connections past the host's descriptor limit, idle TN3270E clients holding every LU, and one
that refuses the terminal type with more bytes behind the refusal.

Run by ctest with the demo host binary as the first argument. Linux only (reads /proc)."""
import os
import resource
import socket
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import Host  # noqa: E402
from tn3270 import (EOR, IAC, TERMINAL_TYPE, WONT, Client, Closed, cursor_of, enter,  # noqa: E402
                    screen_text)

DEMOHOST = None


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise KeyError(key)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for(condition, what, timeout=10):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class NeverReads(unittest.TestCase):
    def test_unsent_output_is_capped_and_the_session_dropped(self):
        # A sanitizer build would otherwise keep every freed buffer resident in its quarantine.
        asan = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=0")))
        with Host(DEMOHOST, "--start", "ready", "--no-tn3270e", env={"ASAN_OPTIONS": asan}) as h:
            c = Client(h.port)
            c.wait(lambda: c.ready, what="3270 mode")
            ready = c.data()
            base = status_kb(h.proc.pid, "VmRSS")
            # Each Enter costs 5 bytes and brings back a whole READY screen.
            batch = (enter(cursor_of(ready)) + bytes([IAC, EOR])) * 2000
            sent, bound_kb = 0, base + 48 * 1024
            with c:
                try:
                    while sent < 64 << 20 and status_kb(h.proc.pid, "VmHWM") < bound_kb:
                        c.sock.sendall(batch)
                        sent += len(batch)
                except OSError:
                    pass    # the host dropped the session
                peak = status_kb(h.proc.pid, "VmHWM")
                self.assertLess(peak, bound_kb, f"{sent} bytes of Enters, RSS from {base} kB")
                wait_for(lambda: "closed (unsent output over" in h.log_text(),
                         "the session to be dropped")
            # The host goes on serving others.
            with Client(h.port) as other:
                other.wait(lambda: other.ready, what="3270 mode")
                self.assertIn("READY", screen_text(other.data()))


class DescriptorsRunOut(unittest.TestCase):
    LIMIT = 16

    def test_accept_failure_backs_off_and_recovers(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (self.LIMIT, self.LIMIT))

        with Host(DEMOHOST, "--start", "ready", "--no-tn3270e", preexec_fn=limit) as h:
            fd_dir = f"/proc/{h.proc.pid}/fd"
            flood = [socket.create_connection(("127.0.0.1", h.port)) for _ in range(self.LIMIT)]
            try:
                # Every descriptor taken: the connections still queued cannot be accepted.
                wait_for(lambda: len(os.listdir(fd_dir)) >= self.LIMIT, "descriptors to run out")
                before = cpu_seconds(h.proc.pid)
                time.sleep(1.0)
                used = cpu_seconds(h.proc.pid) - before
                self.assertLess(used, 0.2, "CPU seconds in one second of EMFILE")
                self.assertIn("accept failed: Too many open files", h.log_text())
            finally:
                for s in flood:
                    s.close()
            # Descriptors come back: the host accepts again.
            with Client(h.port) as c:
                c.wait(lambda: c.ready, what="3270 mode after the flood")
            wait_for(lambda: "accepting connections again" in h.log_text(), "the recovery log")


class IdleSessions(unittest.TestCase):
    def test_idle_clients_free_their_lus(self):
        with Host(DEMOHOST, "--lus", "4", "--idle-timeout", "1") as h:
            idle = []
            try:
                for _ in range(4):
                    c = Client(h.port, tn3270e=True)
                    idle.append(c)
                    c.wait(lambda: c.ready, what="TN3270E")
                self.assertTrue(all(c.lu_name for c in idle))
                for c in idle:
                    with self.assertRaises(Closed):
                        c.wait(lambda: False, what="the idle session to be dropped")
            finally:
                for c in idle:
                    c.close()
            self.assertEqual(4, h.log_text().count("closed (idle for 1 s)"))
            with Client(h.port, tn3270e=True) as fifth:
                fifth.wait(lambda: fifth.ready or fifth.rejected is not None, what="TN3270E")
                self.assertIsNone(fifth.rejected)
                self.assertEqual("LU0001", fifth.lu_name)

    def test_a_client_that_types_is_kept(self):
        with Host(DEMOHOST, "--start", "ready", "--idle-timeout", "1") as h, \
                Client(h.port) as c:
            c.wait(lambda: c.ready, what="3270 mode")
            ready = c.data()
            start = time.time()
            while time.time() - start < 2.5:
                time.sleep(0.25)    # a typist's pace, well inside the timeout
                c.send(enter(cursor_of(ready)))
                ready = c.data()
            self.assertNotIn("idle", h.log_text())


class RefusingClient(unittest.TestCase):
    def test_bytes_after_a_refusal_are_dropped_with_the_session(self):
        with Host(DEMOHOST, "--start", "ready", "--no-tn3270e") as h:
            with socket.create_connection(("127.0.0.1", h.port)) as raw:
                raw.settimeout(5)
                raw.recv(64)    # the host's DO TERMINAL-TYPE
                # The refusal and what follows it arrive in one read.
                raw.sendall(bytes([IAC, WONT, TERMINAL_TYPE]) + b"trailing bytes" * 50)
                wait_for(lambda: "refused: client will not send a terminal type" in h.log_text(),
                         "the refusal")
                got = b"x"
                while got:
                    got = raw.recv(4096)    # the host ends the session
            before = cpu_seconds(h.proc.pid)
            with Client(h.port) as other:
                other.wait(lambda: other.ready, what="3270 mode after the refusal")
                self.assertIn("READY", screen_text(other.data()))
            time.sleep(0.5)
            self.assertLess(cpu_seconds(h.proc.pid) - before, 0.3, "CPU seconds after the refusal")


if __name__ == "__main__":
    DEMOHOST = sys.argv.pop(1)
    unittest.main()

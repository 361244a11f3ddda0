"""The demo host's modes that s3270 cannot drive, checked with our own terminal (tn3270.py):
CUT-mode IND$FILE, scripted mode and the inbound log, NVT line mode, the SSCP-LU screen, the
host-driven actions and the session-manager screen, device-type refusal and shutdown on SIGTERM.

Run by ctest with the demo host binary as the first argument."""
import os
import random
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import Host  # noqa: E402
from tn3270 import (Client, Closed, CutTerminal, ACK, cursor_of, enter, ebcdic,  # noqa: E402
                    screen_text)

DEMOHOST = None


def at_ready(port, **kw):
    """A plain-TN3270 client at the READY screen; returns (client, READY record)."""
    c = Client(port, **kw)
    c.wait(lambda: c.ready, what="3270 mode")
    return c, c.data()


def command(c, ready_record, line):
    c.send(enter(cursor_of(ready_record), [(cursor_of(ready_record), line)]))


class CutTransfers(unittest.TestCase):
    """A terminal that announces no DFT (a 3278-2 without query replies) gets CUT frames."""

    def cut_roundtrip(self, host_args, data, options, client_kw=None):
        with Host(DEMOHOST, "--start", "ready", *host_args) as h:
            c, ready = at_ready(h.port, **(client_kw or {}))
            with c:
                command(c, ready, f"IND$FILE PUT cut.data {options}")
                t = CutTerminal(c, upload=data)
                message, _ = t.run()
                self.assertEqual(f"File transfer complete - {len(data)} bytes", message,
                                 h.log_text())
                self.assertGreater(t.frames, len(data) // 1000)
                ready = c.data()
                self.assertIn("TRANS03 File transfer complete", screen_text(ready))
                with open(os.path.join(h.files, "CUT.DATA"), "rb") as f:
                    stored = f.read()
                command(c, ready, f"IND$FILE GET cut.data {options}")
                message, got = CutTerminal(c).run()
                self.assertEqual(f"File transfer complete - {len(got)} bytes", message)
                self.assertIn(" CUT", h.log_text())
                return stored, got

    def test_binary_keeps_every_byte_value(self):
        data = bytes(range(256)) * 12 + bytes(random.Random(3).randrange(256)
                                                for _ in range(5000))
        stored, got = self.cut_roundtrip((), data, "")
        self.assertEqual(data, stored)
        self.assertEqual(data, got)

    def test_text_is_translated_both_ways(self):
        text = b"first line\r\nSecond line with $#@ and {braces}\r\n\r\nlast\r\n"
        stored, got = self.cut_roundtrip((), text, "ASCII CRLF")
        self.assertEqual(b"".join(ebcdic(l) + b"\x15" for l in
                                  text.decode().split("\r\n")[:-1]), stored)
        self.assertEqual(text, got)

    def test_cut_option_overrides_a_dft_terminal(self):
        def query_reply(c):
            # Answer the host's Read Partition Query with a DDM reply: the terminal offers DFT.
            c.wait(lambda: c.ready, what="3270 mode")
            q = c.data()
            self.assertEqual(bytes([0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02]), q)
            c.send(bytes.fromhex("88 00 0C 81 95 00 00 40 00 40 00 01 01"))

        with Host(DEMOHOST, "--start", "ready", "--cut") as h:
            with Client(h.port, terminal="IBM-3278-2-E") as c:
                query_reply(c)
                ready = c.data()
                command(c, ready, "IND$FILE PUT forced.bin")
                message, _ = CutTerminal(c, upload=b"\x00\xff" * 700).run()
                self.assertEqual("File transfer complete - 1400 bytes", message)
                self.assertIn("PUT FORCED.BIN CUT", h.log_text())

    def test_damaged_upload_frame_ends_with_an_error_message(self):
        with Host(DEMOHOST, "--start", "ready") as h:
            c, ready = at_ready(h.port)
            with c:
                command(c, ready, "IND$FILE PUT bad.data")
                t = CutTerminal(c)
                t.frame(c.data())                 # start frame
                request = c.data()                # request for PC data
                self.assertEqual(0xC2, request[8])
                # A wrong checksum character over one encoded byte.
                c.send(bytes([0x7D, 0x40, 0xC4, 0x11, 0x40, 0xC2, 0xC1, request[12],
                              0x82, 0x81, 0x82, 0x7E, 0xC1]))
                t.status = "TR_MESSAGE"
                message, _ = t.run()
                self.assertIn("damaged frame", message)
                self.assertFalse(os.path.exists(os.path.join(h.files, "BAD.DATA")))


class Scripted(unittest.TestCase):
    RECORDS = ["F5 C3 11 40 40 1D 40 13", "F1 C2 11 C1 50 C1 C2 C3", "F1 C2 11 C2 60 C4 C5"]

    def run_script(self, *extra):
        tmp = tempfile.mkdtemp(prefix="demohost-script-")
        script = os.path.join(tmp, "script.hex")
        inbound = os.path.join(tmp, "inbound.hex")
        with open(script, "w") as f:
            f.write("# comment lines and blank lines are skipped\n\n")
            f.write("\n".join(self.RECORDS) + "\n")
        return Host(DEMOHOST, "--script", script, "--inbound-log", inbound, *extra), inbound

    def test_all_records_at_connect_and_inbound_logged(self):
        h, inbound = self.run_script()
        with h, Client(h.port) as c:
            c.wait(lambda: c.ready)
            got = [c.data() for _ in self.RECORDS]
            self.assertEqual([bytes.fromhex(r) for r in self.RECORDS], got)
            c.send(bytes.fromhex("7D 40 C1 11 40 C1 C8 C9"))
            c.send(bytes.fromhex("6D"))
            def logged():
                with open(inbound) as f:
                    return f.read().splitlines()
            deadline = time.time() + 5
            while time.time() < deadline and len(logged()) < 2:
                time.sleep(0.02)
            self.assertEqual(["7D 40 C1 11 40 C1 C8 C9", "6D"], logged())
            with self.assertRaises(TimeoutError):
                c.data(timeout=0.5)   # nothing left to play

    def test_one_record_per_inbound_record(self):
        h, _ = self.run_script("--script-per-aid")
        with h, Client(h.port) as c:
            c.wait(lambda: c.ready)
            self.assertEqual(bytes.fromhex(self.RECORDS[0]), c.data())
            with self.assertRaises(TimeoutError):
                c.data(timeout=0.5)
            for expected in self.RECORDS[1:]:
                c.send(bytes.fromhex("7D 40 C1"))
                self.assertEqual(bytes.fromhex(expected), c.data())

    def test_bad_script_is_refused_at_start(self):
        tmp = tempfile.mkdtemp(prefix="demohost-script-")
        script = os.path.join(tmp, "bad.hex")
        with open(script, "w") as f:
            f.write("F5 C3\nF5 C\n")
        with self.assertRaisesRegex(RuntimeError, "did not start"):
            Host(DEMOHOST, "--script", script)


class LineModeAndSscp(unittest.TestCase):
    def test_nvt_login_then_3270(self):
        with Host(DEMOHOST, "--nvt", "--no-tn3270e") as h, Client(h.port) as c:
            c.wait(lambda: b"login: " in c.nvt, what="login prompt")
            self.assertFalse(c.ready)
            self.assertTrue(c.nvt.startswith(b"Pelko demo host\r\n"), c.nvt)
            c.send_line("")
            c.wait(lambda: c.nvt.count(b"login: ") == 2, what="prompt again")
            c.send_line("alice")
            c.wait(lambda: c.ready, what="3270 mode")
            self.assertIn(b"Welcome, ALICE.", c.nvt)
            logon = c.data()
            self.assertEqual(0xF5, logon[0])
            # The line-mode name is already in the user id field.
            self.assertIn("Userid   ===>ALICE", screen_text(logon).replace("\x00", ""))

    def test_sscp_screen_before_the_bind(self):
        with Host(DEMOHOST, "--sscp") as h, \
                Client(h.port, tn3270e=True, terminal="IBM-3278-2") as c:
            c.wait(lambda: c.ready, what="TN3270E")
            self.assertEqual(bytes([0, 2, 4]), c.agreed)
            header, data = c.record()
            self.assertEqual(7, header[0])          # SSCP-LU-DATA
            self.assertIn("ENTER LOGON", data.decode("cp037"))
            # The whole input is the command: the screen's own text sent back with it is refused.
            c.send(ebcdic("ENTER LOGON TO START A SESSION:LOGON"), bytes([7, 0, 0, 0, 0]))
            header, refusal = c.record()
            self.assertEqual(7, header[0])
            self.assertIn("INVALID COMMAND", refusal.decode("cp037"))
            c.send(ebcdic("LOGON"), bytes([7, 0, 0, 0, 0]))
            header, bind = c.record()
            self.assertEqual(3, header[0])          # BIND-IMAGE
            self.assertEqual(0x31, bind[0])
            self.assertEqual([24, 80, 24, 80], list(bind[21:25]))
            header, logon = c.record()
            self.assertEqual((0, 0x02), (header[0], header[2]))   # asks for a response
            self.assertIn("LOGON", screen_text(logon))
            self.assertIn("SSCP-LU input 'LOGON'", h.log_text())

    def test_unsupported_device_type_rejected(self):
        with Host(DEMOHOST) as h, Client(h.port, tn3270e=True, terminal="IBM-3287-1") as c:
            c.wait(lambda: c.rejected is not None, what="REJECT")
            self.assertEqual(4, c.rejected)


class HostActions(unittest.TestCase):
    def test_pcprint_and_pcexec_fields(self):
        with Host(DEMOHOST, "--start", "ready", "--inbound-log", os.devnull) as h:
            c, ready = at_ready(h.port)
            with c:
                for verb, kind in (("PCPRINT", 0x00), ("PCEXEC", 0x98)):
                    text = f"Hello from {verb}"
                    command(c, ready, f"{verb} {text}")
                    field = c.data()
                    t = ebcdic(text)
                    self.assertEqual(bytes([0xF3, 0, 7 + len(t), 0x0F, 0x1F, 0, 0, kind]) + t,
                                     field)
                    ready = c.data()
                    self.assertIn("PC print sent" if kind == 0 else "Remote execution sent",
                                  screen_text(ready))
                    c.send(b"\x6b")     # the terminal's acknowledgement is swallowed
                    with self.assertRaises(TimeoutError):
                        c.data(timeout=0.3)
                self.assertNotIn("malformed", h.log_text())

    def test_session_manager_signature(self):
        with Host(DEMOHOST, "--start", "ready") as h:
            c, ready = at_ready(h.port)
            with c:
                command(c, ready, "SESSMGR")
                r = c.data()
                self.assertEqual(0xF5, r[0])
                self.assertEqual(bytes.fromhex("40 11 40 40 1D 6C D5 C5 E3 E2 D7 E8"), r[1:13])
                self.assertEqual("DEMOHOST", r[54:70].decode("cp037").strip())
                self.assertEqual(bytes([0xF1, 0xC2]), c.data())   # keyboard restore
                c.send(enter(0))
                self.assertIn("PRIMARY OPTION MENU", screen_text(c.data()))


class Shutdown(unittest.TestCase):
    def test_sigterm_closes_sessions_and_exits_zero(self):
        h = Host(DEMOHOST, "--start", "ready")
        try:
            c, _ = at_ready(h.port)
            with c:
                h.proc.send_signal(signal.SIGTERM)
                self.assertEqual(0, h.proc.wait(5))
                with self.assertRaises(Closed):
                    c.data(timeout=5)
            self.assertIn("shutting down, 1 session(s) open", h.log_text())
            self.assertIn("closed (shutdown)", h.log_text())
        finally:
            h.stop()


if __name__ == "__main__":
    DEMOHOST = sys.argv.pop(1)
    unittest.main()

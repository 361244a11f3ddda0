"""`pelko connect --send` against the demo host: logging on and moving through the panels with
typed text and PF keys, the screens it prints, what Attn puts on the wire, the faults that stop a
run, and the --stdin protocol that programs drive it with.

usage: test_send.py PELKO DEMOHOST"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "demohost"))
from harness import Host  # noqa: E402

PELKO = None
DEMOHOST = None
PASSWORD = "s3cret"
LOGON = "demo{Tab}" + PASSWORD + "{Enter}"


def pelko(port, *args, stdin=None, timeout=60):
    return subprocess.run([PELKO, "connect", f"127.0.0.1:{port}", *args], input=stdin,
                          capture_output=True, text=True, timeout=timeout)


def reports(stdout):
    """The screen reports of --print-each: 24 rows, cursor, status, messages; blank-separated."""
    return [block.split("\n") for block in stdout.rstrip("\n").split("\n\n")]


def ebcdic_hex(text):
    return " ".join(f"{b:02X}" for b in text.encode("cp037"))


def sent_records(trace_path):
    """The data of every Sent record of a trace file."""
    with open(trace_path, "rb") as f:
        data = f.read()
    (header,) = struct.unpack_from("<H", data, 0)
    at = 2 + header
    out = []
    while at + 11 <= len(data):
        kind = data[at] & 0x7F
        (length,) = struct.unpack_from("<H", data, at + 9)
        at += 11
        if kind == 7 and length == 0xFFFF:
            (length,) = struct.unpack_from("<I", data, at)
            at += 4
        if kind == 3:
            out.append(data[at:at + length])
        at += length
    return out


class SendTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelko-keys-")
        self.inbound = os.path.join(self.work, "inbound.log")
        self.host = Host(DEMOHOST, "--inbound-log", self.inbound)
        self.addCleanup(self.host.stop)

    def inbound_lines(self):
        with open(self.inbound) as f:
            return f.read().splitlines()

    def test_logs_on_moves_through_the_menus_and_back(self):
        r = pelko(self.host.port, "--send", LOGON, "--send", "3{Enter}", "--send", "{PF3}",
                  "--send", "{PF3}", "--print-each")
        self.assertEqual(r.returncode, 0, r.stderr)
        shots = reports(r.stdout)
        self.assertEqual(len(shots), 4, r.stdout)
        for shot in shots:
            self.assertEqual(len(shot[0]), 80)
            self.assertEqual(shot[25], "status UNLOCKED")
        menu, dslist, back, logoff = shots
        self.assertTrue(menu[0].startswith(" PELKO DEMO PRIMARY OPTION MENU"), menu[0])
        self.assertEqual(menu[0].rstrip()[-4:], "DEMO", "the user id the host took")
        self.assertEqual(menu[24], "cursor 2 14", "in the option field")
        self.assertTrue(dslist[0].startswith(" DSLIST - Data Sets in "), dslist[0])
        self.assertIn("Row 1 of ", dslist[0])
        self.assertIn("B browse  E edit  PF3 back", dslist[23])
        self.assertEqual(back[:24], menu[:24])
        self.assertIn("LOGON", logoff[0])
        self.assertIn("Logged off", logoff[22])
        self.assertIn("Userid   ===> DEMO", logoff[6])
        # The password went to the host in its non-display field and nowhere else.
        self.assertIn(ebcdic_hex(PASSWORD), "\n".join(self.inbound_lines()))
        self.assertNotIn(PASSWORD, r.stdout + r.stderr)
        self.assertIn("logon DEMO", self.host.log_text())

    def test_a_browse_round_trip_with_paging_keys(self):
        r = pelko(self.host.port, "--send", LOGON,
                  "--send", "1{Tab}demo.text.data{Enter}", "--send", "{PF8}", "--print-each")
        self.assertEqual(r.returncode, 0, r.stderr)
        _, browse, paged = reports(r.stdout)
        self.assertTrue(browse[0].startswith(" BROWSE    DEMO.TEXT.DATA"), browse[0])
        self.assertIn("Line 00000000", browse[0])
        self.assertIn("Line 00000020", paged[0], "PF8 moved one page of 20 lines")

    def test_faulty_keys_are_refused_before_connecting(self):
        for keys, message in (("ab{Bogus}", "--send 2: unknown key name 'Bogus' at character 3"),
                              ("{Enter", "has no closing '}'"),
                              ("a}", "unmatched '}'")):
            r = pelko(self.host.port, "--send", "{Clear}", "--send", keys)
            self.assertEqual(r.returncode, 2, keys)
            self.assertIn(message, r.stderr, keys)
            self.assertEqual(r.stdout, "", keys)
        self.assertNotIn("3270 mode", self.host.log_text(), "nothing connected")

    def test_a_locked_keyboard_stops_the_run(self):
        # Typing on the protected title line is an operator error; the next key meets it.
        r = pelko(self.host.port, "--send", LOGON, "--send", "{Up}xy{Enter}")
        self.assertEqual(r.returncode, 1)
        self.assertIn("--send 2: key 3 met a locked keyboard (PROTECTED)", r.stderr)
        self.assertIn("status PROTECTED", r.stdout)
        before = len(self.inbound_lines())
        # Reset is immediate, as its key is, and clears the error.
        r = pelko(self.host.port, "--send", LOGON, "--send", "{Up}x{Reset}{Down}6{Enter}")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(" READY ", r.stdout)
        self.assertGreater(len(self.inbound_lines()), before)

    def test_a_character_without_a_host_byte_is_refused(self):
        # Code page 037 has no euro sign: typing it is an operator error, so the Enter after it
        # meets a locked keyboard and nothing of the line reaches the host.
        r = pelko(self.host.port, "--send", LOGON, "--send", "6{Enter}",
                  "--send", "TIME€{Enter}")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("--send 3: key 6 met a locked keyboard (PROTECTED)", r.stderr)
        self.assertIn("status PROTECTED", r.stdout)
        self.assertNotIn(ebcdic_hex("TIME"), "\n".join(self.inbound_lines()))

    def test_selection_copy_and_paste_keys(self):
        # The word typed into the user id field is selected, copied, and pasted into the
        # password field; the paste marks that field modified, so both go to the host.
        r = pelko(self.host.port, "--send", "demo{Left}{SelectWord}{Copy}{Tab}{Paste}{Enter}")
        self.assertEqual(r.returncode, 0, r.stderr)
        record = self.inbound_lines()[-1]
        self.assertEqual(record.count(ebcdic_hex("demo")), 2, record)
        # A selection of the whole screen pasted field by field from the first input field:
        # the screen's first row goes into the user id field, as much as it holds.
        r = pelko(self.host.port, "--send", "{SelectAll}{CopyFields}{Home}{PasteField}{Enter}")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(ebcdic_hex("PELKO D"), self.inbound_lines()[-1])

    def test_a_host_that_keeps_the_keyboard_locked_ends_in_time(self):
        # The demo host does not answer SysReq (IAC AO) in plain TN3270.
        r = pelko(self.host.port, "--timeout", "1", "--send", LOGON, "--send", "{SysReq}")
        self.assertEqual(r.returncode, 5)
        self.assertIn("--send 2: the host did not restore the keyboard within the timeout",
                      r.stderr)
        self.assertIn("status SYSLOCK", r.stdout)

    def test_attn_goes_out_as_a_telnet_command(self):
        # TN3270E takes an interrupt; plain TN3270 a break, at the default attention method.
        for args, command in ((["--tn3270e"], b"\xff\xf4"), ([], b"\xff\xf3")):
            trace = os.path.join(self.work, "attn.trc")
            if os.path.exists(trace):
                os.remove(trace)
            r = pelko(self.host.port, *args, "--trace", trace, "--send", LOGON,
                      "--send", "{Attn}")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("IKJ56400A ATTENTION", r.stdout)
            sent = sent_records(trace)
            logon = max(i for i, s in enumerate(sent) if PASSWORD.encode("cp037") in s)
            self.assertIn(command, sent[logon + 1:], args)
            last_inbound = [l for l in self.inbound_lines() if l != "00"][-1]
            self.assertTrue(last_inbound.startswith("7D "), "no AID record for Attn")

    def test_sscp_lu_logon_sends_only_what_was_typed(self):
        """A USS logon screen: the host takes the whole input as its command, so the session must
        send the typed characters and nothing of the host's own text."""
        host = Host(DEMOHOST, "--sscp")
        self.addCleanup(host.stop)
        r = pelko(host.port, "--tn3270e", "--send", "LOGON{Enter}", "--print-each")
        self.assertEqual(r.returncode, 0, r.stderr + r.stdout)
        self.assertIn("SSCP-LU input 'LOGON'", host.log_text())
        self.assertNotIn("refused", host.log_text())
        self.assertIn("LOGON", reports(r.stdout)[-1][0], "the LU-LU session's logon panel")

    def test_stdin_lines_answer_ok_or_error(self):
        lines = "6{Enter}\n{Nope}\nTIME{Enter}\n"
        r = pelko(self.host.port, "--send", LOGON, "--stdin", stdin=lines)
        self.assertEqual(r.returncode, 0, r.stderr)
        out = r.stdout.split("\n")
        self.assertEqual(out[:4], ["ok", "ok", "error unknown key name 'Nope' at character 1",
                                   "ok"])
        # At the end of the input the last screen is shown.
        self.assertIn("IKJ56650I TIME-", r.stdout)
        self.assertIn("status UNLOCKED", out[4 + 25])


if __name__ == "__main__":
    PELKO = sys.argv.pop(1)
    DEMOHOST = sys.argv.pop(1)
    unittest.main()

"""End-to-end checks of the demo host against s3270, a client written elsewhere.

Run by ctest with the demo host binary as the first argument."""
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import Host, S3270  # noqa: E402

DEMOHOST = None


def ready_session(host, *args):
    s = S3270(*args)
    s(f"Connect(127.0.0.1:{host.port})")
    s("Wait(10,InputField)")
    return s


class Navigation(unittest.TestCase):
    def test_logon_errors_menu_and_panels(self):
        with Host(DEMOHOST) as h, ready_session(h, "-model", "3279-2") as s:
            self.assertIn("Userid   ===>", s.text())
            s("Enter()")
            s("Wait(5,InputField)")
            self.assertIn("IKJ56700A ENTER USERID", s.text())
            s("String(demo)")
            s("Enter()")
            s("Wait(5,InputField)")
            self.assertIn("ENTER PASSWORD FOR DEMO", s.text())
            s("String(secret)")
            # The password field does not show what was typed.
            self.assertNotIn("secret", s.text())
            s("Enter()")
            s("Wait(5,InputField)")
            self.assertIn("PRIMARY OPTION MENU", s.text())
            s("String(9)")
            s("Enter()")
            s("Wait(5,InputField)")
            self.assertIn("Invalid option 9", s.text())
            s("String(3)")
            s("Enter()")
            s("Wait(5,InputField)")
            self.assertIn("DEMO.TEXT.DATA", s.text())
            # B on the line of DEMO.TEXT.DATA (sorted: JCL, README, TEXT).
            screen = s.screen()
            row = next(i for i, l in enumerate(screen) if "DEMO.TEXT.DATA" in l)
            s(f"MoveCursor({row},1)")
            s("String(b)")
            s("Enter()")
            s("Wait(5,InputField)")
            text = s.text()
            self.assertIn("BROWSE    DEMO.TEXT.DATA", text)
            self.assertIn("Line 1 of the sample", text)
            s("PF(8)")
            s("Wait(5,InputField)")
            self.assertNotIn("Line 1 of the sample", s.text())
            self.assertIn("Line 21 of the sample", s.text())
            s("PF(7)")
            s("Wait(5,InputField)")
            self.assertIn("Line 1 of the sample", s.text())
            s("PF(3)")
            s("Wait(5,InputField)")
            self.assertIn("PRIMARY OPTION MENU", s.text())
            s("PA(1)")
            s("Wait(5,InputField)")
            self.assertIn("PA1 pressed", s.text())
            s("Clear()")
            s("Wait(5,InputField)")
            self.assertNotIn("PA1 pressed", s.text())
            s("PF(3)")
            s("Wait(5,InputField)")
            self.assertIn("Logged off", s.text())

    def test_edit_saves_changed_line(self):
        with Host(DEMOHOST) as h, ready_session(h) as s:
            s("String(demo)"); s("Tab()"); s("String(pw)"); s("Enter()"); s("Wait(5,InputField)")
            s("String(2)"); s("Tab()"); s("String(demo.readme)"); s("Enter()")
            s("Wait(5,InputField)")
            screen = s.screen()
            self.assertIn("EDIT       DEMO.README", screen[0])
            self.assertIn("Columns 00001", screen[0])
            row = next(i for i, l in enumerate(screen) if "000100" in l)
            s(f"MoveCursor({row},8)"); s("EraseEOF()"); s('String("CHANGED BY THE TEST")')
            s("PF(3)"); s("Wait(5,InputField)")
            self.assertIn("DEMO.README saved", s.text())
            with open(os.path.join(h.files, "DEMO.README"), "rb") as f:
                data = f.read()
            self.assertTrue(data.startswith(
                "CHANGED BY THE TEST".encode("cp037") + b"\x15"), data[:40])

    def test_ready_commands(self):
        with Host(DEMOHOST, "--start", "ready") as h, ready_session(h) as s:
            self.assertIn("READY", s.text())
            s("String(bogus)"); s("Enter()"); s("Wait(5,InputField)")
            self.assertIn("COMMAND BOGUS NOT FOUND", s.text())
            s('String("ind$file get no.such.set ascii crlf")'); s("Enter()"); s("Wait(5,InputField)")
            self.assertIn("data set NO.SUCH.SET not found", s.text())
            s('String("ind$file fetch x")'); s("Enter()"); s("Wait(5,InputField)")
            self.assertIn("unknown direction fetch", s.text())


class TestScreens(unittest.TestCase):
    def test_every_order_is_accepted(self):
        with Host(DEMOHOST, "--start", "ready") as h, ready_session(h, "-model", "3279-2") as s:
            s("String(test)"); s("Enter()"); s("Wait(5,InputField)")
            screen = s.screen()
            self.assertIn("ORDERS AND ATTRIBUTES TEST SCREEN", screen[0])
            self.assertIn(" Blue     Red      Pink ", screen[2])
            # RA filled with '*' up to column 40; EUA erased the field's text; PT moved the
            # text into the two input fields; GE characters took positions.
            utf8 = [l.encode("latin-1").decode("utf-8") for l in screen]
            self.assertEqual("\u250c\u2500\u2510\u2502\u2514\u2500\u2518\u2502",
                             utf8[9][11:19])
            self.assertEqual("*" * 29 + "\u2500" * 20, utf8[10][11:60])
            self.assertNotIn("THIS TEXT IS ERASED", "\n".join(screen))
            self.assertEqual("TAB1", screen[14][11:15])
            self.assertEqual("TAB2", screen[14][23:27])
            self.assertIn("BRIGHT", screen[16])
            self.assertNotIn("SECRET", screen[16])
            # The cursor waits in the numeric field.
            self.assertIn(" 24 80 12 11 ", s.status)
            s("PF(3)"); s("Wait(5,InputField)")
            self.assertIn("PRIMARY OPTION MENU", s.text())
            s("String(s)"); s("Enter()"); s("Wait(5,InputField)")
            # The signature field is non-display (attribute 0x6C): its text does not show.
            screen = s.screen()
            self.assertEqual("", screen[0].strip())
            self.assertIn("1  TSO       Pelko demo host TSO", screen[3])


class Transfers(unittest.TestCase):
    def roundtrip(self, host_args, put, get, content, client_args=()):
        with Host(DEMOHOST, "--start", "ready", *host_args) as h, \
                ready_session(h, *client_args) as s, tempfile.TemporaryDirectory() as d:
            up, down = os.path.join(d, "up"), os.path.join(d, "down")
            with open(up, "wb") as f:
                f.write(content)
            s(f"Transfer(Direction=send,LocalFile={up},{put})")
            self.assertIn("TRANS03 File transfer complete", s.text(), h.log_text())
            s(f"Transfer(Direction=receive,LocalFile={down},Exist=replace,{get})")
            self.assertIn("TRANS03 File transfer complete", s.text(), h.log_text())
            with open(down, "rb") as f:
                got = f.read()
            self.assertEqual(content, got)
            return h, {n: open(os.path.join(h.files, n), "rb").read()
                       for n in os.listdir(h.files)}

    def test_text_tso_is_stored_as_ebcdic_records(self):
        text = b"first line\nZweite Zeile 0123456789\n\nlast line with $#@ signs\n"
        _, files = self.roundtrip(
            (), "HostFile=user.text,Host=tso,Mode=ascii,Cr=remove",
            "HostFile=user.text,Host=tso,Mode=ascii,Cr=add", text, ("-codepage", "37"))
        expected = b"".join(l.encode("cp037") + b"\x15" for l in text.decode().splitlines())
        self.assertEqual(expected, files["USER.TEXT"])

    def test_text_cms_form(self):
        text = "".join(f"record {i:05d} {'x' * (i % 70)}\n" for i in range(3000)).encode()
        self.roundtrip((), '"HostFile=profile exec a",Host=vm,Mode=ascii,Cr=remove',
                       '"HostFile=profile exec a",Host=vm,Mode=ascii,Cr=add', text,
                       ("-codepage", "37"))

    def test_binary_tso_and_cms_keep_every_byte(self):
        data = bytes(random.Random(7).randrange(256) for _ in range(100_000)) + b"\xff" * 300
        for host, name in (("tso", "bin.data"), ("vm", 'bin data a')):
            with self.subTest(host=host):
                _, files = self.roundtrip((), f'"HostFile={name}",Host={host},Mode=binary',
                                          f'"HostFile={name}",Host={host},Mode=binary', data)
                self.assertEqual(data, files["BIN.DATA"])

    def test_small_block_size(self):
        data = bytes(range(256)) * 40
        self.roundtrip((), "HostFile=small.bin,Host=tso,Mode=binary,BufferSize=256",
                       "HostFile=small.bin,Host=tso,Mode=binary,BufferSize=256", data,
                       ("-xrm", "s3270.ftBufferSize: 256"))


class Tn3270e(unittest.TestCase):
    def test_named_lu_in_use_and_unknown(self):
        with Host(DEMOHOST, "--lus", "4") as h:
            with S3270() as first:
                first(f"Connect(LU0002@127.0.0.1:{h.port})")
                first("Wait(10,InputField)")
                self.assertIn("TN3270E LU LU0002", h.log_text())
                with S3270() as second:
                    second(f"Connect(LU0002@127.0.0.1:{h.port})", check=False)
                    second("Wait(5,Disconnect)", check=False)
                    self.assertIn("rejected, reason 1", h.log_text())
                with S3270() as third:
                    third(f"Connect(NOSUCH@127.0.0.1:{h.port})", check=False)
                    third("Wait(5,Disconnect)", check=False)
                    self.assertIn("rejected, reason 3", h.log_text())
            # The LU is free again once its session ends.
            with S3270() as again:
                again(f"Connect(LU0002@127.0.0.1:{h.port})")
                again("Wait(10,InputField)")
                self.assertEqual(2, h.log_text().count("TN3270E LU LU0002"))


if __name__ == "__main__":
    DEMOHOST = sys.argv.pop(1)
    unittest.main()

"""`pelko transfer` against the demo host, side by side with s3270 (a client written elsewhere):
both must get the same files from the same host for the same request, and leave the same data
sets there. Also the CUT mode against the host's own coder, and the faults that must leave the
PC's old file as it was.

Run by ctest with the pelko and demo host binaries as arguments."""
import os
import pty
import random
import resource
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "demohost"))
from harness import Host, S3270  # noqa: E402

PELKO = None
DEMOHOST = None


WORK = tempfile.mkdtemp(prefix="pelko-transfer-log-")  # where pelko writes transfer.log


def pelko(*args, preexec_fn=None, timeout=120):
    p = subprocess.run([PELKO, "transfer", *args], capture_output=True, timeout=timeout,
                       preexec_fn=preexec_fn, cwd=WORK)
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def text_content(lines=400):
    """Windows-1252 text with CR LF line ends: printable ASCII and the upper half."""
    rnd = random.Random(lines)
    chars = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x100)]
    body = "\r\n".join("".join(rnd.choice(chars) for _ in range(rnd.randrange(0, 120)))
                       for _ in range(lines))
    return (body + "\r\n").encode("cp1252")


def binary_content(n=70000):
    rnd = random.Random(n)
    return bytes(range(256)) * 4 + bytes(rnd.randrange(256) for _ in range(n)) + b"\xff" * 300


class S3270Client:
    def __init__(self, host, block):
        # Host code page 037, as the demo host's data sets are written.
        self.s = S3270("-codepage", "37", "-xrm", f"s3270.ftBufferSize: {block}")
        self.s(f"Connect(127.0.0.1:{host.port})")
        self.s("Wait(10,InputField)")
        self.block = block

    def put(self, local, host_file, text, cms, append=False):
        mode = "Mode=ascii,Cr=remove" if text else "Mode=binary"
        self.s(f'Transfer(Direction=send,LocalFile={local},"HostFile={host_file}",'
               f'Host={"vm" if cms else "tso"},{mode},BufferSize={self.block}'
               f'{",Exist=append" if append else ""})')
        return self.s.text()

    def get(self, local, host_file, text, cms, append=False):
        mode = "Mode=ascii,Cr=add" if text else "Mode=binary"
        self.s(f'Transfer(Direction=receive,LocalFile={local},"HostFile={host_file}",'
               f'Host={"vm" if cms else "tso"},{mode},BufferSize={self.block},'
               f'Exist={"append" if append else "replace"})')
        return self.s.text()

    def close(self):
        self.s.close()


def s3270_local(pc_bytes, text):
    """The file s3270 reads or writes for the PC file pelko reads or writes: in this locale's
    UTF-8, with LF line ends, for text."""
    if not text:
        return pc_bytes
    return pc_bytes.decode("cp1252").replace("\r\n", "\n").encode("utf-8")


class DftAgainstS3270(unittest.TestCase):
    def test_both_ways_every_block_size_text_and_binary_tso_and_cms(self):
        for block in (2500, 16384, 32000):
            with Host(DEMOHOST, "--start", "ready") as h, tempfile.TemporaryDirectory() as d:
                s = S3270Client(h, block)
                try:
                    for text in (False, True):
                        for cms in (False, True):
                            with self.subTest(block=block, text=text, cms=cms):
                                self.roundtrip(h, s, d, block, text, cms)
                finally:
                    s.close()
                    s.s.proc.stdin.close()
                    s.s.proc.stdout.close()

    def roundtrip(self, h, s, d, block, text, cms):
        tag = f"{block}{'t' if text else 'b'}{'c' if cms else 's'}"
        content = text_content() if text else binary_content()
        pc = os.path.join(d, f"pc{tag}")
        with open(pc, "wb") as f:
            f.write(content)
        theirs = os.path.join(d, f"s3{tag}")
        with open(theirs, "wb") as f:
            f.write(s3270_local(content, text))
        name_p = f"p{tag} data a" if cms else f"p{tag}.data"
        name_s = f"s{tag} data a" if cms else f"s{tag}.data"
        set_p, set_s = f"P{tag.upper()}.DATA", f"S{tag.upper()}.DATA"
        common = ["--block-size", str(block), "--text" if text else "--binary"]
        if cms:
            common.append("--cms")

        rc, out, err = pelko("put", f"127.0.0.1:{h.port}", pc, name_p, *common)
        self.assertEqual(0, rc, err + h.log_text())
        self.assertIn(f"File transfer complete - {len(content)} bytes", out)
        self.assertIn("TRANS03 File transfer complete", s.put(theirs, name_s, text, cms))
        host_p = read(os.path.join(h.files, set_p))
        self.assertEqual(read(os.path.join(h.files, set_s)), host_p)
        if not text:
            self.assertEqual(content, host_p)

        down_p, down_s = pc + ".down", theirs + ".down"
        rc, out, err = pelko("get", f"127.0.0.1:{h.port}", down_p, name_p, *common)
        self.assertEqual(0, rc, err + h.log_text())
        self.assertIn("TRANS03 File transfer complete", s.get(down_s, name_p, text, cms))
        mine = read(down_p)
        self.assertEqual(s3270_local(mine, text), read(down_s))
        self.assertEqual(content, mine)

        # Append, both ways: to the host's data set and to the PC's file.
        rc, _, err = pelko("put", f"127.0.0.1:{h.port}", pc, name_p, "--append", *common)
        self.assertEqual(0, rc, err)
        s.put(theirs, name_s, text, cms, append=True)
        host_p = read(os.path.join(h.files, set_p))
        self.assertEqual(read(os.path.join(h.files, set_s)), host_p)
        rc, _, err = pelko("get", f"127.0.0.1:{h.port}", down_p, name_s, "--append", *common)
        self.assertEqual(0, rc, err)
        s.get(down_s, name_s, text, cms, append=True)
        mine = read(down_p)
        self.assertEqual(content * 3, mine)
        self.assertEqual(s3270_local(mine, text), read(down_s))


class Cut(unittest.TestCase):
    def test_every_byte_value_both_ways_against_the_hosts_coder(self):
        data = bytes(range(256)) * 20 + bytes(random.Random(3).randrange(256) for _ in range(5000))
        with Host(DEMOHOST, "--start", "ready", "--cut") as h, tempfile.TemporaryDirectory() as d:
            up, down = os.path.join(d, "up"), os.path.join(d, "down")
            with open(up, "wb") as f:
                f.write(data)
            rc, out, err = pelko("put", f"127.0.0.1:{h.port}", up, "cut.bin", "--binary", "--cut")
            self.assertEqual(0, rc, err + h.log_text())
            self.assertIn(f"File transfer complete - {len(data)} bytes", out)
            self.assertIn("CUT", h.log_text())
            # The host decoded what pelko encoded.
            self.assertEqual(data, read(os.path.join(h.files, "CUT.BIN")))
            rc, out, err = pelko("get", f"127.0.0.1:{h.port}", down, "cut.bin", "--binary", "--cut")
            self.assertEqual(0, rc, err + h.log_text())
            # pelko decoded what the host encoded.
            self.assertEqual(data, read(down))
            # (s3270 cannot be the reference here: it refuses the demo host's CUT screens,
            # "input field too small".)

    def test_text_both_ways_as_structured_fields_carry_it(self):
        """Text crosses in the host program's own text in both modes: the data set a CUT upload
        stores is the one a DFT upload stores, and the file a CUT download writes is the one a
        DFT download writes."""
        content = text_content(60)
        with tempfile.TemporaryDirectory() as d:
            up = os.path.join(d, "up")
            with open(up, "wb") as f:
                f.write(content)
            stored, got = {}, {}
            for mode in ("cut", "dft"):
                with Host(DEMOHOST, "--start", "ready", *(["--cut"] if mode == "cut" else [])) as h:
                    down = os.path.join(d, f"down.{mode}")
                    extra = ["--cut"] if mode == "cut" else []
                    self.assertEqual(0, pelko("put", f"127.0.0.1:{h.port}", up, "t.txt", *extra)[0])
                    stored[mode] = read(os.path.join(h.files, "T.TXT"))
                    self.assertEqual(0, pelko("get", f"127.0.0.1:{h.port}", down, "t.txt",
                                              *extra)[0])
                    got[mode] = read(down)
            self.assertEqual(stored["dft"], stored["cut"])
            self.assertEqual(got["dft"], got["cut"])
            self.assertEqual(content, got["cut"])


class Faults(unittest.TestCase):
    """Each leaves the old PC file as it was, leaves nothing beside it, and reports failure."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pelko-transfer-")
        self.old = os.path.join(self.dir, "keep.bin")
        with open(self.old, "wb") as f:
            f.write(b"the old file")

    def tearDown(self):
        for n in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, n))
        os.rmdir(self.dir)

    def assert_old_file_alone(self):
        self.assertEqual(b"the old file", read(self.old))
        self.assertEqual(["keep.bin"], sorted(n for n in os.listdir(self.dir)
                                               if n != "transfer.log"))

    def big_data_set(self, h, name, size):
        with open(os.path.join(h.files, name), "wb") as f:
            f.write(os.urandom(size))

    def test_host_error_screen(self):
        with Host(DEMOHOST, "--start", "ready") as h:
            rc, out, err = pelko("get", f"127.0.0.1:{h.port}", self.old, "no.such.set", "--binary")
            self.assertEqual(1, rc, out + err)
            self.assertIn("NO.SUCH.SET not found", err)
            self.assert_old_file_alone()

    def test_full_disk(self):
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (50000, 50000))

        with Host(DEMOHOST, "--start", "ready") as h:
            self.big_data_set(h, "BIG.BIN", 300000)
            rc, out, err = pelko("get", f"127.0.0.1:{h.port}", self.old, "big.bin", "--binary",
                                 preexec_fn=small_files)
            self.assertEqual(1, rc, out + err)
            self.assertIn("File too large", err)
            # The host was told: its own log says the terminal could not store the data (it
            # writes that once the exchange with pelko is over).
            deadline = time.time() + 10
            while "could not store the data" not in h.log_text() and time.time() < deadline:
                time.sleep(0.02)
            self.assertIn("could not store the data", h.log_text())
            self.assert_old_file_alone()

    def test_dropped_connection(self):
        with Host(DEMOHOST, "--start", "ready") as h:
            self.big_data_set(h, "HUGE.BIN", 40_000_000)
            p = subprocess.Popen([PELKO, "transfer", "get", f"127.0.0.1:{h.port}", self.old,
                                  "huge.bin", "--binary", "--block-size", "2500"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=WORK)
            deadline = time.time() + 30
            while time.time() < deadline and not any(".pko$" in n for n in os.listdir(self.dir)):
                time.sleep(0.005)
            self.assertTrue(any(".pko$" in n for n in os.listdir(self.dir)))
            h.proc.kill()
            out, err = p.communicate(timeout=60)
            self.assertEqual(3, p.returncode, out + err)
            self.assertIn(b"connection", err)
            self.assert_old_file_alone()

    def test_progress_line_on_a_terminal(self):
        with Host(DEMOHOST, "--start", "ready") as h:
            self.big_data_set(h, "MID.BIN", 3_000_000)
            master, slave = pty.openpty()
            p = subprocess.Popen([PELKO, "transfer", "get", f"127.0.0.1:{h.port}",
                                  os.path.join(self.dir, "mid.bin"), "mid.bin", "--binary"],
                                 stdout=subprocess.PIPE, stderr=slave, cwd=WORK)
            os.close(slave)
            seen = b""
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
            p.wait(60)
            os.close(master)
            self.assertEqual(0, p.returncode)
            self.assertIn(b"\rBytes transferred = ", seen)
            os.remove(os.path.join(self.dir, "mid.bin"))


if __name__ == "__main__":
    PELKO, DEMOHOST = sys.argv[1], sys.argv[2]
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        import shutil
        shutil.rmtree(WORK, ignore_errors=True)

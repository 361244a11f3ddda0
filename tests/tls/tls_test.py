"""Encrypted sessions end to end: a test CA and host certificates made with openssl, the demo host
serving TLS from the first byte and by START_TLS, `pelko connect` and `pelko start` reaching it,
s3270 reaching the same host (an independent check of the server side), stunnel in front of the
plain demo host and `openssl s_server` (independent checks of the client side), and the refusals:
each gives its message and sends no telnet byte.

usage: tls_test.py PELKO DEMOHOST DIST"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "demohost"))
import certs  # noqa: E402
from harness import Host, S3270  # noqa: E402

PELKO = DEMOHOST = DIST = None
CERTS = None
TMP = None
LOGON = "PELKO DEMO HOST ------------------ LOGON"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, proc, deadline=10):
    end = time.time() + deadline
    while time.time() < end:
        if proc.poll() is not None:
            raise RuntimeError("server ended: %r" % proc.returncode)
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    raise RuntimeError("server did not listen on %d" % port)


def connect(*args, timeout=10):
    return subprocess.run([PELKO, "connect", *args, "--timeout", "5"], capture_output=True,
                          text=True, timeout=timeout + 20)


def tls_host(cert="good", *args):
    pem, key = CERTS[cert]
    return Host(DEMOHOST, "--tls-cert", pem, "--tls-key", key, *args)


def trace_records(path):
    with open(path, "rb") as f:
        data = f.read()
    n = struct.unpack("<H", data[:2])[0]
    at, out = 2 + n, []
    while at < len(data):
        kind = data[at]
        length = struct.unpack("<H", data[at + 9:at + 11])[0]
        out.append((kind, data[at + 11:at + 11 + length]))
        at += 11 + length
    return out


class Reach(unittest.TestCase):
    def check_logon(self, run):
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn(LOGON, run.stdout)

    def test_pelko_implicit_and_starttls(self):
        for extra, prefix in (((), "L:"), (("--starttls",), "")):
            with tls_host("good", *extra) as h:
                for tn3270e in ((), ("--tn3270e",)):
                    trace = os.path.join(TMP, "reach.trc")
                    run = connect(f"{prefix}localhost:{h.port}", "--ca-file", CERTS["ca"],
                                  "--trace", trace, *tn3270e)
                    self.check_logon(run)
                    records = trace_records(trace)
                    texts = [d.decode() for k, d in records if k == 6]
                    self.assertTrue(texts and texts[0].startswith("TLS TLSv1.3 "), texts)
                    # Only the telnet stream, as a plain session's trace holds it: every raw
                    # record from the host is telnet, never a TLS record.
                    raw = [d for k, d in records if k == 8]
                    self.assertTrue(raw and all(d[0] == 0xFF or not d.startswith(b"\x16\x03")
                                                for d in raw))
                    # START_TLS and its FOLLOWS in the clear, then DO TN3270E inside TLS.
                    opening = [b"\xff\xfd\x2e", b"\xff\xfa\x2e\x01\xff\xf0"] if extra else []
                    self.assertEqual([d[:6] if d[2] == 0x2E else d[:3] for d in raw[:len(opening) + 1]],
                                     opening + [b"\xff\xfd\x28"])
                self.assertIn("TLS TLSv1.3", h.log_text())

    def test_tls_flag(self):
        with tls_host() as h:
            self.check_logon(connect(f"127.0.0.1:{h.port}", "--tls", "--ca-file", CERTS["ca"]))

    def test_pelko_start_reads_the_ca_file_from_pelko_ini(self):
        place = tempfile.mkdtemp(dir=TMP)
        program = os.path.join(place, "program")
        shutil.copytree(DIST, program)
        with open(os.path.join(program, "pelko.ini"), "w") as f:
            f.write(f"[Pelko]\nTlsCaFile={CERTS['ca']}\n")
        env = dict(os.environ, XDG_RUNTIME_DIR=place, XDG_CONFIG_HOME=place)
        with tls_host() as h:
            run = subprocess.run([PELKO, "start", "--dir", program, f"TN3270S://localhost:{h.port}/"],
                                 capture_output=True, text=True, timeout=60, env=env)
            self.check_logon(run)

    def test_s3270_reaches_the_same_host(self):
        for extra, target in (((), "L:localhost:%d"), (("--starttls",), "localhost:%d")):
            with tls_host("good", *extra) as h, S3270("-cafile", CERTS["ca"]) as s:
                s(f"Connect({target % h.port})")
                s("Wait(10,InputField)")
                self.assertIn(LOGON, s.text())
                self.assertIn("TLS TLSv1", h.log_text())

    def test_stunnel_in_front_of_the_plain_host(self):
        if shutil.which("stunnel4") is None and shutil.which("stunnel") is None:
            self.skipTest("stunnel is not installed")
        with Host(DEMOHOST) as h:
            port = free_port()
            pem, key = CERTS["good"]
            conf = os.path.join(TMP, "stunnel.conf")
            with open(conf, "w") as f:
                f.write(f"foreground = yes\npid =\n[tn3270]\naccept = 127.0.0.1:{port}\n"
                        f"connect = 127.0.0.1:{h.port}\ncert = {pem}\nkey = {key}\n")
            proc = subprocess.Popen([shutil.which("stunnel4") or shutil.which("stunnel"), conf],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for_port(port, proc)
                self.check_logon(connect(f"L:localhost:{port}", "--ca-file", CERTS["ca"]))
            finally:
                proc.terminate()
                proc.wait()


class Refusals(unittest.TestCase):
    def run_refusal(self, cert, use_ca, expect):
        pem, key = CERTS[cert]
        port = free_port()
        proc = subprocess.Popen(["openssl", "s_server", "-quiet", "-naccept", "1", "-accept",
                                 str(port), "-cert", pem, "-key", key], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, stdin=subprocess.PIPE)
        try:
            time.sleep(0.5)
            args = ["--ca-file", CERTS["ca"]] if use_ca else []
            run = connect(f"L:localhost:{port}", *args)
            out, _ = proc.communicate(timeout=10)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual(run.returncode, 3, run.stdout + run.stderr)
        self.assertIn("message Pelko Secure Connection Error: " + expect, run.stdout)
        self.assertIn("status NOTCONNECTED", run.stdout)
        self.assertEqual(out, b"", "the refused session sent data")
        return run

    def test_untrusted_issuer_wrong_name_expired(self):
        cases = (("good", False, 'The certificate of localhost is not trusted: its issuer '
                                 f'"{certs.CA_NAME}" is not a trusted certificate authority.'),
                 ("wrongname", True,
                  'The certificate presented is for "other.example", not for "localhost".'),
                 ("expired", True, "The certificate of localhost expired on 2021-01-01 00:00 UTC."))
        for cert, use_ca, expect in cases:
            with self.subTest(cert=cert):
                run = self.run_refusal(cert, use_ca, expect)
                fp = certs.fingerprint(CERTS[cert][0])
                self.assertIn("--trust " + fp, run.stderr)

    def test_handshake_failure_says_why(self):
        # A server that speaks only TLS 1.1, which this program no longer accepts.
        pem, key = CERTS["good"]
        port = free_port()
        proc = subprocess.Popen(["openssl", "s_server", "-quiet", "-naccept", "1", "-tls1_1",
                                 "-accept", str(port), "-cert", pem, "-key", key],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                stdin=subprocess.PIPE)
        try:
            time.sleep(0.5)
            run = connect(f"L:localhost:{port}", "--ca-file", CERTS["ca"])
        finally:
            proc.kill()
            proc.wait()
        self.assertEqual(run.returncode, 3, run.stdout)
        self.assertIn(f"The secure connection to localhost port {port} failed: the host offers "
                      "no TLS version this program accepts (1.2 or later).", run.stdout)

    def test_plain_telnet_on_the_tls_port(self):
        server = socket.socket()
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        got = bytearray()

        def serve():
            conn, _ = server.accept()
            conn.sendall(b"\xff\xfd\x28")  # DO TN3270E, as a plain server opens
            conn.settimeout(5)
            try:
                while True:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    got.extend(chunk)
            except OSError:
                pass
            conn.close()

        t = threading.Thread(target=serve)
        t.start()
        run = connect(f"L:localhost:{server.getsockname()[1]}")
        t.join(10)
        server.close()
        self.assertEqual(run.returncode, 3, run.stdout)
        self.assertIn("failed: the host answers in plain telnet, not in TLS.", run.stdout)
        # The client hello and nothing else: one TLS record, no telnet answer to the DO.
        self.assertEqual(got[:1], b"\x16")
        self.assertEqual(len(got), 5 + struct.unpack(">H", bytes(got[3:5]))[0])

    def test_a_trusted_fingerprint_then_connects(self):
        with tls_host("selfsigned") as h:
            first = connect(f"L:localhost:{h.port}")
            self.assertEqual(first.returncode, 3)
            line = [l for l in first.stderr.splitlines() if "--trust" in l][0]
            fp = line.rsplit(" ", 1)[1]
            self.assertEqual(fp, certs.fingerprint(CERTS["selfsigned"][0]))
            again = connect(f"L:localhost:{h.port}", "--trust", fp)
            self.assertEqual(again.returncode, 0, again.stdout)
            self.assertIn(LOGON, again.stdout)


if __name__ == "__main__":
    PELKO, DEMOHOST, DIST = sys.argv[1:4]
    del sys.argv[1:4]
    TMP = tempfile.mkdtemp(prefix="pelko-tls-test-")
    try:
        CERTS = certs.make(os.path.join(TMP, "certs"))
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)

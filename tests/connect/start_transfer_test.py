"""`pelko start /M MACRO` moving files with SendFile and ReceiveFile against the demo host: a
binary file of every byte value and a text file go up and come back byte-identical, in DFT mode
and in CUT mode (`demohost --cut`); a data set that does not exist leaves the old PC file as it
was, prints the host's answer and lets the macro go on; on a terminal a progress line shows the
bytes moving. Every status text is in transfer.log.

usage: start_transfer_test.py PELKO DEMOHOST DIST"""
import os
import pty
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "demohost"))
from harness import Host  # noqa: E402

# One transfer after the other, as the generated multiple-transfer macro has them: each returns
# once the host has restored the keyboard.
ROUND_TRIP = r'''Wait(10, Status = "Unlocked")
SendFile("all.bin", "all.bin", "binary")
ReceiveFile("all.bin", "all.back", "binary")
SendFile("lines.txt", "lines.txt", "text")
ReceiveFile("lines.txt", "lines.back", "text")
If Status == "UNLOCKED"
  Exit 4
EndIf
Exit 9
'''

MISSING = r'''Wait(10, Status = "Unlocked")
ReceiveFile("no.such.data", "keep.bin", "binary")
Wait(10, Status = "Unlocked")
Exit 5
'''

BIG = r'''Wait(10, Status = "Unlocked")
SendFile("big.bin", "big.bin", "binary")
Exit 6
'''


class Failure(Exception):
    pass


def check(condition, what, result):
    if not condition:
        raise Failure(what + "\n--- stdout ---\n" + result.stdout + "--- stderr ---\n" +
                      result.stderr + "--- exit %d" % result.returncode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(pelko, directory, env, port, macro):
    return subprocess.run([pelko, "start", "--dir", directory, "/H", "127.0.0.1:%d" % port,
                           "/M", macro], env=env, capture_output=True, text=True, timeout=90)


def round_trip(pelko, demohost, directory, env, mode):
    for name in ("all.back", "lines.back"):
        with open(os.path.join(directory, name), "wb") as f:
            f.write(b"an older copy")
    with Host(demohost, "--start", "ready", *mode) as host:
        r = run(pelko, directory, env, host.port, "trip")
        lines = r.stdout.splitlines()
        check(r.returncode == 4, "the macro went past all four transfers", r)
        sizes = (len(read(os.path.join(directory, "all.bin"))),
                 len(read(os.path.join(directory, "lines.txt"))))
        for title in ("Send File to Host", "Receive File from Host"):
            check("%s: File transfer complete - %d bytes" % (title, sizes[0]) in lines,
                  title + " of the binary file", r)
        check(read(os.path.join(directory, "all.back")) ==
              read(os.path.join(directory, "all.bin")), "the binary file came back", r)
        check(read(os.path.join(directory, "lines.back")) ==
              read(os.path.join(directory, "lines.txt")), "the text file came back", r)


def main():
    pelko, demohost, dist = sys.argv[1:4]
    tmp = tempfile.mkdtemp(prefix="pelko-start-transfer-")
    try:
        directory = os.path.join(tmp, "program")
        shutil.copytree(dist, directory)
        env = dict(os.environ)
        for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
            path = os.path.join(tmp, name.lower())
            os.mkdir(path, 0o700)
            env[name] = path
        for name, text in (("trip.mac", ROUND_TRIP), ("missing.mac", MISSING),
                           ("big.mac", BIG)):
            with open(os.path.join(directory, name), "w", newline="") as f:
                f.write(text.replace("\n", "\r\n"))
        rnd = random.Random(18)
        with open(os.path.join(directory, "all.bin"), "wb") as f:
            f.write(bytes(range(256)) * 8 + bytes(rnd.randrange(256) for _ in range(40000)))
        with open(os.path.join(directory, "lines.txt"), "wb") as f:
            f.write(b"".join(b"line %d of the text: ABC xyz 0123 +-*/\r\n" % i
                             for i in range(500)))
        with open(os.path.join(directory, "big.bin"), "wb") as f:
            f.write(bytes(rnd.randrange(256) for _ in range(3_000_000)))

        round_trip(pelko, demohost, directory, env, [])
        round_trip(pelko, demohost, directory, env, ["--cut"])

        old = b"the old file, which must survive"
        with open(os.path.join(directory, "keep.bin"), "wb") as f:
            f.write(old)
        with Host(demohost, "--start", "ready") as host:
            r = run(pelko, directory, env, host.port, "missing")
            check(r.returncode == 5, "the macro went on after the failed transfer", r)
            check("Receive File from Host: the host answered with a screen instead of starting "
                  "the transfer:" in r.stdout, "the failure", r)
            check("IND$FILE: data set NO.SUCH.DATA not found" in r.stdout, "the host's text", r)
            check(read(os.path.join(directory, "keep.bin")) == old, "the old file is intact", r)
            check(not [n for n in os.listdir(directory) if n.startswith(".")],
                  "no partial file beside it", r)

            log = read(os.path.join(directory, "transfer.log")).decode("latin-1")
            for line in ("Upload all.bin to all.bin", "Download all.bin to all.back",
                         "Download no.such.data to keep.bin",
                         "The host answered with a screen instead of starting the transfer",
                         "Download cancelled at user request"):
                check(" - " + line + "\n" in log, "the log line " + line, r)
            check("Bytes transferred" not in log, "no byte counts in the log", r)

            # Standard error on a terminal: one line that the byte counts overwrite.
            master, slave = pty.openpty()
            p = subprocess.Popen([pelko, "start", "--dir", directory,
                                  "/H", "127.0.0.1:%d" % host.port, "/M", "big"],
                                 env=env, stdout=subprocess.PIPE, stderr=slave)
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
            out = p.communicate(timeout=90)[0].decode("latin-1")
            os.close(master)
            r = subprocess.CompletedProcess(p.args, p.returncode, out, seen.decode("latin-1"))
            check(p.returncode == 6, "the big upload", r)
            check(b"\rBytes transferred = " in seen, "the progress line", r)
            check("Send File to Host: File transfer complete - 3000000 bytes" in out,
                  "the upload's end", r)
    except Failure as e:
        print("FAIL", e)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

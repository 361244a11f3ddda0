#!/usr/bin/env python3
"""`pelko replay` of debug screens (".dbg"): a saved Erase/Write shows its screen; a saved read
command answers nothing; a damaged file is refused with its message and exit status 1.

usage: check_debug_screen.py PELKO
"""
import os
import subprocess
import sys
import tempfile

IDENTIFICATION = b"Pelko Debug V1.00       "


def debug_screen(record, n=None):
    n = len(record) + 2 if n is None else n
    return IDENTIFICATION + bytes([n & 0xFF, n >> 8]) + record + b"\xff\xef"


def ebcdic(text):
    return text.encode("cp037")


def replay(pelko, path):
    run = subprocess.run([pelko, "replay", path], capture_output=True, timeout=30)
    return run.returncode, (run.stdout + run.stderr).decode("utf-8", "replace")


def main():
    pelko = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="pelko-dbg-") as work:
        cases = [
            ("screen", debug_screen(b"\xf5\xc3\x11\x40\x40\x1d\x60" + ebcdic("HELLO FROM A DEBUG SCREEN")),
             0, "HELLO FROM A DEBUG SCREEN", None),
            # Read Modified and Read Buffer: a replayed screen never answers a host.
            ("read", debug_screen(b"\xf6"), 0, "status ", "sent "),
            ("identification", b"Pelko Debug V1.01       " + b"\x04\x00\xf5\xc3\xff\xef", 1,
             "is not a valid Pelko debug file for this version", None),
            ("length past the end", debug_screen(b"\xf5\xc3", n=40), 1,
             "is not a valid Pelko debug file for this version", None),
        ]
        for name, content, status, wanted, unwanted in cases:
            path = os.path.join(work, name.replace(" ", "_") + ".dbg")
            with open(path, "wb") as f:
                f.write(content)
            code, output = replay(pelko, path)
            if code != status or wanted not in output or (unwanted and unwanted in output):
                failures.append(f"{name}: exit {code} (wanted {status}), output:\n{output}")
    print("\n".join(failures) if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

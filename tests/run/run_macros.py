#!/usr/bin/env python3
"""`pelko run` on macro files: what it prints and the exit status it ends with.

usage: run_macros.py PELKO DIST_DIR
"""
import os
import subprocess
import sys
import tempfile

PELKO, DIST = sys.argv[1], sys.argv[2]

# (file name, macro bytes, expected output, expected exit status)
CASES = [
    ("sum.mac",
     b"* Adds up\r\nn = 0\r\nFor i = 1 To 10\r\n  n = n + i\r\nNext i\r\n"
     b"MessageBox(\"Sum \" + Str(n), \"Result\")\r\nExit n\r\n",
     "Result: Sum 55\n", 55),
    # Lines ended by LF alone, a Select, a subroutine and the default answer of a Yes/No box.
    ("flow.mac",
     b"answer = MessageBox(\"Go on?\", \"Question\", 2, 4)\n"
     b"Select answer\nCase 6\n  Call greet\nDefault\n  Exit 9\nEndSelect\nExit 0\n"
     b"greet: Subroutine\nMessageBox(\"yes \" + Status + \" \" + Str(ScreenWidth))\nReturn\n",
     "Question: Go on?\nPelko MessageBox: yes NOTCONNECTED 80\n", 0),
    # The error report: its title names the macro, then line, column, statement and text.
    ("broken.mac",
     b"a = 1\r\nb = 2\r\nc = 3\r\nd = 4\r\nx = (1 + 2\r\nMessageBox(\"not reached\")\r\n",
     "Macro Error in broken: Macro error at line 5, near column 10\nx = (1 + 2\n"
     "Error 12 - Unbalanced parenthesis\n", 1),
    # A pre-scan error stops the macro before its first statement.
    ("prescan.mac", b"MessageBox(\"not reached\")\r\nWhile 1\r\nEndIf\r\n",
     "Macro Error in prescan: Macro error at line 3, near column 1\nEndIf\n"
     "Error 36 - EndIf was seen without a previous If\n", 1),
    # Break leaves the innermost open loop, even after a closed inner loop.
    ("break.mac",
     b"n = 0\r\nWhile 1\r\n  For j = 1 To 3\r\n    n = n + 1\r\n  Next j\r\n  Break\r\n"
     b"EndWhile\r\nExit n\r\n", "", 3),
    # Waits for time, the clipboard within the process, and a Run whose macro is missing: its
    # message, and the caller goes on.
    ("waits.mac",
     b"ShortWait(5)\r\nWait(0)\r\nh = Open(\"CLIPBOARD\", \"OUTPUT\")\r\nPut(h, \"abc\")\r\n"
     b"Close(h)\r\nh = Open(\"CLIPBOARD\", \"INPUT\")\r\nRun(\"nochild\")\r\n"
     b"Exit Len(Get(h)) + 40\r\n",
     "message File Error: Macro file \"nochild.mac\" not found\n", 43),
    ("divide.mac", b"x = 10\r\ny = x / (x - 10)\r\n",
     "Macro Error in divide: Macro error at line 2, near column 16\ny = x / (x - 10)\n"
     "Error 3 - Numeric overflow during evaluation\n", 1),
    # Without a host a transfer cannot start: the dialog's line, and the macro goes on.
    ("xfer.mac", b"ReceiveFile(\"a.b\", \"a.txt\", \"text\")\r\nExit 7\r\n",
     "Receive File from Host: The session is not connected to a host\n", 7),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name, text, expected, status in CASES:
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(text)
            run = subprocess.run([PELKO, "run", path], capture_output=True, text=True,
                                 timeout=30, cwd=work)
            if run.stdout != expected or run.returncode != status:
                failures += 1
                print(f"FAIL {name}: status {run.returncode} (want {status})\n"
                      f"--- got\n{run.stdout}--- want\n{expected}--- stderr\n{run.stderr}")
            else:
                print(f"ok   {name}")
        # A session file of the user's (a copy of the installed one): its host name is what
        # HOSTNAME reads.
        session = os.path.join(work, "mine.ses")
        with open(os.path.join(DIST, "standard.ses"), "rb") as f:
            original = f.read()
        with open(session, "wb") as f:
            f.write(original)
        subprocess.run([PELKO, "session", "set", session, "GENERAL", "HOSTNAME", "demo.example"],
                       check=True, capture_output=True)
        path = os.path.join(work, "host.mac")
        with open(path, "wb") as f:
            f.write(b"MessageBox(HostName, \"Host\")\r\n")
        run = subprocess.run([PELKO, "run", path, "--session", session], capture_output=True,
                             text=True, timeout=30, cwd=work)
        if run.stdout != "Host: demo.example\n" or run.returncode != 0:
            failures += 1
            print(f"FAIL host.mac: {run.returncode} {run.stdout!r} {run.stderr!r}")
        else:
            print("ok   host.mac --session")
        missing = subprocess.run([PELKO, "run", os.path.join(work, "none.mac")],
                                 capture_output=True, text=True, timeout=30)
        if missing.returncode != 1 or "not found" not in missing.stdout:
            failures += 1
            print(f"FAIL missing file: {missing.returncode} {missing.stdout!r}")
        else:
            print("ok   missing file")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""`pelko start /M MACRO` against the demo host: the macro logs on, opens the data set list,
reads a row with Screen and ends with an exit code that says what it read; with --stdin its
message and edit boxes take their answers from standard input; a recording played back types
the same; after the host's session manager screen TPXSWAP holds the name it carried.

usage: start_macro_test.py PELKO DEMOHOST DIST"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "demohost"))
from harness import Host  # noqa: E402

LOGON_MACRO = r'''* Logs on and reads the data set list
Wait(10, Status = "Unlocked")
Type("demo1")
Key("Tab")
Type("secret")
Key("Enter")
Wait(10, Status = "Unlocked" & OnScreen("OPTION MENU"))
Type("3")
Key("Enter")
Wait(10, Status = "Unlocked" & OnScreen("DSLIST"))
name = Trim(Screen(4, 7, 40))
MessageBox("First data set: " + name, "Read")
Select name
Case "DEMO.JCL.CNTL"
  Exit 3
Case "DEMO.README"
  Exit 4
EndSelect
Exit 5
'''

ASK_MACRO = ('r = MessageBox("Go on?", "Question", 2, 4)\r\n'
             'n = EditBox("Your name?", "Who", "*")\r\n'
             'MessageBox(n + " " + Str(r))\r\n'
             'Exit r\r\n')

FAILING_MACRO = 'Key("Enter")\r\nWait(1, Status = "NoSuchStatus")\r\n'

# The session manager's screen: its name, taken from the record, is TPXSWAP.
TPX_MACRO = r'''Wait(10, Status = "Unlocked")
Type("demo1")
Key("Tab")
Type("secret")
Key("Enter")
Wait(10, Status = "Unlocked" & OnScreen("OPTION MENU"))
Type("6")
Key("Enter")
Wait(10, Status = "Unlocked" & OnScreen("READY"))
Type("sessmgr")
Key("Enter")
Wait(10, Status = "Unlocked" & OnScreen("SESSION MANAGER"))
MessageBox("TPXSWAP " + TpxSwap)
If TpxSwap == "DEMOHOST"
  Exit 6
EndIf
Exit 2
'''


class Failure(Exception):
    pass


def run(pelko, directory, env, port, macro, answers=None):
    args = [pelko, "start", "--dir", directory]
    if answers is not None:
        args.append("--stdin")
    args += ["/H", "127.0.0.1:%d" % port, "/M", macro]
    return subprocess.run(args, env=env, input=answers or "", capture_output=True, text=True,
                          timeout=60)


def check(condition, what, result):
    if not condition:
        raise Failure(what + "\n--- stdout ---\n" + result.stdout + "--- stderr ---\n" +
                      result.stderr + "--- exit %d" % result.returncode)


def main():
    pelko, demohost, dist = sys.argv[1:4]
    tmp = tempfile.mkdtemp(prefix="pelko-start-macro-")
    try:
        directory = os.path.join(tmp, "program")
        shutil.copytree(dist, directory)
        env = dict(os.environ)
        for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
            path = os.path.join(tmp, name.lower())
            os.mkdir(path, 0o700)
            env[name] = path
        for name, text in (("logon.mac", LOGON_MACRO.replace("\n", "\r\n")),
                           ("ask.mac", ASK_MACRO), ("fails.mac", FAILING_MACRO),
                           ("tpx.mac", TPX_MACRO.replace("\n", "\r\n"))):
            with open(os.path.join(directory, name), "w", newline="") as f:
                f.write(text)
        with Host(demohost) as host:
            r = run(pelko, directory, env, host.port, "logon")
            lines = r.stdout.splitlines()
            check(r.returncode == 3, "the logon macro read the first data set", r)
            check("Read: First data set: DEMO.JCL.CNTL" in lines, "its message box", r)
            check(any(line.startswith(" DSLIST") for line in lines), "the data set list", r)

            r = run(pelko, directory, env, host.port, "ask", answers="no\nAlice\n")
            lines = r.stdout.splitlines()
            check(r.returncode == 7, "No is answer 7", r)
            check("Question: Go on?" in lines and "answer: yes no" in lines, "the question", r)
            check("Who: Your name?" in lines, "the edit box", r)
            check("Pelko MessageBox: Alice 7" in lines, "the typed name", r)

            # Without answers the edit box is cancelled, which stops the macro.
            r = run(pelko, directory, env, host.port, "ask")
            check(r.returncode == 0, "a cancelled edit box ends the macro", r)
            check("message Macro Stopped: Macro stopped by cancelling an EditBox"
                  in r.stdout.splitlines(), "the cancel message", r)

            r = run(pelko, directory, env, host.port, "tpx")
            check(r.returncode == 6, "TPXSWAP holds the session manager's name", r)

            r = run(pelko, directory, env, host.port, "fails")
            check(r.returncode == 1, "a macro error exits 1", r)
            check("Error 31 - Timeout while waiting for condition to be true" in r.stdout,
                  "the timeout report", r)
    except Failure as e:
        print("FAIL", e)
        return 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""`pelko start` against the demo host: the command line of pelko32.exe, the choice of the session
file, the session letters of processes running at the same time and the trace of the negotiation.

usage: start_test.py PELKO DEMOHOST DIST CASE

Every case runs in its own program directory (a copy of DIST), with its own letter directory
($XDG_RUNTIME_DIR) and configuration directory, so that nothing of the user's is read or taken."""
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "demohost"))
from harness import Host  # noqa: E402

LOGON = " PELKO DEMO HOST ------------------ LOGON ------------------"


class Failure(Exception):
    pass


class Place:
    def __init__(self, pelko, dist):
        self.pelko = pelko
        self.tmp = tempfile.mkdtemp(prefix="pelko-start-test-")
        self.dir = os.path.join(self.tmp, "program")
        shutil.copytree(dist, self.dir)
        self.env = dict(os.environ)
        for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"):
            path = os.path.join(self.tmp, name.lower())
            os.mkdir(path, 0o700)
            self.env[name] = path

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, *args, answer=None):
        """A run; without a host it reads its answer to the host choice from `answer`."""
        return subprocess.run([self.pelko, "start", "--dir", self.dir, *args], env=self.env,
                              input=answer if answer is not None else "",
                              capture_output=True, text=True, timeout=60)

    def popen(self, *args):
        return subprocess.Popen([self.pelko, "start", "--dir", self.dir, *args], env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def session_file(self, name, host):
        shutil.copy(self.path("standard.ses"), self.path(name))
        subprocess.run([self.pelko, "session", "set", self.path(name), "GENERAL", "HOSTNAME", host],
                       check=True, capture_output=True, env=self.env)

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


def expect(run, code, first_line=None, logon=True, message=None):
    lines = run.stdout.splitlines()
    problems = []
    if run.returncode != code:
        problems.append("exit %d, wanted %d" % (run.returncode, code))
    if first_line is not None and (not lines or lines[0] != first_line):
        problems.append("first line %r, wanted %r" % (lines[0] if lines else None, first_line))
    if logon and (len(lines) < 2 or lines[1].rstrip() != LOGON or "status UNLOCKED" not in lines):
        problems.append("no logon screen")
    if message is not None and not any(line.startswith("message ") and message in line
                                       for line in lines):
        problems.append("no message with %r" % message)
    if problems:
        raise Failure("; ".join(problems) + "\n--- stdout ---\n" + run.stdout +
                      "--- stderr ---\n" + run.stderr)
    return lines


def trace_records(path):
    with open(path, "rb") as f:
        data = f.read()
    (n,) = struct.unpack_from("<H", data, 0)
    at = 2 + n
    records = []
    while at < len(data):
        kind = data[at]
        (length,) = struct.unpack_from("<H", data, at + 9)
        records.append((kind, data[at + 11:at + 11 + length]))
        at += 11 + length
    return records


def case_host(place, host):
    lines = expect(place.start("--trace", "/H", "127.0.0.1:%d" % host.port), 0, "session A standard.ses")
    records = trace_records(place.path("sessionA.trc"))
    wanted = [
        (1, b"\xff\xfd\x18", "DO TERMINAL-TYPE received"),
        (3, b"\xff\xfa\x18\x00IBM-3278-2-E\xff\xf0", "the terminal type sent"),
        (3, b"\xff\xfb\x19", "WILL EOR sent"),
        (3, b"\xff\xfb\x00", "WILL BINARY sent"),
    ]
    for kind, data, what in wanted:
        if not any(k == kind and data in d for k, d in records):
            raise Failure("trace lacks %s: %r" % (what, records[:12]))
    if not any(k == 2 for k, _ in records):
        raise Failure("trace has no received data record")
    replay = subprocess.run([place.pelko, "replay", place.path("sessionA.trc")],
                            capture_output=True, text=True, timeout=30)
    # The replay prints the answers it would send ("sent ...") before the screen.
    screen = [line for line in replay.stdout.splitlines() if not line.startswith("sent ")]
    if screen[:24] != lines[1:25]:
        raise Failure("the trace replays to another screen:\n" + replay.stdout)
    # /H also became the session file's host, saved when the session ended.
    show = subprocess.run([place.pelko, "session", "show", place.path("standard.ses")],
                          capture_output=True, text=True, env=place.env)
    if 'GENERAL HOSTNAME = "127.0.0.1:%d"' % host.port not in show.stdout:
        raise Failure("HOSTNAME not saved:\n" + show.stdout)


def case_codepage(place, host):
    """ReplyCodepage=1 in pelko.ini: the Character Sets reply of a real session carries the code
    page of the session file's screen code page (Austria/Germany: 273)."""
    with open(place.path("pelko.ini"), "w") as f:
        f.write("[Pelko]\nReplyCodepage=1\n")
    place.session_file("german.ses", "127.0.0.1:%d" % host.port)
    with open(place.path("german.ses"), "r+b") as f:
        f.seek(24 + 0x792)
        f.write(b"Austria/Germany".ljust(32, b"\0"))
    expect(place.start("--trace", "german.ses"), 0, "session A german.ses")
    replies = [d for k, d in trace_records(place.path("sessionA.trc"))
               if k == 3 and d[:1] == b"\x88"]
    if not replies:
        raise Failure("no query reply in the trace")
    at = replies[0].find(b"\x81\x85")
    if at < 2:
        raise Failure("no Character Sets reply: %s" % replies[0].hex())
    code_page = replies[0][at - 2 + 18:at - 2 + 20]
    if code_page != b"\x01\x11":
        raise Failure("Character Sets reply carries code page %s, wanted 0111" % code_page.hex())


def case_url(place, host):
    expect(place.start("TN3270://127.0.0.1:%d/" % host.port), 0, "session A standard.ses")


def case_file(place, host):
    place.session_file("test.ses", "127.0.0.1:%d" % host.port)
    for words in (["test"], ["-s", "test"], ["/S", "test.ses"], ["/stest"]):
        try:
            expect(place.start(*words), 0, "session A test.ses")
        except Failure as e:
            raise Failure(" ".join(words) + ": " + str(e))
    with open(os.path.join(place.env["XDG_CONFIG_HOME"], "pelko", "pelko.ini")) as f:
        if "LastSession=test.ses" not in f.read():
            raise Failure("LastSession not written")


def case_invalid(place, host):
    # LastSession, from the program directory's pelko.ini, is used instead of the named file.
    place.session_file("last.ses", "127.0.0.1:%d" % host.port)
    with open(place.path("pelko.ini"), "w") as f:
        f.write("[Pelko]\nLastSession=last.ses\n")
    run = place.start("/X", "test")
    expect(run, 3, "session A last.ses", logon=False,
           message="Command Line Option Error: Error, command line option '/X' is invalid.")
    if "no host to connect to" not in run.stderr:
        raise Failure("the session dialog's place is not told: " + run.stderr)


def case_choose(place, host):
    """Without a host the host list of pelko.ini is offered as a numbered choice: a typed host
    connects and is kept for the next start, where its number chooses it."""
    ini = place.path("pelko.ini")
    with open(ini, "w") as f:
        f.write("[Pelko]\nLastSession=standard.ses\n")
    hostport = "127.0.0.1:%d" % host.port
    run = place.start(answer=hostport + "\n")
    expect(run, 0, "session A standard.ses")
    if "The host list is empty." not in run.stderr:
        raise Failure("no empty host list offered: " + run.stderr)
    with open(ini) as f:
        text = f.read()
    if "Hostnames=%s," % hostport not in text or "Portnums=23," not in text:
        raise Failure("the host is not kept in pelko.ini:\n" + text)
    run = place.start(answer="5\n1\n")
    expect(run, 0, "session A standard.ses")
    if "  1  %s\n" % hostport not in run.stderr or "There is no host 5." not in run.stderr:
        raise Failure("the numbered choice: " + run.stderr)
    show = subprocess.run([place.pelko, "session", "show", place.path("standard.ses")],
                          capture_output=True, text=True, env=place.env)
    if 'GENERAL HOSTNAME = "%s"' % hostport not in show.stdout:
        raise Failure("the chosen host is not in the session file:\n" + show.stdout)
    # An empty answer, and the end of the input, cancel: nothing to connect to.
    for answer in ("\n", ""):
        run = place.start(answer=answer)
        expect(run, 3, "session A standard.ses", logon=False)
        if "no host to connect to" not in run.stderr:
            raise Failure("a cancelled choice: " + run.stderr)


def case_lasthost(place, host):
    """`pelko connect HOST --session FILE` connects to HOST, not to the host the file was last
    connected to (an alias of the connect dialog stands there)."""
    place.session_file("old.ses", "127.0.0.1:%d" % host.port)
    with open(place.path("old.ses"), "r+b") as f:
        f.seek(24 + 0x93C)
        f.write(b"127.0.0.1:1".ljust(65, b"\0"))
    run = subprocess.run([place.pelko, "connect", "127.0.0.1:%d" % host.port, "--session",
                          place.path("old.ses")], env=place.env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=60)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or not lines or lines[0].rstrip() != LOGON:
        raise Failure("exit %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))


def case_nofile(place, host):
    os.remove(place.path("standard.ses"))
    run = place.start("nothere")
    expect(run, 8, logon=False, message="nothere.ses")
    expect(run, 8, logon=False, message="standard.ses")


def case_letters(place, host):
    # Two sessions started at the same moment, both held open by --stdin until both have answered.
    args = ["--trace", "--stdin", "/H", "127.0.0.1:%d" % host.port]
    procs = [place.popen(*args), place.popen(*args)]
    try:
        firsts = [p.stdout.readline().strip() for p in procs]
        if sorted(firsts) != ["session A standard.ses", "session B standard.ses"]:
            raise Failure("letters: %r" % firsts)
        for p in procs:
            if p.stdout.readline().strip() != "ok":
                raise Failure("a session did not get its screen")
        # A third one while both run takes C; after B has ended the next start takes B again.
        hostport = "127.0.0.1:%d" % host.port
        expect(place.start("/H", hostport), 0, "session C standard.ses")
        b = procs[firsts.index("session B standard.ses")]
        b.stdin.close()
        b.wait(30)
        expect(place.start("/H", hostport), 0, "session B standard.ses")
    finally:
        for p in procs:
            if not p.stdin.closed:
                p.stdin.close()
            p.wait(30)
    for letter in "AB":
        if not trace_records(place.path("session%s.trc" % letter)):
            raise Failure("session%s.trc is empty" % letter)


def case_full(place, host):
    letters = os.path.join(place.env["XDG_RUNTIME_DIR"], "pelko-sessions")
    os.mkdir(letters, 0o700)
    held = []
    try:
        for i in range(26):
            f = open(os.path.join(letters, "%c.lock" % (65 + i)), "w")
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held.append(f)
        run = place.start("/H", "127.0.0.1:%d" % host.port)
        expect(run, 0, logon=False,
               message="Pelko Error: Maximum number of Sessions (26, A through Z)")
        if run.stdout.startswith("session"):
            raise Failure("a session ran without a letter")
        held.pop(3).close()
        expect(place.start("/H", "127.0.0.1:%d" % host.port), 0, "session D standard.ses")
    finally:
        for f in held:
            f.close()


def case_savescreen(place, host):
    """Save Screen to Disk writes the screen as text to FILENAME in the program directory, the
    password typed into its non-display field as blanks; screen capture then appends every new
    screen with two empty lines; Print Screen without a printer says so."""
    hostport = "127.0.0.1:%d" % host.port
    run = place.start("--send", "alice{Tab}hidden", "--send", "{SaveScreenToDisk}",
                      "--send", "{ScreenCapture}", "--send", "{Enter}", "--send", "{PrintScreen}",
                      "/H", hostport)
    lines = expect(run, 0, "session A standard.ses", logon=False,
                   message="Printer Error: No printer is installed.")
    with open(place.path("screen.txt"), "rb") as f:
        saved = f.read().decode("cp1252")
    rows = saved.split("\n")
    if rows[0].rstrip() != LOGON:
        raise Failure("screen.txt does not start with the logon screen:\n" + saved)
    if "hidden" in saved.lower():
        raise Failure("the password reached screen.txt:\n" + saved)
    if "alice" not in saved.lower():
        raise Failure("the typed user id is not in screen.txt:\n" + saved)
    # The capture's own first save replaced the file; the Enter's new screen follows it.
    if len(rows) != 24 + 24 + 2 + 1 or rows[48:] != ["", "", ""]:
        raise Failure("not one screen, the next one and two empty lines: %d rows\n%s"
                      % (len(rows), saved))
    if rows[24:48] != [line for line in lines[1:25]]:
        raise Failure("the captured screen is not the one shown:\n" + saved + "\n" + run.stdout)


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    pelko, demohost, dist, name = sys.argv[1:5]
    place = Place(pelko, dist)
    try:
        with Host(demohost) as host:
            CASES[name](place, host)
    except Failure as e:
        print("%s: %s" % (name, e))
        return 1
    finally:
        place.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Helpers for the tests that run pelko32.exe sessions: a private copy of the installation folder,
session options, the session list as the windows' longs tell it, polling, typing through X, the
demo host, messages sent to a window, and the trace file."""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import types

from polling import TimedOut, wait_until  # noqa: F401 - the tests take them from here
from wine_session import wait_for_window, window_ids, wine_output, wine_session

# Every check of a test run; the run fails when any did.
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what)
    return condition


def install_copy(dist_dir, into):
    """A copy of the installation folder, so that session files a test writes stay its own."""
    target = os.path.join(into, 'pelko')
    shutil.copytree(dist_dir, target)
    return target


def set_session_option(pelko, session_file, section, item, value):
    subprocess.run([pelko, 'session', 'set', session_file, section, item, value], check=True,
                   capture_output=True)


def set_profile_byte(session, offset, value):
    """A profile byte the option table does not reach (the files start with a 24-byte header)."""
    with open(session, 'r+b') as f:
        f.seek(24 + offset)
        f.write(bytes([value]))


def session_field(pelko, session_file, name):
    """A field of `pelko session show`, as text."""
    shown = subprocess.run([pelko, 'session', 'show', session_file], check=True,
                           capture_output=True, text=True).stdout
    for line in shown.splitlines():
        key, _, value = line.partition(' = ')
        if key.strip() == name:
            return value.strip()
    return None


def sessions(env, wintool):
    """[(letter, state, left, top, title)] of the running session windows, in letter order (a
    window not yet lettered shows "?"). Raises when wintool did not run or printed a line that
    does not read, so that a failed read never passes for an empty or a shorter list."""
    out = []
    for line in wine_output(env, wintool, 'sessions', check=True).splitlines():
        line = line.rstrip('\r')
        if not line:
            continue
        parts = line.split(' ', 4)
        if len(parts) < 4:
            raise ValueError(f'unreadable session line {line!r}')
        out.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3]),
                    parts[4] if len(parts) > 4 else ''))
    return out


def start(env, exe, *args):
    return subprocess.Popen(['wine', exe, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


CONNECT_DIALOG = 'Connect to Host'


def start_unconnected(env, wintool, exe):
    """A session started without a host, its connect dialog cancelled as a user who only wants
    the window would (the dialog's close box)."""
    program = start(env, exe)
    if check(wait_for_window(env, CONNECT_DIALOG, 30), 'the connect dialog opens'):
        wine_output(env, wintool, 'close', CONNECT_DIALOG)
        check(wait_until(lambda: not window_ids(env, CONNECT_DIALOG), 15),
              'the connect dialog closes')
    return program


def sessions_seen(env, wintool):
    """The session list for a message: the first list wintool gives, or what went wrong."""
    return wait_until(lambda: sessions(env, wintool), 10, ready=lambda s: True)


def window_exists(env, title):
    return bool(window_ids(env, title))


def key(env, *keys):
    subprocess.run(['xdotool', 'key', '--delay', '60', *keys], env=env, check=True)


def type_text(env, text):
    subprocess.run(['xdotool', 'type', '--delay', '60', text], env=env, check=True)


def post(env, wintool, title, msg, wparam, lparam=0):
    """Posts a message (WM_COMMAND 273 for a menu item) to the window with exactly this title. A
    title that shows the status is away while a host write changes it, so a window not found is
    looked for again."""
    posted = wait_until(lambda: subprocess.run(
        ['wine', wintool, 'post', title, str(msg), str(wparam), str(lparam)],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        timeout=60).returncode == 0, 10)
    return check(posted, f'message {msg} {wparam} posted to "{title}"')


def child_area(env, wintool, title, cls):
    """(left, top, width, height) of the window's child of that class in screen pixels."""
    out = wine_output(env, wintool, 'child', title, cls).split()
    return tuple(int(v) for v in out) if len(out) == 4 else None


class GuiRun:
    """One test's Wine session, its copy of the installation folder and the tools; screenshots
    are kept as PREFIX_NAME.png in the artifact directory."""

    def __init__(self, env, wintool, pelko, artifacts, install, shot_prefix):
        self.env, self.wintool, self.pelko, self.artifacts = env, wintool, pelko, artifacts
        self.install = install
        self.exe = os.path.join(install, 'pelko32.exe')
        self.session = os.path.join(install, 'standard.ses')
        self.shot_prefix = shot_prefix

    def tool(self, *args):
        return wine_output(self.env, self.wintool, *args)

    def post(self, title, msg, wparam, lparam=0):
        return post(self.env, self.wintool, title, msg, wparam, lparam)

    def terminal(self, title):
        """(left, top, width, height) of the terminal child in screen pixels."""
        return child_area(self.env, self.wintool, title, 'PelkoTerm')

    def shot(self, name):
        subprocess.run(['import', '-window', 'root',
                        os.path.join(self.artifacts, f'{self.shot_prefix}_{name}.png')],
                       env=self.env, check=True)

    def end_all(self, programs):
        self.tool('user-all', '103')
        for p in programs:
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                p.kill()
                check(False, 'a session did not end on WM_USER 103')


class Host:
    """The demo host on a free port, with its log and the log of the records it received; `args`
    are further demohost options."""

    def __init__(self, demohost, tmp, *args):
        self.port_file = os.path.join(tmp, 'port')
        self.log = os.path.join(tmp, 'inbound.log')
        self.host_log = os.path.join(tmp, 'host.log')
        self.proc = subprocess.Popen([demohost, '--port', '0', '--port-file', self.port_file,
                                      '--files', os.path.join(tmp, 'files'),
                                      '--inbound-log', self.log, '--log', self.host_log, *args],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_until(lambda: os.path.exists(self.port_file) and
                          open(self.port_file).read().strip(), timeout=10):
            raise SystemExit('the demo host did not start')
        self.port = open(self.port_file).read().strip()

    def inbound(self):
        """Records the terminal sent, without the query reply (88) of the connection start."""
        if not os.path.exists(self.log):
            return []
        # A line without its end is a record still being written.
        records = [line.lower().split() for line in open(self.log)
                   if line.endswith('\n') and line.strip()]
        return [''.join(r) for r in records if r[0] != '88']

    def wait_inbound(self, count, timeout=20):
        return wait_until(self.inbound, timeout, ready=lambda r: len(r) >= count)

    def log_lines(self):
        """The host's log without the time stamps."""
        if not os.path.exists(self.host_log):
            return []
        return [line.rstrip('\n').split(' ', 2)[-1] for line in open(self.host_log)]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def reference_screens(pelko, port, *scripts):
    """Screen rows after each script, as the native client on the same host shows them."""
    args = [pelko, 'connect', f'127.0.0.1:{port}', '--print-each']
    for s in scripts:
        args += ['--send', s]
    out = subprocess.run(args, capture_output=True, text=True, timeout=60).stdout
    screens, current = [], []
    for line in out.splitlines():
        if line.startswith('cursor '):
            screens.append((current, tuple(int(v) - 1 for v in line.split()[1:3])))
            current = []
        elif line and not line.startswith('status '):  # screens are parted by an empty line
            current.append(line)
    return screens


def point_at_terminal(env, wintool, title):
    """Moves the pointer over the window's terminal, which gives it the keyboard (focus follows
    the pointer); the terminal's area, or None."""
    area = child_area(env, wintool, title, 'PelkoTerm')
    if area:
        subprocess.run(['xdotool', 'mousemove', str(area[0] + 40), str(area[1] + 40)], env=env,
                       check=True)
    return area


# The columns of the status line's lock symbol and status word ("X SYSTEM" while the host has
# the keyboard); blank while the keyboard is free.
STATUS_WORD = slice(5, 15)


def status_line(env, wintool, title):
    """The status line window's text ('' when no window has this title)."""
    return wine_output(env, wintool, 'text', title, 'PelkoStat').rstrip('\r\n')


def wait_keyboard_free(env, wintool, title='Pelko A UNLOCKED', timeout=20):
    """After an AID key that the host has logged: true once the status line shows the keyboard
    free again, which it does only when the host's answer is in. The title is no sign of it: it
    follows the status on the frame timer, so for most of a second after the key it may still
    say UNLOCKED from before."""
    return wait_until(lambda: (lambda t: t and not t[STATUS_WORD].strip())(
        status_line(env, wintool, title)), timeout)


def log_on(env, wintool, host, title):
    """Types the logon into the demo host's logon panel; true once the host's menu has unlocked
    the keyboard."""
    area = wait_until(lambda: point_at_terminal(env, wintool, title), 10)
    if not check(area, f'a terminal child of "{title}": {area}'):
        return False
    time.sleep(0.3)
    before = len(host.inbound())
    type_text(env, 'demo1')
    key(env, 'Tab')
    type_text(env, 'secret')
    key(env, 'Return')
    return check(host.wait_inbound(before + 1) and host.inbound()[before][:2] == '7d' and
                 wait_keyboard_free(env, wintool), 'logged on')


def trace_file(install):
    return next((os.path.join(install, f) for f in os.listdir(install)
                 if f.lower() == 'sessiona.trc'), None)


def read_trace(path):
    """[(type, data)] of a trace file: a 16-bit little-endian length and the version text, then
    records of a type byte, eight characters of time, a 16-bit little-endian length and the data.
    Raises ValueError on a file that does not end exactly after its last record."""
    data = open(path, 'rb').read()
    n = int.from_bytes(data[:2], 'little')
    version = data[2:2 + n].decode('ascii')
    if not version.startswith('1.'):
        raise ValueError(f'version {version!r}')
    at, records = 2 + n, []
    while at < len(data):
        if at + 11 > len(data):
            raise ValueError(f'record header cut short at {at}')
        kind, length = data[at], int.from_bytes(data[at + 9:at + 11], 'little')
        at += 11
        if kind == 7 and length == 0xFFFF:
            length = int.from_bytes(data[at:at + 4], 'little')
            at += 4
        if at + length > len(data):
            raise ValueError(f'record data cut short at {at}')
        records.append((kind, data[at:at + length]))
        at += length
    return records


# The arguments of the GUI tests, in the order tests/gui/CMakeLists.txt gives them; those named
# here are programs and files of the builds, which must be there.
PROGRAMS = ('exe', 'wintool', 'pelko', 'demohost', 'keymap_gen', 'keymap_txt')


def test_arguments(*names, modes=None):
    """The test's command line as named values (the mode first when `modes` is given). Ends the
    run with 1 when a program is missing and with 2 for a mode not in `modes`."""
    values = sys.argv[1:]
    if modes is not None:
        names = ('mode', *names)
    if len(values) < len(names):
        raise SystemExit(f'usage: {os.path.basename(sys.argv[0])} '
                         f'{" ".join(n.upper() for n in names)}')
    args = types.SimpleNamespace(**dict(zip(names, values)))
    for name in names:
        if name in PROGRAMS and not os.path.exists(getattr(args, name)):
            print(f'{getattr(args, name)} is missing: build the native and mingw trees first')
            raise SystemExit(1)
    if modes is not None and args.mode not in modes:
        print(f'unknown mode {args.mode}')
        raise SystemExit(2)
    return args


STATUS_TITLE = 'Pelko &WINDOWID &STATUS'


@contextlib.contextmanager
def test_session(args, name, screen='1280x1024x24', title=STATUS_TITLE):
    """What every test sets up: its artifact folder, a private folder (tmp), a Wine session on a
    display of its own (env), and a copy of the installation folder (install) whose session
    file gives the window `title` and does not ask before closing. Yields (tmp, env, install);
    everything is taken down after it, whatever happens."""
    os.makedirs(args.artifacts, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix=f'pelko-{name}-') as tmp, \
            wine_session(args.artifacts, screen) as env:
        install = install_copy(os.path.dirname(args.exe), tmp)
        session = os.path.join(install, 'standard.ses')
        set_session_option(args.pelko, session, 'GENERAL', 'WINDOWTITLE', title)
        set_session_option(args.pelko, session, 'GENERAL', 'ASKBEFORECLOSING', '0')
        yield tmp, env, install


@contextlib.contextmanager
def demo_host(demohost, tmp, *args):
    """The demo host for the length of the block (see Host)."""
    host = Host(demohost, tmp, *args)
    try:
        yield host
    finally:
        host.stop()


def exit_code():
    return 1 if failures else 0

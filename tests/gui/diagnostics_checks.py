#!/usr/bin/env python3
"""The host-driven actions and the Debug Functions' files through pelko32.exe, against the demo
host.

usage: diagnostics_checks.py remote_exec|debug_screen|debug_window PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST
                             ARTIFACT_DIR

remote_exec:  at the READY prompt, "PCEXEC ..." sends a macro: the session acknowledges the field
              (the host logs it), keeps the text in pko$execA.mac, and asks in a box that shows
              the macro before anything runs; No closes the box and the session goes on.
debug_screen: Debug Functions > Save Debug Screen asks for a name in "Save Screen for Debugging"
              and writes NAME.dbg with the last record the host sent; after the screen changed,
              Load Debug Screen ("Load a Debugging Screen") shows the saved screen again, and the
              host hears nothing of it; Make ASM Statements writes pelko.asm of the same record.
debug_window: Debug Functions > Macro Debug Window opens "A - Debug Window" where the profile
              says (10, 10, 200 by 300 in a new session file); Copy of its empty list replaces
              the clipboard with an empty text; a new size is kept in the session file.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, check, demo_host, exit_code, key, log_on, point_at_terminal, \
    read_trace, session_field, start, test_arguments, test_session, trace_file, type_text, \
    wait_until, window_exists  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

WM_COMMAND = 273
DUMP_BUFFERS, SAVE_DEBUG, LOAD_DEBUG, MAKE_ASM, DEBUG_WINDOW = 3002, 3003, 3004, 3010, 1801
DEBUG_TITLE, COPY_BUTTON = 'A - Debug Window', 2
MESSAGE_BOX_TEXT, IDNO = 65535, 7
UNLOCKED = 'Pelko A UNLOCKED'
CONSENT = 'Pelko - Remote Execution'
IDENTIFICATION = b'Pelko Debug V1.00       '


def point_at(env, window_id):
    """The pointer over a window (focus follows it), given its X id."""
    geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window_id], env=env,
                              capture_output=True, text=True).stdout
    values = dict(line.split('=', 1) for line in geometry.split())
    subprocess.run(['xdotool', 'mousemove', str(int(values['X']) + 60),
                    str(int(values['Y']) + 40)], env=env, check=True)


def to_ready(run, host):
    if not log_on(run.env, run.wintool, host, UNLOCKED):
        return False
    type_text(run.env, '6')
    key(run.env, 'Return')
    return check(wait_until(lambda: run.dump_text_has('READY'), 20, interval=0.5),
                 'the READY prompt')


class DiagnosticsRun(GuiRun):
    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'diagnostics')

    def dump_rows(self):
        """The screen as Dump Buffers writes it into the trace file (its box answered)."""
        self.post(UNLOCKED, WM_COMMAND, DUMP_BUFFERS)
        if not wait_for_window(self.env, 'Buffers Dumped', 20):
            return []
        self.tool('press', 'Buffers Dumped', '1')
        wait_until(lambda: not window_exists(self.env, 'Buffers Dumped'), 10)
        path = trace_file(self.install)
        snapshots = [d for k, d in read_trace(path) if k == 7] if path else []
        if not snapshots:
            return []
        size = int.from_bytes(snapshots[-1][:2], 'little')
        chars = bytes(c if c >= 0x20 else 0x20 for c in snapshots[-1][2:2 + size])
        text = chars.decode('cp1252', 'replace')
        return [text[i:i + 80] for i in range(0, size, 80)]

    def dump_text_has(self, text):
        return any(text in row for row in self.dump_rows())

    def choose_file(self, title, name):
        """Types a name into the file chooser with that title and presses Enter."""
        window = wait_for_window(self.env, title, 20)
        if not check(window, f'the "{title}" dialog opens'):
            return False
        time.sleep(0.5)
        point_at(self.env, window)
        time.sleep(0.3)
        type_text(self.env, name)
        key(self.env, 'Return')
        return check(wait_until(lambda: not window_exists(self.env, title), 15),
                     f'"{title}" closes after Enter')


def check_remote_exec(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel') or \
                not to_ready(run, host):
            return
        point_at_terminal(run.env, run.wintool, UNLOCKED)
        type_text(run.env, 'pcexec type("hi")')
        key(run.env, 'Return')
        box = wait_for_window(run.env, CONSENT, 20)
        run.shot('remote_exec_consent')
        if not check(box, f'the "{CONSENT}" box asks first'):
            return
        text = run.tool('item-text', CONSENT, str(MESSAGE_BOX_TEXT))
        check('type("hi")' in text, f'the box shows the macro: {text!r}')
        macro = os.path.join(run.install, 'pko$execA.mac')
        check(os.path.exists(macro) and open(macro, 'rb').read() == b'type("hi")',
              f'the macro is kept in pko$execA.mac: {os.listdir(run.install)}')
        run.tool('press', CONSENT, str(IDNO))
        check(wait_until(lambda: not window_exists(run.env, CONSENT), 10), 'No closes the box')
        check(wait_until(lambda: '6b' in host.inbound(), 10),
              f'the host got the acknowledgement 6B: {host.inbound()[-3:]}')
        check(window_exists(run.env, UNLOCKED), 'the session goes on')
    finally:
        run.end_all([program])


def check_debug_screen(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        saved = run.dump_rows()
        check(any('Welcome to the Pelko demonstration host.' in r for r in saved),
              f'the logon panel first:\n' + '\n'.join(saved))
        run.post(UNLOCKED, WM_COMMAND, SAVE_DEBUG)
        if not run.choose_file('Save Screen for Debugging', 'shot'):
            return
        path = os.path.join(run.install, 'shot.dbg')
        if not check(wait_until(lambda: os.path.exists(path), 10),
                     f'shot.dbg is written: {os.listdir(run.install)}'):
            return
        data = open(path, 'rb').read()
        n = int.from_bytes(data[24:26], 'little')
        check(data[:24] == IDENTIFICATION and n == len(data) - 26 and data[-2:] == b'\xff\xef' and
              data[26] in (0xF5, 0x7E, 0xF1, 0x05, 0x01, 0x0D),
              f'the file holds the identification, the length and a host record: {data[:40]!r}')
        if not log_on(run.env, run.wintool, host, UNLOCKED):
            return
        changed = run.dump_rows()
        check(changed != saved, 'the menu replaced the logon panel')
        before = len(host.inbound())
        run.post(UNLOCKED, WM_COMMAND, LOAD_DEBUG)
        if not run.choose_file('Load a Debugging Screen', 'shot.dbg'):
            return
        loaded = wait_until(lambda: (lambda rows: rows if rows == saved else None)(run.dump_rows()), 15)
        run.shot('debug_screen_loaded')
        check(loaded, 'the loaded debug screen shows the logon panel again:\n' +
              '\n'.join(run.dump_rows()))
        time.sleep(0.5)
        check(len(host.inbound()) == before, f'the host heard nothing: {host.inbound()[before:]}')
        run.post(UNLOCKED, WM_COMMAND, MAKE_ASM)
        asm = os.path.join(run.install, 'pelko.asm')
        check(wait_until(lambda: os.path.exists(asm), 10), 'pelko.asm is written')
        if os.path.exists(asm):
            lines = open(asm, 'rb').read().split(b'\r\n')
            record = data[26:-2]
            check(lines[0] == b'STRING   DS    0F' and
                  lines[1] == b"         DC    X'" + record[:16].hex().upper().encode() + b"'",
                  f'pelko.asm holds the same record: {lines[:2]}')
    finally:
        run.end_all([program])


def check_debug_window(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        run.post(UNLOCKED, WM_COMMAND, DEBUG_WINDOW)
        window = wait_for_window(run.env, DEBUG_TITLE, 20)
        run.shot('debug_window')
        if not check(window, f'"{DEBUG_TITLE}" opens'):
            return
        geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window],
                                  env=run.env, capture_output=True, text=True).stdout
        values = dict(line.split('=', 1) for line in geometry.split())
        x, y = int(values['X']), int(values['Y'])
        check(5 <= x <= 40 and 5 <= y <= 60, f'the window opens near (10, 10): {values}')
        subprocess.run(['xclip', '-selection', 'clipboard', '-i'], input=b'before', env=run.env,
                       check=True, timeout=10)
        run.tool('press', DEBUG_TITLE, str(COPY_BUTTON))

        def clipboard():
            got = subprocess.run(['xclip', '-selection', 'clipboard', '-o'], env=run.env,
                                 capture_output=True, timeout=10)
            return got.stdout if got.returncode == 0 else None
        check(wait_until(lambda: clipboard() == b'', 10),
              f'Copy of no lines leaves an empty text: {clipboard()!r}')
        run.tool('size', DEBUG_TITLE, '260', '340')
        time.sleep(0.5)
    finally:
        run.end_all([program])
    check(session_field(run.pelko, run.session, 'DebugWidth') == '260' and
          session_field(run.pelko, run.session, 'DebugHeight') == '340',
          'the new size is kept: ' + session_field(run.pelko, run.session, 'DebugWidth') + 'x' +
          session_field(run.pelko, run.session, 'DebugHeight'))


def main():
    checks = {'remote_exec': check_remote_exec, 'debug_screen': check_debug_screen,
              'debug_window': check_debug_window}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts', modes=checks)
    with test_session(a, 'diag') as (tmp, env, install), demo_host(a.demohost, tmp) as host:
        checks[a.mode](DiagnosticsRun(env, a.wintool, a.pelko, a.artifacts, install), host)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

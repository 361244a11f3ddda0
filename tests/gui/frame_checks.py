#!/usr/bin/env python3
"""The session as pelko32.exe runs it, through its real window: typing, the status line and the
Debug Functions, against the demo host.

usage: frame_checks.py sscp|status|dump|disconnected PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST
                       ARTIFACT_DIR

sscp:         over TN3270E the demo host shows an SSCP-LU screen first; "logon" typed into it and
              Enter send exactly the command (the host logs "SSCP-LU input 'LOGON'" and refuses
              nothing), and the LU-LU session that follows shows the logon panel.
status:       the status line window's text ends with the cursor's row and column, which follow
              the arrow keys and Tab; then, against a listener that never takes the connection,
              the status text counts "Connect N" down.
dump:         Debug Functions > Dump Buffers says "Buffers Dumped", naming SESSIONA.TRC, and
              sessionA.trc then holds a screen snapshot with the logon panel's text, as the
              native client shows the same panel.
disconnected: after File > Disconnect, typed letters show nowhere on the screen (a dump shows
              its characters) and the status line says "Disconnect".
"""
import os
import re
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, check, demo_host, exit_code, key, log_on, point_at_terminal, \
    read_trace, reference_screens, session_field, sessions, set_profile_byte, set_session_option, \
    start, test_arguments, test_session, trace_file, type_text, wait_until, \
    window_exists  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

WM_COMMAND = 273
DUMP_BUFFERS, DISCONNECT = 3002, 1010
TN3270E_REQUESTED = 0x97D  # the profile byte; the option table has no item for it
MESSAGE_BOX_TEXT = 65535   # the control id of a message box's text
DUMPED = 'Buffers Dumped'
STATUS_WORD, INSERT_MARK = 5, 80 - 9  # columns of the status text on an 80-column screen
LOGON_PANEL = 'Welcome to the Pelko demonstration host.'


def title(status):
    return f'Pelko A {status}'


class FrameRun(GuiRun):
    """A test's session tools, with the status line's text and Dump Buffers."""

    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'frame')

    def status_text(self, status):
        """The status line window's text, trailing blanks gone; '' when the window is not there
        (its title follows the session's status)."""
        return self.tool('text', title(status), 'PelkoStat').rstrip('\r\n').rstrip()

    def point_at_terminal(self, status):
        check(point_at_terminal(self.env, self.wintool, title(status)),
              f'a terminal child of "{title(status)}"')

    def dump_screen(self, status):
        """Dump Buffers from the menu, its message answered with OK."""
        self.post(title(status), WM_COMMAND, DUMP_BUFFERS)
        if not wait_for_window(self.env, DUMPED, 20):
            return Dump(problem=f'no "{DUMPED}" box')
        message = self.tool('item-text', DUMPED, str(MESSAGE_BOX_TEXT)).rstrip('\r\n')
        self.tool('press', DUMPED, '1')
        if not wait_until(lambda: not window_exists(self.env, DUMPED), 10):
            return Dump(message, problem=f'OK did not close "{DUMPED}"')
        path = trace_file(self.install)
        if not path or os.path.basename(path) != 'sessionA.trc':
            return Dump(message, problem=f'no sessionA.trc in {sorted(os.listdir(self.install))}')
        snapshots = [d for k, d in read_trace(path) if k == 7]
        if not snapshots:
            return Dump(message, problem=f'no screen snapshot (type 7) in {path}')
        return Dump(message, snapshots[-1])

    def dump_until(self, status, text, timeout=20):
        """Dumps until the snapshot shows `text`; the last dump either way."""
        dumps = []

        def shows():
            dumps.append(self.dump_screen(status))
            return dumps[-1].shows(text)
        wait_until(shows, timeout, interval=0.5)
        return dumps[-1]


class Dump:
    """What Dump Buffers gave: the message's text and the snapshot's character plane as rows, or
    what was missing. A type 7 record holds the screen size, then five planes of that size; the
    characters are PC bytes, and nulls and attribute positions show as blanks here."""

    def __init__(self, message='', snapshot=None, problem=None, columns=80):
        self.message, self.problem, self.rows = message, problem, None
        if snapshot is not None:
            size = int.from_bytes(snapshot[:2], 'little')
            if len(snapshot) != 2 + 5 * size:
                self.problem = f'a snapshot of size {size} holds {len(snapshot)} bytes'
                return
            chars = bytes(c if c >= 0x20 else 0x20 for c in snapshot[2:2 + size])
            text = chars.decode('cp1252', 'replace')
            self.rows = [text[i:i + columns] for i in range(0, size, columns)]

    def shows(self, text):
        return self.rows is not None and text in ''.join(self.rows)

    def __str__(self):
        return self.problem or '\n'.join(self.rows)


def position(text):
    """The row and column that end the status text, or None."""
    m = re.search(r'(\d+),(\d+)$', text)
    return (int(m.group(1)), int(m.group(2))) if m else None


def start_session(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    check(wait_for_window(run.env, title('UNLOCKED'), 30), 'the session reaches the logon panel')
    return program


def check_sscp(run, host):
    set_profile_byte(run.session, TN3270E_REQUESTED, 1)
    if not check(session_field(run.pelko, run.session, 'Tn3270eRequested') == '1',
                 'the session file asks for TN3270E'):
        return
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, title('UNLOCKED'), 30), 'the SSCP-LU screen'):
            return
        # The SSCP-LU screen is the host's first record: once it shows, typing goes into it.
        shown = run.dump_until('UNLOCKED', 'ENTER LOGON TO START A SESSION:')
        if not check(shown.shows('ENTER LOGON TO START A SESSION:'),
                     f'the SSCP-LU screen shows the host\'s text:\n{shown}'):
            return
        check(any('TN3270E LU' in line for line in host.log_lines()),
              f'a TN3270E session: {host.log_lines()}')
        run.point_at_terminal('UNLOCKED')
        run.shot('sscp_screen')
        type_text(run.env, 'logon')
        key(run.env, 'Return')
        started = wait_until(lambda: any(line.endswith('screen 24x80, colour, no DFT')
                                         for line in host.log_lines()), 20)
        log = host.log_lines()
        inputs = [line for line in log if 'SSCP-LU input' in line]
        check(inputs == ["session 1: SSCP-LU input 'LOGON'"],
              f'the host received exactly the command: {inputs}')
        check(not [line for line in log if 'refused' in line], f'nothing refused: {log}')
        # What went out is the typed text alone, as the terminal sends SSCP-LU input: no AID, no
        # cursor address, nothing of the host's own text.
        sent = host.inbound()
        check(sent[:1] == ['logon'.encode('cp037').hex()],
              f'the SSCP-LU record holds exactly the typed "logon": {sent[:1]}')
        if not check(started, f'the LU-LU session started after the command: {log}'):
            return
        panel = run.dump_until('UNLOCKED', LOGON_PANEL)
        run.shot('sscp_logon_panel')
        check(panel.shows(LOGON_PANEL), f'the LU-LU session shows the logon panel:\n{panel}')
    finally:
        run.end_all([program])


class StalledListener:
    """A listening socket whose accept queue is full and never taken from: Linux drops the SYN
    of a further connect, so that connect stays pending for as long as the client waits. (Here an
    address that should not answer, such as 10.255.255.1, is answered at once by the network.)"""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(0)
        self.port = self.listener.getsockname()[1]
        # A backlog of 0 still queues one connection: this one fills the queue.
        self.filler = socket.create_connection(('127.0.0.1', self.port), timeout=5)

    def close(self):
        self.filler.close()
        self.listener.close()


def check_status(run, host):
    status_position(run, host)
    status_countdown(run)


def status_position(run, host):
    """The cursor's row and column, counted from 1, end the status text and follow the cursor."""
    program = start_session(run, host)
    try:
        # The native client on the same host tells where the cursor is, counted from 0.
        (_, first), = reference_screens(run.pelko, host.port)
        (_, after_tab), = reference_screens(run.pelko, host.port, '{Tab}')
        first, after_tab = (first[0] + 1, first[1] + 1), (after_tab[0] + 1, after_tab[1] + 1)
        run.point_at_terminal('UNLOCKED')
        text = wait_until(lambda: (lambda t: position(t) == first and t)(
            run.status_text('UNLOCKED')), 15)
        if not check(text, f'the status text ends with the cursor {first} of the logon panel: '
                           f'{run.status_text("UNLOCKED")!r}'):
            return
        check(not text[STATUS_WORD:STATUS_WORD + 10].strip(),
              f'no status word while the keyboard is free: {text!r}')
        row, column = first
        for keys, want in ((['Right', 'Right'], (row, column + 2)),
                           (['Down'], (row + 1, column + 2)),
                           (['Left', 'Up', 'Left'], (row, column)),
                           (['Tab'], after_tab)):
            key(run.env, *keys)
            seen = wait_until(lambda: position(run.status_text('UNLOCKED')) == want, 10)
            check(seen, f'{"+".join(keys)} shows {want} at the end of the status text, have '
                        f'{run.status_text("UNLOCKED")!r}')
        run.shot('status_position')
    finally:
        run.end_all([program])


def status_countdown(run):
    """A connection that is never answered: the status word counts the connect timeout down."""
    set_session_option(run.pelko, run.session, 'GENERAL', 'CONNECTTIMEOUT', '60')
    stalled = StalledListener()
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{stalled.port}')
    try:
        if not check(wait_for_window(run.env, title('CONNECTING'), 30), 'the session connects'):
            return
        counts, texts = [], []

        def next_count():
            texts.append(run.status_text('CONNECTING'))
            m = re.search(r'Connect (\d+)', texts[-1])
            if m and (not counts or int(m.group(1)) != counts[-1]):
                counts.append(int(m.group(1)))
            return len(counts) >= 3
        wait_until(next_count, 20)
        run.shot('status_connecting')
        check(len(counts) >= 2, f'at least two "Connect N" counts, seen {counts}; the last status '
                                f'text {texts[-1:]}, sessions {sessions(run.env, run.wintool)}')
        # The first steps of the countdown show no number.
        check(all(b < a for a, b in zip(counts, counts[1:])) and counts and counts[0] <= 60 - 3,
              f'the count falls from below the timeout of 60: {counts}')
        check(window_exists(run.env, title('CONNECTING')), 'the connect is still pending')
    finally:
        run.end_all([program])
        stalled.close()


def check_dump(run, host):
    program = start_session(run, host)
    try:
        check(trace_file(run.install) is None, 'no trace file before the dump')
        dump = run.dump_screen('UNLOCKED')
        run.shot('dump')
        check('SESSIONA.TRC' in dump.message, f'the message names SESSIONA.TRC: {dump.message!r}')
        if not check(dump.rows, f'Dump Buffers wrote the screen: {dump}'):
            return
        (reference, _), = reference_screens(run.pelko, host.port)
        check(dump.shows(LOGON_PANEL) and
              [r.rstrip() for r in dump.rows] == [r.rstrip() for r in reference],
              f'the snapshot holds the logon panel as the native client shows it:\n{dump}\n---\n' +
              '\n'.join(reference))
        kinds = [k for k, _ in read_trace(trace_file(run.install))]
        check(kinds == [7], f'tracing was off: the file holds the snapshot alone, types {kinds}')
    finally:
        run.end_all([program])


def check_disconnected(run, host):
    program = start_session(run, host)
    try:
        if not log_on(run.env, run.wintool, host, title('UNLOCKED')):
            return
        # Typing shows in a dump while connected: the menu's option field takes it.
        type_text(run.env, 'qzj')
        typed = run.dump_until('UNLOCKED', 'qzj')
        check(typed.shows('qzj'), f'typing shows in the dump while connected:\n{typed}')
        run.post(title('UNLOCKED'), WM_COMMAND, DISCONNECT)
        if not check(wait_for_window(run.env, title('NOTCONNECTED'), 20), 'Disconnect ends the '
                                                                          'connection'):
            return
        run.point_at_terminal('NOTCONNECTED')
        type_text(run.env, 'wvk')
        # Insert shows on the status line: once it does, the letters before it were taken too.
        key(run.env, 'Insert')
        text = wait_until(lambda: (lambda t: t[INSERT_MARK:INSERT_MARK + 1] == '^' and t)(
            run.status_text('NOTCONNECTED')), 10)
        check(text, f'Insert after the letters shows on the status line: '
                    f'{run.status_text("NOTCONNECTED")!r}')
        check(text and text[STATUS_WORD:].startswith('Disconnect'),
              f'the status line says "Disconnect": {text!r}')
        run.shot('disconnected_typed')
        dump = run.dump_screen('NOTCONNECTED')
        if check(dump.rows, f'Dump Buffers wrote the disconnected screen: {dump}'):
            check(not any(dump.shows(c) for c in 'wvk'),
                  f'no typed letter on the disconnected screen:\n{dump}')
        check(window_exists(run.env, title('NOTCONNECTED')), 'the session stays disconnected')
    finally:
        run.end_all([program])


def main():
    checks = {'sscp': check_sscp, 'status': check_status, 'dump': check_dump,
              'disconnected': check_disconnected}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts', modes=checks)
    with test_session(a, 'frame') as (tmp, env, install):
        run = FrameRun(env, a.wintool, a.pelko, a.artifacts, install)
        set_session_option(a.pelko, run.session, 'DISPLAY', 'ROW/COLONSTATUSLINE', '1')
        with demo_host(a.demohost, tmp, *(['--sscp'] if a.mode == 'sscp' else [])) as host:
            checks[a.mode](run, host)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

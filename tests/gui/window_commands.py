#!/usr/bin/env python3
"""The main window's commands, sent as the menus and the mouse send them.

usage: window_commands.py MODE PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR

wheel:       logged on to the demo host, the wheel turned down over the window sends PF8 and
             turned up sends PF7 (the host's inbound log).
bars:        WM_SYSCOMMAND 6001 hides and shows the tool bar (the terminal moves up and down by the
             tool bar's height, the system menu item says what the next choice does), 6002 hides
             and shows the menu bar (gone, then back with every popup and the session item); the
             hidden bars are in the session file after Exit, and the next start keeps them hidden.
fonts:       "&Smaller Font" (1202) makes the cell smaller in both directions, "&Larger Font" (1203)
             gives the first cell back; the terminal stays 24 x 80 whole cells.
trace:       "&Trace" (3001) says "Trace Started", Reconnect and a logon go into sessionA.trc (the
             negotiation both ways, the host's records and the logon's Enter), the item is checked;
             3001 again says "Trace Stopped" and the file grows no more.
window_menu: sessions A, B, C and D, then B ends: each remaining Window menu lists A, C and D in
             letter order with its own entry checked; choosing an entry activates that session,
             minimised or not.
alt_menu:    with USEALTFORMENU off and Alt given no function by the keyboard file, Alt, F, X
             opens the menu bar, the File menu and chooses Exit; Alt+1 (a terminal key) followed
             by F and X does not.
new_session: "&New Session" (1001) starts session B on the same file, 22 pixels further on;
             "New &Session Ask" (1002) starts C.
help:        "&Contents" and "&Search for help on..." without a help file say that it is missing.
resize:      a window the user makes larger, and then maximises, gets a larger cell and a terminal
             of whole cells.

The menus are read from inside the session process by wintool (Wine keeps a menu's items in the
process that made it). Screenshots go to the artifact directory.
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, TimedOut, check, demo_host, exit_code, key, log_on, read_trace, \
    session_field, sessions, set_session_option, start, start_unconnected, test_arguments, \
    test_session, trace_file, wait_keyboard_free, wait_until, window_exists  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

WM_COMMAND, WM_SYSCOMMAND, SC_MINIMIZE, SC_MAXIMIZE = 273, 274, 0xF020, 0xF030
TOOL_BAR, MENU_BAR = 6001, 6002
TOOLBAR_HEIGHT = 28


class Run(GuiRun):
    """A test's session tools, with the menus read back."""

    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'window_commands')

    def menus(self, title):
        """{'bar': [(depth, id, kind, text)] or None, 'system': [...]}, or None when unread."""
        out = self.tool('menu', title).replace('\r', '')
        result, current = {}, None
        for line in out.split('\n'):
            if line in ('menu bar', 'system menu'):
                current = result.setdefault('bar' if line == 'menu bar' else 'system', [])
            elif line == 'no menu bar':
                result['bar'] = None
            elif line and current is not None:
                depth, ident, kind, text = (line.split(' ', 3) + [''])[:4]
                current.append((int(depth), int(ident), kind, text))
        return result if 'system' in result else None

    def system_item(self, title, ident):
        """The system menu's item of that id, read again until it is readable."""
        return item(self.menus(title)['system'], ident)


def item(menu, ident):
    return next((i for i in menu if i[1] == ident), None)


def session_items(menu):
    return [(i[1], i[2], i[3]) for i in menu if 2000 <= i[1] <= 2025]


def window_opens(run, title):
    """Waits for a started session's window and lets its first paint settle; gives its
    terminal child's area, or None."""
    if not check(wait_for_window(run.env, title, 30), 'the window opens'):
        return None
    time.sleep(0.5)
    area = wait_until(lambda: run.terminal(title), 10)
    check(area, f'a terminal child of "{title}": {area}')
    return area or None


# --- against the demo host


def check_wheel(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, 'Pelko A UNLOCKED', 30), 'the logon screen'):
            return
        if not log_on(run.env, run.wintool, host, 'Pelko A UNLOCKED'):
            return
        for button, aid in (('5', 'f8'), ('4', 'f7')):
            count = len(host.inbound())
            subprocess.run(['xdotool', 'click', button], env=run.env, check=True)
            records = host.wait_inbound(count + 1)
            check(records and [r[:2] for r in records[count:]] == [aid],
                  f'wheel button {button} sends one record with AID {aid}, sent '
                  f'{[r[:2] for r in (records or [])[count:]]}')
            check(wait_keyboard_free(run.env, run.wintool),
                  f'the host answered the wheel button {button}')
        run.shot('wheel')
    finally:
        run.end_all([program])


def check_trace(run, host):
    set_session_option(run.pelko, run.session, 'GENERAL', 'HOSTNAME', f'127.0.0.1:{host.port}')
    title = 'Pelko A UNLOCKED'
    # Named on the command line, the session file is the one the session connects with.
    program = start(run.env, run.exe, '/S', 'standard.ses')
    try:
        if not check(wait_for_window(run.env, title, 30), 'HOSTNAME connects to the logon screen'):
            return
        check(trace_file(run.install) is None, 'no trace file before the trace is started')
        run.post(title, WM_COMMAND, 3001)
        if not check(wait_for_window(run.env, 'Trace Started', 20), 'a "Trace Started" box'):
            return
        time.sleep(0.4)
        run.shot('trace_started')
        run.tool('press', 'Trace Started', '1')
        check(wait_until(lambda: not window_exists(run.env, 'Trace Started'), 10),
              'OK closes "Trace Started"')
        traced = wait_until(lambda: item(run.menus(title)['bar'], 3001), 10,
                            ready=lambda i: i[2] == 'c')
        check(traced, f'"&Trace" is checked while tracing: {traced}')

        run.post(title, WM_COMMAND, 1004)
        # Reconnect gives a new logon screen: the trace has the host's records once it is there.
        check(wait_until(lambda: trace_file(run.install) and
                         any(k == 2 for k, _ in read_trace(trace_file(run.install))), 30),
              'Reconnect traces a received record')
        check(wait_for_window(run.env, title, 30), 'the reconnected session unlocks')
        if not log_on(run.env, run.wintool, host, title):
            return
        # The file is read once it holds the logon's Enter whole.
        records = wait_until(lambda: read_trace(trace_file(run.install)), 10,
                             ready=lambda r: any(k == 3 and d[:1] == b'\x7d' for k, d in r))
        if not check(records, f'the logon went into the trace: {records}'):
            return
        raw = b''.join(d for k, d in records if k == 8)
        sent = b''.join(d for k, d in records if k == 3)
        received = [d for k, d in records if k == 2]
        # The demo host offers TN3270E first; a profile that does not ask for it (the default)
        # refuses and goes on with terminal type, end of record and binary.
        check(b'\xff\xfd\x28' in raw and b'\xff\xfc\x28' in sent,
              'the host\'s DO TN3270E as it came from the socket, the terminal\'s WONT as sent')
        check(b'\xff\xfd\x18' in raw and b'\xff\xfb\x18' in sent,
              'DO TERMINAL-TYPE received, WILL TERMINAL-TYPE sent')
        check(b'\xff\xfa\x18\x00IBM-3278-2-E\xff\xf0' in sent,
              'the terminal type "IBM-3278-2-E" for the default model')
        check(all(b'\xff' + bytes([verb, option]) in sent
                  for verb in (0xfb, 0xfd) for option in (0x19, 0x00)),
              'WILL and DO for END-OF-RECORD and BINARY sent')
        check(any(k == 1 for k, _ in records), 'the telnet commands traced as commands')
        check(received and received[0][:1] == b'\xf3' and b'\x01\xff\x02' in received[0],
              f'the first host record is the Read Partition Query, traced '
              f'{received[:1] and received[0].hex()}')
        # The password is in the file: that is what the two trace boxes warn about.
        check(any(d[:1] == b'\x7d' and 'demo1'.encode('cp037') in d and
                  'secret'.encode('cp037') in d for k, d in records if k == 3),
              'the logon\'s Enter (AID 7D, user id and password) went into the trace')
        # The repository's replay of the trace's host records shows the screen the host sent
        # last, as the native client shows it after the same logon.
        replay = subprocess.run([run.pelko, 'replay', trace_file(run.install)],
                                capture_output=True, text=True, timeout=60).stdout
        reference = subprocess.run([run.pelko, 'connect', f'127.0.0.1:{host.port}', '--send',
                                    'demo1{Tab}secret{Enter}'],
                                   capture_output=True, text=True, timeout=60).stdout
        screen = lambda text: [l for l in text.splitlines()  # noqa: E731
                               if l.strip() and not l.startswith(('cursor ', 'status ', 'sent '))]
        check(screen(replay) and 'MENU' in ''.join(screen(replay)) and
              screen(replay) == screen(reference),
              f'the traced records replay to the menu:\n{replay}\n---\n{reference}')
        run.shot('trace_logged_on')

        run.post(title, WM_COMMAND, 3001)
        if check(wait_for_window(run.env, 'Trace Stopped', 20), 'a "Trace Stopped" box'):
            time.sleep(0.4)
            run.shot('trace_stopped')
            run.tool('press', 'Trace Stopped', '1')
        size = os.path.getsize(trace_file(run.install))
        count = len(host.inbound())
        key(run.env, 'F3')
        check(host.wait_inbound(count + 1), 'PF3 after the trace stopped reached the host')
        wait_for_window(run.env, title, 20)
        check(os.path.getsize(trace_file(run.install)) == size,
              'the trace file does not grow after the trace stopped')
        untraced = wait_until(lambda: item(run.menus(title)['bar'], 3001), 10,
                              ready=lambda i: i[2] == '-')
        check(untraced, f'"&Trace" is unchecked after the trace stopped: {untraced}')
    finally:
        run.end_all([program])


# --- without a host

def check_bars(run):
    title = 'Pelko A'
    # Named on the command line, the session file stays the session's and is saved at the end.
    program = start(run.env, run.exe, '/S', 'standard.ses')
    try:
        area = window_opens(run, title)
        if not area:
            return
        first = wait_until(lambda: run.menus(title), 10, ready=lambda m: m['bar'])
        if not check(first, f'the menus: {first}'):
            return
        check(item(first['system'], TOOL_BAR)[3] == 'Hide Tool Bar' and
              item(first['system'], MENU_BAR)[3] == 'Hide Menu Bar',
              f'the system menu offers to hide both bars: {first["system"]}')
        check([i[1] for i in first['system'][5:8]] == [0, TOOL_BAR, MENU_BAR],
              f'a separator and the two bar items at positions 5 to 7: {first["system"]}')

        for step, (command, hidden) in enumerate(((TOOL_BAR, True), (TOOL_BAR, False))):
            run.post(title, WM_SYSCOMMAND, command)
            want = area[1] - TOOLBAR_HEIGHT if hidden else area[1]
            moved = wait_until(lambda: run.terminal(title), 10, ready=lambda a: a[1] == want)
            check(moved, f'tool bar {"hidden" if hidden else "shown"}: terminal top {want}, '
                         f'have {moved}')
            text = 'Show Tool Bar' if hidden else 'Hide Tool Bar'
            said = wait_until(lambda: run.system_item(title, TOOL_BAR), 10,
                              ready=lambda i: i[3] == text)
            check(said, f'the system menu says "{text}": {said}')
            run.shot(f'tool_bar_{"hidden" if hidden else "shown"}')

        run.post(title, WM_SYSCOMMAND, MENU_BAR)
        hidden = wait_until(lambda: run.menus(title), 10, ready=lambda m: m['bar'] is None)
        if check(hidden, 'WM_SYSCOMMAND 6002 takes the menu bar away'):
            check(item(hidden['system'], MENU_BAR)[3] == 'Show Menu Bar',
                  f'the system menu says "Show Menu Bar": {item(hidden["system"], MENU_BAR)}')
        run.shot('menu_bar_hidden')
        run.post(title, WM_SYSCOMMAND, MENU_BAR)
        shown = wait_until(lambda: run.menus(title), 10, ready=lambda m: m['bar'])
        if check(shown, 'WM_SYSCOMMAND 6002 again brings the menu bar back'):
            check(shown['bar'] == first['bar'],
                  'every popup, item and the session item are back as they were:\n' +
                  '\n'.join(f'{a} | {b}' for a, b in zip(first['bar'], shown['bar']) if a != b))
            check(item(shown['system'], MENU_BAR)[3] == 'Hide Menu Bar',
                  'the system menu says "Hide Menu Bar" again')

        # Both hidden, then Exit from the File menu: the session file keeps them.
        run.post(title, WM_SYSCOMMAND, TOOL_BAR)
        run.post(title, WM_SYSCOMMAND, MENU_BAR)
        wait_until(lambda: run.menus(title), 10, ready=lambda m: m['bar'] is None)
        run.post(title, WM_COMMAND, 1011)
        try:
            check(program.wait(timeout=30) == 0, 'Exit ends the session with code 0')
        except subprocess.TimeoutExpired:
            check(False, '"E&xit" (1011) did not end the session')
            return
        check((session_field(run.pelko, run.session, 'ToolBarHidden'),
               session_field(run.pelko, run.session, 'MenuBarHidden')) == ('1', '1'),
              'the session file holds both bars hidden: ToolBarHidden '
              f'{session_field(run.pelko, run.session, "ToolBarHidden")} MenuBarHidden '
              f'{session_field(run.pelko, run.session, "MenuBarHidden")}')

        program = start(run.env, run.exe, '/S', 'standard.ses')
        if check(wait_for_window(run.env, title, 30), 'the window opens again'):
            time.sleep(0.5)
            menus = wait_until(lambda: run.menus(title), 10,
                               ready=lambda m: m['bar'] is None and
                               item(m['system'], TOOL_BAR)[3] == 'Show Tool Bar' and
                               item(m['system'], MENU_BAR)[3] == 'Show Menu Bar')
            check(menus, f'the next start keeps both bars hidden: {menus}')
            run.shot('bars_hidden_after_start')
    finally:
        run.end_all([program])


def check_fonts(run):
    title = 'Pelko A'
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        first = window_opens(run, title)
        if not check(first and first[2] % 80 == 0 and first[3] % 24 == 0,
                     f'a terminal of 24 x 80 whole cells: {first}'):
            return
        cell = (first[2] // 80, first[3] // 24)
        run.shot('font_first')
        run.post(title, WM_COMMAND, 1202)
        smaller = wait_until(lambda: run.terminal(title), 10, ready=lambda a: a[2:] != first[2:])
        if check(smaller, f'"&Smaller Font" changes the terminal from {first}: {smaller}'):
            check(smaller[2] % 80 == 0 and smaller[3] % 24 == 0,
                  f'the smaller terminal is 24 x 80 whole cells: {smaller}')
            small = (smaller[2] // 80, smaller[3] // 24)
            check(small[0] < cell[0] and small[1] < cell[1],
                  f'the cell {small} is smaller than {cell} both ways')
            run.shot('font_smaller')
        run.post(title, WM_COMMAND, 1203)
        larger = wait_until(lambda: run.terminal(title), 10, ready=lambda a: a[2:] == first[2:])
        check(larger, f'"&Larger Font" gives the first cell {cell} back, terminal now {larger}')
        run.shot('font_larger')
    finally:
        run.end_all([program])


def check_alt_menu(run):
    """The standard keyboard gives Alt alone no function, so with USEALTFORMENU off a tap of Alt
    still opens the menu bar: Alt, F, X is File > Exit."""
    title = 'Pelko A'
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        area = window_opens(run, title)
        if not area:
            return
        subprocess.run(['xdotool', 'mousemove', str(area[0] + 40), str(area[1] + 40)],
                       env=run.env, check=True)
        subprocess.run(['xdotool', 'search', '--name', f'^{title}$', 'windowfocus', '--sync'],
                       env=run.env, check=True)
        time.sleep(0.3)
        # Alt held for another key is the terminal's (Alt+1 is PA1): its release opens no menu,
        # whichever of the two keys comes up first.
        for strokes in (['keydown', 'alt', 'key', '1', 'keyup', 'alt'],
                        ['keydown', 'alt', 'keydown', '1', 'keyup', 'alt', 'keyup', '1']):
            for i in range(0, len(strokes), 2):
                subprocess.run(['xdotool', strokes[i], strokes[i + 1]], env=run.env, check=True)
                time.sleep(0.1)
            time.sleep(0.3)
            key(run.env, 'f')
            time.sleep(0.3)
            key(run.env, 'x')
            time.sleep(1.0)
            if not check(program.poll() is None,
                         f'{" ".join(strokes)}, then F and X, left the menu alone'):
                return
        key(run.env, 'alt')
        time.sleep(0.3)
        run.shot('alt_menu')
        key(run.env, 'f')
        time.sleep(0.3)
        run.shot('alt_menu_file')
        key(run.env, 'x')
        try:
            code = program.wait(timeout=15)
            check(code == 0, f'File > Exit ends the session with code 0, not {code}')
        except subprocess.TimeoutExpired:
            check(False, 'Alt, F, X did not reach File > Exit')
    finally:
        if program.poll() is None:
            run.end_all([program])


def check_new_session(run):
    """File > New Session starts another process on the same session file: it takes the next
    letter and opens 22 pixels further right and down; New Session Ask starts one more."""
    program = start(run.env, run.exe, '/S', 'standard.ses')
    listed = lambda: sessions(run.env, run.wintool)  # noqa: E731
    letters = lambda s: [w[0] for w in s]  # noqa: E731
    try:
        first = wait_until(listed, 30, ready=lambda s: letters(s) == ['A'])
        if not check(first, f'session A opens: {first}'):
            return
        time.sleep(0.5)
        run.post('Pelko A', WM_COMMAND, 1001)
        # A starting window is listed before it has its letter and its place.
        both = wait_until(listed, 30, ready=lambda s: letters(s) == ['A', 'B'] and
                          window_exists(run.env, 'Pelko B'))
        if check(both, f'"&New Session" starts session B: {both}'):
            placed = wait_until(listed, 10, ready=lambda s: (s[1][2] - s[0][2],
                                                             s[1][3] - s[0][3]) == (22, 22))
            check(placed, f'B opens 22 pixels right and down of A: {placed}')
        run.post('Pelko A', WM_COMMAND, 1002)
        third = wait_until(listed, 30, ready=lambda s: letters(s) == ['A', 'B', 'C'])
        check(third, f'"New &Session Ask" starts session C: {third}')
    finally:
        run.tool('user-all', '103')
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
        ended = wait_until(listed, 30, ready=lambda s: not s)
        check(not isinstance(ended, TimedOut), f'every session ended: {ended}')


def check_resize(run):
    """The window follows the font: a window made larger by the user gets the cell that fits its
    new size best, and around it a window of whole cells again; maximised, the largest cell that
    fits the screen is taken whatever SIZEWINDOWTOFONT says."""
    title = 'Pelko A'
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        first = window_opens(run, title)
        if not first:
            return
        run.tool('size', title, '1200', '950')
        larger = wait_until(lambda: run.terminal(title), 10, ready=lambda a: a[2:] != first[2:])
        run.shot('resize_larger')
        if check(larger, f'a larger window gives a larger terminal than {first}: {larger}'):
            check(larger[2] % 80 == 0 and larger[3] % 24 == 0 and
                  larger[2] > first[2] and larger[3] > first[3],
                  f'24 x 80 whole cells, larger both ways: {first} -> {larger}')
        run.post(title, WM_SYSCOMMAND, SC_MAXIMIZE)
        maximised = wait_until(lambda: run.terminal(title), 10, ready=lambda a: a != larger)
        run.shot('resize_maximised')
        if check(maximised, f'maximising lays the window out again: {maximised}'):
            check(maximised[2] % 80 == 0 and maximised[3] % 24 == 0 and
                  maximised[2] >= larger[2] and maximised[3] >= larger[3],
                  f'the largest cell that fits the screen: {larger} -> {maximised}')
    finally:
        run.end_all([program])


def check_help(run):
    """The Help menu with no help file installed says so, for the contents and the search."""
    title = 'Pelko A'
    program = start_unconnected(run.env, run.wintool, run.exe)
    try:
        if not window_opens(run, title):
            return
        for ident in (1701, 1702):
            run.post(title, WM_COMMAND, ident)
            shown = wait_for_window(run.env, 'Pelko - file not found', 15)
            run.shot(f'help_{ident}')
            if check(shown, f'{ident} says that PELKO.HLP is missing'):
                run.tool('press', 'Pelko - file not found', '1')
                check(wait_until(lambda: not window_exists(run.env, 'Pelko - file not found'),
                                 10), 'OK closes the message')
    finally:
        run.end_all([program])


def check_window_menu(run):
    programs = {}
    try:
        for letter in 'ABCD':
            programs[letter] = start_unconnected(run.env, run.wintool, run.exe)
            if not check(wait_until(lambda: window_exists(run.env, f'Pelko {letter}'), 30),
                         f'session {letter} opens'):
                return
        time.sleep(0.5)
        listed = wait_until(lambda: session_items(run.menus('Pelko D')['bar']), 10,
                            ready=lambda i: i == [(2000, '-', 'Session &A'),
                                                  (2001, '-', 'Session &B'),
                                                  (2002, '-', 'Session &C'),
                                                  (2003, 'c', 'Session &D')])
        check(listed, f'D lists the four sessions: {listed}')
        run.tool('close-letter', 'B')
        try:
            programs.pop('B').wait(timeout=30)
        except subprocess.TimeoutExpired:
            check(False, 'session B did not end')
            return
        for own in 'ACD':
            expected = [(2000 + 'ABCD'.index(x), 'c' if x == own else '-', f'Session &{x}')
                        for x in 'ACD']
            listed = wait_until(lambda: session_items(run.menus(f'Pelko {own}')['bar']), 10,
                                ready=lambda i: i == expected)
            check(listed, f'{own} lists A, C, D with its own checked: {listed}')
            got = listed and wait_until(lambda: run.menus(f'Pelko {own}'), 10,
                                        ready=lambda m: m['bar'])
            if got:
                window = [i for i in got['bar'] if i[0] == 1]
                place = [n for n, i in enumerate(window) if 2000 <= i[1] <= 2025]
                check(place == list(range(place[0], place[0] + 3)) and
                      window[place[0] - 1][2] == 's' and window[place[-1] + 1][2] == 's',
                      f'{own}: the session items stand together between the separators')
        run.shot('window_menu')

        # D, started last, is on top: from D choose A, then from A choose D, then C while it is
        # minimised.
        for chooser, chosen in (('D', 'A'), ('A', 'D')):
            run.post(f'Pelko {chooser}', WM_COMMAND, 2000 + 'ABCD'.index(chosen))
            top = wait_until(lambda: run.tool('zorder').split(), 10,
                             ready=lambda z: z[:1] == [chosen])
            check(top, f'"Session &{chosen}" of {chooser} brings {chosen} to the top: {top}')
        run.post('Pelko C', WM_SYSCOMMAND, SC_MINIMIZE)
        minimised = wait_until(lambda: run.tool('zorder').split(), 10, ready=lambda z: 'Ci' in z)
        check(minimised, f'C is minimised: {minimised}')
        run.post('Pelko A', WM_COMMAND, 2000 + 2)
        restored = wait_until(lambda: run.tool('zorder').split(), 10, ready=lambda z: 'C' in z)
        check(restored, f'"Session &C" restores the minimised C: {restored}')
        run.shot('window_menu_activated')
    finally:
        run.end_all(list(programs.values()))


def main():
    hosted = {'wheel': check_wheel, 'trace': check_trace}
    alone = {'bars': check_bars, 'fonts': check_fonts, 'window_menu': check_window_menu,
             'alt_menu': check_alt_menu, 'new_session': check_new_session, 'help': check_help,
             'resize': check_resize}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts',
                       modes={**hosted, **alone})
    title = 'Pelko &WINDOWID &STATUS' if a.mode in hosted else 'Pelko &WINDOWID'
    with test_session(a, 'commands', title=title) as (tmp, env, install):
        run = Run(env, a.wintool, a.pelko, a.artifacts, install)
        if a.mode in hosted:
            with demo_host(a.demohost, tmp) as host:
                hosted[a.mode](run, host)
        else:
            alone[a.mode](run)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

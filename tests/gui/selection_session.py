#!/usr/bin/env python3
"""The mouse, selection, copy and paste, drag-and-drop and find in pelko32.exe's real window,
against the demo host, with the X clipboard on the other side.

usage: selection_session.py click|copy|auto|paste|dnd|find|menu PELKO32_EXE WINTOOL_EXE PELKO
                            DEMOHOST ARTIFACT_DIR

click: a left click on a cell of the menu moves the cursor there (the status line's row and
       column), as the shipped keyboard file binds the left click; typed text then lands there.
copy:  a drag over the menu selects (the status line shows the box's size, the box is drawn
       inverted) and Ctrl+C puts exactly those characters on the X clipboard.
auto:  with ENABLEAUTOCUT/COPY on (and drag-and-drop off), releasing the button after a drag
       puts the box on the X clipboard at once.
paste: text put on the X clipboard by xclip, with characters beyond ASCII, goes into the logon
       panel's two fields by Paste Field, and into the option field by Ctrl+V; the host receives
       them in its code page.
dnd:   a word typed into the user id field, selected with the mouse and dragged with Ctrl held
       to the password field, moves there: the host receives it in the password field and blanks
       in the user id field.
menu:  the right button opens the Edit menu at the pointer; its Select All marks the whole
       screen (the status line shows 24x80) and its Copy, in the menu opened again, puts the
       screen on the X clipboard.
find:  Edit > Find opens "Find Data on Screen"; "browse" marks both Browse words of the menu
       (their cells change colour), and nothing else changes.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, Host, check, exit_code, key, log_on, post, reference_screens, \
    set_session_option, start, test_arguments, test_session, type_text, wait_until  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

TITLE = 'Pelko A UNLOCKED'
WM_COMMAND = 273
EDIT_FIND, PASTE_FIELD = 1105, 1112
SCREEN_H = 1024


def ebcdic(text):
    return text.encode('cp037').hex()


def decode_address(hex4):
    b1, b2 = int(hex4[:2], 16), int(hex4[2:], 16)
    if b1 & 0xC0 == 0:
        return (b1 << 8) | b2
    return ((b1 & 0x3F) << 6) | (b2 & 0x3F)


def fields_of(record):
    """AID, cursor address and {address: data hex} of a read-modified record."""
    fields = {}
    for m in re.finditer(r'11([0-9a-f]{4})((?:(?!11[0-9a-f]{4})[0-9a-f]{2})*)', record[6:]):
        fields[decode_address(m.group(1))] = m.group(2)
    return record[:2], decode_address(record[2:6]), fields


class Shot:
    def __init__(self, run, name):
        png = os.path.join(run.artifacts, f'selection_{name}.png')
        subprocess.run(['import', '-window', 'root', png], env=run.env, check=True)
        self.data = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True,
                                   capture_output=True).stdout
        self.width = len(self.data) // 3 // SCREEN_H

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class SelectionRun(GuiRun):
    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'selection')
        self.area = None

    def locate(self):
        self.area = wait_until(lambda: self.terminal(TITLE), 15)
        left, top, width, height = self.area
        self.cw, self.ch = width // 80, height // 24

    def point(self, r, c):
        """The middle of a cell in root coordinates."""
        left, top = self.area[0], self.area[1]
        return left + c * self.cw + self.cw // 2, top + r * self.ch + self.ch // 2

    def move(self, r, c):
        x, y = self.point(r, c)
        subprocess.run(['xdotool', 'mousemove', str(x), str(y)], env=self.env, check=True)
        time.sleep(0.05)

    def click(self, r, c):
        self.move(r, c)
        subprocess.run(['xdotool', 'click', '1'], env=self.env, check=True)
        time.sleep(0.2)

    def drag(self, start, end, steps=6):
        """Presses at one cell, moves in steps to the other and releases there."""
        self.move(*start)
        subprocess.run(['xdotool', 'mousedown', '1'], env=self.env, check=True)
        time.sleep(0.1)
        (r0, c0), (r1, c1) = start, end
        for k in range(1, steps + 1):
            self.move(r0 + (r1 - r0) * k // steps, c0 + (c1 - c0) * k // steps)
            time.sleep(0.05)
        time.sleep(0.2)

    def release(self):
        subprocess.run(['xdotool', 'mouseup', '1'], env=self.env, check=True)
        time.sleep(0.2)

    def status_text(self):
        return self.tool('text', TITLE, 'PelkoStat').rstrip('\r\n').rstrip()

    def status_ends(self, text):
        return wait_until(self.status_text, 10, ready=lambda s: s.endswith(text))

    def cell(self, shot, r, c):
        left, top = self.area[0], self.area[1]
        return [shot.pixel(left + c * self.cw + x, top + r * self.ch + y)
                for y in range(self.ch) for x in range(self.cw)]

    def x_clipboard(self):
        out = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=self.env,
                             capture_output=True, timeout=10)
        return out.stdout.decode('utf-8', 'replace') if out.returncode == 0 else None

    def set_x_clipboard(self, text):
        # xclip stays in the background to serve the selection until another program owns it.
        p = subprocess.Popen(['xclip', '-i', '-selection', 'clipboard'], env=self.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        p.communicate(text.encode('utf-8'), timeout=10)
        time.sleep(0.3)


def check_click(run, host, screens):
    menu = screens[1][0]
    r = next(i for i, t in enumerate(menu) if 'Data set name ===>' in t)
    c = menu[r].find('===>') + 7
    run.click(r, c)
    check(run.status_ends(f'{r + 1},{c + 1}'), f'the click put the cursor on {r + 1},{c + 1}: '
                                               f'{run.status_text()!r}')
    type_text(run.env, 'X')
    key(run.env, 'Return')
    records = host.wait_inbound(2)
    if check(records, 'Enter sent the menu'):
        _, _, fields = fields_of(records[-1])
        got = {a: v for a, v in fields.items() if v}
        check(any(v.startswith(ebcdic('X')) and a <= r * 80 + c for a, v in got.items()),
              f'the X typed where the click put the cursor: {got}')


def check_copy(run, host, screens):
    menu = screens[1][0]
    before = Shot(run, 'copy_before')
    start, end = (3, 3), (5, 20)
    run.drag(start, end)
    check(run.status_ends('3x18'), f'the status line shows the box, 3 rows of 18: '
                                   f'{run.status_text()!r}')
    run.release()
    shot = Shot(run, 'copy_selected')
    inside = [(r, c) for r in range(3, 6) for c in (3, 10, 20)]
    check(all(run.cell(shot, r, c) != run.cell(before, r, c) for r, c in inside),
          'the box is drawn over the cells it covers')
    check(run.cell(shot, 3, 22) == run.cell(before, 3, 22), 'the cells beside it stay')
    key(run.env, 'ctrl+c')
    expected = '\n'.join(menu[r][3:21] for r in range(3, 6))
    got = wait_until(run.x_clipboard, 10, ready=lambda t: t is not None and t.strip())
    check(isinstance(got, str) and got.replace('\r\n', '\n') == expected,
          f'the X clipboard holds the box: {got!r}, expected {expected!r}')

    # A second copy; two pastes at once in the option field take it and then the first copy
    # from copy buffer 2, whose digit the status line shows until another key ends the series.
    run.drag((4, 3), (4, 6))
    run.release()
    key(run.env, 'ctrl+c')
    time.sleep(0.3)
    r, c = screens[1][1]
    run.click(r, c)
    key(run.env, 'ctrl+v', 'ctrl+v')
    digit = wait_until(run.status_text, 10, ready=lambda t: len(t) > 67 and t[67] == '2')
    check(digit, f'the status line shows copy buffer 2: {run.status_text()!r}')
    key(run.env, 'Right')
    check(wait_until(run.status_text, 10, ready=lambda t: len(t) > 67 and t[67] == ' '),
          f'and no digit once another key ended the series: {run.status_text()!r}')


def check_auto(run, host, screens):
    menu = screens[1][0]
    run.set_x_clipboard('before')
    run.drag((5, 3), (6, 10))
    run.release()
    expected = '\n'.join(menu[r][3:11] for r in (5, 6))
    got = wait_until(run.x_clipboard, 10,
                     ready=lambda t: isinstance(t, str) and t.replace('\r\n', '\n') == expected)
    check(got, f'the release copied the box: {run.x_clipboard()!r}, expected {expected!r}')


def check_paste(run, host, screens):
    logon, (ur, uc) = screens[0]
    pr = next(i for i, t in enumerate(logon) if 'Password ===>' in t)
    pc = logon[pr].find('===>') + 5
    run.set_x_clipboard('jörg\npässwd')
    post(run.env, run.wintool, TITLE, WM_COMMAND, PASTE_FIELD)
    time.sleep(0.5)
    key(run.env, 'Return')
    records = host.wait_inbound(1)
    if not check(records, 'Enter sent the logon'):
        return
    _, _, fields = fields_of(records[0])
    check(fields.get(ur * 80 + uc) == ebcdic('jörg'),
          f'user id {fields.get(ur * 80 + uc)} is {ebcdic("jörg")}')
    check(fields.get(pr * 80 + pc) == ebcdic('pässwd'),
          f'password {fields.get(pr * 80 + pc)} is {ebcdic("pässwd")}')
    # The host turns a user id that is not letters and digits away; log on properly.
    if not wait_for_window(run.env, TITLE, 20):
        return
    if not log_on(run.env, run.wintool, host, TITLE):
        return
    menu, (mr, mc) = screens[1]
    run.set_x_clipboard('6')
    key(run.env, 'ctrl+v')
    time.sleep(0.3)
    sent = len(host.inbound())
    key(run.env, 'Return')
    if check(host.wait_inbound(sent + 1), 'Enter sent the menu'):
        _, _, fields = fields_of(host.inbound()[sent])
        check(fields.get(mr * 80 + mc) == ebcdic('6'),
              f'Ctrl+V put 6 into the option field: {fields}')


def check_dnd(run, host, screens):
    logon, (ur, uc) = screens[0]
    pr = next(i for i, t in enumerate(logon) if 'Password ===>' in t)
    pc = logon[pr].find('===>') + 5
    type_text(run.env, 'demo1')
    run.drag((ur, uc), (ur, uc + 4))
    run.release()
    check(run.status_ends('1x5'), f'the word is selected: {run.status_text()!r}')
    # Ctrl held while dragging moves the text; the drop puts the box's corner under the grab.
    subprocess.run(['xdotool', 'keydown', 'ctrl'], env=run.env, check=True)
    time.sleep(0.1)
    run.drag((ur, uc), (pr, pc))
    run.release()
    subprocess.run(['xdotool', 'keyup', 'ctrl'], env=run.env, check=True)
    time.sleep(0.3)
    key(run.env, 'Return')
    records = host.wait_inbound(1)
    if not check(records, 'Enter sent the logon'):
        return
    _, _, fields = fields_of(records[0])
    check(fields.get(pr * 80 + pc) == ebcdic('demo1'),
          f'the word moved into the password field: {fields}')
    user = fields.get(ur * 80 + uc, '')
    check(ebcdic('demo1') not in user, f'and left the user id field: {user!r}')


def check_menu(run, host, screens):
    menu = screens[1][0]

    def choose_from_menu(keys):
        run.move(10, 40)
        subprocess.run(['xdotool', 'click', '3'], env=run.env, check=True)
        time.sleep(0.6)
        key(run.env, *keys)
        time.sleep(0.4)

    # Up from the first item wraps to the last, Select All.
    choose_from_menu(['Up', 'Return'])
    check(run.status_ends('24x80'), f'Select All marked the screen: {run.status_text()!r}')
    # With the selection shown, Copy is the third item (Undo, Cut, Copy).
    choose_from_menu(['Down', 'Down', 'Down', 'Return'])
    got = wait_until(run.x_clipboard, 10, ready=lambda t: t is not None and 'BROWSE' in t)
    lines = got.replace('\r\n', '\n').split('\n') if isinstance(got, str) else []
    check(len(lines) == 24 and lines[3] == menu[3].ljust(80),
          f'Copy from the menu put the screen on the X clipboard: {lines[:4]!r}')


def check_find(run, host, screens):
    menu = screens[1][0]
    r = next(i for i, t in enumerate(menu) if 'BROWSE' in t)
    hits = [menu[r].find('BROWSE'), menu[r].find('Browse')]
    other = menu[r + 1].find('EDIT')
    before = Shot(run, 'find_before')
    post(run.env, run.wintool, TITLE, WM_COMMAND, EDIT_FIND)
    if not check(wait_for_window(run.env, 'Find Data on Screen', 15), 'the find box opens'):
        return
    time.sleep(0.5)
    type_text(run.env, 'browse')
    key(run.env, 'Return')
    check(wait_until(lambda: not wait_for_window(run.env, 'Find Data on Screen', 0.2), 10),
          'the find box closes')
    time.sleep(0.5)
    shot = Shot(run, 'find_marked')
    for c in hits:
        check(all(run.cell(shot, r, c + k) != run.cell(before, r, c + k) for k in range(6)),
              f'the hit at column {c} is marked')
    check(run.cell(shot, r + 1, other) == run.cell(before, r + 1, other), 'EDIT is not marked')
    check(run.cell(shot, r, hits[1] + 7) == run.cell(before, r, hits[1] + 7),
          'the cell after the hit is not marked')


def main():
    checks = {'click': check_click, 'copy': check_copy, 'auto': check_auto,
              'paste': check_paste, 'dnd': check_dnd, 'find': check_find,
              'menu': check_menu}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts', modes=checks)
    mode, pelko = a.mode, a.pelko
    with test_session(a, 'select') as (tmp, env, install):
        run = SelectionRun(env, a.wintool, pelko, a.artifacts, install)
        set_session_option(pelko, run.session, 'CURSOR', 'NORMALCURSORBLINK', '0')
        set_session_option(pelko, run.session, 'CURSOR', 'INSERTCURSORBLINK', '0')
        if mode == 'auto':
            set_session_option(pelko, run.session, 'CUT/PASTE', 'ENABLEDRAGANDDROP', '0')
            set_session_option(pelko, run.session, 'CUT/PASTE', 'ENABLEAUTOCUT/COPY', '1')
        host = Host(a.demohost, tmp)
        program = None
        try:
            screens = reference_screens(pelko, host.port) + reference_screens(
                pelko, host.port, 'demo1{Tab}secret{Enter}')
            if len(screens) != 2:
                print(f'pelko connect gave {len(screens)} screens')
                return 1
            open(host.log, 'w').close()
            program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
            if not wait_for_window(env, TITLE, 30):
                print('no session window reached the logon screen')
                return 1
            run.locate()
            run.move(12, 40)
            time.sleep(0.3)
            if mode in ('click', 'copy', 'auto', 'find', 'menu'):
                if not log_on(env, a.wintool, host, TITLE):
                    return 1
                run.move(12, 40)
                time.sleep(0.3)
            checks[mode](run, host, screens)
        finally:
            if program is not None:
                run.end_all([program])
            host.stop()
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""pelko32.exe's keyboard and painting through its real main window, against the demo host.

usage: keyboard_session.py logon|screen|blink|rulers|locator|families PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR

logon:  xdotool types a user id, Tab, a password and Enter; the host's inbound log shows exactly
        what was sent (AID 7D with both fields), the password never shows on the screen, the menu
        takes the next typing into its option field, PF3 goes back to the logon screen, and the
        Insert key gives the cursor its insert shape.
screen: the test screen (menu option T) in the profile's colours: field types, extended colours,
        reverse, underscore, non-display, the cursor where the host put it, and the status line's
        lock symbol after Enter that goes once the host answers.
blink:  on the test screen the blink row's text and the (fast blinking) cursor come and go with
        the frame timer, and the border around the terminal has the Screen Border colour.
        The other modes keep the cursor steady so that one screenshot shows it.
rulers: with crosshairs on, the two ruler lines through the cursor cross the test screen.
locator: the explode locator, started from the wheel, grows around the cursor and goes again.
families: ThickFonts and ThinFonts, from the wheel, switch the face of the text at the same cell.

The text of each screen, for finding cells, comes from the native `pelko connect` on the same
host; pixels come from screenshots of the X display, which are kept as artifacts.
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paint_check import read_profile  # noqa: E402
from pelko_gui import TimedOut, check, exit_code, key, reference_screens, sessions_seen, \
    set_profile_byte, set_session_option, start, test_arguments, test_session, type_text, \
    wait_keyboard_free, wait_until  # noqa: E402
from wine_session import wait_for_window, wine_output  # noqa: E402
from x_pixels import XPixels  # noqa: E402

TITLE = 'Pelko A'
SCREEN_W, SCREEN_H = 1280, 1024


def ebcdic(text):
    return text.encode('cp037').hex()


def capture(env, png):
    subprocess.run(['import', '-window', 'root', png], env=env, check=True)


class Shot:
    """A screenshot of the whole display, kept as NAME.png, read as RGB triples."""

    def __init__(self, env, artifacts, name, captured=False):
        png = os.path.join(artifacts, f'keyboard_{name}.png')
        if not captured:
            capture(env, png)
        raw = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True,
                             capture_output=True).stdout
        self.data = raw
        self.width = len(raw) // 3 // SCREEN_H

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Window:
    """The running session: where its terminal and status line are, and its cells."""

    def __init__(self, env, wintool, rows, columns):
        self.env = env
        self.wintool = wintool
        terminal = self.child('PelkoTerm')
        self.status = self.child('PelkoStat')
        self.left, self.top, width, height = terminal
        self.cw, self.ch = width // columns, height // rows

    def child(self, cls):
        # Read while the keyboard is unlocked: the title follows the status, which a host write
        # changes for a moment, so a miss is tried again.
        area = wait_until(lambda: tuple(int(v) for v in wine_output(
            self.env, self.wintool, 'child', f'{TITLE} UNLOCKED', cls).split()),
            timeout=15, interval=0.5, ready=lambda a: len(a) == 4)
        if not area:
            raise SystemExit(f'no {cls} child of "{TITLE} UNLOCKED": {area}')
        return area

    def cell(self, shot, r, c):
        return [shot.pixel(self.left + c * self.cw + x, self.top + r * self.ch + y)
                for y in range(self.ch) for x in range(self.cw)]

    def colours(self, shot, r, c):
        return set(self.cell(shot, r, c))

    def status_pixels(self, shot, first_column, last_column):
        left, top, width, height = self.status
        x0 = self.left + first_column * self.cw
        x1 = min(left + width, self.left + last_column * self.cw)
        return {shot.pixel(x, y) for y in range(top + 2, top + height - 2) for x in range(x0, x1)}


def inbound(log_path):
    if not os.path.exists(log_path):
        return []
    # The query reply that answers the host's Read Partition Query at connect time is not
    # typing; every other record is. A line without its end is a record still being written.
    records = [line.lower().split() for line in open(log_path)
               if line.endswith('\n') and line.strip()]
    return [r for r in records if r[0] != '88']


def wait_inbound(log_path, count, timeout=20):
    return wait_until(lambda: inbound(log_path), timeout, ready=lambda r: len(r) >= count)


def title_is(env, status):
    return wait_for_window(env, f'{TITLE} {status}', timeout=20) is not None


def address(row, column):
    return row * 80 + column


def sent_fields(record):
    """{address: text hex} of a read-modified record: AID, cursor, then SBA-led fields."""
    data = ''.join(record)
    fields = {}
    for m in re.finditer(r'11([0-9a-f]{4})((?:(?!11[0-9a-f]{4})[0-9a-f]{2})*)', data[6:]):
        fields[decode_address(m.group(1))] = m.group(2)
    return data[:2], decode_address(data[2:6]), fields


def decode_address(hex4):
    b1, b2 = int(hex4[:2], 16), int(hex4[2:], 16)
    if b1 & 0xC0 == 0:
        return (b1 << 8) | b2  # 14-bit form
    return ((b1 & 0x3F) << 6) | (b2 & 0x3F)


def find(rows, r, text):
    c = rows[r].find(text)
    assert c >= 0, f'{text!r} not on row {r}: {rows[r]!r}'
    return c


def check_logon(env, artifacts, wintool, log_path, palette, items, screens):
    logon_rows, logon_cursor = screens[0]
    menu_rows, menu_cursor = screens[1]
    w = Window(env, wintool, len(logon_rows), 80)
    user_row, user_col = logon_cursor  # the host puts the cursor into the user id field
    password_row = next(r for r, t in enumerate(logon_rows) if 'Password ===>' in t)
    password_col = find(logon_rows, password_row, '===>') + 5

    type_text(env, 'demo1')
    key(env, 'Tab')
    type_text(env, 'secret')
    time.sleep(0.5)
    shot = Shot(env, artifacts, 'logon_typed')
    bg_unprotected = palette[items['LowUnprotected'][1]]
    for k in range(6):
        check(w.colours(shot, password_row, password_col + k) <= {bg_unprotected} |
              {tuple(255 - v for v in bg_unprotected)},
              f'password cell {k} shows nothing but the field background')
    for k in range(5):
        check(len(w.colours(shot, user_row, user_col + k)) >= 2,
              f'user id cell {k} shows a character')
    check(not inbound(log_path), 'nothing is sent before Enter')

    key(env, 'Return')
    records = wait_inbound(log_path, 1)
    if not check(records, 'Enter sent a record'):
        return
    aid, cursor, fields = sent_fields(records[0])
    check(aid == '7d', f'AID Enter (7d), sent {aid}')
    check(cursor == address(password_row, password_col + 6),
          f'cursor after the password, sent {cursor}')
    check(fields.get(address(user_row, user_col)) == ebcdic('demo1'),
          f'user id field {fields.get(address(user_row, user_col))}')
    check(fields.get(address(password_row, password_col)) == ebcdic('secret'),
          f'password field {fields.get(address(password_row, password_col))}')
    check(len(fields) == 2, f'exactly the two typed fields, sent {sorted(fields)}')
    check(answered(env, wintool), 'the menu unlocks the keyboard')
    time.sleep(0.3)
    Shot(env, artifacts, 'menu')

    # The menu put the cursor in its option field: typing lands there, and Insert changes the
    # cursor shape on that cell.
    option_row, option_col = menu_cursor
    before = Shot(env, artifacts, 'menu_cursor')
    key(env, 'Insert')
    time.sleep(0.5)
    after = Shot(env, artifacts, 'menu_insert_cursor')
    normal = w.cell(before, option_row, option_col)
    insert = w.cell(after, option_row, option_col)
    background = palette[items['HighUnprotected'][1]]
    lit = [sum(1 for px in cell if px != background) for cell in (normal, insert)]
    check(normal != insert and lit[1] > lit[0],
          f'the insert cursor covers more of its cell than the normal one, lit pixels {lit}')
    check(w.cell(before, option_row, option_col + 1) == w.cell(after, option_row, option_col + 1),
          'the cell beside the cursor stays as it was')
    key(env, 'Insert')
    # A cursor move repaints the cell the cursor leaves: it then looks like the empty cell
    # beside it did.
    key(env, 'Right', 'Right')
    time.sleep(0.5)
    moved = Shot(env, artifacts, 'menu_cursor_moved')
    check(w.cell(moved, option_row, option_col) == w.cell(before, option_row, option_col + 1),
          'no cursor stays behind on the cell it left')
    check(w.cell(moved, option_row, option_col + 2) != w.cell(before, option_row, option_col + 2),
          'the cursor shows on the cell it moved to')
    key(env, 'Left', 'Left')
    type_text(env, 'x')
    key(env, 'F3')
    records = wait_inbound(log_path, 2)
    if check(records, 'PF3 sent a record'):
        aid, cursor, fields = sent_fields(records[1])
        check(aid == 'f3', f'AID PF3 (f3), sent {aid}')
        check(cursor == address(option_row, option_col + 1),
              f'the typed x moved the cursor in the option field, sent {cursor}')
    check(answered(env, wintool), 'the logon screen after PF3')
    # Back on the logon screen the host asks for the user id again; the next Enter shows where
    # the cursor is, which only the logon screen's insert-cursor order can have put there.
    key(env, 'Return')
    records = wait_inbound(log_path, 3)
    if check(records, 'Enter on the logon screen sent a record'):
        aid, cursor, fields = sent_fields(records[2])
        check((aid, cursor) == ('7d', address(password_row, password_col)),
              f'cursor back in the password field of the logon screen, sent {aid} {cursor}')
    Shot(env, artifacts, 'logon_again')


def check_screen(env, artifacts, wintool, log_path, palette, items, screens):
    test_rows, test_cursor = screens[2]
    w = Window(env, wintool, len(test_rows), 80)
    type_text(env, 'demo1')
    key(env, 'Tab')
    type_text(env, 'secret')
    key(env, 'Return')
    if not check(wait_inbound(log_path, 1) and answered(env, wintool), 'logged on'):
        return
    type_text(env, 'T')
    # The lock symbol must be caught between Enter and the answer: the host answers at once, so
    # the screenshot is taken while the answer is held back by a stopped host.
    host_pid = int(open(log_path + '.pid').read())
    os.kill(host_pid, signal.SIGSTOP)
    try:
        key(env, 'Return')
        check(title_is(env, 'SYSLOCK'), 'the keyboard locks after Enter')
        time.sleep(0.3)
        locked = Shot(env, artifacts, 'status_locked')
    finally:
        os.kill(host_pid, signal.SIGCONT)
    check(answered(env, wintool), 'the test screen unlocks the keyboard')
    time.sleep(0.5)
    shot = Shot(env, artifacts, 'test_screen')

    def item(name):
        fg, bg = items[name]
        return palette[fg], palette[bg]

    # The status line: the X of input inhibited is drawn in the Status Bar colours between the
    # first columns while locked, and is gone once the host answered.
    sfg, sbg = item('StatusBar')
    locked_px = w.status_pixels(locked, 8, 16)
    unlocked_px = w.status_pixels(shot, 8, 16)
    check(sfg in locked_px and sbg in locked_px, f'lock symbol {sfg} on {sbg}, found {locked_px}')
    check(locked_px != unlocked_px, 'the lock symbol clears after the answer')
    check(sbg in unlocked_px, 'the status line keeps its background after the answer')

    rows = test_rows
    row_of = {name: r for r, text in enumerate(rows) for name in ('normal', 'reverse',
                                                                   'underscore')
              if text.lstrip().startswith(name + ' ')}
    for name, word in (('Blue', 'Blue'), ('Red', 'Red'), ('Pink', 'Pink'), ('Green', 'Green'),
                       ('Turquoise', 'Turq'), ('Yellow', 'Yellow'), ('NeutralWhite', 'White')):
        fg, bg = item(name)
        r = row_of['normal']
        c = rows[r].find(word)
        check(w.colours(shot, r, c) == {fg, bg}, f'{word}: {fg} on {bg}, found '
                                                 f'{w.colours(shot, r, c)}')
        r = row_of['reverse']
        c = rows[r].find(word)
        px = w.cell(shot, r, c)
        check(set(px) == {fg, bg} and px.count(fg) > px.count(bg),
              f'reverse {word}: {bg} on {fg}, found {set(px)}')
        check(w.colours(shot, r, c + len(word)) == {fg}, f'reverse {word}: blank cell in {fg}')
        r = row_of['underscore']
        c = rows[r].find(word) + len(word)
        lines = [y for y in range(w.ch)
                 if all(v == fg for v in w.cell(shot, r, c)[y * w.cw:(y + 1) * w.cw])]
        check(len(lines) >= 1, f'underscore {word}: a line under the blank after it')
        r = row_of['normal']
        check(w.colours(shot, r, rows[r].find(word) + len(word)) == {bg},
              f'normal {word}: no line under the blank after it')

    for text, name in (('Intensified', 'LowProtected'), ('BRIGHT', 'HighProtected'),
                       ('123456', 'LowUnprotected'), ('TAB2', 'HighUnprotected')):
        r = next(r for r, t in enumerate(rows) if text in t)
        c = rows[r].find(text) + 1  # clear of the cursor, which sits on the first digit
        fg, bg = item(name)
        check(w.colours(shot, r, c) == {fg, bg}, f'{text} in the {name} colours {fg} on {bg}, '
                                                 f'found {w.colours(shot, r, c)}')

    # Non-display: the host writes SECRET after "Hidden:"; nothing of it shows.
    r = next(r for r, t in enumerate(rows) if 'Hidden:' in t)
    c = rows[r].find('Hidden:') + len('Hidden:') + 1
    fg, bg = item('LowProtected')
    for k in range(6):
        check(w.colours(shot, r, c + k) == {bg}, f'non-display cell {k} shows only {bg}')

    # The cursor on the cell the host's insert-cursor order chose: its bottom line inverted.
    cr, cc = test_cursor
    check(rows[cr][cc:cc + 6] == '123456', f'the host put the cursor on the numeric field, '
                                           f'row {cr} {rows[cr]!r}')
    fg, bg = item('LowUnprotected')
    inverted = tuple(255 - v for v in bg)
    cursor_cell = w.cell(shot, cr, cc)
    check(inverted in cursor_cell[-w.cw:], f'cursor line on {(cr, cc)}, found '
                                           f'{set(cursor_cell[-w.cw:])}')
    check(inverted not in w.cell(shot, cr, cc + 1), 'the next cell has no cursor')
    check(all(inverted not in w.cell(shot, cr + 1, k) for k in range(80)),
          'no cursor on the row below')


def answered(env, wintool):
    """The host's answer to the last AID key is in (the host has logged the key)."""
    return wait_keyboard_free(env, wintool, f'{TITLE} UNLOCKED')


def log_on_to_test_screen(env, wintool, log_path):
    type_text(env, 'demo1')
    key(env, 'Tab')
    type_text(env, 'secret')
    key(env, 'Return')
    if not check(wait_inbound(log_path, 1) and answered(env, wintool), 'logged on'):
        return False
    type_text(env, 'T')
    key(env, 'Return')
    return check(wait_inbound(log_path, 2) and answered(env, wintool), 'the test screen')


def cursor_line(w, shot, palette, items, cell):
    """True when the cell's bottom lines show the cursor: inverted from the numeric field's
    background, where the host puts the cursor on the test screen. (Two lines: a horizontal
    ruler is drawn over the last.)"""
    inverted = tuple(255 - v for v in palette[items['LowUnprotected'][1]])
    return inverted in w.cell(shot, *cell)[-2 * w.cw:]


def painted_test_screen(env, artifacts, w, palette, items, cursor, name):
    """A screenshot once the test screen is painted, which can come a while after its data: the
    cursor shows where the host put it."""
    shot = wait_until(lambda: Shot(env, artifacts, name), 15,
                      ready=lambda s: cursor_line(w, s, palette, items, cursor))
    check(shot, f'the test screen painted with the cursor on {cursor}')
    return shot if shot else Shot(env, artifacts, name)


def check_blink(env, artifacts, wintool, log_path, palette, items, screens):
    test_rows, test_cursor = screens[2]
    w = Window(env, wintool, len(test_rows), 80)
    if not log_on_to_test_screen(env, wintool, log_path):
        return
    time.sleep(0.5)
    r = next((r for r, t in enumerate(test_rows) if t.lstrip().startswith('blink ')), None)
    if not check(r is not None, f'a blink row on the test screen {test_rows}'):
        return
    c = test_rows[r].find('Blue')
    fg, bg = palette[items['Blue'][0]], palette[items['Blue'][1]]
    cr, cc = test_cursor
    cursor_bg = palette[items['LowUnprotected'][1]]
    inverted = tuple(255 - v for v in cursor_bg)
    text_phases, cursor_phases, beside = set(), set(), set()
    # The phases are short (166 ms) against a screenshot, so shots are taken until each phase
    # has been seen or the time is up.
    deadline = time.time() + 20
    n = 0
    while time.time() < deadline and (len(text_phases) < 2 or len(cursor_phases) < 2):
        shot = Shot(env, artifacts, f'blink_{n % 2}')
        n += 1
        if n == 1:
            border = palette[items['ScreenBorder'][1]]
            px = {shot.pixel(w.left - 1, w.top + w.ch * k) for k in range(len(test_rows))}
            check(px == {border}, f'the border left of the terminal in {border}, found {px}')
        text_phases.add(frozenset(w.colours(shot, r, c)))
        cursor_phases.add(inverted in w.cell(shot, cr, cc)[-w.cw:])
        beside.add(tuple(w.cell(shot, cr, cc + 1)))
    check(frozenset({fg, bg}) in text_phases and frozenset({bg}) in text_phases,
          f'the blink row shows {fg} text on {bg} and then only {bg}, found '
          f'{[set(p) for p in text_phases]} in {n} shots')
    check(cursor_phases == {True, False}, f'the cursor comes and goes, seen {cursor_phases} '
                                          f'in {n} shots')
    check(len(beside) == 1, 'the cell beside the cursor does not blink')


def check_rulers(env, artifacts, wintool, log_path, palette, items, screens):
    """Crosshairs (RULER 3): one exclusive-or line down the cursor's left edge and one along the
    bottom of its row, across blank parts of the screen that show nothing else."""
    test_rows, test_cursor = screens[2]
    w = Window(env, wintool, len(test_rows), 80)
    if not log_on_to_test_screen(env, wintool, log_path):
        return
    shot = painted_test_screen(env, artifacts, w, palette, items, test_cursor, 'rulers')
    cr, cc = test_cursor
    x = w.left + cc * w.cw
    blank_rows = [r for r, t in enumerate(test_rows) if not t.strip() and abs(r - cr) > 1]
    crossed = [r for r in blank_rows
               if shot.pixel(x, w.top + r * w.ch + w.ch // 2) !=
               shot.pixel(x + 2, w.top + r * w.ch + w.ch // 2)]
    check(blank_rows and crossed == blank_rows,
          f'the vertical ruler crosses the blank rows {blank_rows}, seen on {crossed}')
    y = w.top + cr * w.ch + w.ch - 1
    row = test_rows[cr].ljust(80)
    blank_columns = [c for c in range(80) if row[c] == ' ' and abs(c - cc) > 1]
    hit = [c for c in blank_columns
           if shot.pixel(w.left + c * w.cw + w.cw // 2, y) !=
           shot.pixel(w.left + c * w.cw + w.cw // 2, y - 2)]
    check(blank_columns and hit == blank_columns,
          f'the horizontal ruler runs under the blank cells of row {cr}: '
          f'{len(hit)} of {len(blank_columns)}')


def check_locator(env, artifacts, wintool, log_path, palette, items, screens):
    """The locator in its explode style, started by the wheel (the test's pelko.ini makes the
    wheel's statement Key("LocateCursor")): rectangles grow around the cursor cell and are all
    inverted back at the end."""
    test_rows, test_cursor = screens[2]
    w = Window(env, wintool, len(test_rows), 80)
    if not log_on_to_test_screen(env, wintool, log_path):
        return
    painted_test_screen(env, artifacts, w, palette, items, test_cursor, 'locator_before')
    cr, cc = test_cursor
    # The cell and a margin around it wider than the largest rectangle: points left of and above
    # the cell, which only the grown rectangles reach, and the cell itself.
    margin = 8
    area = (w.left + cc * w.cw - margin, w.top + cr * w.ch - margin, w.cw + 2 * margin,
            w.ch + 2 * margin)
    ring = [(margin - 2, margin + w.ch // 2), (margin + w.cw // 2, margin - 2)]
    x = XPixels(env['DISPLAY'])
    try:
        before = x.area(*area)
        looks = []

        def look():
            looks.append(x.area(*area))
            return looks[-1]

        def ring_of(a):
            return [a[y][k] for k, y in ring]

        def changed_pixels(a):
            return sum(p != q for row, was in zip(a, before) for p, q in zip(row, was))

        subprocess.run(['xdotool', 'click', '5'], env=env, check=True)
        # The animation runs on a timer that a busy machine delays: it is watched until it has
        # shown and gone, each look a few milliseconds.
        grown = wait_until(lambda: ring_of(look()), 15, interval=0.005,
                           ready=lambda r: r != ring_of(before))
        check(grown, f'a grown rectangle around the cursor cell in {len(looks)} looks')
        gone = wait_until(lambda: changed_pixels(look()), 15, interval=0.02,
                          ready=lambda n: n == 0)
    finally:
        x.close()
    after = Shot(env, artifacts, 'locator_after')
    check(not isinstance(gone, TimedOut), f'the locator leaves the screen as it was: {gone}')
    check(all(after.pixel(area[0] + k, area[1] + y) == before[y][k] for k, y in ring),
          'the screenshot after the locator agrees')


def check_families(env, artifacts, wintool, log_path, palette, items, screens):
    """ThickFonts and ThinFonts (the wheel's statements in the test's pelko.ini) change the face
    of the text and keep the cell."""
    test_rows, test_cursor = screens[2]
    w = Window(env, wintool, len(test_rows), 80)
    if not log_on_to_test_screen(env, wintool, log_path):
        return
    r = next((r for r, t in enumerate(test_rows) if t.strip()), 0)
    text = [c for c in range(80) if test_rows[r].ljust(80)[c] not in ' ']
    thin = painted_test_screen(env, artifacts, w, palette, items, test_cursor, 'families_thin')

    def changed(shot):
        return [c for c in text if w.cell(shot, r, c) != w.cell(thin, r, c)]

    # Each face comes with a repaint that a busy machine delays: screenshots until it shows.
    subprocess.run(['xdotool', 'click', '5'], env=env, check=True)
    thick = wait_until(lambda: Shot(env, artifacts, 'families_thick'), 15,
                       ready=lambda s: len(changed(s)) * 2 > len(text))
    thick = thick if thick else thick.value
    w_thick = Window(env, wintool, len(test_rows), 80)
    subprocess.run(['xdotool', 'click', '4'], env=env, check=True)
    thin_again = wait_until(lambda: Shot(env, artifacts, 'families_thin_again'), 15,
                            ready=lambda s: not changed(s))
    thin_again = thin_again if thin_again else thin_again.value
    check(text and thick and len(changed(thick)) * 2 > len(text),
          f'ThickFonts redraws the text of row {r} in another face: '
          f'{len(changed(thick)) if thick else "no screenshot"} of {len(text)} cells changed')
    check((w_thick.cw, w_thick.ch) == (w.cw, w.ch), 'the cell stays as it was')
    check(thin_again and not changed(thin_again), 'ThinFonts brings the thin face back')


def main():
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts',
                       modes=('logon', 'screen', 'blink', 'rulers', 'locator', 'families'))
    mode, wintool, pelko, demohost, artifacts = a.mode, a.wintool, a.pelko, a.demohost, a.artifacts
    with test_session(a, 'keys') as (tmp, env, install):
        exe = os.path.join(install, 'pelko32.exe')
        session = os.path.join(install, 'standard.ses')
        blink = '2' if mode == 'blink' else '0'
        set_session_option(pelko, session, 'CURSOR', 'NORMALCURSORBLINK', blink)
        set_session_option(pelko, session, 'CURSOR', 'INSERTCURSORBLINK', blink)
        set_session_option(pelko, session, 'CURSOR', 'RULER', '3' if mode == 'rulers' else '0')
        if mode == 'families':
            with open(os.path.join(install, 'pelko.ini'), 'w', newline='\r\n') as f:
                f.write('[Pelko]\nWheelDown=Key("ThickFonts")\nWheelUp=Key("ThinFonts")\n')
        if mode == 'locator':
            set_session_option(pelko, session, 'CURSOR', 'LOCATECURSOR', '1')
            with open(os.path.join(install, 'pelko.ini'), 'w', newline='\r\n') as f:
                f.write('[Pelko]\nWheelDown=Key("LocateCursor")\n')
        # Screen Border (colour item 24): a background unlike the black of an unpainted window.
        set_profile_byte(session, 0x31A + 24, 4)
        shown = subprocess.run([pelko, 'session', 'show', session], check=True,
                               capture_output=True, text=True).stdout
        profile_txt = os.path.join(tmp, 'profile.txt')
        with open(profile_txt, 'w') as f:
            for line in shown.splitlines():
                f.write(line.split(' ', 2)[-1] if line.startswith('COLORS ') else line)
                f.write('\n')
        palette, items, _ = read_profile(profile_txt)
        port_file = os.path.join(tmp, 'port')
        log_path = os.path.join(tmp, 'inbound.log')
        host = subprocess.Popen([demohost, '--port', '0', '--port-file', port_file,
                                 '--files', os.path.join(tmp, 'files'),
                                 '--inbound-log', log_path],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(log_path + '.pid', 'w') as f:
            f.write(str(host.pid))
        program = None
        try:
            if not wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                              timeout=10):
                print('the demo host did not start')
                return 1
            port = open(port_file).read().strip()
            screens = reference_screens(pelko, port) + reference_screens(
                pelko, port, 'demo1{Tab}secret{Enter}', 'T{Enter}')
            if len(screens) != 3:
                print(f'pelko connect gave {len(screens)} screens')
                return 1
            # The reference sessions' own records are not this test's.
            open(log_path, 'w').close()
            program = start(env, exe, '/H', f'127.0.0.1:{port}')
            if not title_is(env, 'UNLOCKED'):
                capture(env, os.path.join(artifacts, f'keyboard_{mode}_no_logon.png'))
                print('no session window reached the logon screen; sessions: '
                      f'{sessions_seen(env, wintool)}')
                return 1
            w = Window(env, wintool, len(screens[0][0]), 80)
            subprocess.run(['xdotool', 'mousemove', str(w.left + 40), str(w.top + 40)], env=env,
                           check=True)
            time.sleep(0.3)
            if mode == 'logon':
                check_logon(env, artifacts, wintool, log_path, palette, items, screens)
            elif mode == 'blink':
                check_blink(env, artifacts, wintool, log_path, palette, items, screens)
            elif mode == 'rulers':
                check_rulers(env, artifacts, wintool, log_path, palette, items, screens)
            elif mode == 'families':
                check_families(env, artifacts, wintool, log_path, palette, items, screens)
            elif mode == 'locator':
                check_locator(env, artifacts, wintool, log_path, palette, items, screens)
            else:
                check_screen(env, artifacts, wintool, log_path, palette, items, screens)
        finally:
            if program is not None:
                wine_output(env, wintool, 'user-all', '103')
                try:
                    program.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
            host.terminate()
            host.wait()
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

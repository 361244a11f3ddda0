#!/usr/bin/env python3
"""pelko32.exe's tool bar, keypad and menu items through the real main window, against the demo
host.

usage: bars.py toolbar|keypad|menus PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR

toolbar: the shipped tool bar shows its buttons (black frames, light and shadow edges and the
         labels' ink at the places standard.bar gives, none of the pictures' magenta), a click on
         the Enter button sends AID 7D to the host, with Shift held PF1 sends PF13, pressing a
         button and leaving it before the release sends nothing, resting on the PF3 button
         brings up a yellow tip "PF3" that goes again when the mouse leaves, and its context
         menu's "Do Function" sends PF3.
keypad:  Window > Show Key Pad (1605) opens "Pelko Session A" sized to its buttons; opened with
         the mouse at the right screen edge it stays on the screen, 8 pixels in; a click on its
         PF3 button sends AID F3 and closes it. With "Leave Pad on Screen" set in the file, PF2
         shows its tip and sends F2, and the keypad stays, the session keeping the keyboard; its place is kept
         in the session file, where it opens at the next start when the session says so.
menus:   every item of the menu bar either works (it is enabled) or is greyed with its reason in
         place of the accelerator; the items of subsystems this build has (Undo, the font steps,
         Show Key Pad, Trace, the debug functions) are enabled, those of printing, transfer, macros and copy and paste
         are greyed until they arrive.

Button places come from the shipped standard.bar and standard.pad, read here from the bytes of
the file format; pixels come from screenshots of the X display, kept as artifacts.
"""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, check, demo_host, exit_code, key, set_profile_byte, \
    set_session_option, start, test_arguments, test_session, wait_until  # noqa: E402
from wine_session import wait_for_window, wine_output  # noqa: E402

WM_COMMAND = 273
SHOW_KEY_PAD = 1605
SCREEN_W, SCREEN_H = 1280, 1024
TITLE = 'Pelko A UNLOCKED'
KEYPAD_TITLE = 'Pelko Session A'
NAVY = (0, 0, 128)
MAGENTA = (255, 0, 255)


def buttons(path, header):
    """[(left, top, width, height, normal word)] of a tool bar or keypad file, from its bytes."""
    data = open(path, 'rb').read()
    if data[:24] != header:
        raise ValueError(f'{path}: header {data[:24]!r}')
    block = data[24:]
    count, at, out = block[1], 4, []
    for _ in range(count):
        _, left, top, length = struct.unpack_from('<4h', block, at)
        word = block[at + 8:at + 10]
        width, height = struct.unpack_from('<ii', block, at + 20)
        out.append((left, top, width, height, word))
        at += length
    return out


class Shot:
    def __init__(self, run, name):
        png = os.path.join(run.artifacts, f'bars_{name}.png')
        subprocess.run(['import', '-window', 'root', png], env=run.env, check=True)
        self.data = subprocess.run(['convert', png, '-depth', '8', 'rgb:-'], check=True,
                                   capture_output=True).stdout

    def pixel(self, x, y):
        i = (y * SCREEN_W + x) * 3
        return tuple(self.data[i:i + 3])


def mouse(run, x, y):
    subprocess.run(['xdotool', 'mousemove', str(x), str(y)], env=run.env, check=True)


def click(run, x, y):
    mouse(run, x, y)
    time.sleep(0.2)
    subprocess.run(['xdotool', 'click', '1'], env=run.env, check=True)


def rect(run, title):
    out = wine_output(run.env, run.wintool, 'rect', title).split()
    return tuple(int(v) for v in out) if len(out) == 4 else None


def centre(area, button):
    """Screen point in the middle of a button of a window whose client area starts at area."""
    left, top, width, height, _ = button
    return area[0] + 4 + left + (width + 5) // 2, area[1] + 4 + top + (height + 5) // 2


def wait_session(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    ok = check(wait_for_window(run.env, TITLE, 30), 'the logon screen')
    time.sleep(0.5)
    return program, ok


def check_toolbar(run, host):
    bar = buttons(os.path.join(run.install, 'standard.bar'), b'Pelko Toolbar V1.00     ')
    program, ok = wait_session(run, host)
    try:
        if not ok:
            return
        area = wait_until(lambda: run.tool('child', TITLE, 'PelkoTool').split(), 10)
        if not check(area and len(area) == 4, f'a tool bar child: {area}'):
            return
        area = tuple(int(v) for v in area)
        check(area[3] == 28, f'the tool bar is 28 pixels high: {area}')
        mouse(run, area[0] + 400, area[1] + 300)  # away from the bar
        time.sleep(0.3)
        shot = Shot(run, 'toolbar')
        for n, b in enumerate(bar):
            left, top, width, height, _ = b
            x, y = area[0] + 4 + left, area[1] + 4 + top
            frame = [shot.pixel(x, y + height // 2), shot.pixel(x + width + 4, y + height // 2),
                     shot.pixel(x + width // 2, y), shot.pixel(x + width // 2, y + height + 4)]
            if not check(all(p == (0, 0, 0) for p in frame),
                         f'button {n} has its black frame at ({x}, {y}): {frame}'):
                break
            face = {shot.pixel(x + 2 + i, y + 2 + j) for i in range(width) for j in range(height)}
            check(MAGENTA not in face, f'button {n} shows no magenta')
            if n == 0:
                check(NAVY in face, f'the Enter button shows its navy label: {sorted(face)}')
        right_of_last = area[0] + 4 + bar[-1][0] + bar[-1][2] + 8
        check(shot.pixel(right_of_last, area[1] + 14) != (0, 0, 0),
              'the bar is plain button face after its last button')

        # Enter sends 7D.
        before = len(host.inbound())
        click(run, *centre(area, bar[0]))
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == '7d',
              f'the Enter button sends AID 7D: {(records or [])[before:]}')
        wait_for_window(run.env, TITLE, 20)

        # With Shift held a button runs its Shift word: PF1's is PF13 (AID C1).
        pf1 = next(b for b in bar if b[4] == bytes([0, 6]))
        before = len(host.inbound())
        mouse(run, *centre(area, pf1))
        time.sleep(0.2)
        subprocess.run(['xdotool', 'keydown', 'shift'], env=run.env, check=True)
        time.sleep(0.2)
        subprocess.run(['xdotool', 'click', '1'], env=run.env, check=True)
        time.sleep(0.2)
        subprocess.run(['xdotool', 'keyup', 'shift'], env=run.env, check=True)
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == 'c1',
              f'Shift and the PF1 button send PF13: {(records or [])[before:]}')
        wait_for_window(run.env, TITLE, 20)

        # Pressed, moved off and released: nothing is sent.
        before = len(host.inbound())
        pf1 = next(b for b in bar if b[4] == bytes([0, 6]))
        x, y = centre(area, pf1)
        mouse(run, x, y)
        time.sleep(0.2)
        subprocess.run(['xdotool', 'mousedown', '1'], env=run.env, check=True)
        time.sleep(0.2)
        pressed = Shot(run, 'pressed')
        edge = pressed.pixel(area[0] + 4 + pf1[0] + 1, area[1] + 4 + pf1[1] + 1)
        mouse(run, x, y + 200)
        time.sleep(0.3)
        subprocess.run(['xdotool', 'mouseup', '1'], env=run.env, check=True)
        time.sleep(1.0)
        raised = Shot(run, 'raised')
        check(len(host.inbound()) == before, 'a press released off its button sends nothing')
        check(edge != raised.pixel(area[0] + 4 + pf1[0] + 1, area[1] + 4 + pf1[1] + 1),
              'a pressed button has the shadow where a raised one has the light')

        # The tip: the session has the keyboard, the mouse rests on PF3.
        pf3 = next(b for b in bar if b[4] == bytes([0, 8]))
        x, y = centre(area, pf3)
        mouse(run, x - 1, y)
        time.sleep(0.1)
        mouse(run, x, y)
        tip = wait_until(lambda: run.tool('text', TITLE, 'PelkoButtonHelp').strip(), 10)
        check(tip == 'PF3', f'the tip names the function: {tip!r}')
        tip_area = wait_until(lambda: run.tool('child', TITLE, 'PelkoButtonHelp').split(), 5)
        if check(tip_area and len(tip_area) == 4, f'the tip window: {tip_area}'):
            tx, ty, tw, th = (int(v) for v in tip_area)
            shot = Shot(run, 'tip')
            check(shot.pixel(tx + 1, ty + th // 2) == (255, 255, 0),
                  f'the tip is yellow: {shot.pixel(tx + 1, ty + th // 2)}')
            check(ty >= area[1] + 20, 'the tip is below the mouse')
        mouse(run, x, y + 300)
        check(wait_until(lambda: not run.tool('child', TITLE, 'PelkoButtonHelp').strip(), 10),
              'the tip goes when the mouse leaves')

        # The context menu's "Do Function" runs the button's function.
        wait_for_window(run.env, TITLE, 20)
        before = len(host.inbound())
        mouse(run, x, y)
        time.sleep(0.2)
        subprocess.run(['xdotool', 'click', '3'], env=run.env, check=True)
        time.sleep(0.8)
        run.shot('context_menu')
        key(run.env, 'Down', 'Return')
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == 'f3',
              f'"Do Function" on the PF3 button sends PF3: {(records or [])[before:]}')
    finally:
        run.end_all([program])


def open_keypad(run, at_x, at_y):
    mouse(run, at_x, at_y)
    time.sleep(0.3)
    run.post(TITLE, WM_COMMAND, SHOW_KEY_PAD)
    return wait_for_window(run.env, KEYPAD_TITLE, 10)


def check_keypad(run, host):
    pad_file = os.path.join(run.install, 'standard.pad')
    pad = buttons(pad_file, b'Pelko KeyPad V1.00      ')
    program, ok = wait_session(run, host)
    try:
        if not ok:
            return
        # At the right edge of the screen: centred on the mouse, then moved inside.
        if not check(open_keypad(run, SCREEN_W - 3, 400), 'Show Key Pad opens the keypad'):
            return
        time.sleep(0.5)
        r = rect(run, KEYPAD_TITLE)
        if not check(r, 'the keypad window rectangle'):
            return
        width = r[2] - r[0]
        right = max(b[0] + b[2] + 4 for b in pad)
        check(width > right and width < right + 60, f'the keypad fits its buttons: {r}')
        check(r[2] == SCREEN_W - 8 and r[1] >= 0 and r[3] <= SCREEN_H,
              f'the keypad stays on the screen, 8 pixels in from the right: {r}')
        Shot(run, 'keypad')
        area = tuple(int(v) for v in run.tool('origin', KEYPAD_TITLE).split())
        pf3 = next(b for b in pad if b[4] == bytes([0, 8]))
        before = len(host.inbound())
        click(run, *centre(area, pf3))
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == 'f3',
              f'the keypad PF3 button sends AID F3: {(records or [])[before:]}')
        check(wait_until(lambda: not rect(run, KEYPAD_TITLE), 10),
              'the keypad closes after the click')
    finally:
        run.end_all([program])

    # "Leave Pad on Screen" (bit 7 of the block's flags).
    data = bytearray(open(pad_file, 'rb').read())
    data[24] |= 0x80
    open(pad_file, 'wb').write(data)
    program, ok = wait_session(run, host)
    r2 = None
    try:
        if not ok or not check(open_keypad(run, 300, 300), 'the keypad opens again'):
            return
        time.sleep(0.5)
        area = tuple(int(v) for v in run.tool('origin', KEYPAD_TITLE).split())
        pf2 = next(b for b in pad if b[4] == bytes([0, 7]))
        wait_for_window(run.env, TITLE, 20)
        # The keypad has the focus it took when it opened: resting on PF2 shows its tip there.
        x, y = centre(area, pf2)
        mouse(run, x - 1, y)
        time.sleep(0.1)
        mouse(run, x, y)
        tip = wait_until(lambda: run.tool('text', KEYPAD_TITLE, 'PelkoButtonHelp').strip(), 10)
        check(tip == 'PF2', f'the keypad tip names the function: {tip!r}')
        before = len(host.inbound())
        click(run, x, y)
        check(wait_until(lambda: not run.tool('child', KEYPAD_TITLE, 'PelkoButtonHelp').strip(),
                         5), 'the click takes the tip down')
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == 'f2',
              f'the keypad PF2 button sends AID F2: {(records or [])[before:]}')
        time.sleep(0.5)
        r2 = rect(run, KEYPAD_TITLE)
        check(r2, 'with Leave Pad on Screen the keypad stays')
        shot = Shot(run, 'keypad_stays')
        # The pad's own face colour between its buttons, where the terminal behind is black.
        seen = [shot.pixel(area[0] + 1, area[1] + 1), shot.pixel(area[0] + 2, area[1] + 20)]
        check(all(p != (0, 0, 0) and p[0] == p[1] == p[2] for p in seen),
              f'the keypad stays in sight at {area}: {seen}')
        # The session has the keyboard again: a key typed now goes to the host.
        wait_for_window(run.env, TITLE, 20)
        before = len(host.inbound())
        key(run.env, 'F4')
        records = host.wait_inbound(before + 1)
        check(records and len(records) > before and records[before][:2] == 'f4',
              f'after the click the session takes the keys: {(records or [])[before:]}')
    finally:
        run.end_all([program])

    # The keypad's last place went into the session file; with "shown at start" it opens there.
    set_profile_byte(run.session, 0xAB3, 1)
    program, ok = wait_session(run, host)
    try:
        if ok:
            check(wait_for_window(run.env, KEYPAD_TITLE, 10), 'the keypad opens at the start')
            placed = wait_until(lambda: rect(run, KEYPAD_TITLE), 5)
            check(placed and r2 and placed[:2] == r2[:2],
                  f'where it was when the session ended: {placed}, before {r2}')
    finally:
        run.end_all([program])


def menu_items(run, title):
    out = run.tool('menu', title).replace('\r', '')
    items = []
    for line in out.split('\n'):
        parts = line.split(' ', 3)
        if len(parts) == 4 and parts[0].isdigit():
            items.append((int(parts[1]), parts[2], parts[3]))
        if line == 'system menu':
            break
    return items


def check_menus(run):
    program = start(run.env, run.exe)
    try:
        if not check(wait_for_window(run.env, 'Pelko A', 30), 'the window opens'):
            return
        time.sleep(0.5)
        items = wait_until(lambda: menu_items(run, 'Pelko A'), 10)
        if not check(items, 'the menu bar reads'):
            return
        kinds = {ident: (kind, text) for ident, kind, text in items if ident}
        for ident, (kind, text) in sorted(kinds.items()):
            if kind == 'g':
                reason = text.split('\t', 1)[1] if '\t' in text else ''
                check(reason.startswith('(no ') and reason.endswith(')'),
                      f'greyed item {ident} {text!r} gives its reason')
        # Printing, copy and paste, transfer and the session dialogs are here; the options
        # notebook and the editors are not built yet.
        for ident in (1001, 1003, 1004, 1006, 1009, 1010, 1011, 1101, 1102, 1103, 1104, 1202,
                      1203, 1301, 1303, 1601, 1605, 1607, 1801, 3001, 3002, 3003, 3004, 3006,
                      3010):
            check(kinds.get(ident, ('?',))[0] in ('-', 'c'), f'item {ident} is enabled: '
                  f'{kinds.get(ident)}')
        for ident in (1504, 1502):
            check(kinds.get(ident, ('?',))[0] == 'g', f'item {ident} is greyed: {kinds.get(ident)}')
    finally:
        run.end_all([program])


def main():
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts',
                       modes=('toolbar', 'keypad', 'menus'))
    title = 'Pelko &WINDOWID &STATUS' if a.mode != 'menus' else 'Pelko &WINDOWID'
    with test_session(a, 'bars', title=title) as (tmp, env, install):
        run = GuiRun(env, a.wintool, a.pelko, a.artifacts, install, 'bars')
        set_session_option(a.pelko, run.session, 'GENERAL', 'SHOWTOOLTIPS', '1')
        if a.mode == 'menus':
            check_menus(run)
        else:
            with demo_host(a.demohost, tmp) as host:
                (check_toolbar if a.mode == 'toolbar' else check_keypad)(run, host)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

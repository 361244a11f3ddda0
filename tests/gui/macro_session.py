#!/usr/bin/env python3
"""Macros in pelko32.exe against the demo host.

usage: macro_session.py record|break|wheel|boxes PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR

record: Macro > Record asks for a name in "Record a Macro"; the logon typed then is recorded,
        and Macro > Stop saves it with "Macro Recorded". A macro chosen in "Play a Macro"
        writes the screen rows (Screen, Open, Put) into a file. A new session started with
        "/M logon" plays the recording against a fresh connection, and the same macro then
        writes the same screen: the host's menu.
break:  a macro that loops for ever, started by "/M", is stopped by the Pause (Break) key with
        "Macro stopped by Break key"; the session goes on.
wheel:  the wheel runs the statements of the WheelUp and WheelDown settings: a turn towards the
        user sends PF8 (the default Key("PF8")); a turn away runs WheelUp's PutIni statement,
        which writes the user variable into pelko.ini.
boxes:  a macro's EditBox ("MacroEditBox" with the macro's title) takes typed text, and its
        MessageBox with Yes and No answers 6 for Yes, which the macro shows back.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, check, demo_host, exit_code, key, log_on, point_at_terminal, start, \
    test_arguments, test_session, type_text, wait_keyboard_free, wait_until, \
    window_exists  # noqa: E402
from wine_session import wait_for_window  # noqa: E402
import subprocess  # noqa: E402

WM_COMMAND = 273
RECORD, PLAY, STOP = 1401, 1402, 1404
UNLOCKED = 'Pelko A UNLOCKED'
MESSAGE_BOX_TEXT = 65535

DUMP_MACRO = ('* Writes the screen rows into {name}\r\n'
              'h = Open("{name}", "OUTPUT")\r\n'
              'For r = 1 To ScreenHeight\r\n'
              '  Put(h, Screen(r, 1))\r\n'
              'Next r\r\n'
              'Close(h)\r\n')
LOOP_MACRO = 'n = 0\r\nWhile 1\r\n  n = n + 1\r\nEndWhile\r\n'


def point_at(env, window_id):
    geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', window_id], env=env,
                              capture_output=True, text=True).stdout
    values = dict(line.split('=', 1) for line in geometry.split())
    subprocess.run(['xdotool', 'mousemove', str(int(values['X']) + 60),
                    str(int(values['Y']) + 40)], env=env, check=True)


class MacroRun(GuiRun):
    def __init__(self, env, wintool, pelko, artifacts, install):
        super().__init__(env, wintool, pelko, artifacts, install, 'macro')

    def write(self, name, text):
        with open(os.path.join(self.install, name), 'w', newline='') as f:
            f.write(text)

    def choose_file(self, title, name):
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

    def answer_box(self, title, expected_text):
        box = wait_for_window(self.env, title, 20)
        self.shot(title.replace(' ', '_').lower())
        if not check(box, f'the "{title}" box'):
            return False
        text = self.tool('item-text', title, str(MESSAGE_BOX_TEXT))
        check(expected_text in text, f'"{title}" says {expected_text!r}: {text!r}')
        self.tool('press', title, '1')
        return check(wait_until(lambda: not window_exists(self.env, title), 10),
                     f'OK closes "{title}"')

    def screen_file(self, name):
        """Plays the dump macro through Macro > Play; the rows it wrote."""
        self.write(f'{name}.mac', DUMP_MACRO.format(name=f'{name}.txt'))
        self.post(UNLOCKED, WM_COMMAND, PLAY)
        if not self.choose_file('Play a Macro', f'{name}.mac'):
            return []
        path = os.path.join(self.install, f'{name}.txt')
        if not check(wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 15),
                     f'{name}.txt is written: {sorted(os.listdir(self.install))}'):
            return []
        time.sleep(0.3)
        return open(path, 'rb').read().decode('cp1252').split('\r\n')


def check_record(run, host):
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    recorded_screen = []
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        run.post(UNLOCKED, WM_COMMAND, RECORD)
        if not run.choose_file('Record a Macro', 'logon.mac'):
            return
        if not log_on(run.env, run.wintool, host, UNLOCKED):
            return
        run.shot('recording')
        run.post(UNLOCKED, WM_COMMAND, STOP)
        if not run.answer_box('Macro Recorded', 'Macro saved as logon.mac, containing'):
            return
        path = os.path.join(run.install, 'logon.mac')
        text = open(path, 'rb').read().decode('cp1252') if os.path.exists(path) else ''
        lines = text.split('\r\n')
        check(len(lines) > 8 and lines[0] == '*' * 57 and lines[1] == '* logon.mac' and
              lines[2].startswith('* Pelko macro generated on ') and
              lines[5] == 'Wait(20,Status="Unlocked")' and
              lines[6:10] == ['Type("demo1")', 'Key("Tab")', 'Type("secret")', 'Key("Enter")'],
              f'the recording:\n{text}')
        recorded_screen = run.screen_file('dump1')
        check(any('PRIMARY OPTION MENU' in row for row in recorded_screen),
              'the screen after the logon is the menu:\n' + '\n'.join(recorded_screen))
    finally:
        run.end_all([program])

    # A fresh connection: the command line's macro plays the recording.
    before = len(host.inbound())
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}', '/M', 'logon')
    try:
        check(host.wait_inbound(before + 1, 30), 'the played logon reached the host')
        check(wait_keyboard_free(run.env, run.wintool, UNLOCKED, 30),
              'the menu unlocks the keyboard')
        time.sleep(1)
        run.shot('played')
        played_screen = run.screen_file('dump2')
        check(played_screen == recorded_screen and played_screen,
              'the played logon shows the same screen:\n' + '\n'.join(played_screen))
    finally:
        run.end_all([program])


def check_break(run, host):
    run.write('loop.mac', LOOP_MACRO)
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}', '/M', 'loop')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        point_at_terminal(run.env, run.wintool, UNLOCKED)
        time.sleep(2)  # the macro starts a second after the first screen
        key(run.env, 'Pause')
        if not run.answer_box('Macro Stopped', 'Macro stopped by Break key'):
            return
        # The session takes the keyboard again.
        check(log_on(run.env, run.wintool, host, UNLOCKED), 'the session goes on after Break')
    finally:
        run.end_all([program])


def check_wheel(run, host):
    with open(os.path.join(run.install, 'pelko.ini'), 'w', newline='') as f:
        f.write('[Pelko]\r\nLastSession=standard.ses\r\nWheelUp=PutIni("wheel", "up")\r\n')
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        area = point_at_terminal(run.env, run.wintool, UNLOCKED)
        if not check(area, 'the terminal'):
            return
        time.sleep(0.3)
        before = len(host.inbound())
        subprocess.run(['xdotool', 'click', '5'], env=run.env, check=True)
        check(host.wait_inbound(before + 1, 20) and host.inbound()[before][:2] == 'f8',
              f'a turn towards the user sends PF8: {host.inbound()[before:]}')
        check(wait_keyboard_free(run.env, run.wintool, UNLOCKED), 'the host answers PF8')
        subprocess.run(['xdotool', 'click', '4'], env=run.env, check=True)
        ini = os.path.join(run.install, 'pelko.ini')
        check(wait_until(lambda: 'wheel=up' in open(ini, 'rb').read().decode('cp1252'), 15),
              'a turn away runs WheelUp\'s statement: ' + open(ini, 'rb').read().decode('cp1252'))
    finally:
        run.end_all([program])


def check_boxes(run, host):
    run.write('ask.mac', 'n = EditBox("Your name?", "Who")\r\n'
                         'r = MessageBox("Go on, " + n + "?", "Question", 2, 4)\r\n'
                         'MessageBox(n + " " + Str(r), "Answer")\r\n')
    program = start(run.env, run.exe, '/H', f'127.0.0.1:{host.port}', '/M', 'ask')
    try:
        if not check(wait_for_window(run.env, UNLOCKED, 30), 'the logon panel'):
            return
        box = wait_for_window(run.env, 'Who', 20)
        run.shot('editbox')
        if not check(box, 'the EditBox "Who" opens'):
            return
        time.sleep(0.5)
        point_at(run.env, box)
        time.sleep(0.3)
        type_text(run.env, 'Alice')
        key(run.env, 'Return')
        question = wait_for_window(run.env, 'Question', 20)
        if not check(question, 'the Yes/No box'):
            return
        text = run.tool('item-text', 'Question', str(MESSAGE_BOX_TEXT))
        check('Go on, Alice?' in text, f'the question shows the typed name: {text!r}')
        run.tool('press', 'Question', '6')
        run.answer_box('Answer', 'Alice 6')
    finally:
        run.end_all([program])


def main():
    checks = {'record': check_record, 'break': check_break, 'wheel': check_wheel,
              'boxes': check_boxes}
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts', modes=checks)
    with test_session(a, 'macro') as (tmp, env, install), demo_host(a.demohost, tmp) as host:
        checks[a.mode](MacroRun(env, a.wintool, a.pelko, a.artifacts, install), host)
    return exit_code()


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""The connect dialog of pelko32.exe against the demo host: started without arguments it opens;
a host typed in it connects and is kept in pelko.ini's host list, so that the next start offers
it; a host name with an alias connects to the alias; Retry after a refused connection opens the
dialog again; Save Session As with its Create Icon box writes the new session file, and the
change-icon dialog places a shortcut to it. Screenshots go to the artifact directory.

usage: connect_dialog.py PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pelko_gui import GuiRun, Host, check, exit_code, key, sessions, set_profile_byte, \
    set_session_option, start, test_arguments, test_session, type_text, wait_until  # noqa: E402
from wine_session import wait_for_window  # noqa: E402

DIALOG = 'Connect to Host'
CONNECTED = 'Pelko A UNLOCKED'
TIMEOUT_BOX = 'Pelko Connection Error 1'
PLACEHOLDER = 'your.host.example'
WM_COMMAND, SAVE_SESSION_AS, IDRETRY = 273, 1003, 4
NEW_SESSION_ASK, RECONNECT_ASK = 1002, 1005


class Run(GuiRun):
    def origin(self, title):
        out = self.tool('origin', title).split()
        return (int(out[0]), int(out[1])) if len(out) == 2 else None

    def click(self, title, x, y):
        """A click at client (x, y) of the window with this title."""
        at = self.origin(title)
        if not check(at, f'the client origin of "{title}"'):
            return
        subprocess.run(['xdotool', 'mousemove', str(at[0] + x), str(at[1] + y), 'click', '1'],
                       env=self.env, check=True)
        time.sleep(0.3)

    def point_at(self, title):
        at = self.origin(title)
        if at:
            subprocess.run(['xdotool', 'mousemove', str(at[0] + 300), str(at[1] + 150)],
                           env=self.env, check=True)
        time.sleep(0.4)

    def host_field(self):
        return self.tool('field', DIALOG, 'ComboBox').strip()

    def ini(self):
        path = os.path.join(self.install, 'pelko.ini')
        return open(path).read() if os.path.exists(path) else ''

    def end(self, program, what):
        self.tool('close-letter', 'A')
        try:
            check(program.wait(timeout=30) == 0, f'{what}: exit code 0')
        except subprocess.TimeoutExpired:
            program.kill()
            check(False, f'{what}: the session ended')


def open_dialog(run, what):
    program = start(run.env, run.exe)
    if not check(wait_for_window(run.env, DIALOG, 30), f'{what}: the connect dialog opens'):
        program.kill()
        return None
    run.point_at(DIALOG)
    return program


def main():
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts')
    wintool = a.wintool
    with test_session(a, 'dialog') as (tmp, env, install):
        # The shortcut is the test's to find; Wine must not turn it into a desktop menu entry.
        env['WINEDLLOVERRIDES'] += ';winemenubuilder.exe=d'
        run = Run(env, wintool, a.pelko, a.artifacts, install, 'connect_dialog')
        set_session_option(a.pelko, run.session, 'GENERAL', 'CONNECTTIMEOUT', '3')
        # A second session file, without its tool bar; the list shows it first.
        shutil.copy(run.session, os.path.join(install, 'notool.ses'))
        set_profile_byte(os.path.join(install, 'notool.ses'), 0x790, 1)
        with open(os.path.join(install, 'pelko.ini'), 'w') as f:
            f.write('[Pelko]\r\nLastSession=standard.ses\r\n')
        host = Host(a.demohost, tmp)
        hostport = f'127.0.0.1:{host.port}'
        try:
            # A new user: no arguments, an empty host list; a typed host connects.
            program = open_dialog(run, 'first start')
            if program:
                run.shot('empty_list')
                check(run.host_field() == PLACEHOLDER,
                      f'the empty list shows the placeholder: {run.host_field()!r}')
                type_text(env, hostport)
                key(env, 'Return')
                check(wait_for_window(env, CONNECTED, 30), 'the typed host connects')
                run.shot('connected')
                check(f'Hostnames={hostport},' in run.ini(),
                      f'the host is kept in pelko.ini:\n{run.ini()}')
                run.end(program, 'first start')

            # The next start offers it; Enter connects to it again.
            program = open_dialog(run, 'second start')
            if program:
                check(run.host_field() == hostport, f'the list offers the host: {run.host_field()!r}')
                key(env, 'Return')
                check(wait_for_window(env, CONNECTED, 30), 'the listed host connects')
                # Reconnect Ask goes through the dialog, which offers the session's host.
                run.post(CONNECTED, WM_COMMAND, RECONNECT_ASK)
                if check(wait_for_window(env, DIALOG, 15), 'Reconnect Ask opens the dialog'):
                    check(run.host_field() == hostport, 'Reconnect Ask offers the host')
                    run.point_at(DIALOG)
                    key(env, 'Return')
                    check(wait_for_window(env, CONNECTED, 30), 'Reconnect Ask connects again')
                # New Session Ask starts a session that asks.
                run.post(CONNECTED, WM_COMMAND, NEW_SESSION_ASK)
                if check(wait_for_window(env, DIALOG, 30), 'New Session Ask opens the dialog'):
                    check(wait_until(lambda: [x for x in sessions(env, wintool) if x[0] == 'B'],
                                     15), 'the asking session is B')
                    run.shot('new_session_ask')
                    run.tool('close', DIALOG)
                    check(wait_until(lambda: not run.tool('origin', DIALOG).strip(), 10),
                          'the close box cancels the dialog')
                    run.tool('close-letter', 'B')
                run.end(program, 'second start')

            # A name that resolves nowhere, with the demo host as its alias.
            program = open_dialog(run, 'alias')
            if program:
                type_text(env, 'demo.invalid')
                key(env, 'Tab')  # leaving the field adds the host; the port field takes the text
                time.sleep(0.3)
                type_text(env, host.port)
                run.click(DIALOG, 388, 100)  # "Alias..."
                if check(wait_for_window(env, 'Host Alias', 10), 'the alias box opens'):
                    run.point_at('Host Alias')
                    type_text(env, '127.0.0.1')
                    run.shot('alias')
                    key(env, 'Return')
                run.click(DIALOG, 50, 265)  # "Connect"
                check(wait_for_window(env, CONNECTED, 30), 'the alias connects')
                ini = run.ini()
                check(f'Hostnames={hostport},demo.invalid,' in ini and
                      'IPnames=' + hostport + ',127.0.0.1,' in ini and
                      f'Portnums=23,{host.port},' in ini, f'the alias is kept:\n{ini}')
                run.end(program, 'alias')

            # A refused connection times out; Retry opens the dialog again, and a host chosen
            # there connects. Then Save Session As with Create Icon.
            program = open_dialog(run, 'retry')
            if program:
                type_text(env, '127.0.0.1:1')
                key(env, 'Return')
                if check(wait_for_window(env, TIMEOUT_BOX, 30), 'the refused host times out'):
                    run.shot('timeout')
                    run.tool('press', TIMEOUT_BOX, str(IDRETRY))
                    if check(wait_for_window(env, DIALOG, 30), 'Retry opens the dialog again'):
                        run.point_at(DIALOG)
                        run.shot('retry_dialog')
                        # The first host of the list.
                        key(env, 'Up', 'Up', 'Up')
                        time.sleep(0.3)
                        check(run.host_field() == hostport,
                              f'the host is chosen with the arrows: {run.host_field()!r}')
                        key(env, 'Return')
                        check(wait_for_window(env, CONNECTED, 30), 'connected after Retry')
                check_save_session_as(run)
                run.end(program, 'retry')

            # Choosing a file in the list shows its window at once: without its tool bar the
            # terminal moves up by the bar's height, and back with the standard file.
            program = open_dialog(run, 'preview')
            if program:
                check_preview(run)
                key(env, 'Escape')
                check(wait_until(lambda: not run.tool('origin', DIALOG).strip(), 10),
                      'Cancel closes the dialog')
                run.end(program, 'preview')
        finally:
            host.stop()
    return exit_code()


def check_preview(run):
    listed = sessions(run.env, run.wintool)
    if not check(listed, 'the session window is listed'):
        return
    title = listed[0][4]
    before = run.terminal(title)
    # The list holds the program directory's session files in name order, 13 pixels apart.
    files = sorted(f for f in os.listdir(run.install) if f.lower().endswith('.ses'))

    def item(name):
        return 56 + 8 + 13 * files.index(name)
    run.click(DIALOG, 60, item('notool.ses'))
    moved = wait_until(lambda: run.terminal(title), 10,
                       ready=lambda a: a and before and a[1] == before[1] - 28)
    run.shot('preview')
    check(moved, f'the terminal moves up by the tool bar: {before} -> {moved}')
    check(run.tool('field', DIALOG, 'Edit').strip() == 'notool.ses',
          'the chosen file is in the session file field')
    run.click(DIALOG, 60, item('standard.ses'))
    back = wait_until(lambda: run.terminal(title), 10,
                      ready=lambda a: a and before and a[1] == before[1])
    check(back, f'the standard file brings the tool bar back: {back}')


def check_save_session_as(run):
    chooser = 'Save Session File As...'
    run.post(CONNECTED, WM_COMMAND, SAVE_SESSION_AS)
    if not check(wait_for_window(run.env, chooser, 15), 'the Save Session As chooser opens'):
        return
    run.point_at(chooser)
    type_text(run.env, 'mysess')
    run.click(chooser, 16, 226)  # "Create Icon"
    run.shot('save_as')
    key(run.env, 'Return')
    if not check(wait_for_window(run.env, 'Change Icon', 15), 'the change-icon dialog opens'):
        return
    run.point_at('Change Icon')
    run.click('Change Icon', 10 + 40 * 3 + 16, 30 + 16)  # icon 3
    run.shot('change_icon')
    key(run.env, 'Return')
    saved = os.path.join(run.install, 'mysess.ses')
    check(wait_until(lambda: os.path.exists(saved), 15), 'mysess.ses is written')
    prefix_c = os.path.join(run.env['WINEPREFIX'], 'drive_c')

    def find_link():
        for root, _, files in os.walk(prefix_c):
            for f in files:
                if f == 'Pelko tn3270 mysess.ses.lnk':
                    return os.path.join(root, f)
        return None
    link = wait_until(find_link, 15)
    if check(link, 'a shortcut file appears'):
        print('shortcut:', os.path.relpath(link, prefix_c))
        data = open(link, 'rb').read()
        check(data[:4] == b'\x4c\x00\x00\x00', 'the shortcut is a shell link')
        check('mysess.ses'.encode('utf-16-le') in data or b'mysess.ses' in data,
              'the shortcut names the session file')
        check(os.path.basename(os.path.dirname(link)) == 'Pelko tn3270',
              f'the shortcut is in the program group: {link}')
    check('LastSession=mysess.ses' in run.ini(), 'LastSession names the new file')
    # Icon 3 chosen: the profile's icon byte says so (bit 7 set).
    with open(saved, 'rb') as f:
        f.seek(24 + 0x78F)
        check(f.read(1) == b'\x83', 'the chosen icon is kept in the session file')


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Cooperating sessions: three pelko32.exe processes take the letters A, B and C; closing B asks
"Ok to close session B ?" and a new session then takes B again; a second window on the same
session file opens 22 pixels right and down and writes that to the file; a title template with
a time code is refreshed; Exit All (WM_USER 103 to every session) ends them all with exit code 0
and no questions even though ASKBEFORECLOSING is set; two sessions started at once take A and B.

usage: session_letters.py PELKO32_EXE WINTOOL_EXE PELKO ARTIFACT_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

from pelko_gui import install_copy, session_field, sessions, set_session_option, start, \
    wait_until, window_exists
from wine_session import wine_output, wine_session


def letters(env, wintool):
    return ''.join(s[0] for s in sessions(env, wintool))


def main():
    exe, wintool, pelko, artifacts = sys.argv[1:5]
    for path in (exe, wintool, pelko):
        if not os.path.exists(path):
            print(f'{path} is missing: build the native and mingw trees first')
            return 1
    os.makedirs(artifacts, exist_ok=True)
    failures = []
    programs = {}
    with tempfile.TemporaryDirectory(prefix='pelko-letters-') as tmp, \
            wine_session(artifacts) as env:
        install = install_copy(os.path.dirname(exe), tmp)
        exe = os.path.join(install, 'pelko32.exe')
        standard = os.path.join(install, 'standard.ses')
        # A session of its own per letter would hide the shared-file rule: all use standard.ses.
        set_session_option(pelko, standard, 'GENERAL', 'WINDOWTITLE', 'Pelko &WINDOWID %H:%M:%S')
        set_session_option(pelko, standard, 'GENERAL', 'ASKBEFORECLOSING', '1')
        try:
            for expected in ('A', 'AB', 'ABC'):
                programs[expected[-1]] = start(env, exe)
                have = wait_until(lambda: letters(env, wintool), 30,
                                  ready=lambda s: s == expected)
                if not have:
                    failures.append(f'expected sessions {expected}: {have}')
                    return 1
                if expected == 'AB':
                    # A starting window is listed before it has its place.
                    placed = wait_until(lambda: sessions(env, wintool), 10,
                                        ready=lambda s: (s[1][2] - s[0][2],
                                                         s[1][3] - s[0][3]) == (22, 22))
                    if not placed:
                        failures.append(f'the second window is not 22 pixels right and down of '
                                        f'the first: {placed}')
                    else:
                        left = str(placed[1][2])
                        saved = wait_until(lambda: session_field(pelko, standard, 'WindowLeft'),
                                           10, ready=lambda v: v == left)
                        if not saved:
                            failures.append(f'the file does not keep WindowLeft {left} of window '
                                            f'B: {saved}')
            subprocess.run(['import', '-window', 'root',
                            os.path.join(artifacts, 'session_letters_abc.png')], env=env)

            # The title shows the seconds and keeps up with them.
            title_of_a = lambda: sessions(env, wintool)[0][4]  # noqa: E731
            title_a = wait_until(title_of_a, 10)
            refreshed = wait_until(title_of_a, 5, ready=lambda t: t != title_a)
            if not refreshed:
                failures.append(f'the title "{title_a}" was not refreshed: {refreshed}')
            title = refreshed or title_a or ''
            if not (title.startswith('Pelko A ') and title[8:10].isdigit()
                    and title[10] == ':' and len(title) == 16):
                failures.append(f'title "{title}" does not show the time')

            wine_output(env, wintool, 'close-letter', 'B')
            if not wait_until(lambda: window_exists(env, 'Pelko'), timeout=15):
                failures.append('closing B asked nothing')
            else:
                subprocess.run(['import', '-window', 'root',
                                os.path.join(artifacts, 'session_letters_question.png')], env=env)
                wine_output(env, wintool, 'press', 'Pelko', '1')
            try:
                code = programs['B'].wait(timeout=30)
                if code != 0:
                    failures.append(f'B ended with {code}')
            except subprocess.TimeoutExpired:
                failures.append('B did not end after OK')
            left = wait_until(lambda: letters(env, wintool), 10, ready=lambda s: s == 'AC')
            if not left:
                failures.append(f'after B ended: {left}')
            programs['B2'] = start(env, exe)
            taken = wait_until(lambda: letters(env, wintool), 30, ready=lambda s: s == 'ABC')
            if not taken:
                failures.append(f'the new session did not take B: {taken}')

            wine_output(env, wintool, 'user-all', '103')
            for name in ('A', 'C', 'B2'):
                try:
                    code = programs[name].wait(timeout=30)
                    if code != 0:
                        failures.append(f'{name} ended with {code} after Exit All')
                except subprocess.TimeoutExpired:
                    failures.append(f'{name} did not end after Exit All')
            if window_exists(env, 'Pelko'):
                failures.append('Exit All asked a question')

            # Two sessions started at the same moment still take different letters.
            programs['X'] = start(env, exe)
            programs['Y'] = start(env, exe)
            # Both lettered ("?" is a window not yet lettered), then the letters must differ.
            both = wait_until(lambda: letters(env, wintool), 30,
                              ready=lambda s: len(s) == 2 and '?' not in s)
            if not both:
                failures.append(f'two simultaneous starts gave {both}')
            elif both != 'AB':
                failures.append(f'two simultaneous starts took {both}')
            wine_output(env, wintool, 'user-all', '103')
            for name in ('X', 'Y'):
                try:
                    programs[name].wait(timeout=30)
                except subprocess.TimeoutExpired:
                    failures.append(f'simultaneous session {name} did not end')
        finally:
            for p in programs.values():
                if p.poll() is None:
                    p.kill()
            for f in failures:
                print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

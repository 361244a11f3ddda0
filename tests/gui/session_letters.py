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
                if not wait_until(lambda: letters(env, wintool) == expected, timeout=30):
                    failures.append(f'expected sessions {expected}, have {letters(env, wintool)}')
                    return 1
                if expected == 'AB':
                    first, second = sessions(env, wintool)[:2]
                    if (second[2] - first[2], second[3] - first[3]) != (22, 22):
                        failures.append(f'second window at {second[2:4]}, first at {first[2:4]}')
                    saved = session_field(pelko, standard, 'WindowLeft')
                    if saved != str(second[2]):
                        failures.append(f'the file keeps WindowLeft {saved}, window B is at '
                                        f'{second[2]}')
            subprocess.run(['import', '-window', 'root',
                            os.path.join(artifacts, 'session_letters_abc.png')], env=env)

            # The title shows the seconds and keeps up with them.
            title_a = sessions(env, wintool)[0][4]
            if not wait_until(lambda: sessions(env, wintool)[0][4] != title_a, timeout=5):
                failures.append(f'the title "{title_a}" was not refreshed')
            title = sessions(env, wintool)[0][4]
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
            if not wait_until(lambda: letters(env, wintool) == 'AC', timeout=10):
                failures.append(f'after B ended: {letters(env, wintool)}')
            programs['B2'] = start(env, exe)
            if not wait_until(lambda: letters(env, wintool) == 'ABC', timeout=30):
                failures.append(f'the new session did not take B: {letters(env, wintool)}')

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
            if not wait_until(lambda: len(sessions(env, wintool)) == 2, timeout=30):
                failures.append(f'two simultaneous starts gave {letters(env, wintool)}')
            elif letters(env, wintool) != 'AB':
                failures.append(f'two simultaneous starts took {letters(env, wintool)}')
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

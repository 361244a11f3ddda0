#!/usr/bin/env python3
"""pelko32.exe connects to the demo host from the command line: "/H 127.0.0.1:PORT" and
"TN3270://127.0.0.1:PORT/" both reach the logon screen (the title template shows the session
status, and a screenshot of each is kept); an invalid option shows its message and the program
still starts.

usage: connect_host.py PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

from pelko_gui import install_copy, sessions, sessions_seen, set_session_option, start, \
    wait_until, window_exists
from wine_session import wine_output, wine_session

ERROR_TITLE = 'Command Line Option Error'


def main():
    exe, wintool, pelko, demohost, artifacts = sys.argv[1:6]
    for path in (exe, wintool, pelko, demohost):
        if not os.path.exists(path):
            print(f'{path} is missing: build the native and mingw trees first')
            return 1
    os.makedirs(artifacts, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory(prefix='pelko-connect-') as tmp, \
            wine_session(artifacts) as env:
        install = install_copy(os.path.dirname(exe), tmp)
        exe = os.path.join(install, 'pelko32.exe')
        set_session_option(pelko, os.path.join(install, 'standard.ses'), 'GENERAL', 'WINDOWTITLE',
                           'Pelko &WINDOWID &STATUS')
        set_session_option(pelko, os.path.join(install, 'standard.ses'), 'GENERAL',
                           'ASKBEFORECLOSING', '0')
        port_file = os.path.join(tmp, 'port')
        host = subprocess.Popen([demohost, '--port', '0', '--port-file', port_file],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(),
                              timeout=10):
                print('the demo host did not start')
                return 1
            port = open(port_file).read().strip()
            for name, args in (('host_option', ['/H', f'127.0.0.1:{port}']),
                               ('url', [f'TN3270://127.0.0.1:{port}/'])):
                program = start(env, exe, *args)
                if not wait_until(lambda: window_exists(env, 'Pelko A UNLOCKED'), timeout=30):
                    failures.append(f'{name}: no window "Pelko A UNLOCKED", sessions: '
                                    f'{sessions_seen(env, wintool)}')
                    program.kill()
                    continue
                time.sleep(0.5)
                subprocess.run(['import', '-window', 'root',
                                os.path.join(artifacts, f'connect_{name}.png')], env=env)
                # By letter: the title follows the status, which may change for a moment.
                wine_output(env, wintool, 'close-letter', 'A')
                try:
                    code = program.wait(timeout=30)
                    if code != 0:
                        failures.append(f'{name}: exit code {code}')
                except subprocess.TimeoutExpired:
                    program.kill()
                    failures.append(f'{name}: did not end after WM_CLOSE')

            program = start(env, exe, '/X', 'standard')
            if not wait_until(lambda: window_exists(env, ERROR_TITLE), timeout=30):
                failures.append('invalid option: no message box')
                program.kill()
            else:
                time.sleep(0.4)
                subprocess.run(['import', '-window', 'root',
                                os.path.join(artifacts, 'connect_invalid_option.png')], env=env)
                wine_output(env, wintool, 'press', ERROR_TITLE, '1')
                # The program goes on without the command line's session file.
                if not wait_until(lambda: [s for s in sessions(env, wintool) if s[0] == 'A'],
                                  timeout=30):
                    failures.append('invalid option: no session started after the message')
                wine_output(env, wintool, 'user-all', '103')
                try:
                    code = program.wait(timeout=30)
                    if code != 0:
                        failures.append(f'invalid option: exit code {code}')
                except subprocess.TimeoutExpired:
                    program.kill()
                    failures.append('invalid option: did not end')
        finally:
            host.terminate()
            host.wait()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

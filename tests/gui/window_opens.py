#!/usr/bin/env python3
"""pelko32.exe starts under Wine, opens its main window with the title of the standard session,
shows it with a screenshot kept as a test artifact, asks before closing (the standard session
says so) and ends with exit code 0 when the window is closed and the question answered.

usage: window_opens.py PELKO32_EXE WINTOOL_EXE ARTIFACT_DIR
"""
import os
import subprocess
import sys
import time

from wine_session import wait_for_window, wine_output, wine_session

TITLE = 'Pelko 3270'
QUESTION = 'Pelko'


def main():
    exe, wintool, artifacts = sys.argv[1], sys.argv[2], sys.argv[3]
    if not os.path.exists(exe):
        print(f'{exe} is missing: build the mingw preset first')
        return 1
    os.makedirs(artifacts, exist_ok=True)
    with wine_session(artifacts) as env:
        program = subprocess.Popen(['wine', exe], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        window = wait_for_window(env, TITLE)
        if window is None:
            program.kill()
            print(f'no window titled "{TITLE}" appeared')
            return 1
        time.sleep(1.0)  # the first paint follows the mapping of the window
        subprocess.run(['import', '-window', 'root', os.path.join(artifacts, 'window_opens.png')],
                       env=env, check=False)
        wine_output(env, wintool, 'close', TITLE)
        if wait_for_window(env, QUESTION) is None:
            program.kill()
            print(f'closing asked nothing (no window "{QUESTION}")')
            return 1
        time.sleep(0.4)
        wine_output(env, wintool, 'press', QUESTION, '1')
        try:
            code = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
            print('the program did not end after its window was closed')
            return 1
        if code != 0:
            print(f'exit code {code}')
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

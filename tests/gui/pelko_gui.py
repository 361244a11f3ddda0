"""Helpers for the tests that run several pelko32.exe sessions: a private copy of the
installation folder, the session list as the windows' longs tell it, and polling."""
import os
import shutil
import subprocess
import time

from wine_session import wine_output


def install_copy(dist_dir, into):
    """A copy of the installation folder, so that session files a test writes stay its own."""
    target = os.path.join(into, 'pelko')
    shutil.copytree(dist_dir, target)
    return target


def set_session_option(pelko, session_file, section, item, value):
    subprocess.run([pelko, 'session', 'set', session_file, section, item, value], check=True,
                   capture_output=True)


def session_field(pelko, session_file, name):
    """A field of `pelko session show`, as text."""
    shown = subprocess.run([pelko, 'session', 'show', session_file], check=True,
                           capture_output=True, text=True).stdout
    for line in shown.splitlines():
        key, _, value = line.partition(' = ')
        if key.strip() == name:
            return value.strip()
    return None


def sessions(env, wintool):
    """[(letter, state, left, top, title)] of the running session windows, in letter order."""
    out = []
    for line in wine_output(env, wintool, 'sessions').splitlines():
        parts = line.rstrip('\r').split(' ', 4)
        if len(parts) >= 4:
            out.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3]),
                        parts[4] if len(parts) > 4 else ''))
    return out


def wait_until(check, timeout=30, interval=0.2):
    """The first true result of check(), or None after the timeout."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        result = check()
        if result:
            return result
        time.sleep(interval)
    return None


def start(env, exe, *args):
    return subprocess.Popen(['wine', exe, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def window_exists(env, title):
    found = subprocess.run(['xdotool', 'search', '--name', f'^{title}$'], env=env,
                           capture_output=True, text=True)
    return bool(found.stdout.split())

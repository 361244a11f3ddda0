"""Helpers for the tests that run several pelko32.exe sessions: a private copy of the
installation folder, the session list as the windows' longs tell it, and polling (polling.py)."""
import os
import shutil
import subprocess

from polling import TimedOut, wait_until  # noqa: F401 - the tests take them from here
from wine_session import window_ids, wine_output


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
    """[(letter, state, left, top, title)] of the running session windows, in letter order (a
    window not yet lettered shows "?"). Raises when wintool did not run or printed a line that
    does not read, so that a failed read never passes for an empty or a shorter list."""
    out = []
    for line in wine_output(env, wintool, 'sessions', check=True).splitlines():
        line = line.rstrip('\r')
        if not line:
            continue
        parts = line.split(' ', 4)
        if len(parts) < 4:
            raise ValueError(f'unreadable session line {line!r}')
        out.append((parts[0], int(parts[1]), int(parts[2]), int(parts[3]),
                    parts[4] if len(parts) > 4 else ''))
    return out


def start(env, exe, *args):
    return subprocess.Popen(['wine', exe, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def sessions_seen(env, wintool):
    """The session list for a message: the first list wintool gives, or what went wrong."""
    return wait_until(lambda: sessions(env, wintool), 10, ready=lambda s: True)


def window_exists(env, title):
    return bool(window_ids(env, title))

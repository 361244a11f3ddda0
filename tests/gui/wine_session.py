#!/usr/bin/env python3
"""Runs pelko32.exe under Wine on a private X display, for the GUI tests.

A Wine prefix is made once per build directory (wineboot takes a while) and cloned for every
test run, so that runs never share registry state. Each run gets its own Xvfb display and its own
wineserver, both stopped at the end whatever happens.
"""
import contextlib
import os
import select
import shutil
import subprocess
import tempfile
import time

from polling import wait_until

WINE_ENV = {
    'WINEARCH': 'win64',
    'WINEDEBUG': '-all',
    'WINEDLLOVERRIDES': 'mscoree=;mshtml=;winealsa.drv=d;winepulse.drv=d;winedbg.exe=d',
}


def _run(cmd, env, attempts=1, **kw):
    """Runs a Wine command; a failure shows its output. Wine's first start in a new prefix may
    still be settling when the next command comes, so some steps are tried more than once."""
    for attempt in range(attempts):
        done = subprocess.run(cmd, env=env, capture_output=True, text=True, **kw)
        if done.returncode == 0:
            return done
        subprocess.run(['wineserver', '-w'], env=env, capture_output=True, timeout=60)
        time.sleep(1.0 + attempt)
    raise RuntimeError(f'{" ".join(cmd)} failed ({done.returncode}):\n{done.stdout}{done.stderr}')


def template_prefix(cache_dir):
    """The prepared prefix: booted, Wine's fonts installed, windows unmanaged (real frames and no
    stall on close without a window manager)."""
    prefix = os.path.join(cache_dir, 'wine-template')
    ready = os.path.join(prefix, '.pelko-ready')
    if os.path.exists(ready):
        return prefix
    shutil.rmtree(prefix, ignore_errors=True)
    env = dict(os.environ, WINEPREFIX=prefix, **WINE_ENV)
    env.pop('DISPLAY', None)
    _run(['wineboot', '-i'], env, timeout=180)
    _run(['wineserver', '-w'], env, timeout=120)
    _run(['wine', 'reg', 'add', r'HKCU\Software\Wine\X11 Driver', '/v', 'Managed', '/d', 'N',
          '/f'], env, attempts=3, timeout=60)
    _run(['wineserver', '-w'], env, timeout=60)
    fonts = os.path.join(prefix, 'drive_c', 'windows', 'Fonts')
    os.makedirs(fonts, exist_ok=True)
    for f in os.listdir('/usr/share/wine/fonts'):
        shutil.copy(os.path.join('/usr/share/wine/fonts', f), fonts)
    open(ready, 'w').close()
    return prefix


@contextlib.contextmanager
def xvfb(screen='1280x1024x24'):
    """A private X server. It picks a free display number itself and says which once it takes
    connections: a number chosen here from the sockets that exist could be chosen by another test
    starting at the same moment, whose server would then fail and leave both on one display."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', screen,
                             '-nolisten', 'tcp'], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        said = b''
        deadline = time.monotonic() + 15
        while not said.endswith(b'\n') and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b''
            if not chunk:
                break  # the server ended, or the time is up
            said += chunk
        if not said.strip().isdigit():
            raise RuntimeError(f'Xvfb did not start (it said {said!r})')
        yield f':{said.strip().decode()}'
    finally:
        os.close(read_end)
        proc.terminate()
        proc.wait()


@contextlib.contextmanager
def wine_session(cache_dir, screen='1280x1024x24'):
    """Yields an environment for wine commands on a fresh clone of the template prefix, on an X
    screen of the size given (width x height x depth)."""
    template = template_prefix(cache_dir)
    with tempfile.TemporaryDirectory(prefix='pelko-wine-') as tmp, xvfb(screen) as display:
        prefix = os.path.join(tmp, 'prefix')
        shutil.copytree(template, prefix, symlinks=True)
        env = dict(os.environ, WINEPREFIX=prefix, DISPLAY=display, **WINE_ENV)
        try:
            yield env
        finally:
            subprocess.run(['wineserver', '-k'], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)


def wine_output(env, *args, timeout=60, check=False):
    """Runs a wine command and gives its standard output; with check, a non-zero exit raises.
    The output goes through a file, not a pipe: the first wine command of a prefix starts the
    prefix's services, which inherit its output and would keep a pipe open, and its reader
    waiting, for as long as the prefix runs."""
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(['wine', *args], env=env, stdout=out, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=timeout)
        out.seek(0)
        text = out.read().decode('utf-8', 'replace')
    if check and done.returncode != 0:
        raise RuntimeError(f'wine {" ".join(os.path.basename(a) for a in args)} exited '
                           f'{done.returncode}: {text!r}')
    return text


def window_ids(env, title):
    """The X window ids of the windows with exactly this title."""
    found = subprocess.run(['xdotool', 'search', '--name', f'^{title}$'], env=env,
                           capture_output=True, text=True)
    return found.stdout.split()


def wait_for_window(env, title, timeout=30):
    """The X window id of the window with exactly this title, or None."""
    ids = wait_until(lambda: window_ids(env, title), timeout)
    return ids[0] if ids else None

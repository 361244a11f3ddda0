#!/usr/bin/env python3
"""Runs one cross-built unit test program under Wine and exits with its exit code.

usage: run_unit_test.py CACHE_DIR PROGRAM.exe [GTEST ARGUMENTS...]

Console programs need no X display, so none is started. The prepared Wine prefix of the GUI tests
is made once under CACHE_DIR (under a lock: ctest starts these tests in parallel) and each run gets
a private copy of it, hard-linked except for the registry files, which wineserver rewrites in
place. The program runs in a fresh directory under /tmp, which Wine sees as Z:\\tmp\\..., so
absolute Unix paths compiled into the tests resolve through drive Z:.
"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'gui'))
from wine_session import WINE_ENV, template_prefix  # noqa: E402


def clone_prefix(template, prefix):
    # Hard links need one file system; elsewhere a full copy does the same, more slowly.
    if subprocess.run(['cp', '-al', template, prefix], stderr=subprocess.DEVNULL).returncode != 0:
        shutil.rmtree(prefix, ignore_errors=True)
        subprocess.run(['cp', '-a', template, prefix], check=True)
        return
    for name in os.listdir(prefix):
        if name.endswith('.reg'):
            path = os.path.join(prefix, name)
            os.remove(path)
            shutil.copy2(os.path.join(template, name), path)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cache_dir, program, gtest_args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if not os.path.exists(program):
        print(f'{program} is missing: build the mingw preset first')
        return 1
    os.makedirs(cache_dir, exist_ok=True)
    with open(os.path.join(cache_dir, 'wine-template.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        template = template_prefix(cache_dir)
    with tempfile.TemporaryDirectory(prefix='pelko-wine-unit-') as tmp:
        prefix = os.path.join(tmp, 'prefix')
        clone_prefix(template, prefix)
        work = os.path.join(tmp, 'work')
        os.mkdir(work)
        env = dict(os.environ, WINEPREFIX=prefix, **WINE_ENV)
        env.pop('DISPLAY', None)
        try:
            done = subprocess.run(['wine', program, '--gtest_color=no', *gtest_args], env=env,
                                  cwd=work, timeout=600)
            return done.returncode
        finally:
            subprocess.run(['wineserver', '-k'], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)


if __name__ == '__main__':
    sys.exit(main())

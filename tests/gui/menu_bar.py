#!/usr/bin/env python3
"""The menu bar's Windows side under Wine: builds bars into hidden windows, reads them back and
opens the About box. The checks are a GoogleTest program; it needs a display, so it runs here on
the private Xvfb of a Wine session rather than with the console unit tests.

usage: menu_bar.py WIN32_MENU_TEST_EXE ARTIFACTS
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import wine_session  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, artifacts = sys.argv[1], sys.argv[2]
    with wine_session(artifacts) as env:
        # Output through a file: the prefix's services inherit it and would hold a pipe open.
        with tempfile.TemporaryFile() as out:
            done = subprocess.run(['wine', program], env=env, stdout=out,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                  timeout=120)
            out.seek(0)
            print(out.read().decode('utf-8', 'replace').replace('\r\n', '\n'))
    return done.returncode


if __name__ == '__main__':
    sys.exit(main())

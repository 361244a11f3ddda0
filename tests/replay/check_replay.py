#!/usr/bin/env python3
"""Golden-screen check: `pelko replay HEXFILE --model MODEL` must print exactly SCREENFILE.

usage: check_replay.py PELKO HEXFILE SCREENFILE MODEL
"""
import difflib
import subprocess
import sys

pelko, hexfile, screenfile, model = sys.argv[1:5]
got = subprocess.run([pelko, 'replay', hexfile, '--model', model], capture_output=True,
                     check=True).stdout.decode('utf-8').splitlines(keepends=True)
want = open(screenfile, encoding='utf-8').read().splitlines(keepends=True)
if got != want:
    sys.stdout.writelines(difflib.unified_diff(want, got, screenfile, 'pelko replay'))
    sys.exit(1)

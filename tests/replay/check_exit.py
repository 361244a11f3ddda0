#!/usr/bin/env python3
"""Runs a command and checks its exit status and that its output matches a pattern.

usage: check_exit.py STATUS PATTERN COMMAND [ARGS...]
"""
import re
import subprocess
import sys

status, pattern, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
run = subprocess.run(command, capture_output=True)
output = (run.stdout + run.stderr).decode('utf-8', 'replace')
if run.returncode != status or not re.search(pattern, output):
    print(f'exit {run.returncode} (wanted {status}); output:\n{output}')
    sys.exit(1)

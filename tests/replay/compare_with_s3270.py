#!/usr/bin/env python3
"""Differential check: the same host records shown by `pelko replay` and by the reference client
s3270 (served by serve_records.py) must give the same screen rows and cursor.

usage: compare_with_s3270.py PELKO HEXFILE [MODEL]
Exit 0 when they agree, 1 with a diff when they do not, 77 when s3270 is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def s3270_screen(hexfile, model):
    with tempfile.TemporaryDirectory() as tmp:
        portfile = os.path.join(tmp, 'port')
        server = subprocess.Popen([sys.executable, os.path.join(HERE, 'serve_records.py'),
                                   hexfile, portfile])
        try:
            for _ in range(100):
                if os.path.exists(portfile) and open(portfile).read():
                    break
                time.sleep(0.05)
            port = open(portfile).read()
            env = dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8')
            client = subprocess.Popen(['s3270', '-script', '-utf8', '-model', '3279-' + model],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
            client.stdin.write(f'Connect(127.0.0.1:{port})\n'.encode())
            client.stdin.flush()
            time.sleep(1.0)  # every record is sent at once after negotiation
            client.stdin.write(b'Ascii()\nQuit()\n')
            client.stdin.flush()
            out, _ = client.communicate(timeout=20)
        finally:
            server.kill()
            server.wait()
    lines = out.decode('utf-8').splitlines()
    rows = [l[len('data: '):] for l in lines if l.startswith('data: ')]
    status = [l for l in lines if l.startswith(('U ', 'L ', 'E '))]
    fields = status[-1].split()
    return rows, (int(fields[8]) + 1, int(fields[9]) + 1)


def pelko_screen(pelko, hexfile, model):
    out = subprocess.run([pelko, 'replay', hexfile, '--model', model], check=True,
                         capture_output=True).stdout.decode('utf-8').splitlines()
    rows = [l for l in out if not l.startswith(('cursor ', 'status ', 'message '))]
    cursor = next(l for l in out if l.startswith('cursor ')).split()
    return rows, (int(cursor[1]), int(cursor[2]))


def main():
    if shutil.which('s3270') is None:
        print('s3270 is not installed')
        return 77
    pelko, hexfile = sys.argv[1], sys.argv[2]
    model = sys.argv[3] if len(sys.argv) > 3 else '2'
    ref_rows, ref_cursor = s3270_screen(hexfile, model)
    rows, cursor = pelko_screen(pelko, hexfile, model)
    ok = True
    if rows != ref_rows:
        ok = False
        for i in range(max(len(rows), len(ref_rows))):
            a = rows[i] if i < len(rows) else '<missing>'
            b = ref_rows[i] if i < len(ref_rows) else '<missing>'
            if a != b:
                print(f'row {i + 1}:\n  pelko |{a}|\n  s3270 |{b}|')
    if cursor != ref_cursor:
        ok = False
        print(f'cursor: pelko {cursor}, s3270 {ref_cursor}')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())

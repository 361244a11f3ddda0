#!/usr/bin/env python3
"""pelko32.exe moves files with the demo host through its transfer dialogs: an upload from "Send
File to Host" and a download from "Receive File from Host" (both opened from the Transfer menu),
each ending with the host's completion in the dialog; the transfer log shows both without the
byte counts; a source pattern with "*" writes the multiple-transfer macro with one statement per
matching file. Screenshots of the dialogs are kept.

usage: transfer_dialogs.py PELKO32_EXE WINTOOL_EXE PELKO DEMOHOST ARTIFACT_DIR
"""
import os
import subprocess
import sys

from pelko_gui import GuiRun, Host, check, failures, start, test_arguments, test_session, \
    wait_until, window_exists

WM_COMMAND = 273
MAIN = 'Pelko A UNLOCKED'
UPLOAD, DOWNLOAD, LOG = 'Send File to Host', 'Receive File from Host', 'Transfer Log'
HOST_FILE, PC_FILE, TEXT, BINARY, STATUS = '1601', '1602', '1604', '1605', '1611'
LOG_TEXT = '1620'


def main():
    a = test_arguments('exe', 'wintool', 'pelko', 'demohost', 'artifacts')
    with test_session(a, 'transfer-gui') as (tmp, env, install):
        run = GuiRun(env, a.wintool, a.pelko, a.artifacts, install, 'transfer')
        host = Host(a.demohost, tmp, '--start', 'ready')
        program = None
        try:
            program = start(env, run.exe, '/H', f'127.0.0.1:{host.port}')
            if not check(wait_until(lambda: window_exists(env, MAIN), timeout=30),
                         'the session reached READY'):
                return 1
            lines = [f'line {i} of the upload, {"x" * (i % 50)}' for i in range(200)]
            with open(os.path.join(install, 'up.txt'), 'wb') as f:
                f.write(''.join(l + '\r\n' for l in lines).encode('ascii'))

            def transfer(menu_id, title, host_file, pc_file, mode, shot):
                run.post(MAIN, WM_COMMAND, menu_id)
                if not check(wait_until(lambda: window_exists(env, title), timeout=20),
                             f'the dialog "{title}" opened'):
                    return None
                run.tool('set-item', title, HOST_FILE, host_file)
                run.tool('set-item', title, PC_FILE, pc_file)
                run.tool('click', title, mode)
                run.tool('press', title, '1')
                status = wait_until(lambda: run.tool('item-text', title, STATUS), timeout=60,
                                    ready=lambda t: 'File transfer complete' in t or
                                    'TRANS' in t or 'rror' in t)
                run.shot(shot)
                run.tool('press', title, '2')
                check(wait_until(lambda: not window_exists(env, title), timeout=20),
                      f'"{title}" closed with Cancel after the transfer')
                return status

            status = transfer(1301, UPLOAD, 'user.up', 'up.txt', TEXT, 'upload')
            check(status and 'File transfer complete - ' in status, f'upload status: {status!r}')
            stored = os.path.join(tmp, 'files', 'USER.UP')
            expected = b''.join(l.encode('cp037') + b'\x15' for l in lines)
            check(os.path.exists(stored) and open(stored, 'rb').read() == expected,
                  'the host stored the uploaded lines as EBCDIC records')

            status = transfer(1302, DOWNLOAD, 'user.up', 'down.txt', TEXT, 'download')
            check(status and 'File transfer complete - ' in status, f'download status: {status!r}')
            down = os.path.join(install, 'down.txt')
            check(os.path.exists(down) and open(down, 'rb').read() ==
                  open(os.path.join(install, 'up.txt'), 'rb').read(),
                  'the downloaded file is the uploaded one')

            # The log: both transfers and their completions, no byte counts.
            run.post(MAIN, WM_COMMAND, 1303)
            if check(wait_until(lambda: window_exists(env, LOG), timeout=20), 'the log opened'):
                shown = wait_until(lambda: run.tool('edit-text', LOG, LOG_TEXT), timeout=10,
                                   ready=lambda t: 'Upload' in t)
                run.shot('log')
                check(shown and 'Upload up.txt to user.up' in shown and
                      'Download user.up to down.txt' in shown and
                      shown.count('File transfer complete - ') == 2 and
                      'Bytes transferred' not in shown, f'the log shows: {shown!r}')
                run.tool('press', LOG, '1')
                wait_until(lambda: not window_exists(env, LOG), timeout=10)

            # A cancelled download: the old file stays as it was, nothing is left beside it, the
            # log says so and the session is usable again.
            with open(os.path.join(tmp, 'files', 'BIG.BIN'), 'wb') as f:
                f.write(os.urandom(40_000_000))
            keep = os.path.join(install, 'keep.bin')
            with open(keep, 'wb') as f:
                f.write(b'the old file')
            before = set(os.listdir(install))
            run.post(MAIN, WM_COMMAND, 1302)
            if check(wait_until(lambda: window_exists(env, DOWNLOAD), timeout=20), 'download again'):
                run.tool('set-item', DOWNLOAD, HOST_FILE, 'big.bin')
                run.tool('set-item', DOWNLOAD, PC_FILE, 'keep.bin')
                run.tool('click', DOWNLOAD, BINARY)
                run.tool('press', DOWNLOAD, '1')
                check(wait_until(lambda: run.tool('item-text', DOWNLOAD, STATUS), timeout=30,
                                 ready=lambda t: 'Bytes transferred' in t),
                      'the download is moving')
                run.tool('press', DOWNLOAD, '2')
                asked = wait_until(lambda: window_exists(env, 'File Transfer in Progress'),
                                   timeout=20)
                if check(asked, 'Cancel during the transfer asks first'):
                    run.shot('cancel_question')
                    run.tool('press', 'File Transfer in Progress', '1')
                check(wait_until(lambda: not window_exists(env, DOWNLOAD), timeout=20),
                      'the dialog closed after the cancel')
                check(wait_until(lambda: window_exists(env, MAIN), timeout=60),
                      'the session is unlocked again after the cancel')
                check(open(keep, 'rb').read() == b'the old file', 'the old file is as it was')
                check(set(os.listdir(install)) == before,
                      f'nothing left beside it: {set(os.listdir(install)) ^ before}')
                log = open(os.path.join(install, 'transfer.log'), 'rb').read().decode('latin-1')
                check('Download cancelled at user request' in log, 'the log tells the cancel')

            # Three files by wildcard: the dialog writes the macro and closes.
            for name in ('alpha.txt', 'beta.txt', 'my_gamma.txt'):
                with open(os.path.join(install, name), 'wb') as f:
                    f.write(b'x\r\n')
            run.post(MAIN, WM_COMMAND, 1301)
            if check(wait_until(lambda: window_exists(env, UPLOAD), timeout=20), 'upload again'):
                run.tool('set-item', UPLOAD, HOST_FILE, 'user.*.text')
                run.tool('set-item', UPLOAD, PC_FILE, '*.txt')
                run.tool('click', UPLOAD, BINARY)
                run.tool('press', UPLOAD, '1')
                check(wait_until(lambda: not window_exists(env, UPLOAD), timeout=20),
                      'the dialog closed for the multiple transfer')
                macro = os.path.join(install, 'pko$xfer.mac')
                text = open(macro, 'rb').read().decode('latin-1') if os.path.exists(macro) else ''
                for pc, hostname in (('alpha.txt', 'user.alpha.text'),
                                     ('my_gamma.txt', 'user.my#gamma.text'),
                                     ('up.txt', 'user.up.text')):
                    check(f'SendFile("{pc}","{hostname}","BINARY","REPLACE","TSO")\r\n' in text,
                          f'pko$xfer.mac sends {pc}: {text!r}')
                # The macro plays at once: SendFile runs each upload in its dialog's macro mode.
                stored = [os.path.join(tmp, 'files', n.upper()) for n in
                          ('user.alpha.text', 'user.beta.text', 'user.my#gamma.text')]
                check(wait_until(lambda: all(os.path.exists(f) for f in stored), timeout=60),
                      f'the macro sent the files: {sorted(os.listdir(os.path.join(tmp, "files")))}')
                run.shot('multiple_sent')
        finally:
            if program is not None:
                run.tool('close-letter', 'A')
                try:
                    program.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
            host.stop()
    print('ok' if not failures else f'{len(failures)} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

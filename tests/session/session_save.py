#!/usr/bin/env python3
"""`pelko session set` saving session files through the program's file writer.

usage: session_save.py PELKO DIST_DIR CASE

CASE is one of
  private    a 0600 session file (and a new pelko.ini) stay their owner's alone
  full_disk  a save that runs out of room fails with the system's reason and leaves the old file
             as it was, with nothing beside it: under a file size limit that lets 1024 bytes of
             it through, and on a small tmpfs filled up when this may mount one
  truncated  a file that an earlier save cut short is refused by name and left alone
"""
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile


def run(pelko, *args, limit=None):
    def cut_writes():
        # The write past the limit then fails with EFBIG instead of killing the process.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    done = subprocess.run([pelko, 'session', *args], capture_output=True, text=True,
                          preexec_fn=cut_writes if limit else None, timeout=60)
    return done.returncode, done.stdout + done.stderr


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def blinking(pelko, path):
    status, out = run(pelko, 'show', path)
    check(status == 0, f'show {path}: {out}')
    return next(line for line in out.splitlines() if line.startswith('DISPLAY BLINKINGTEXT ='))


def case_private(pelko, standard, work):
    ses = os.path.join(work, 'mine.ses')
    ini = os.path.join(work, 'pelko.ini')
    shutil.copy(standard, ses)
    os.chmod(ses, 0o600)
    status, out = run(pelko, 'set', ses, 'DISPLAY', 'BLINKINGTEXT', '2', '--ini', ini)
    check(status == 0 and out == '', f'set: exit {status}: {out}')
    check(blinking(pelko, ses) == 'DISPLAY BLINKINGTEXT = 2', 'the value was not saved')
    check(mode(ses) == 0o600, f'session file mode {mode(ses):o}, wanted 600')
    check(mode(ini) == 0o600, f'new pelko.ini mode {mode(ini):o}, wanted 600')
    check(b'LastSession=' + ses.encode() in read(ini), 'LastSession not in pelko.ini')
    check(sorted(os.listdir(work)) == ['mine.ses', 'pelko.ini'], f'left: {os.listdir(work)}')


def try_mount_tmpfs(where):
    return subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=64k,mode=0755', 'tmpfs', where],
                          capture_output=True).returncode == 0


def fill(directory):
    fd = os.open(os.path.join(directory, 'filler'), os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while os.write(fd, b'x' * 512) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(fd)


def failed_save_keeps_the_file(pelko, standard, disk, reason, limit=None, filled=False):
    ses = os.path.join(disk, 'mine.ses')
    shutil.copy(standard, ses)
    before = read(ses)
    if filled:
        fill(disk)
    status, out = run(pelko, 'set', ses, 'DISPLAY', 'BLINKINGTEXT', '2', limit=limit)
    names = sorted(os.listdir(disk))
    check(status == 1, f'exit {status}, wanted 1: {out}')
    check(f'while saving {ses}: {reason}' in out, f'no reason in: {out}')
    check(read(ses) == before, 'the old session file changed')
    check(names == (['filler', 'mine.ses'] if filled else ['mine.ses']), f'left: {names}')
    if filled:
        os.remove(os.path.join(disk, 'filler'))
    status, out = run(pelko, 'set', ses, 'DISPLAY', 'BLINKINGTEXT', '2')
    check(status == 0, f'with room again: exit {status}: {out}')
    check(blinking(pelko, ses) == 'DISPLAY BLINKINGTEXT = 2', 'the value was not saved')


def case_full_disk(pelko, standard, work):
    # The user's case: room for 1024 bytes of the new file.
    limited = os.path.join(work, 'limited')
    os.mkdir(limited)
    failed_save_keeps_the_file(pelko, standard, limited, 'File too large', limit=1024)
    disk = os.path.join(work, 'disk')
    os.mkdir(disk)
    if os.geteuid() != 0 or not try_mount_tmpfs(disk):
        print('no tmpfs could be mounted: only the file size limit was checked')
        return
    try:
        failed_save_keeps_the_file(pelko, standard, disk, 'No space left on device', filled=True)
    finally:
        subprocess.run(['umount', disk], check=True)


def case_truncated(pelko, standard, work):
    ses = os.path.join(work, 'cut.ses')
    with open(ses, 'wb') as f:
        f.write(read(standard)[:1024])
    before = read(ses)
    for args in (['show', ses], ['set', ses, 'DISPLAY', 'BLINKINGTEXT', '2']):
        status, out = run(pelko, *args)
        check(status == 1, f'{args[0]}: exit {status}, wanted 1: {out}')
        check(f'{ses} is too short to be a session file (1024 bytes): it may have been cut short'
              in out, f'{args[0]}: {out}')
    check(read(ses) == before, 'the cut file changed')


def main():
    pelko, dist, case = sys.argv[1:4]
    standard = os.path.join(dist, 'standard.ses')
    with tempfile.TemporaryDirectory(prefix='pelko-session-save-') as work:
        {'private': case_private, 'full_disk': case_full_disk,
         'truncated': case_truncated}[case](pelko, standard, work)
    print('ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())

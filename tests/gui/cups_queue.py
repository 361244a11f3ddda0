"""A private CUPS server with one cups-pdf queue, for the printing tests: cupsd runs as the test's
own process, with its own configuration, spool, cache, state and log directories and a socket of
its own (CUPS_SERVER points Wine's spooler at it), so that nothing of the machine's printing is
read or changed. cups-pdf writes each job as a PDF into the PDF folder of the user's home, its
name ending in the job number; the server's job numbers start at a number of this run's own
(the process id), so that the run finds its PDFs and no others."""
import contextlib
import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time

from polling import wait_until

PPD = '/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd'


class CupsUnavailable(Exception):
    pass


class CupsQueue:
    def __init__(self, root, queue, first_job):
        self.root, self.queue, self.first_job = root, queue, first_job
        self.socket = os.path.join(root, 'run', 'cups.sock')
        self.pdf_dir = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, 'PDF')
        self.proc = None

    def env(self, env):
        return dict(env, CUPS_SERVER=self.socket)

    def admin(self, *args):
        done = subprocess.run(['lpadmin', '-h', self.socket, *args], capture_output=True,
                              text=True, timeout=30)
        if done.returncode != 0:
            raise CupsUnavailable(f'lpadmin {" ".join(args)}: {done.stderr.strip()}')

    def pdfs(self):
        """This server's PDFs, oldest job first."""
        def job(path):
            m = re.search(r'job_(\d+)\.pdf$', path)
            return int(m.group(1)) if m else -1
        mine = [p for p in glob.glob(os.path.join(self.pdf_dir, '*job_*.pdf'))
                if self.first_job <= job(p) < self.first_job + 1000]
        return sorted(mine, key=job)

    def wait_pdfs(self, count, timeout=60):
        """The queue's PDFs once there are `count` of them and the last is complete."""
        def ready():
            found = self.pdfs()
            if len(found) < count:
                return None
            # cups-pdf writes the file and then gives it its mode; an open one still grows.
            size = os.path.getsize(found[-1])
            time.sleep(0.3)
            return found if size > 0 and size == os.path.getsize(found[-1]) else None
        return wait_until(ready, timeout, interval=0.5) or self.pdfs()

    def error_log(self):
        path = os.path.join(self.root, 'logs', 'error_log')
        return open(path, errors='replace').read() if os.path.exists(path) else ''


def _write(path, text):
    with open(path, 'w') as f:
        f.write(text)


@contextlib.contextmanager
def cups_queue():
    """Yields a CupsQueue whose queue is the server's default printer; raises CupsUnavailable
    when cupsd cannot be started at all."""
    if not shutil.which('cupsd') or not shutil.which('lpadmin') or not os.path.exists(PPD):
        raise CupsUnavailable('cupsd, lpadmin or the cups-pdf PPD is not installed')
    root = tempfile.mkdtemp(prefix='pelko-cups-')
    os.chmod(root, 0o755)  # the filters run as another user and read the spool
    for d in ('conf', 'spool', 'cache', 'state', 'tmp', 'logs', 'run'):
        os.makedirs(os.path.join(root, d))
    os.chmod(os.path.join(root, 'tmp'), 0o1777)
    q = CupsQueue(root, f'PelkoTest{os.getpid()}', 1_000_000 + os.getpid() * 1000 % 1_000_000_000)
    c = os.path.join(root, 'conf')
    _write(os.path.join(root, 'cache', 'job.cache'), f'NextJobId {q.first_job}\n')
    _write(os.path.join(c, 'cups-files.conf'), '\n'.join([
        f'ServerRoot {c}', f'RequestRoot {root}/spool', f'CacheDir {root}/cache',
        f'StateDir {root}/state', f'TempDir {root}/tmp', f'ErrorLog {root}/logs/error_log',
        f'AccessLog {root}/logs/access_log', f'PageLog {root}/logs/page_log',
        f'Printcap {root}/run/printcap', 'SystemGroup root', '']))
    _write(os.path.join(c, 'cupsd.conf'), '\n'.join([
        f'Listen {q.socket}', 'LogLevel debug', 'Browsing No', 'WebInterface No',
        'DefaultAuthType None', '<Location />', '  Order allow,deny', '  Allow all',
        '</Location>', '<Policy default>', '  <Limit All>', '    Order allow,deny',
        '    Allow all', '  </Limit>', '</Policy>', '']))
    q.proc = subprocess.Popen(['cupsd', '-f', '-c', os.path.join(c, 'cupsd.conf'), '-s',
                               os.path.join(c, 'cups-files.conf')],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_until(lambda: os.path.exists(q.socket) or q.proc.poll() is not None, 15):
            raise CupsUnavailable('cupsd made no socket')
        if q.proc.poll() is not None:
            raise CupsUnavailable(f'cupsd exited with {q.proc.returncode}')
        # Label 2: every PDF's name ends in its job number.
        q.admin('-p', q.queue, '-v', 'cups-pdf:/', '-E', '-P', PPD, '-o', 'Label=2')
        q.admin('-d', q.queue)
        yield q
    finally:
        if q.proc.poll() is None:
            q.proc.terminate()
            try:
                q.proc.wait(15)
            except subprocess.TimeoutExpired:
                q.proc.kill()
        for pdf in q.pdfs():
            os.remove(pdf)
        shutil.rmtree(root, ignore_errors=True)

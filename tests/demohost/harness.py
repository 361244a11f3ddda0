"""Starts the demo host on a free port and drives s3270 through its -script interface.

Every test gets its own host process and data set directory; the host is always stopped, and
its log is kept for the failure message."""
import os
import shutil
import subprocess
import tempfile
import time


class Host:
    def __init__(self, binary, *args, files=None, preexec_fn=None, env=None):
        self.tmp = tempfile.mkdtemp(prefix="demohost-test-")
        self.files = files or os.path.join(self.tmp, "files")
        os.makedirs(self.files, exist_ok=True)
        self.log = os.path.join(self.tmp, "host.log")
        port_file = os.path.join(self.tmp, "port")
        self.proc = subprocess.Popen(
            [binary, "--port", "0", "--port-file", port_file, "--files", self.files,
             "--log", self.log, *args], preexec_fn=preexec_fn, env={**os.environ, **(env or {})})
        deadline = time.time() + 10
        while not os.path.exists(port_file):
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("demo host did not start: " + self.log_text())
            time.sleep(0.02)
        with open(port_file) as f:
            self.port = int(f.read())

    def log_text(self):
        try:
            with open(self.log) as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        rc = self.proc.returncode
        shutil.rmtree(self.tmp, ignore_errors=True)
        return rc

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class S3270Error(Exception):
    pass


class S3270:
    """One s3270 process in -script mode: each action returns its data lines."""

    def __init__(self, *args):
        self.proc = subprocess.Popen(["s3270", "-script", *args], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, encoding="latin-1")
        self.status = ""

    def __call__(self, action, check=True):
        self.proc.stdin.write(action + "\n")
        self.proc.stdin.flush()
        data = []
        while True:
            line = self.proc.stdout.readline()
            if line == "":
                raise S3270Error(action + ": s3270 ended")
            line = line.rstrip("\n")
            if line == "ok":
                return data
            if line == "error":
                if check:
                    raise S3270Error(action + ": " + "\n".join(data))
                return None
            if line.startswith("data: "):
                data.append(line[6:])
            elif line.startswith("data:"):
                data.append("")
            else:
                self.status = line

    def screen(self):
        return self("Ascii()")

    def text(self):
        return "\n".join(self.screen())

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("Quit()\n")
                self.proc.stdin.flush()
                self.proc.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

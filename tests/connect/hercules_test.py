#!/usr/bin/env python3
"""`pelko connect` against a real TN3270 server that no one here wrote: the console of the
Hercules mainframe emulator. The reference client s3270 connects to a second, identical Hercules
instance (a console device stays busy for a while after its client leaves), and both must show
the same logo screen. Exits 77 (skipped) when hercules or s3270 is not installed.

usage: hercules_test.py PELKO
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_hercules(directory, name):
    port = free_port()
    config = os.path.join(directory, name + ".cnf")
    with open(config, "w") as f:
        f.write("CPUSERIAL 000611\nCPUMODEL 3090\nMAINSIZE 16\nCNSLPORT %d\nNUMCPU 1\n"
                "ARCHMODE S/370\n0010 3270\n" % port)
    log = open(os.path.join(directory, name + ".log"), "w")
    process = subprocess.Popen(["hercules", "-d", "-f", config], cwd=directory,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    # Ready once the console port accepts; the probe connection is not kept.
    deadline = time.time() + 20
    while time.time() < deadline:
        if process.poll() is not None:
            raise RuntimeError("hercules ended early, see " + log.name)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                pass
            break
        except OSError:
            time.sleep(0.2)
    else:
        raise RuntimeError("hercules did not open its console port")
    return process, port


def stop(process):
    if process.poll() is not None:
        return
    os.kill(process.pid, signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait(5)


def rows(lines):
    return [line.rstrip() for line in lines]


def main(pelko):
    if shutil.which("hercules") is None or shutil.which("s3270") is None:
        print("hercules or s3270 not installed: skipped")
        return SKIP
    processes = []
    with tempfile.TemporaryDirectory() as directory:
        try:
            # The probe above took the console of each instance once; start both first so that
            # each has dropped it before the real clients arrive.
            first, port1 = start_hercules(directory, "first")
            processes.append(first)
            second, port2 = start_hercules(directory, "second")
            processes.append(second)
            time.sleep(2)
            ours = subprocess.run([pelko, "connect", "127.0.0.1:%d" % port1, "--timeout", "15"],
                                  capture_output=True, text=True, timeout=60)
            script = ("Connect(127.0.0.1:%d)\nWait(15,3270Mode)\nWait(2,Output)\nAscii()\n"
                      "Quit()\n" % port2)
            theirs = subprocess.run(["s3270"], input=script, capture_output=True, text=True,
                                    timeout=60)
        finally:
            for p in processes:
                stop(p)
    if ours.returncode != 0:
        print("pelko connect exited %d\n%s%s" % (ours.returncode, ours.stdout, ours.stderr))
        return 1
    data = [line[len("data: "):] for line in theirs.stdout.splitlines()
            if line.startswith("data: ")]
    reference = rows(data[-24:])
    screen = rows(ours.stdout.splitlines()[:24])
    if not any("HHH" in line for line in reference):
        print("s3270 did not show the logo screen:\n" + theirs.stdout)
        return 1
    if screen != reference:
        print("screens differ\n--- pelko ---\n%s\n--- s3270 ---\n%s"
              % ("\n".join(screen), "\n".join(reference)))
        return 1
    if "status UNLOCKED" not in ours.stdout.splitlines():
        print("pelko did not see the keyboard restored:\n" + ours.stdout)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

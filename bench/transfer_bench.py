"""IND$FILE throughput of `pelko transfer` side by side with s3270, in one run against one demo
host: 20 MB down and up, binary and text, at host block sizes 2500, 16384 and 32000. The host
times every transfer with its own clock, from the IND$FILE command to the transfer's last
record (its benchmark log), so both clients are measured alike and their start-up is left out.

Usage: transfer_bench.py PELKO DEMOHOST [--megabytes N] [--blocks 2500,16384,32000] [--repeat N]
Prints one line per figure and the ratio pelko/s3270 at each block size. With --repeat the two
clients take turns N times and each figure is the median of its N runs, so that a machine busy
with other work for a while moves both alike."""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "demohost"))
from harness import Host, S3270  # noqa: E402


def host_figures(log_path):
    """The host's benchmark lines for transfers: (get, block, bytes, microseconds) each."""
    figures = []
    with open(log_path) as f:
        for line in f:
            if "test=indfile-" not in line or "ok=1" not in line:
                continue
            fields = dict(w.split("=", 1) for w in line.split() if "=" in w)
            figures.append((fields["test"].startswith("indfile-get"), int(fields["block"]),
                            int(fields["bytes"]), int(fields["us"])))
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("pelko")
    ap.add_argument("demohost")
    ap.add_argument("--megabytes", type=int, default=20)
    ap.add_argument("--blocks", default="2500,16384,32000")
    ap.add_argument("--repeat", type=int, default=1)
    args = ap.parse_args()
    args.pelko = os.path.abspath(args.pelko)
    blocks = [int(b) for b in args.blocks.split(",")]
    size = args.megabytes * 1_000_000
    work = tempfile.mkdtemp(prefix="transfer-bench-")
    bench_log = os.path.join(work, "bench.log")
    rnd = random.Random(1)
    binary = rnd.randbytes(size)
    line = bytes(range(0x20, 0x7F)) + b"\r\n"
    text = (line * (size // len(line) + 1))[:size - 2] + b"\r\n"
    sources = {"binary": os.path.join(work, "up.bin"), "text": os.path.join(work, "up.txt")}
    with open(sources["binary"], "wb") as f:
        f.write(binary)
    with open(sources["text"], "wb") as f:
        f.write(text)

    results = {}  # (client, mode, direction, block) -> MB/s of each run
    commands = []
    with Host(args.demohost, "--start", "ready", "--bench", bench_log) as h:
        for client in ("s3270", "pelko") * max(1, args.repeat):
            s = None
            if client == "s3270":
                # Its DDM limit is the buffer size; the host's block is that less 27.
                s = S3270("-codepage", "37", "-xrm", "s3270.ftBufferSize: 32767")
                s(f"Connect(127.0.0.1:{h.port})")
                s("Wait(10,InputField)")
            for block in blocks:
                for mode in ("binary", "text"):
                    for get in (False, True):
                        name = f"{client}{block}{mode[0]}.data"
                        local = sources[mode] if not get else os.path.join(work, "down")
                        before = len(host_figures(bench_log)) if os.path.exists(bench_log) else 0
                        if client == "s3270":
                            m = "Mode=binary" if mode == "binary" else (
                                "Mode=ascii,Cr=add" if get else "Mode=ascii,Cr=remove")
                            action = (f"Transfer(Direction={'receive' if get else 'send'},"
                                      f"LocalFile={local},HostFile={name},Host=tso,{m},"
                                      f"Exist=replace,BufferSize={block + 27})")
                            s(action)
                            cmd = "s3270: " + action
                        else:
                            argv = [args.pelko, "transfer", "get" if get else "put",
                                    f"127.0.0.1:{h.port}", local, name, f"--{mode}",
                                    "--block-size", str(block)]
                            subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, cwd=work)
                            cmd = " ".join(argv)
                        if block == blocks[0] and mode == "binary" and cmd not in commands:
                            commands.append(cmd)
                        # The host writes its figure once the exchange is over, which may be
                        # just after the client has ended.
                        deadline = time.time() + 10
                        figs = host_figures(bench_log)[before:]
                        while not figs and time.time() < deadline:
                            time.sleep(0.01)
                            figs = host_figures(bench_log)[before:]
                        if len(figs) != 1:
                            sys.exit(f"{client}: no host figure for {name}")
                        _, host_block, nbytes, us = figs[0]
                        results.setdefault((client, mode, "down" if get else "up", block),
                                           []).append(nbytes / us)
                        print(f"{client:6} {mode:6} {'down' if get else 'up':4} block {host_block:5}"
                              f"  {nbytes / 1e6:6.1f} MB  {us / 1e6:7.3f} s  {nbytes / us:7.2f} MB/s",
                              flush=True)
            if s is not None:
                s.close()
    def median(key):
        runs = sorted(results[key])
        return runs[len(runs) // 2]

    print(f"\nratio pelko / s3270 (MB/s{', median of ' + str(args.repeat) if args.repeat > 1 else ''}):")
    for block in blocks:
        for mode in ("binary", "text"):
            for d in ("down", "up"):
                p = median(("pelko", mode, d, block))
                q = median(("s3270", mode, d, block))
                print(f"  block {block:5} {mode:6} {d:4}  pelko {p:7.2f}  s3270 {q:7.2f}"
                      f"  ratio {p / q:5.2f}")
    print("\ncommands (first block size, binary; the others differ in block and mode):")
    for c in commands:
        print("  " + c)


if __name__ == "__main__":
    main()

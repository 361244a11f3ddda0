"""Benchmark driver: measures terminal clients against the demo host's benchmark mode.

One demo host runs for the whole measurement, and the host times every figure with its own
clock, so clients measured in the same run are directly comparable. For each client:
  - 20,000 formatted screens sent back to back at 24x80 and at 27x132, until the client answers
    the Read Modified that follows the last one (BENCH SCREENS);
  - 2,000 Enter round trips (BENCH ENTER);
  - IND$FILE (DFT) download and upload of 20 MB at the client's default and its largest block;
  - the time to the first screen: from starting the client to having the host's first screen in
    hand (the median of --first runs, timed by this script, as the host cannot see the start).

A client is a class with connect(port, model), command(text), enters(n), transfer(get, local,
host_name, block), first_screen(port) and close(); one whose `transfers` is False has no transfer figures. Usage:
  bench.py DEMOHOST [--clients s3270,pelko] [--pelko PATH] [--screens N] [--enters N]
           [--megabytes N] [--first N] [--tls-compare [--repeat N]]
--tls-compare measures pelko over plain telnet and over TLS (a test CA made with openssl, the
host serving TLS from the first byte): screens per second of the client's CPU time and the Enter
round trip, with the ratio TLS / plain."""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import Host, S3270  # noqa: E402


class S3270Client:
    name = "s3270"
    transfers = True
    default_block = 16384    # its ftBufferSize resource when not set
    largest_block = 32767

    def connect(self, port, model):
        self.s = S3270("-model", f"3279-{model}", "-xrm", "s3270.ftBufferSize: 32767")
        self.s(f"Connect(127.0.0.1:{port})")
        self.s("Wait(10,InputField)")

    def command(self, text):
        self.s(f'String("{text}")')
        self.s("Enter()")
        self.s("Wait(600,InputField)")

    def enters(self, n):
        # Every Enter() waits for the host's answer before the next one is sent.
        for _ in range(n):
            self.s("Enter()")
        self.s("Wait(60,InputField)")

    def transfer(self, get, local, host_name, block):
        direction = "receive" if get else "send"
        self.s(f"Transfer(Direction={direction},LocalFile={local},HostFile={host_name},"
               f"Host=tso,Mode=binary,Exist=replace,BufferSize={block})")

    def pid(self):
        return self.s.proc.pid

    def first_screen(self, port):
        start = time.perf_counter()
        s = S3270()
        s(f"Connect(127.0.0.1:{port})")
        s("Wait(10,InputField)")
        text = s.text()
        took = time.perf_counter() - start
        s.close()
        return took, text

    def close(self):
        self.s.close()


class PelkoClient:
    """`pelko connect --stdin`: every line is a key script, answered with "ok" once each Action
    key in it has had its keyboard restore."""
    name = "pelko"
    transfers = False

    def __init__(self, binary, ca_file=None):
        self.binary = binary
        # Over TLS from the first byte, with the test CA, when one is given.
        self.ca_file = ca_file

    def connect(self, port, model):
        target = [f"L:localhost:{port}", "--ca-file", self.ca_file] if self.ca_file else \
            [f"127.0.0.1:{port}"]
        self.p = subprocess.Popen(
            [self.binary, "connect", *target, "--model", str(model), "--stdin",
             "--timeout", "600"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.answer()

    def line(self, keys):
        self.p.stdin.write(keys + "\n")
        self.p.stdin.flush()
        self.answer()

    def answer(self):
        while True:
            got = self.p.stdout.readline()
            if got == "":
                raise RuntimeError(f"pelko ended with status {self.p.wait()}")
            if got == "ok\n":
                return
            if got.startswith("error "):
                raise RuntimeError("pelko: " + got[6:].strip())

    def command(self, text):
        self.line(text.replace("{", "{{").replace("}", "}}") + "{Enter}")

    def enters(self, n):
        # One script: each Enter waits for the host's answer before the next one goes.
        self.line("{Enter}" * n)

    def pid(self):
        return self.p.pid

    def first_screen(self, port):
        # `pelko connect` prints the first complete screen and ends.
        start = time.perf_counter()
        done = subprocess.run([self.binary, "connect", f"127.0.0.1:{port}", "--timeout", "10"],
                              capture_output=True, text=True, encoding="utf-8", check=True)
        return time.perf_counter() - start, done.stdout

    def close(self):
        self.p.stdin.close()
        try:
            self.p.wait(10)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()


def make_client(name, args):
    if name == "s3270":
        return S3270Client()
    if name == "pelko":
        if not args.pelko:
            raise SystemExit("bench.py: the pelko client needs --pelko PATH")
        return PelkoClient(args.pelko)
    raise SystemExit(f"bench.py: unknown client {name}")


def results(path, after):
    with open(path) as f:
        lines = f.read().splitlines()[after:]
    return [dict(kv.split("=", 1) for kv in line.split()) for line in lines]


def wait_result(path, after, timeout=600):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = results(path, after)
        if got:
            return got[0]
        time.sleep(0.05)
    raise TimeoutError("no benchmark result")


def cpu_us(pid):
    """User and system CPU time the process has used so far, in microseconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    return ticks * 1_000_000 // os.sysconf("SC_CLK_TCK")


def measure(client, host, bench_file, args, work):
    figures = {}

    def run(label, action):
        after = len(results(bench_file, 0))
        cpu_before = cpu_us(client.pid())
        action()
        r = wait_result(bench_file, after)
        cpu = cpu_us(client.pid()) - cpu_before
        if r.get("ok", "1") != "1":
            raise RuntimeError(f"{label} failed: {host.log_text()[-1000:]}")
        figures[label] = (int(r["us"]), int(r.get("bytes", 0)), int(r.get("count", 0)), cpu)

    for model, size in ((2, "24x80"), (5, "27x132")):
        client.connect(host.port, model)
        run(f"{args.screens} screens {size}",
            lambda: client.command(f"BENCH SCREENS {args.screens}"))
        if model == 2:
            def enters():
                client.command(f"BENCH ENTER {args.enters}")
                client.enters(args.enters)
            run(f"{args.enters} Enter round trips", enters)
            for block_name, block in ((("default", client.default_block),
                                       ("largest", client.largest_block))
                                      if client.transfers else ()):
                down = os.path.join(work, f"{client.name}-down.bin")
                run(f"get {args.megabytes} MB, {block_name} block {block}",
                    lambda: client.transfer(True, down, "bench.data", block))
                if os.path.getsize(down) != args.megabytes << 20:
                    raise RuntimeError("download is incomplete")
                run(f"put {args.megabytes} MB, {block_name} block {block}",
                    lambda: client.transfer(False, os.path.join(work, "upload.bin"),
                                            f"bench.up{block_name[0]}", block))
        client.close()
    times = []
    for _ in range(args.first):
        took, text = client.first_screen(host.port)
        if "READY" not in text:
            raise RuntimeError(f"{client.name}: the first screen is not the READY screen")
        times.append(took)
    figures["first screen"] = sorted(times)[len(times) // 2]
    return figures


def tls_compare(args):
    """pelko plain and over TLS against the same kind of host, side by side. The runs alternate
    and each figure is the median of --repeat runs, so that a busy machine moves both alike."""
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tls"))
    import certs
    runs = {"plain": [], "tls": []}
    with tempfile.TemporaryDirectory(prefix="demohost-bench-tls-") as work:
        made = certs.make(os.path.join(work, "certs"))
        for _ in range(args.repeat):
            for mode in ("plain", "tls"):
                bench_file = os.path.join(work, f"bench-{mode}.log")
                open(bench_file, "w").close()
                extra = ["--tls-cert", made["good"][0], "--tls-key", made["good"][1]] \
                    if mode == "tls" else []
                with Host(args.demohost, "--bench", bench_file, *extra) as host:
                    client = PelkoClient(args.pelko, made["ca"] if mode == "tls" else None)
                    client.connect(host.port, 2)
                    cpu = cpu_us(client.pid())
                    after = len(results(bench_file, 0))
                    client.command(f"BENCH SCREENS {args.screens}")
                    screens = wait_result(bench_file, after)
                    screen_cpu = (cpu_us(client.pid()) - cpu) / 1e6
                    after = len(results(bench_file, 0))
                    client.command(f"BENCH ENTER {args.enters}")
                    client.enters(args.enters)
                    enters = wait_result(bench_file, after)
                    client.close()
                runs[mode].append((args.screens / max(screen_cpu, 1e-3),
                                   int(screens["us"]) / 1000, int(enters["us"]) / args.enters))

    def median(mode, i):
        values = sorted(r[i] for r in runs[mode])
        return values[len(values) // 2]

    print(f"{'pelko, 24x80, median of ' + str(args.repeat):40}{'plain':>16}{'TLS':>16}   ratio")
    labels = (f"screens per CPU second ({args.screens})", f"{args.screens} screens, ms wall",
              "Enter round trip, us")
    for i, label in enumerate(labels):
        plain, tls = median("plain", i), median("tls", i)
        # Every ratio is how much worse TLS is: slower, or fewer screens per CPU second.
        ratio = plain / tls if i == 0 else tls / plain
        print(f"{label:40}{plain:16.1f}{tls:16.1f}   {ratio:5.2f}")
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("demohost")
    p.add_argument("--clients", default="s3270")
    p.add_argument("--pelko", help="the pelko program, for the pelko client")
    p.add_argument("--screens", type=int, default=20000)
    p.add_argument("--enters", type=int, default=2000)
    p.add_argument("--megabytes", type=int, default=20)
    p.add_argument("--first", type=int, default=21, help="runs of the time to first screen")
    p.add_argument("--tls-compare", action="store_true")
    p.add_argument("--repeat", type=int, default=5, help="runs of each for --tls-compare")
    args = p.parse_args()
    if args.tls_compare:
        if not args.pelko:
            raise SystemExit("bench.py: --tls-compare needs --pelko PATH")
        return tls_compare(args)
    with tempfile.TemporaryDirectory(prefix="demohost-bench-") as work:
        files = os.path.join(work, "files")
        os.makedirs(files)
        rng = random.Random(1)
        data = rng.randbytes(args.megabytes << 20)
        with open(os.path.join(files, "BENCH.DATA"), "wb") as f:
            f.write(data)
        with open(os.path.join(work, "upload.bin"), "wb") as f:
            f.write(data)
        bench_file = os.path.join(work, "bench.log")
        open(bench_file, "w").close()
        with Host(args.demohost, "--bench", bench_file, files=files) as host:
            table = {}
            for name in args.clients.split(","):
                table[name] = measure(make_client(name, args), host, bench_file, args, work)
    names = list(table)
    print(f"{'measurement':40}" + "".join(f"{n:>22}" for n in names) +
          ("   ratio" if len(names) == 2 else ""))
    first = {n: table[n].pop("first screen") for n in names}
    labels = list(dict.fromkeys(label for n in names for label in table[n]))
    for label in labels:
        cells = []
        for n in names:
            if label not in table[n]:
                cells.append("-")
                continue
            us, nbytes, _, _ = table[n][label]
            rate = f" {nbytes / us:7.1f} MB/s" if nbytes else ""
            cells.append(f"{us / 1000:10.1f} ms{rate}")
        line = f"{label:40}" + "".join(f"{c:>22}" for c in cells)
        if len(names) == 2 and all(label in table[n] for n in names):
            line += f"   {table[names[1]][label][0] / table[names[0]][label][0]:6.2f}"
        print(line)
    # The client's own CPU time for the same work: what a machine running many sessions pays.
    print(f"\n{'client CPU time':40}" + "".join(f"{n:>22}" for n in names) +
          ("   ratio" if len(names) == 2 else ""))
    for label in labels:
        cells = [f"{table[n][label][3] / 1000:10.1f} ms" if label in table[n] else "-"
                 for n in names]
        line = f"{label:40}" + "".join(f"{c:>22}" for c in cells)
        if len(names) == 2 and all(label in table[n] for n in names):
            base = table[names[0]][label][3]
            line += f"   {table[names[1]][label][3] / base:6.2f}" if base else "      -"
        print(line)
    print(f"\n{'time to first screen, median of ' + str(args.first):40}" +
          "".join(f"{first[n] * 1000:19.1f} ms" for n in names) +
          (f"   {first[names[1]] / first[names[0]]:6.2f}" if len(names) == 2 else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Load check: many concurrent plain-TN3270 sessions, each exchanging a number of screens with
the demo host. A minimal client of its own, so the load does not depend on s3270."""
import asyncio
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import Host  # noqa: E402

IAC, SB, SE, WILL, WONT, DO, DONT, EOR = 255, 250, 240, 251, 252, 253, 254, 239


async def session(port, screens):
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    buf = bytearray()
    got = 0
    while got < screens:
        chunk = await asyncio.wait_for(reader.read(65536), 30)
        if not chunk:
            raise RuntimeError(f"host closed after {got} screens")
        buf += chunk
        while True:
            i = buf.find(IAC)
            if i < 0 or i + 1 >= len(buf):
                break
            c = buf[i + 1]
            if c == IAC:  # doubled data byte: skip past it
                del buf[:i + 2]
                continue
            if c in (DO, DONT, WILL, WONT):
                if i + 2 >= len(buf):
                    break
                opt = buf[i + 2]
                if c == DO:
                    writer.write(bytes([IAC, WILL if opt in (0, 24, 25) else WONT, opt]))
                elif c == WILL:
                    writer.write(bytes([IAC, DO if opt in (0, 25) else DONT, opt]))
                del buf[:i + 3]
            elif c == SB:
                j = buf.find(bytes([IAC, SE]), i)
                if j < 0:
                    break
                if buf[i + 2] == 24:
                    writer.write(bytes([IAC, SB, 24, 0]) + b"IBM-3278-2" + bytes([IAC, SE]))
                del buf[:j + 2]
            elif c == EOR:
                del buf[:i + 2]
                got += 1
                if got < screens:
                    # Enter with the cursor in the command line and nothing typed.
                    writer.write(bytes([0x7D, 0x40, 0x40, IAC, EOR]))
            else:
                del buf[:i + 2]
        await writer.drain()
    writer.close()
    return got


async def main(binary, sessions, screens):
    with Host(binary, "--start", "ready", "--no-tn3270e") as h:
        results = await asyncio.gather(*(session(h.port, screens) for _ in range(sessions)),
                                       return_exceptions=True)
        errors = [r for r in results if isinstance(r, Exception)]
        if errors:
            print(f"{len(errors)} of {sessions} sessions failed: {errors[0]!r}")
            print(h.log_text()[-2000:])
            return 1
        if "malformed" in h.log_text():
            print("host logged malformed records")
            return 1
        print(f"{sessions} sessions x {screens} screens ok")
        return 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))))

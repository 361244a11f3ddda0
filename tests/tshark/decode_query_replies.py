#!/usr/bin/env python3
"""Decodes the query replies of `pelko replay` with tshark's TN3270 dissector.

usage: decode_query_replies.py PELKO RECORDS.hex

The records are replayed and every `sent HEX` line is taken as the terminal's answer to one
host record. For each pair a capture is written of a TN3270 session over loopback (the telnet
negotiation of a 3278 terminal type, then the record and the answer as they travel, 0xFF doubled
and ended with IAC EOR) and decoded with tshark -V. A comment line before a record says what the
decoder must show: "# decoded strictly: A | B" also forbids any malformed-packet or expert
error or warning; "# decoded: A | B" only asks for the texts. Exit 77 (skipped) when tshark is
not installed.
"""
import shutil
import struct
import subprocess
import sys
import tempfile

IAC, SB, SE, WILL, DO, EOR_CMD = 255, 250, 240, 251, 253, 239
TTYPE, EOR_OPT, BINARY = 24, 25, 0

def framed(record):
    return record.replace(b'\xff', b'\xff\xff') + bytes([IAC, EOR_CMD])


def checksum(data):
    if len(data) % 2:
        data += b'\0'
    s = sum(struct.unpack('!%dH' % (len(data) // 2), data))
    s = (s >> 16) + (s & 0xFFFF)
    s += s >> 16
    return ~s & 0xFFFF


class Capture:
    """TCP segments between a terminal (port 40000) and a host (port 23) on 127.0.0.1."""

    def __init__(self):
        self.packets = []
        self.seq = {23: 1000, 40000: 5000}
        self.time = 0

    def segment(self, src_port, payload, flags=0x18):
        dst_port = 40000 if src_port == 23 else 23
        ack = self.seq[dst_port]
        tcp = struct.pack('!HHIIBBHHH', src_port, dst_port, self.seq[src_port], ack, 5 << 4,
                          flags, 65535, 0, 0)
        ip_total = 20 + len(tcp) + len(payload)
        ip = struct.pack('!BBHHHBBH4s4s', 0x45, 0, ip_total, 0, 0, 64, 6, 0,
                         bytes([127, 0, 0, 1]), bytes([127, 0, 0, 1]))
        ip = ip[:10] + struct.pack('!H', checksum(ip)) + ip[12:]
        pseudo = bytes([127, 0, 0, 1, 127, 0, 0, 1, 0, 6]) + struct.pack('!H', len(tcp) + len(payload))
        tcp = tcp[:16] + struct.pack('!H', checksum(pseudo + tcp + payload)) + tcp[18:]
        self.seq[src_port] += len(payload) + (1 if flags & 0x02 else 0)
        self.time += 1
        self.packets.append((self.time, ip + tcp + payload))

    def write(self, path):
        with open(path, 'wb') as f:
            f.write(struct.pack('<IHHiIII', 0xA1B2C3D4, 2, 4, 0, 0, 65535, 101))  # raw IP
            for t, data in self.packets:
                f.write(struct.pack('<IIII', t, 0, len(data), len(data)))
                f.write(data)


def main():
    if shutil.which('tshark') is None:
        print('tshark is not installed')
        return 77
    pelko, records_file = sys.argv[1], sys.argv[2]
    host_records, expectations = [], []
    pending = None
    for line in open(records_file):
        line = line.strip()
        if line.startswith('# decoded'):
            strict = line.startswith('# decoded strictly:')
            pending = {'strict': strict,
                       'decoded': [t.strip() for t in line.split(':', 1)[1].split('|')]}
        elif line and not line.startswith('#'):
            host_records.append(bytes.fromhex(line))
            expectations.append(pending or {'strict': True, 'decoded': []})
            pending = None
    run = subprocess.run([pelko, 'replay', records_file], capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout, run.stderr)
        return 1
    sent = [bytes.fromhex(l[5:]) for l in run.stdout.splitlines() if l.startswith('sent ')]
    if len(sent) != len(host_records):
        print(f'{len(host_records)} host records but {len(sent)} answers:\n{run.stdout}')
        return 1

    failed = []
    for number, (record, answer, expect) in enumerate(zip(host_records, sent, expectations), 1):
        out = decode(record, answer)
        if 'TN3270' not in out:
            failed.append(f'record {number}: no TN3270 data decoded')
        for text in expect['decoded']:
            if text not in out:
                failed.append(f'record {number}: "{text}" not decoded')
        if expect['strict']:
            for bad in ('Malformed', 'Expert Info (Error', 'Expert Info (Warning'):
                if bad in out:
                    failed.append(f'record {number}: tshark reports "{bad}"')
        if failed:
            print('\n'.join(failed))
            print(out[-4000:])
            return 1
    return 0


def decode(record, answer):
    cap = Capture()
    host, terminal = 23, 40000
    cap.segment(terminal, b'', flags=0x02)
    cap.segment(host, b'', flags=0x12)
    cap.segment(terminal, b'', flags=0x10)
    cap.segment(host, bytes([IAC, DO, TTYPE]))
    cap.segment(terminal, bytes([IAC, WILL, TTYPE]))
    cap.segment(host, bytes([IAC, SB, TTYPE, 1, IAC, SE]))
    cap.segment(terminal, bytes([IAC, SB, TTYPE, 0]) + b'IBM-3278-2-E' + bytes([IAC, SE]))
    cap.segment(host, bytes([IAC, DO, EOR_OPT, IAC, WILL, EOR_OPT, IAC, DO, BINARY, IAC, WILL, BINARY]))
    cap.segment(terminal, bytes([IAC, WILL, EOR_OPT, IAC, DO, EOR_OPT, IAC, WILL, BINARY, IAC, DO, BINARY]))
    cap.segment(host, framed(record))
    cap.segment(terminal, framed(answer))
    with tempfile.TemporaryDirectory() as tmp:
        path = f'{tmp}/query_replies.pcap'
        cap.write(path)
        out = subprocess.run(['tshark', '-r', path, '-V'], capture_output=True, text=True).stdout
    # Only the terminal's answer, the last frame, is ours to judge.
    return out[out.rfind('\nFrame '):]


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/python3
"""Writes n2k-synthetic.raw: gateway RAW lines carrying pseudo-random payloads of every PGN the
plotter decodes, split into fast packets where the PGN is one. The reference comparison reads
them with canboatjs and with our decoder; the payload bytes need not mean anything.

    make_n2k_synthetic.py > tests/marine/n2k-synthetic.raw
"""
import random

FAST = {126996, 127489, 127506, 128275, 129029, 129038, 129039, 129040, 129041, 129284, 129285,
        129540, 129794, 129798, 129802, 129809, 129810, 130577}
LENGTHS = {126992: 8, 127245: 8, 127250: 8, 127251: 8, 127257: 8, 127258: 8, 127488: 8, 127489: 26,
           127505: 8, 127506: 11, 127508: 8, 128259: 8, 128267: 8, 128275: 14, 129025: 8, 129026: 8,
           129029: 43, 129283: 8, 129284: 34, 129539: 8, 130306: 8, 130310: 8, 130311: 8, 130312: 8,
           130314: 8, 130316: 8, 130577: 14, 129038: 28, 129039: 27, 129794: 76, 129809: 27, 129810: 35}
TEXTS = {129794: [(9, 7), (16, 20), (53, 20)], 129809: [(5, 20)], 129810: [(13, 7), (6, 7)]}


def text(rng, n):
    s = ''.join(rng.choice('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ') for _ in range(rng.randint(1, n)))
    s = s.strip() or 'X'
    return (s.encode() + b'@' * n)[:n]


def payload(rng, pgn):
    d = bytearray(rng.randrange(256) for _ in range(LENGTHS[pgn]))
    for off, n in TEXTS.get(pgn, []):
        d[off:off + n] = text(rng, n)
    if pgn == 129029:
        d[42] = 0  # no reference stations follow
    if pgn in (129038, 129039, 129041, 129794, 129809, 129810):
        d[0] = (d[0] & 0xC0) | {129038: 1, 129039: 18, 129041: 21, 129794: 5, 129809: 24, 129810: 24}[pgn]
        d[1:5] = rng.randrange(200000000, 800000000).to_bytes(4, 'little')
    if pgn in (129038, 129039):
        d[5:9] = rng.randrange(-1800000000, 1800000000).to_bytes(4, 'little', signed=True)
        d[9:13] = rng.randrange(-900000000, 900000000).to_bytes(4, 'little', signed=True)
    return bytes(d)


def can_id(pgn, prio, src):
    pf = (pgn >> 8) & 0xFF
    ps = 255 if pf < 240 else pgn & 0xFF
    return (prio << 26) | ((pgn << 8) & 0x3FF0000) | (ps << 8) | src


def frames(pgn, data, seq):
    if pgn not in FAST:
        return [data]
    out = [bytes([(seq << 5) & 0xFF, len(data)]) + data[:6]]
    pos, i = 6, 1
    while pos < len(data):
        chunk = data[pos:pos + 7]
        out.append(bytes([((seq << 5) | i) & 0xFF]) + chunk + b'\xff' * (7 - len(chunk)))
        pos, i = pos + 7, i + 1
    return out


def main():
    rng = random.Random(20260101)
    ms = 0
    seq = 0
    for pgn in sorted(LENGTHS):
        for k in range(12):
            data = payload(rng, pgn)
            for f in frames(pgn, data, seq):
                ms += 7
                t = '%02d:%02d:%02d.%03d' % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
                print('%s R %08X %s' % (t, can_id(pgn, 3, 10 + k), ' '.join('%02X' % b for b in f)))
            seq = (seq + 1) & 7


main()

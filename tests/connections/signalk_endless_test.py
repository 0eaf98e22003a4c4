#!/usr/bin/env python3
"""The Signal K client in a real core against hostile fake servers on 127.0.0.1 whose stream
never lets a message end: a frame header declaring 2^62 bytes followed by endless bytes, a
text frame without FIN followed by endless continuation frames (full ones, and empty ones
that add no length), and a single 50 MB frame; and servers that pass a bound and then go
quiet: 4 MiB + 1 byte in 65 frames, 65,536 frames of an unfinished message, and one frame
header declaring more than 4 MiB with none of its payload; and one that sends a frame the
WebSocket rules refuse and then answers nothing, not even the closing handshake.
Each link is dropped with the message too large named on the card, counted as a bad
message, and tried again (a second upgrade)."""
import json
import os
import shutil
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from core_shell import Shell, status  # noqa: E402
from signalk_fake import FakeSignalK, delta, ws_frame  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from checks import check, failures, result  # noqa: E402

CHUNK = b"x" * 65536


def endless(conn):
    while True:
        conn.sendall(CHUNK)


def huge_header(conn):
    conn.sendall(bytes([0x81, 127]) + struct.pack(">Q", 1 << 62))
    endless(conn)


def endless_continuations(conn):
    conn.sendall(ws_frame(b'{"updates":[', fin=False))
    while True:
        conn.sendall(ws_frame(CHUNK, opcode=0, fin=False))


def empty_continuations(conn):
    conn.sendall(ws_frame(b'{', fin=False))
    frame = ws_frame(b"", opcode=0, fin=False) * 4096
    while True:
        conn.sendall(frame)


def fifty_mb(conn):
    size = 50 << 20
    conn.sendall(bytes([0x81, 127]) + struct.pack(">Q", size))
    for _ in range(size // len(CHUNK)):
        conn.sendall(CHUNK)
    while True:
        conn.sendall(ws_frame(delta(55.0)))
        time.sleep(0.1)


LIMIT = 4 << 20


def silence(conn):
    # Holds the connection open and answers nothing, not even a closing handshake.
    while True:
        time.sleep(1)


def past_limit_then_silence(conn):
    conn.sendall(ws_frame(b'{"updates":[' + CHUNK[12:], fin=False))
    for _ in range(LIMIT // len(CHUNK) - 1):
        conn.sendall(ws_frame(CHUNK, opcode=0, fin=False))
    conn.sendall(ws_frame(b"x", opcode=0, fin=False))
    silence(conn)


def frame_bound_then_silence(conn):
    conn.sendall(ws_frame(b'{', fin=False) + ws_frame(b"", opcode=0, fin=False) * 65535)
    silence(conn)


def header_past_limit_then_silence(conn):
    conn.sendall(bytes([0x81, 127]) + struct.pack(">Q", LIMIT + 1))
    silence(conn)


def refused_frame_then_silence(conn):
    # RSV1 set without an extension that gives it a meaning.
    conn.sendall(bytes([0xC1, 2]) + b"{}")
    silence(conn)


def main():
    servers = {
        "c1": FakeSignalK(stream_then=huge_header),
        "c2": FakeSignalK(stream_then=endless_continuations),
        "c3": FakeSignalK(stream_then=fifty_mb),
        "c4": FakeSignalK(stream_then=empty_continuations),
        "c5": FakeSignalK(stream_then=past_limit_then_silence),
        "c6": FakeSignalK(stream_then=frame_bound_then_silence),
        "c7": FakeSignalK(stream_then=header_past_limit_then_silence),
        "c8": FakeSignalK(stream_then=refused_frame_then_silence),
    }
    too_large = [cid for cid in servers if cid != "c8"]
    dropped = "The connection to the Signal K server at 127.0.0.1 dropped."
    tmp = tempfile.mkdtemp(prefix="navorin-sk-endless-")
    shell = Shell(os.path.join(tmp, "navorin-settings.db"))
    try:
        for srv in servers.values():
            shell.send({"cmd": "connection_add", "host": "127.0.0.1", "port": srv.port, "kind": "signalk"})
        seen = {}

        def all_dropped(s):
            for cid in servers:
                c = status(s, cid) or {}
                if c.get("last_error") and cid not in seen:
                    seen[cid] = c
            return len(seen) == len(servers)

        shell.until(all_dropped, 40)
        for cid, srv in servers.items():
            c = seen.get(cid) or status(shell.state(), cid) or {}
            print(cid, "status:", json.dumps(c), flush=True)
            if cid not in too_large:
                check(c.get("status") == "retrying" and c.get("last_error") == dropped
                      and "reserved bits" in (c.get("detail") or ""),
                      "%s: the link is dropped for the frame refused (%r, %r, %r)"
                      % (cid, c.get("status"), c.get("last_error"), c.get("detail")))
                continue
            check(c.get("status") == "retrying" and c.get("last_error") == dropped
                  and "too large" in (c.get("detail") or ""),
                  "%s: the link is dropped for a message too large (%r, %r, %r)"
                  % (cid, c.get("status"), c.get("last_error"), c.get("detail")))
            check(c.get("bad_sentences", 0) >= 1, "%s: counted as a bad message (%r)" % (cid, c.get("bad_sentences")))

        def upgrades(srv):
            with srv.lock:
                return len(srv.auth_seen)

        shell.until(lambda s: all(upgrades(srv) >= 2 for srv in servers.values()), 30)
        for cid, srv in servers.items():
            check(upgrades(srv) >= 2, "%s: the link is tried again (%d upgrade(s))" % (cid, upgrades(srv)))
    finally:
        shell.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return result()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A stand-in NMEA gateway on 127.0.0.1: replays a log, line by line, to every TCP client
(or as UDP datagrams to 127.0.0.1:PORT with --udp). Prints the port it listens on."""
import argparse
import socket
import sys
import threading
import time


def lines_of(path):
    with open(path, "rb") as f:
        return [l.rstrip(b"\r\n") + b"\r\n" for l in f if l.strip()]


def interleave(groups):
    out, longest = [], max(len(g) for g in groups)
    for i in range(longest):
        out += [g[i] for g in groups if i < len(g)]
    return out


def serve_client(conn, lines, rate, loop):
    try:
        while True:
            for l in lines:
                conn.sendall(l)
                time.sleep(1.0 / rate)
            if not loop:
                break
    except OSError:
        pass
    finally:
        conn.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("logs", nargs="+")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--rate", type=float, default=200.0)
    p.add_argument("--udp", action="store_true")
    p.add_argument("--once", action="store_true")
    a = p.parse_args()
    lines = interleave([lines_of(log) for log in a.logs])
    if a.udp:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        print(a.port, flush=True)
        while True:
            for l in lines:
                s.sendto(l, ("127.0.0.1", a.port))
                time.sleep(1.0 / a.rate)
            if a.once:
                return
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", a.port))
    srv.listen(8)
    print(srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve_client, args=(conn, lines, a.rate, not a.once), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())

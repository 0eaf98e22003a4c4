#!/usr/bin/env python3
"""Sources a sailor shouldn't have to trust, through a real core on 127.0.0.1: a peer that sends
only random bytes, a GPS that sends its second's sentences in one burst and then goes away, and
addresses with a NUL or a line break in them."""
import functools
import os
import socket
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from core_shell import Shell, status  # noqa: E402

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def nmea(body):
    return "$%s*%02X\r\n" % (body, functools.reduce(lambda a, c: a ^ ord(c), body, 0))


class Server:
    """A TCP source on 127.0.0.1 that gives every client what `feed` writes, until stopped;
    stopping closes the listener too, so that the core's next attempts are refused."""

    def __init__(self, feed):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        self.stopped = threading.Event()
        self.clients = []
        threading.Thread(target=self.accept, args=(feed,), daemon=True).start()

    def accept(self, feed):
        while not self.stopped.is_set():
            try:
                c, _ = self.sock.accept()
            except OSError:
                return
            self.clients.append(c)
            threading.Thread(target=self.serve, args=(c, feed), daemon=True).start()

    def serve(self, c, feed):
        try:
            feed(c, self.stopped)
        except OSError:
            pass
        finally:
            c.close()

    def stop(self):
        self.stopped.set()
        for c in self.clients:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        self.sock.close()


def noise(c, stopped):
    while not stopped.is_set():
        c.sendall(os.urandom(4096))
        time.sleep(0.01)


def gps_bursts(c, stopped):
    """Seven sentences in one write at the start of every second, as many receivers send."""
    gga = nmea("GPGGA,123519,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,")
    rmc = nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
    others = [nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), nmea("SDDBT,12.1,f,3.7,M,2.0,F"),
              nmea("IIMWV,045,R,10.0,N,A"), nmea("IIHDT,084.0,T"), nmea("IIVHW,,T,,M,5.1,N,9.4,K")]
    burst = (gga + rmc + "".join(others)).encode()
    start = time.monotonic()
    n = 0
    while not stopped.is_set():
        c.sendall(burst)
        n += 1
        time.sleep(max(0.0, start + n - time.monotonic()))


def noise_is_unreadable(shell):
    src = Server(noise)
    try:
        shell.send({"cmd": "connection_add", "host": "127.0.0.1", "port": src.port, "name": "Noise"})
        s = shell.until(lambda s: (status(s, "c1") or {}).get("bad_sentences", 0) > 2000, 15)
        seen = set()
        # Three seconds of states while the noise goes on: never "receiving".
        end = time.monotonic() + 3
        while time.monotonic() < end:
            s = shell.state()
            seen.add((status(s, "c1") or {}).get("status"))
        c1 = status(s, "c1")
        check(c1 and c1["bad_sentences"] > 2000 and c1["sentences"] == 0,
              "random bytes are counted as damaged: %s" % (c1 and c1["bad_sentences"]))
        check(seen == {"unreadable"}, "a source of only random bytes says it can't be read: %s" % sorted(map(str, seen)))
        shell.send({"cmd": "connection_remove", "id": "c1"})
        shell.until(lambda s: status(s, "c1") is None, 5)
    finally:
        src.stop()


def steady_rate_and_signal(shell):
    src = Server(gps_bursts)
    try:
        shell.send({"cmd": "connect_tcp", "host": "127.0.0.1", "port": src.port})
        s = shell.until(lambda s: ((status(s, "manual") or {}).get("signal") or {}).get("satellites") == 9, 10)
        m = status(s, "manual")
        check(m and m["status"] == "receiving" and m["signal"]["level"] == "good", "the fix's signal: %r" % (m and m["signal"]))
        rates = []
        end = time.monotonic() + 16
        while time.monotonic() < end:
            r = (status(shell.state(), "manual") or {}).get("rate")
            if r and (not rates or r != rates[-1]):
                rates.append(r)
            time.sleep(0.05)
        check(len(rates) >= 4 and all(6.5 <= r <= 7.5 for r in rates),
              "seven sentences a second read as seven: %s" % ["%.2f" % r for r in rates])

        # The source goes away: retrying, and no bars or satellites of the last fix.
        src.stop()
        s = shell.until(lambda s: (status(s, "manual") or {}).get("status") == "retrying", 10)
        m = status(s, "manual")
        check(m and m["status"] == "retrying" and m["signal"] is None, "a retrying link has no signal: %r" % (m and m["signal"]))
        check(s["position_signal"] is None, "nor does the position's source: %r" % s["position_signal"])
        shell.send({"cmd": "disconnect"})
        shell.until(lambda s: status(s, "manual") is None, 5)
    finally:
        src.stop()


def control_characters_refused(shell):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    port = listener.getsockname()[1]
    # The entry that is taken connects elsewhere, so that the check below sees only the refused.
    other = socket.socket()
    other.bind(("127.0.0.1", 0))
    other.listen(4)
    other_port = other.getsockname()[1]
    try:
        before = [e["id"] for e in shell.state()["connection_list"]]
        for cmd, want in (
                ({"cmd": "connection_add", "host": "127.0.0.1\u0000evil.example", "port": port}, "An address can't contain control characters."),
                ({"cmd": "connection_add", "host": "127.0.0.1", "port": port, "name": "Nav\nstation"}, "A connection's name can't contain control characters."),
                ({"cmd": "connection_add", "host": "127.0.0.1\r\nHost: evil", "port": port, "kind": "signalk"}, "An address can't contain control characters.")):
            shell.send({"cmd": "connection_add", "host": " ", "port": 1})  # another refusal first, so the next is seen to change
            shell.until(lambda s: s["settings"]["last_error"] == "Type the address of the device sending the data.", 5)
            shell.send(cmd)
            s = shell.until(lambda s: s["settings"]["last_error"] == want, 5)
            check(s["settings"]["last_error"] == want, "%r refused: %r" % (cmd.get("name") or cmd["host"], s["settings"]["last_error"]))
            check([e["id"] for e in s["connection_list"]] == before, "nothing added")
        shell.send({"cmd": "connection_add", "host": "127.0.0.1", "port": other_port, "name": "Nav station"})
        s = shell.until(lambda s: len(s["connection_list"]) == len(before) + 1, 5)
        cid = [e["id"] for e in s["connection_list"] if e["id"] not in before][0]
        shell.send({"cmd": "connection_set", "id": cid, "host": "127.0.0.1\u0000evil.example"})
        s = shell.until(lambda s: s["settings"]["last_error"] == "An address can't contain control characters.", 5)
        entry = [e for e in s["connection_list"] if e["id"] == cid][0]
        check(s["settings"]["last_error"] == "An address can't contain control characters." and entry["host"] == "127.0.0.1",
              "a change to such an address refused: %r" % entry)
        shell.send({"cmd": "connection_remove", "id": cid})
        shell.until(lambda s: status(s, cid) is None and all(e["id"] != cid for e in s["connection_list"]), 5)

        # A list stored with such an address (by an earlier version) is never connected to.
        stored = [{"type": "nmea0183_tcp", "id": "c7", "host": "127.0.0.1\u0000evil.example", "port": port, "on": True},
                  {"type": "usb_gps"}, {"type": "gpsd"}]
        shell.send({"cmd": "settings_set", "key": "connections.list", "value": stored})
        s = shell.until(lambda s: (status(s, "c7") or {}).get("status") == "waiting", 5)
        c7 = status(s, "c7")
        check(c7 and c7["last_error"] == "This address can't be used: it contains control characters. Type it again.",
              "a stored address with a NUL is held back: %r" % c7)
        shell.send({"cmd": "connection_remove", "id": "c7"})
        shell.until(lambda s: status(s, "c7") is None, 5)

        shell.send({"cmd": "connect_tcp", "host": "127.0.0.1\u0000evil.example", "port": port})
        s = shell.until(lambda s: (s.get("notice") or {}).get("text", "").startswith("Not connected"), 5)
        check((s.get("notice") or {}).get("text") == "Not connected: An address can't contain control characters.",
              "connect_tcp refused: %r" % s.get("notice"))
        check(status(s, "manual") is None, "and nothing is started for it")
        listener.setblocking(False)
        try:
            listener.accept()
            check(False, "nothing connected to the part before the NUL")
        except BlockingIOError:
            check(True, "nothing connected to the part before the NUL")
    finally:
        listener.close()
        other.close()


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shell = Shell(os.path.join(tmp, "settings.db"))
        try:
            shell.until(lambda s: s["settings"]["ready"], 10)
            control_characters_refused(shell)
            noise_is_unreadable(shell)
            steady_rate_and_signal(shell)
        finally:
            shell.close()
    print("FAILED: %d" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The real core's gpsd reader (core-shell with NAVORIN_GPSD_PORT), all on 127.0.0.1: a stand-in
gpsd speaking gpsd's protocol (banner, watch answer, TPV and SKY reports between the relayed
NMEA sentences); a real gpsd fed by gpsfake, whose own reports read by gpspipe must agree with
the boat's position in the core; and no gpsd at all."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from end_to_end_test import GPS, cafe_wifi, free_port, wait_listening, wait_refused  # noqa: E402
from core_shell import Shell, status  # noqa: E402
import process_group  # noqa: E402

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def core(tmp, port):
    env = dict(cafe_wifi(tmp), NAVORIN_GPSD_PORT=str(port))
    return Shell(os.path.join(tmp, "settings.db"), env)


SENTENCES = [
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
]
REPORTS = [
    {"class": "TPV", "device": "/dev/ttyUSB0", "mode": 3, "lat": 10.0, "lon": 20.0, "speed": 1.0, "track": 5.0},
    {"class": "SKY", "device": "/dev/ttyUSB0", "hdop": 0.9, "nSat": 12, "uSat": 8,
     "satellites": [{"PRN": 5, "el": 6, "az": 110, "ss": 19, "used": True}]},
]


class StandInGpsd:
    """Answers one client the way gpsd does, sends `rounds` rounds of sentences and reports,
    then holds the connection until told to close it."""

    def __init__(self, rounds, port=0):
        self.srv = socket.socket()
        self.srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.srv.bind(("127.0.0.1", port))
        self.srv.listen(1)
        self.port = self.srv.getsockname()[1]
        self.rounds = rounds
        self.asked = b""
        self.done = threading.Event()
        self.close_now = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.srv.accept()
        try:
            conn.sendall(b'{"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14}\r\n')
            conn.settimeout(20)
            while b"\n" not in self.asked:
                got = conn.recv(1024)
                if not got:
                    return
                self.asked += got
            conn.sendall(b'{"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyUSB0","driver":"NMEA0183"}]}\r\n'
                         b'{"class":"WATCH","enable":true,"json":false,"nmea":true}\r\n')
            for _ in range(self.rounds):
                for line in SENTENCES:
                    conn.sendall(line.encode() + b"\r\n")
                for r in REPORTS:
                    conn.sendall(json.dumps(r).encode() + b"\r\n")
            self.done.set()
            self.close_now.wait(60)
        finally:
            conn.close()
            self.srv.close()


def stand_in_test(tmp):
    gpsd = StandInGpsd(rounds=20)
    shell = core(tmp, gpsd.port)
    try:
        want = 20 * len(SENTENCES)
        s = shell.until(lambda s: (status(s, "gpsd") or {}).get("sentences", 0) >= want, 20)
        g = status(s, "gpsd") or {}
        check(gpsd.asked == b'?WATCH={"enable":true,"nmea":true}\n', "the core asks gpsd for its NMEA: %r" % gpsd.asked)
        check(g.get("status") == "receiving" and g.get("kind") == "gpsd" and g.get("label") == "gpsd"
              and g.get("address") == "localhost:%d" % gpsd.port,
              "gpsd status receiving at its port: %r" % ({k: g.get(k) for k in ("status", "label", "address")},))
        # gpsd's own JSON (banner, watch answer, TPV and SKY) is skipped, neither counted nor bad.
        check(g.get("sentences") == want and g.get("bad_sentences") == 0,
              "only the relayed sentences count: %s good, %s bad of %d" % (g.get("sentences"), g.get("bad_sentences"), want))
        v = s["vessel"]
        pos = (v["position"] or {}).get("value") or {}
        check(abs(pos.get("lat", 0) - (48 + 7.038 / 60)) < 1e-9 and abs(pos.get("lon", 0) - (11 + 31.0 / 60)) < 1e-9,
              "the boat's position is the sentences', not the TPV's: %r" % pos)
        sig = g.get("signal") or {}
        check(sig.get("satellites") == 8 and abs((sig.get("hdop") or 0) - 0.9) < 1e-9,
              "signal from the GGA: %r" % sig)
        check(s["position_source"] == "gpsd", "position source is gpsd: %r" % s["position_source"])
        # gpsd going away takes its status with it.
        gpsd.close_now.set()
        s = shell.until(lambda s: status(s, "gpsd") is None, 10)
        check(status(s, "gpsd") is None, "gpsd gone: its status is removed")
        # gpsd back on its port: the reader's next try (10 s on) finds it.
        gpsd.thread.join(10)  # its listening socket closed too
        gpsd = StandInGpsd(rounds=1, port=gpsd.port)
        s = shell.until(lambda s: (status(s, "gpsd") or {}).get("sentences", 0) >= len(SENTENCES), 30)
        check((status(s, "gpsd") or {}).get("status") == "receiving", "gpsd back: read again by itself")
    finally:
        gpsd.close_now.set()
        shell.close()


def gpsfake_test(tmp):
    port = free_port()
    # Its own process group: gpsfake's gpsd goes with it.
    fake = process_group.start(["gpsfake", "-q", "-P", str(port), "-c", "0.01", GPS], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    pipe = shell = None
    tpvs = []
    try:
        wait_listening(port, 20)
        # gpsd's own reading of the log, as its reports to a watcher; it starts the replay.
        pipe = subprocess.Popen(["gpspipe", "-w", "127.0.0.1:%d" % port], stdout=subprocess.PIPE, text=True)

        def collect():
            for line in pipe.stdout:
                try:
                    r = json.loads(line)
                except ValueError:
                    continue
                if r.get("class") == "TPV" and "lat" in r:
                    tpvs.append((r["lat"], r["lon"]))

        threading.Thread(target=collect, daemon=True).start()
        shell = core(tmp, port)
        seen = []
        end = time.monotonic() + 30
        while len(seen) < 5 and time.monotonic() < end:
            s = shell.state()
            g = status(s, "gpsd") or {}
            p = (s["vessel"]["position"] or {}).get("value")
            if g.get("status") == "receiving" and p and (not seen or seen[-1] != (p["lat"], p["lon"])):
                seen.append((p["lat"], p["lon"]))
            time.sleep(0.1)
        check(len(seen) == 5, "the core's position followed gpsd's replay (%d positions)" % len(seen))

        def matched(p):
            return any(abs(p[0] - t[0]) < 1e-8 and abs(p[1] - t[1]) < 1e-8 for t in list(tpvs))

        # gpsd reports each fix to both at once; the wait only covers its report reaching gpspipe.
        end = time.monotonic() + 15
        while not all(matched(p) for p in seen) and time.monotonic() < end:
            time.sleep(0.05)
        check(seen and all(matched(p) for p in seen),
              "each position of the core is one gpsd reported (%d core, %d gpsd): %r"
              % (len(seen), len(tpvs), [p for p in seen if not matched(p)]))
        g = status(shell.state(), "gpsd") or {}
        check(g.get("bad_sentences") == 0 and (g.get("signal") or {}).get("level") == "good",
              "real gpsd: no bad lines, a good signal: %r" % ({k: g.get(k) for k in ("sentences", "bad_sentences", "signal")},))
    finally:
        if shell:
            shell.close()
        if pipe:
            pipe.kill()
            pipe.wait()
        process_group.stop(fake)
    wait_refused(port, 20)


def absent_test(tmp):
    port = free_port()
    shell = core(tmp, port)
    try:
        # The finished attempt shows the reader had its chance to make a status.
        got = {}
        end = time.monotonic() + 20
        while time.monotonic() < end:
            got = shell.get("connection_checks")
            if got["gpsd_attempts"] >= 1:
                break
            time.sleep(0.05)
        s = shell.state()
        check(got.get("gpsd_attempts", 0) >= 1 and status(s, "gpsd") is None,
              "no gpsd: looked for (%s) and no status" % got.get("gpsd_attempts"))
    finally:
        shell.close()


def main():
    for test in (stand_in_test, gpsfake_test, absent_test):
        with tempfile.TemporaryDirectory() as tmp:
            test(tmp)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

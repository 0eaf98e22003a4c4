#!/usr/bin/env python3
"""The Settings page over the real core with sources that fail: a GPS on 127.0.0.1 that sends
fixes for a while and then goes away, and a peer that sends only random bytes. Needs
NAVORIN_QML_TEST; pictures go to NAVORIN_PICTURE_FOLDER when set."""
import functools
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def nmea(body):
    return "$%s*%02X\r\n" % (body, functools.reduce(lambda a, c: a ^ ord(c), body, 0))


def serve(feed):
    """A source on 127.0.0.1 running feed(client, listener) for each client; the port."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(4)

    def accept():
        while True:
            try:
                c, _ = s.accept()
            except OSError:
                return
            threading.Thread(target=lambda: feed(c, s), daemon=True).start()
    threading.Thread(target=accept, daemon=True).start()
    return s.getsockname()[1]


def gps_for_a_while(c, listener):
    """Fixes with nine satellites for 12 s, then the device goes away: nothing answers after."""
    burst = (nmea("GPGGA,123519,4807.038,N,01131.000,E,1,09,0.9,545.4,M,46.9,M,,")
             + nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")).encode()
    end = time.monotonic() + 12
    try:
        while time.monotonic() < end:
            c.sendall(burst)
            time.sleep(0.25)
    except OSError:
        pass
    listener.close()
    c.close()


def noise(c, listener):
    try:
        while True:
            c.sendall(os.urandom(2048))
            time.sleep(0.02)
    except OSError:
        c.close()


def main():
    with tempfile.TemporaryDirectory() as tmp:
        dirs = {d: os.path.join(tmp, d) for d in ("run", "runtime", "home", "bin", "styles")}
        for d in dirs.values():
            os.makedirs(d, mode=0o700)
        with open(os.path.join(dirs["bin"], "nmcli"), "w") as f:
            f.write("#!/bin/sh\necho 'yes:Boat'\n")
        os.chmod(os.path.join(dirs["bin"], "nmcli"), 0o755)
        env = dict(os.environ, HOME=dirs["home"], XDG_RUNTIME_DIR=dirs["runtime"], QT_QPA_PLATFORM="offscreen",
                   PATH=dirs["bin"] + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                   NAVORIN_E2E_GPS_PORT=str(serve(gps_for_a_while)), NAVORIN_E2E_NOISE_PORT=str(serve(noise)),
                   NAVORIN_E2E_DIR=dirs["run"], NAVORIN_SHOTS_DATA=dirs["styles"],
                   NAVORIN_SHOTS=os.environ.get("NAVORIN_PICTURE_FOLDER", ""))
        r = subprocess.run([os.environ["NAVORIN_QML_TEST"], "-input", os.path.join(HERE, "tst_settings_connection_faults.qml"),
                            "-maxwarnings", "0"], env=env, capture_output=True, text=True, timeout=170)
        out = r.stdout + r.stderr
        print("\n".join(l for l in out.splitlines() if l.startswith(("PASS", "FAIL", "Totals", "   ", "QDEBUG", "QWARN"))))
        return 0 if r.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

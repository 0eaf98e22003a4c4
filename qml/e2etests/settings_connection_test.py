#!/usr/bin/env python3
"""The Settings page end to end: a replayed NMEA 0183 log (a sailing boat and AIS) served on
127.0.0.1, and the real window over the real core adding it as a gateway by taps and typing.
Needs NAVORIN_QML_TEST and NAVORIN_SHARED_DATA; pictures go to NAVORIN_PICTURE_FOLDER when set."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "tests", "connections", "nmea_source.py")


def main():
    data = os.environ["NAVORIN_SHARED_DATA"]
    logs = [os.path.join(data, "nmea0183", "bundg_zeus_9.nmea"), os.path.join(data, "nmea0183", "ais-nmea-type6-fid55.nmea")]
    with tempfile.TemporaryDirectory() as tmp:
        dirs = {d: os.path.join(tmp, d) for d in ("run", "runtime", "home", "bin", "styles")}
        for d in dirs.values():
            os.makedirs(d, mode=0o700)
        # nmcli: this device is on the Wi-Fi "Boat"; nothing else is ever run.
        with open(os.path.join(dirs["bin"], "nmcli"), "w") as f:
            f.write("#!/bin/sh\necho 'yes:Boat'\n")
        os.chmod(os.path.join(dirs["bin"], "nmcli"), 0o755)
        source = subprocess.Popen([sys.executable, SOURCE, *logs, "--rate", "100"], stdout=subprocess.PIPE, text=True)
        try:
            port = source.stdout.readline().split()[-1]
            env = dict(os.environ, HOME=dirs["home"], XDG_RUNTIME_DIR=dirs["runtime"], QT_QPA_PLATFORM="offscreen",
                       PATH=dirs["bin"] + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                       NAVORIN_E2E_PORT=port, NAVORIN_E2E_DIR=dirs["run"], NAVORIN_SHOTS_DATA=dirs["styles"],
                       NAVORIN_SHOTS=os.environ.get("NAVORIN_PICTURE_FOLDER", ""))
            r = subprocess.run([os.environ["NAVORIN_QML_TEST"], "-input", os.path.join(HERE, "tst_settings_connection.qml"),
                                "-maxwarnings", "0"], env=env, capture_output=True, text=True, timeout=170)
            out = r.stdout + r.stderr
            print("\n".join(l for l in out.splitlines() if l.startswith(("PASS", "FAIL", "Totals", "   ", "QDEBUG"))))
            return 0 if r.returncode == 0 else 1
        finally:
            source.kill()
            source.wait()


if __name__ == "__main__":
    sys.exit(main())

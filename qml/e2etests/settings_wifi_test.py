#!/usr/bin/env python3
"""The Wi-Fi section end to end: the real window over the real core with a stand-in nmcli that
lists networks and refuses the first password. The password typed on the page reaches nmcli
only through its private passwd-file, and appears in no argument, log line, state, notice or
settings file. Needs NAVORIN_QML_TEST."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PASSWORD = "harbour-secret-1"
NEW = "7f0e9d8c-1b2a-4c3d-9e8f-0a1b2c3d4e5f"

NMCLI = r"""#!/bin/sh
D='@DIR@'
IFS='|'
printf '%s\n' "$*" >> "$D/log"
case "$*" in
  '-t|-f|DEVICE,TYPE,STATE|device') echo 'wlan0:wifi:connected';;
  '-t|radio|wifi') echo enabled;;
  '-t|-f|IN-USE,SSID,SIGNAL,SECURITY|device|wifi|list|ifname|wlan0|--rescan|'*)
     if [ -e "$D/joined" ]; then echo '*:Marina:55:WPA2'; echo ' :Cafe:40:--'; else echo ' :Marina:55:WPA2'; echo ' :Cafe:40:--'; fi;;
  '-t|-f|UUID,TYPE|connection|show') /bin/cat "$D/profiles" 2>/dev/null;;
  '-g|802-11-wireless.ssid|connection|show|uuid|'*) /bin/cat "$D/ssid-$6";;
  'connection|add|'*) printf '%s:802-11-wireless\n' '@NEW@' >> "$D/profiles"; echo "$6" > "$D/ssid-@NEW@"
     echo "Connection '$6' (@NEW@) successfully added.";;
  'connection|delete|uuid|'*) /bin/grep -v "^$4:" "$D/profiles" > "$D/p2"; /bin/mv "$D/p2" "$D/profiles";;
  '-w|30|connection|up|uuid|'*'|passwd-file|'*)
     /bin/cat "${10}" >> "$D/seen-password"
     if [ ! -e "$D/refused-once" ]; then : > "$D/refused-once"
       echo 'Error: Connection activation failed: Secrets were required, but not provided.' >&2; exit 4; fi
     : > "$D/joined"
     echo 'Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/ActiveConnection/7)';;
  *) exit 0;;
esac
"""


def main():
    with tempfile.TemporaryDirectory() as tmp:
        dirs = {d: os.path.join(tmp, d) for d in ("run", "runtime", "home", "bin", "styles", "nm")}
        for d in dirs.values():
            os.makedirs(d, mode=0o700)
        nmcli = os.path.join(dirs["bin"], "nmcli")
        with open(nmcli, "w") as f:
            f.write(NMCLI.replace("@DIR@", dirs["nm"]).replace("@NEW@", NEW))
        os.chmod(nmcli, 0o755)
        env = dict(os.environ, HOME=dirs["home"], XDG_RUNTIME_DIR=dirs["runtime"], QT_QPA_PLATFORM="offscreen",
                   PATH=dirs["bin"] + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                   NAVORIN_E2E_DIR=dirs["run"], NAVORIN_E2E_PASSWORD=PASSWORD, NAVORIN_SHOTS_DATA=dirs["styles"],
                   NAVORIN_SHOTS=os.environ.get("NAVORIN_PICTURE_FOLDER", ""))
        r = subprocess.run([os.environ["NAVORIN_QML_TEST"], "-input", os.path.join(HERE, "tst_settings_wifi.qml"),
                            "-maxwarnings", "0"], env=env, capture_output=True, text=True, timeout=150)
        out = r.stdout + r.stderr
        print("\n".join(l for l in out.splitlines() if l.startswith(("PASS", "FAIL", "Totals", "   ", "QDEBUG"))))
        failures = [] if r.returncode == 0 else ["the window's test failed"]
        seen = open(os.path.join(dirs["nm"], "seen-password")).read() if os.path.exists(os.path.join(dirs["nm"], "seen-password")) else ""
        if seen.count(PASSWORD) != 2:
            failures.append("nmcli got the password through its passwd-file on both tries: %r" % seen)
        args = open(os.path.join(dirs["nm"], "log")).read() if os.path.exists(os.path.join(dirs["nm"], "log")) else ""
        if PASSWORD in args:
            failures.append("the password is in nmcli's arguments")
        if PASSWORD in out:
            failures.append("the password is in the program's log")
        for root, _, files in os.walk(tmp):
            for name in files:
                path = os.path.join(root, name)
                if path.startswith(dirs["nm"]):
                    continue
                with open(path, "rb") as f:
                    if PASSWORD.encode() in f.read():
                        failures.append("the password is kept in " + os.path.relpath(path, tmp))
        for f in failures:
            print("FAIL " + f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

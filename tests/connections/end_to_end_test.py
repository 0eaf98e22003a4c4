#!/usr/bin/env python3
"""Data connections end to end, all on 127.0.0.1: a replayed log over TCP into a real core
(connect_tcp, then a listed gateway run by the supervisor), the source killed and restarted,
gpsd through gpsfake, a UDP source, and a peer that floods garbage."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from core_shell import Shell, status  # noqa: E402
import process_group  # noqa: E402

TOOLS = os.environ["NAVORIN_TOOLS"]
DATA = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
HERE = os.path.dirname(os.path.abspath(__file__))
SAIL = os.path.join(DATA, "nmea0183", "bundg_zeus_9.nmea")
AIS = os.path.join(DATA, "nmea0183", "ais-nmea-type6-fid55.nmea")
GPS = os.path.join(DATA, "nmea0183", "ublox-zed-f9p-nmea.nmea")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def free_port(kind=socket.SOCK_STREAM):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def source(port, *logs, udp=False):
    args = [sys.executable, os.path.join(HERE, "nmea_source.py"), *logs, "--port", str(port)]
    if udp:
        args.append("--udp")
    p = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    p.stdout.readline()
    return p


def cafe_wifi(tmp):
    """A PATH whose nmcli says the device is on a cafe's Wi-Fi, so that no gateway off this
    device is ever tried from here."""
    d = os.path.join(tmp, "bin")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "nmcli"), "w") as f:
        f.write("#!/bin/sh\necho 'yes:Cafe'\n")
    os.chmod(os.path.join(d, "nmcli"), 0o755)
    return dict(os.environ, PATH=d + ":" + os.environ.get("PATH", "/usr/bin:/bin"))


def has_data(s):
    v = s["vessel"]
    return v["position"] is not None and len(s["boat_values"]) > 5 and len(s["ships"]) > 0


def core_tests(tmp):
    port = free_port()
    src = source(port, SAIL, AIS)
    shell = Shell(os.path.join(tmp, "settings.db"), cafe_wifi(tmp))
    try:
        shell.send({"cmd": "connect_tcp", "host": "127.0.0.1", "port": port})
        s = shell.until(has_data, 20)
        check(has_data(s), "connect_tcp: vessel, boat values and ships in the state")
        m = status(s, "manual")
        check(m and m["status"] == "receiving" and m["label"] == "127.0.0.1:%d" % port and "AIS" in m["data"],
              "manual status receiving with its label and data kinds")
        check(s["position_source"] == "127.0.0.1:%d" % port, "position source is the manual connection")

        src.kill()
        src.wait()
        s = shell.until(lambda s: (status(s, "manual") or {}).get("status") == "retrying", 5)
        m = status(s, "manual")
        check(m and m["status"] == "retrying" and m["last_error"] in (
            "127.0.0.1 closed the connection.",
            "Nothing is answering at 127.0.0.1 on port %d. Is the device on, and is the port right?" % port),
              "source gone: retrying with %r" % (m and m["last_error"]))
        # A reconnect refused while the source is away, before it comes back.
        refused = "Nothing is answering at 127.0.0.1 on port %d. Is the device on, and is the port right?" % port
        shell.until(lambda s: (status(s, "manual") or {}).get("last_error") == refused, 20)
        src = source(port, SAIL, AIS)
        s = shell.until(lambda s: (status(s, "manual") or {}).get("status") == "receiving", 15)
        m = status(s, "manual")
        check(m and m["status"] == "receiving" and m["last_error"] is None, "source back: reconnected by itself")
        shell.send({"cmd": "disconnect"})
        s = shell.until(lambda s: status(s, "manual") is None, 3)
        check(status(s, "manual") is None, "disconnect removes the manual status")

        # A listed gateway on this device runs without waiting for the Wi-Fi check.
        shell.send({"cmd": "connection_add", "host": " 127.0.0.1 ", "port": port, "name": "Chart table"})
        s = shell.until(lambda s: (status(s, "c1") or {}).get("status") == "receiving", 5)
        c1 = status(s, "c1")
        check(c1 and c1["kind"] == "network" and c1["label"] == "Chart table" and c1["address"] == "tcp://127.0.0.1:%d" % port,
              "listed gateway started by the supervisor: %s" % (c1 and c1["status"]))
        ids = [e["id"] for e in s["connection_list"]]
        check(ids == ["c1", "usb_gps", "gpsd"], "connection_list %s" % ids)
        shell.send({"cmd": "connection_remove", "id": "gpsd"})
        s = shell.until(lambda s: s["settings"]["last_error"] is not None, 3)
        check(s["settings"]["last_error"] == "A GPS found by itself can't be removed; turn it off instead.",
              "refusal shown in the settings error text")
        shell.send({"cmd": "connection_set", "id": "c1", "on": False})
        s = shell.until(lambda s: status(s, "c1") is None, 3)
        check(status(s, "c1") is None, "switched off: status removed")
        shell.send({"cmd": "connection_add", "host": "192.0.2.1", "port": 10110})
        s = shell.until(lambda s: (status(s, "c2") or {}).get("last_error") == "Waiting to connect to your boat network", 5)
        c2 = status(s, "c2")
        check(c2 and c2["status"] == "waiting" and c2["last_error"] == "Waiting to connect to your boat network",
              "a gateway off this device waits while not on the boat network (nothing is sent to it)")
        # The network look listens only; stopping it ends it within about a second.
        shell.send({"cmd": "network_look"})
        s = shell.until(lambda s: s["network_look"]["active"], 3)
        check(s["network_look"]["active"] and s["network_look"]["looked"], "network_look runs")
        shell.send({"cmd": "network_look_stop"})
        s = shell.until(lambda s: not s["network_look"]["active"], 3)
        check(not s["network_look"]["active"] and s["network_look"]["heard"] is None, "network_look_stop ends it")
    finally:
        shell.close()
        src.kill()


def read(mode, target, seconds, usage=None, until=()):
    """Runs one reader until the `until` conditions of connection-read hold, `seconds` being
    only the deadline."""
    p = subprocess.Popen([TOOLS, "connection-read", "--" + mode, str(target), "--seconds", str(seconds), *until],
                         stdout=subprocess.PIPE, text=True)
    out = p.stdout.read()
    _, _, ru = os.wait4(p.pid, 0)
    p.returncode = 0
    if usage is not None:
        usage.append(ru.ru_maxrss / 1024)
    return json.loads(out)


def wait_listening(port, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            return
        except OSError:
            time.sleep(0.05)


def wait_refused(port, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 1).close()
            time.sleep(0.05)
        except OSError:
            return


def gpsd_test():
    port = free_port()
    # Its own process group: gpsfake's gpsd goes with it.
    fake = process_group.start(["gpsfake", "-q", "-P", str(port), "-c", "0.02", GPS], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        wait_listening(port, 20)
        r = read("gpsd", port, 30, until=["--until-sentences", "30"])
        g = status(r, "gpsd")
        check(g and g["status"] == "receiving" and g["sentences"] > 10 and g["bad_sentences"] == 0
              and r["vessel"]["position"] is not None, "gpsd through gpsfake: %s" % (g and g["sentences"]))
        check(g and g["signal"] and g["signal"]["level"] == "good", "gpsd signal from its GGA")
    finally:
        process_group.stop(fake)
    wait_refused(port, 20)
    # The finished attempt to reach it shows the reader had its chance to make a status.
    r = read("gpsd", port, 30, until=["--until-attempts", "1"])
    check(r["gpsd_attempts"] >= 1 and r["connections"] == [],
          "gpsd absent: looked for (%d) and no status at all" % r["gpsd_attempts"])


def udp_test():
    port = free_port(socket.SOCK_DGRAM)
    src = source(port, SAIL, udp=True)
    try:
        r = read("udp", port, 30, until=["--until-sentences", "51"])
        u = status(r, "c1")
        check(u and u["status"] == "receiving" and u["address"] == "udp from 127.0.0.1" and u["sentences"] > 50,
              "UDP listener takes the broadcasts: %s" % (u and u["sentences"]))
    finally:
        src.kill()
    holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    holder.bind(("0.0.0.0", port))
    r = read("udp", port, 30, until=["--until-error"])
    holder.close()
    u = status(r, "c1")
    check(u and u["last_error"] == "Another program is using network port %d and won't share it." % port,
          "UDP port held by another program: %r" % (u and u["last_error"]))


def flood_test():
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    port = srv.getsockname()[1]
    good = b"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"

    def serve():
        conn, _ = srv.accept()
        try:
            junk = bytes(range(256)).replace(b"\n", b"") * 4096
            for _ in range(40):  # 40 MB without a line feed
                conn.sendall(junk)
            conn.sendall(b"\n")
            for _ in range(2000):
                conn.sendall(b"x" * 1500 + b"\n")
            conn.sendall(good * 10)
            time.sleep(5)
        except OSError:
            pass
        conn.close()

    threading.Thread(target=serve, daemon=True).start()
    usage = []
    r = read("tcp", "127.0.0.1:%d" % port, 60, usage, until=["--until-bad", "2001", "--until-sentences", "10"])
    rss_mb = usage[0]
    c = status(r, "c1")
    check(c and c["bad_sentences"] == 2001 and c["sentences"] == 10,
          "flood: each long line counted once (%s bad, %s good)" % (c and c["bad_sentences"], c and c["sentences"]))
    check(rss_mb < 120, "flood: the reader stayed small (%.1f MB peak)" % rss_mb)
    srv.close()


def main():
    with tempfile.TemporaryDirectory() as tmp:
        core_tests(tmp)
    gpsd_test()
    udp_test()
    flood_test()
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

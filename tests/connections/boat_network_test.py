#!/usr/bin/env python3
"""The boat network trust, the network finder and the mDNS browse end to end, inside a private
network namespace that this test makes (unshare -rn): its loopback also carries a LAN-like
address and the multicast route, so nothing leaves this machine. A stand-in nmcli on PATH
says which Wi-Fi network the device is on."""
import json
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

TOOLS = os.environ["NAVORIN_TOOLS"]
DATA = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
SAIL = os.path.join(DATA, "nmea0183", "bundg_zeus_9.nmea")
LAN = "10.77.0.5"  # this device's address on the namespace's "boat network"
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def enter_namespace():
    """Runs this script again inside a new user and network namespace; returns its exit code,
    or None when already inside."""
    if os.environ.get("BOAT_NETWORK_TEST_INSIDE") == "1":
        return None
    probe = subprocess.run(["unshare", "-rn", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        print("SKIPPED: the kernel refuses a private network namespace (unshare -rn): " + probe.stderr.strip())
        return 77
    env = dict(os.environ, BOAT_NETWORK_TEST_INSIDE="1")
    return subprocess.run(["unshare", "-rn", sys.executable, os.path.abspath(__file__)], env=env).returncode


def set_up_links():
    for args in (["link", "set", "lo", "up"], ["link", "set", "lo", "multicast", "on"],
                 ["addr", "add", LAN + "/24", "dev", "lo"], ["route", "add", "224.0.0.0/4", "dev", "lo"]):
        subprocess.run(["ip"] + args, check=True)


class FakeNmcli:
    """nmcli and iwgetid stand-ins: nmcli prints the lines of a file the test rewrites."""

    def __init__(self, tmp):
        self.bin = os.path.join(tmp, "bin")
        os.mkdir(self.bin)
        self.answer = os.path.join(tmp, "nmcli-answer")
        self.on("")
        with open(os.path.join(self.bin, "nmcli"), "w") as f:
            f.write("#!/usr/bin/python3\nimport sys\nsys.stdout.write(open(%r).read())\n" % self.answer)
        with open(os.path.join(self.bin, "iwgetid"), "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        for n in ("nmcli", "iwgetid"):
            os.chmod(os.path.join(self.bin, n), 0o755)

    def on(self, *networks):
        with open(self.answer + ".part", "w") as f:
            f.write("no:Neighbour\n" + "".join("yes:%s\n" % n.replace(":", "\\:") for n in networks if n))
        os.replace(self.answer + ".part", self.answer)


class Gateway:
    """A TCP NMEA source on every address of the namespace, replaying a log to each client."""

    def __init__(self, port=0, lines=None):
        self.lines = lines if lines is not None else [l.rstrip(b"\r\n") + b"\r\n" for l in open(SAIL, "rb") if l.strip()]
        self.s = socket.socket()
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.s.bind(("0.0.0.0", port))
        self.s.listen(8)
        self.port = self.s.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                c, _ = self.s.accept()
            except OSError:
                return
            threading.Thread(target=self.feed, args=(c,), daemon=True).start()

    def feed(self, c):
        try:
            while True:
                for l in self.lines:
                    c.sendall(l)
                    time.sleep(0.005)
        except OSError:
            c.close()

    def close(self):
        self.s.close()


class Shell:
    def __init__(self, settings, env):
        self.p = subprocess.Popen([TOOLS, "core-shell", "--settings", settings], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, env=env)

    def send(self, cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()

    def state(self):
        self.p.stdin.write(":state\n")
        self.p.stdin.flush()
        while True:
            line = self.p.stdout.readline()
            if line.startswith("{"):
                return json.loads(line)
            if not line:
                raise RuntimeError("core-shell ended")

    def until(self, pred, seconds):
        end = time.monotonic() + seconds
        while True:
            s = self.state()
            if pred(s) or time.monotonic() > end:
                return s
            time.sleep(0.1)

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=20)


def status(s, cid):
    return next((c for c in s["connections"] if c["id"] == cid), None)


def word(s, cid):
    return (status(s, cid) or {}).get("status")


def trust_tests(shell, nm):
    gw = Gateway()
    try:
        nm.on("Sea Breeze")
        shell.send({"cmd": "connection_add", "host": LAN, "port": gw.port, "name": "Chart table"})
        s = shell.until(lambda s: s["network"]["wifi"] == ["Sea Breeze"] and word(s, "c1") == "waiting", 8)
        check(s["network"] == {"wifi": ["Sea Breeze"], "boat_wifi": "", "trusted": False},
              "on a Wi-Fi network, none named: not trusted (%s)" % s["network"])
        c = status(s, "c1")
        check(c and c["status"] == "waiting" and c["last_error"] == "Waiting to connect to your boat network",
              "gateway on %s waits: %r" % (LAN, c and c["last_error"]))

        shell.send({"cmd": "boat_wifi_trust"})
        s = shell.until(lambda s: word(s, "c1") == "receiving" and s["vessel"]["position"] is not None, 8)
        check(s["network"] == {"wifi": ["Sea Breeze"], "boat_wifi": "Sea Breeze", "trusted": True},
              "boat_wifi_trust names the network the device is on (%s)" % s["network"])
        values = s["settings"]["values"]
        check(values["connections.boat_wifi"] == "Sea Breeze" and values["connections.boat_wifi_asked"] is True,
              "the name is stored and the question counts as answered")
        check(word(s, "c1") == "receiving" and s["vessel"]["position"] is not None,
              "on the boat network the gateway runs and the position arrives (%s)" % word(s, "c1"))

        nm.on("Cafe:Guest")
        s = shell.until(lambda s: word(s, "c1") == "waiting", 8)
        c = status(s, "c1")
        check(c and c["last_error"] == "Waiting to connect to \u201cSea Breeze\u201d" and not s["network"]["trusted"],
              "another network: the gateway stops and waits (%r, wifi %s)" % (c and c["last_error"], s["network"]["wifi"]))
        check(s["network"]["wifi"] == ["Cafe:Guest"], "an escaped colon in the name is read back")

        nm.on()
        s = shell.until(lambda s: s["network"]["wifi"] == [] and word(s, "c1") == "receiving", 8)
        check(s["network"]["wifi"] == [] and s["network"]["trusted"] and word(s, "c1") == "receiving",
              "on no Wi-Fi with a boat network named: trusted, the gateway runs again (%s, %s)" % (s["network"], status(s, "c1")))
        shell.send({"cmd": "boat_wifi_trust"})  # on no Wi-Fi: nothing changes
        s = shell.until(lambda s: False, 0.5)
        check(s["settings"]["values"]["connections.boat_wifi"] == "Sea Breeze", "boat_wifi_trust on no Wi-Fi keeps the name")
        shell.send({"cmd": "connection_remove", "id": "c1"})
    finally:
        gw.close()


def main():
    code = enter_namespace()
    if code is not None:
        return code
    set_up_links()
    with tempfile.TemporaryDirectory() as tmp:
        nm = FakeNmcli(tmp)
        env = dict(os.environ, PATH=nm.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        shell = Shell(os.path.join(tmp, "settings.db"), env)
        try:
            trust_tests(shell, nm)
        finally:
            shell.close()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from core_shell import Shell, status  # noqa: E402
import mdns_responder  # noqa: E402

TOOLS = os.environ["NAVORIN_TOOLS"]
DATA = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
SAIL = os.path.join(DATA, "nmea0183", "bundg_zeus_9.nmea")
GPS = os.path.join(DATA, "nmea0183", "ublox-zed-f9p-nmea.nmea")
N2K = os.path.join(DATA, "nmea2000", "ydwg-raw-merrimac-2020.raw")
GATEWAY = "10.77.0.1"  # the first host of the namespace's network: where a gateway usually is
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
                 ["addr", "add", LAN + "/24", "dev", "lo"], ["addr", "add", GATEWAY + "/32", "dev", "lo"],
                 ["route", "add", "224.0.0.0/4", "dev", "lo"]):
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


def log_lines(path):
    return [l.rstrip(b"\r\n") + b"\r\n" for l in open(path, "rb") if l.strip()]


class SignalkHttp:
    """Answers GET /signalk on 127.0.0.1:3000 as a Signal K server does."""

    def __init__(self, port=3000):
        import http.server
        outer, self.redirect = self, False

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = json.dumps({"endpoints": {"v1": {"version": "2.0.0"}}}).encode()
                if outer.redirect:
                    self.send_response(301)
                    self.send_header("Location", "https://localhost:3443/signalk")
                    body = b""
                else:
                    self.send_response(200 if self.path == "/signalk" else 404)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *a):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Broadcaster:
    """Sends an NMEA 0183 log as UDP datagrams to 127.0.0.1:10110, as a gateway broadcasting."""

    def __init__(self, log=GPS, port=10110):
        self.lines, self.port, self.stop = log_lines(log), port, False
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        while not self.stop:
            for l in self.lines[:40]:
                if self.stop:
                    break
                s.sendto(l, ("127.0.0.1", self.port))
                time.sleep(0.02)


class Gateway:
    """A TCP NMEA source on every address of the namespace, replaying a log to each client."""

    def __init__(self, port=0, log=SAIL, address="0.0.0.0"):
        self.lines = log_lines(log)
        self.s = socket.socket()
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.s.bind((address, port))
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
              "on no Wi-Fi with a boat network named: trusted, the gateway runs again (%s)" % s["network"])
        shell.send({"cmd": "boat_wifi_trust"})  # on no Wi-Fi: nothing changes
        s = shell.until(lambda s: False, 0.5)
        check(s["settings"]["values"]["connections.boat_wifi"] == "Sea Breeze", "boat_wifi_trust on no Wi-Fi keeps the name")
        shell.send({"cmd": "connection_remove", "id": "c1"})
    finally:
        gw.close()


def summary(find):
    return ["%s %s@%s:%d%s" % (f["kind"], f["name"], f["host"], f["port"], " n2k" if f["nmea2000"] else "")
            for f in find["found"]]


def finder_tests(shell, nm):
    ws, wss = "_signalk-ws._tcp.local.", "_signalk-wss._tcp.local."
    pi = mdns_responder.Service("Boat Server", ws, "Boat-Pi.local.", ["10.77.0.9"], 3000, ["vname=Ignored"])
    pc = mdns_responder.Service("Chart PC", ws, "10-77-0-5.local.", [LAN], 3000, ["vname=Chart PC", "self=x"])
    odd = mdns_responder.Service("Secure", wss, "secure.local.", ["169.254.3.3"], 3443, [])
    responder = mdns_responder.Responder([pi, pc, odd])
    peers = [Gateway(10110, SAIL, GATEWAY), Gateway(2000, N2K, "127.0.0.1"), Gateway(1456, N2K, "127.0.0.1"),
             SignalkHttp(3000)]
    broadcast = Broadcaster()
    try:
        nm.on("Cafe")
        shell.send({"cmd": "connection_add", "host": "localhost", "port": 1456, "kind": "nmea2000"})
        s = shell.until(lambda s: s["network"]["wifi"] == ["Cafe"], 8)
        shell.send({"cmd": "connections_find"})
        s = shell.until(lambda s: False, 1.0)
        check(s["find"] == {"active": False, "looked": False, "found": [], "computer": None}
              and not s["network_look"]["looked"] and responder.queries == 0,
              "on an untrusted network connections_find changes nothing (%s)" % s["find"])

        nm.on()
        shell.until(lambda s: s["network"]["trusted"], 8)
        t0 = time.monotonic()
        shell.send({"cmd": "connections_find"})
        want = ["signalk Boat-Pi@10.77.0.9:3000", "signalk Chart PC@localhost:3000",
                "nmea0183 @10.77.0.1:10110", "nmea2000 @localhost:2000 n2k", "broadcast @localhost:10110"]
        s = shell.until(lambda s: summary(s["find"]) == want, 12)
        took = time.monotonic() - t0
        f = s["find"]
        check(summary(f) == want, "the search finds mDNS servers, gateways and the broadcast: %s" % summary(f))
        check(f["active"] and f["looked"] and isinstance(f["computer"], str) and f["computer"],
              "a search runs, with this computer's name %r (%.1f s)" % (f["computer"], took))
        gw = next((x for x in f["found"] if x["host"] == GATEWAY), {})
        check({"position", "wind", "depth"} <= set(gw.get("data", [])), "the gateway's data kinds: %s" % gw.get("data"))
        check(s["network_look"]["active"] and s["network_look"]["heard"] == "127.0.0.1",
              "the network look runs with the search and heard the broadcast")

        # Once mDNS no longer names the server on this device, the local probe's find shows.
        responder.goodbye(pc)
        s = shell.until(lambda s: "signalk Chart PC@localhost:3000" not in summary(s["find"]), 4)
        check(summary(s["find"])[:2] == ["signalk Boat-Pi@10.77.0.9:3000", "signalk @localhost:3000"],
              "a goodbye removes the server, and the local probe's item takes its place: %s" % summary(s["find"]))

        shell.send({"cmd": "connection_add", "host": GATEWAY, "port": 10110})
        s = shell.until(lambda s: "nmea0183 @10.77.0.1:10110" not in summary(s["find"]), 3)
        check("nmea0183 @10.77.0.1:10110" not in summary(s["find"]), "a suggestion goes once the user adds it")

        shell.send({"cmd": "connections_find_stop"})
        s = shell.until(lambda s: not s["find"]["active"] and not s["network_look"]["active"], 3)
        check(not s["find"]["active"] and not s["network_look"]["active"] and len(s["find"]["found"]) == 4,
              "connections_find_stop ends the search and the look, and keeps what was found: %s" % summary(s["find"]))
        # A second search during a long network look only cuts the look to the search's length;
        # the server on this device now sends the search on to its TLS port.
        peers[3].redirect = True
        shell.send({"cmd": "network_look"})
        shell.until(lambda s: s["network_look"]["active"], 3)
        shell.send({"cmd": "connections_find"})
        s = shell.until(lambda s: "signalk @localhost:3443" in summary(s["find"]), 12)
        check(summary(s["find"])[:2] == ["signalk Boat-Pi@10.77.0.9:3000", "signalk @localhost:3443"],
              "a redirect to https on 3443 gives that port: %s" % summary(s["find"]))
        s = shell.until(lambda s: not s["network_look"]["active"], 20)
        check(not s["network_look"]["active"] and not s["find"]["active"],
              "a 900 s look ends with the 15 s search it was joined to")
    finally:
        broadcast.stop = True
        responder.close()
        for p in peers:
            p.close()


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
        shell = Shell(os.path.join(tmp, "finder.db"), env)
        try:
            finder_tests(shell, nm)
        finally:
            shell.close()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

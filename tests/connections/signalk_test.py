#!/usr/bin/env python3
"""The Signal K client against a real signalk-server on 127.0.0.1 (mDNS, SSL and every other
interface off; its own sample logs played): a listed Signal K connection in a real core reads
the stream into the vessel store; stopping the server shows the retry."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.environ["NAVORIN_TOOLS"]
LAUNCHER = os.path.join(ROOT, "tests", "vessel", "signalk_server_reference.js")
APP = os.path.join(ROOT, "tests", "node", "node_modules", "signalk-server")
failures = []
sys.path.insert(0, HERE)
from end_to_end_test import Shell, status  # noqa: E402
import process_group  # noqa: E402


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def start_server(tmp, port):
    off = ["applicationData", "appstore", "logfiles", "mfd_webapp", "nmea-tcp", "playground", "plugins",
           "providers", "tcp", "unitpreferences-api", "wasm", "webapps"]
    settings = {
        "mdns": False, "ssl": False, "port": port,
        "interfaces": {k: False for k in off},
        "pipedProviders": [{"id": "sample-0183", "enabled": True, "pipeElements": [{"type": "providers/simple", "options": {
            "logging": False, "type": "FileStream",
            "subOptions": {"dataType": "NMEA0183", "filename": os.path.join(APP, "samples/plaka.log"),
                           "throttleRate": 10000}}}]}],
    }
    with open(os.path.join(tmp, "settings.json"), "w") as f:
        json.dump(settings, f)
    env = dict(os.environ, PORT=str(port), SIGNALK_DISABLE_SERVER_UPDATES="1", HOME=tmp,
               NODE_PATH=os.path.join(ROOT, "tests", "node", "node_modules"))
    env.pop("SSLPORT", None)
    env.pop("EXTERNALPORT", None)
    p = process_group.start(["node", LAUNCHER, "--serve", tmp], env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 120
    while time.monotonic() < end:
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/signalk" % port, timeout=2) as r:
                if r.status == 200:
                    return p
        except OSError:
            time.sleep(0.5)
    process_group.stop(p)
    raise RuntimeError("signalk-server did not start")


def main():
    if not os.path.exists(os.path.join(APP, "package.json")):
        print("FAIL signalk-server is not installed under tests/node: run scripts/setup")
        return 1
    tmp = tempfile.mkdtemp(prefix="navorin-sk-")
    port = free_port()
    server = start_server(tmp, port)
    shell = Shell(os.path.join(tmp, "navorin-settings.db"))
    try:
        shell.send({"cmd": "connection_add", "host": "127.0.0.1", "port": port, "kind": "signalk"})
        s = shell.until(lambda s: (status(s, "c1") or {}).get("sentences", 0) > 20, 20)
        c = status(s, "c1")
        check(c and c["kind"] == "signalk" and c["status"] == "receiving" and c["address"] == "127.0.0.1:%d" % port
              and not c["encrypted"], "Signal K stream read: %r" % ((c and (c["status"], c["sentences"], c["last_error"])),))
        check(s["vessel"]["position"] is not None and len(s["boat_values"]) > 3,
              "the server's deltas reach the vessel and the boat values")
        check(c and c["bad_sentences"] == 0, "no delta refused")
        entry = next(e for e in s["connection_list"] if e["id"] == "c1")
        check(entry["label"] == "Signal K server" and "token" not in entry, "listed as a Signal K server")
        process_group.kill(server)
        s = shell.until(lambda s: (status(s, "c1") or {}).get("status") == "retrying", 10)
        c = status(s, "c1")
        check(c and c["status"] == "retrying" and c["last_error"] in (
            "The Signal K server at 127.0.0.1 closed the connection.",
            "The connection to the Signal K server at 127.0.0.1 dropped."),
              "server gone: %r" % (c and c["last_error"]))
    finally:
        shell.close()
        process_group.stop(server)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

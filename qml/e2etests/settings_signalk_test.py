#!/usr/bin/env python3
"""The Settings page end to end with a real signalk-server on 127.0.0.1 (mDNS and every other
interface off, security and TLS on): the page adds the server, the server's admin approves the
access request when the page shows it waiting, and the server comes back with a new
certificate, which the page trusts. Needs NAVORIN_QML_TEST; pictures go to
NAVORIN_PICTURE_FOLDER when set."""
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LAUNCHER = os.path.join(ROOT, "tests", "vessel", "signalk_server_reference.js")
MODULES = os.path.join(ROOT, "tests", "node", "node_modules")
APP = os.path.join(MODULES, "signalk-server")
PASSWORD = "test-only-admin"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def write_config(conf, port, sslport):
    off = ["applicationData", "appstore", "logfiles", "mfd_webapp", "nmea-tcp", "playground", "plugins",
           "providers", "tcp", "unitpreferences-api", "wasm", "webapps"]
    settings = {
        "mdns": False, "ssl": True, "port": port, "sslport": sslport,
        "interfaces": {k: False for k in off},
        "security": {"strategy": "./tokensecurity"},
        "pipedProviders": [{"id": "sample-0183", "enabled": True, "pipeElements": [{"type": "providers/simple", "options": {
            "logging": False, "type": "FileStream",
            "subOptions": {"dataType": "NMEA0183", "filename": os.path.join(APP, "samples/plaka.log"), "throttleRate": 10000}}}]}],
    }
    with open(os.path.join(conf, "settings.json"), "w") as f:
        json.dump(settings, f)
    hashed = subprocess.run(["node", "-e", "process.stdout.write(require('bcryptjs').hashSync(process.argv[1], 8))", PASSWORD],
                            env=dict(os.environ, NODE_PATH=MODULES), capture_output=True, text=True, check=True).stdout
    security = {"allow_readonly": False, "allowDeviceAccessRequests": True, "allowNewUserRegistration": False,
                "expiration": "1d", "secretKey": os.urandom(32).hex(), "devices": [], "acls": [],
                "users": [{"username": "admin", "type": "admin", "password": hashed}]}
    with open(os.path.join(conf, "security.json"), "w") as f:
        json.dump(security, f)


def start_server(conf, port, sslport):
    env = dict(os.environ, PORT=str(port), SSLPORT=str(sslport), SIGNALK_DISABLE_SERVER_UPDATES="1", HOME=conf,
               NODE_PATH=MODULES)
    env.pop("EXTERNALPORT", None)
    p = subprocess.Popen(["node", LAUNCHER, "--serve", conf], env=env, stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 120
    while time.monotonic() < end:
        try:
            with urllib.request.urlopen("https://127.0.0.1:%d/signalk" % sslport, timeout=2, context=insecure()) as r:
                if r.status == 200:
                    return p
        except OSError:
            time.sleep(0.3)
    p.kill()
    raise RuntimeError("signalk-server did not start")


def insecure():
    c = ssl.create_default_context()
    c.check_hostname = False
    c.verify_mode = ssl.CERT_NONE
    return c


def admin(sslport, method, path, body=None, token=None):
    req = urllib.request.Request("https://127.0.0.1:%d%s" % (sslport, path), method=method,
                                 data=None if body is None else json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json", **({"Authorization": "Bearer " + token} if token else {})})
    with urllib.request.urlopen(req, timeout=5, context=insecure()) as r:
        text = r.read().decode()
        return json.loads(text) if text.strip().startswith(("{", "[")) else text


def approve(sslport):
    token = admin(sslport, "POST", "/signalk/v1/auth/login", {"username": "admin", "password": PASSWORD})["token"]
    end = time.monotonic() + 30
    while time.monotonic() < end:
        pending = [r for r in admin(sslport, "GET", "/skServer/security/access/requests", token=token) if r.get("state") == "PENDING"]
        for r in pending:
            admin(sslport, "PUT", "/skServer/security/access/requests/%s/approved" % r["accessIdentifier"],
                  {"permissions": "readonly", "config": {}, "expiration": "1d"}, token=token)
            print("approved", r["accessIdentifier"][:8], flush=True)
            return True
        time.sleep(0.3)
    return False


def main():
    if not os.path.exists(os.path.join(APP, "package.json")):
        print("FAIL signalk-server is not installed under tests/node: run scripts/setup")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        dirs = {d: os.path.join(tmp, d) for d in ("run", "runtime", "home", "bin", "styles", "sk")}
        for d in dirs.values():
            os.makedirs(d, mode=0o700)
        # nmcli: no Wi-Fi (a cable), so the boat's connections are open.
        with open(os.path.join(dirs["bin"], "nmcli"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(dirs["bin"], "nmcli"), 0o755)
        port, sslport = free_port(), free_port()
        write_config(dirs["sk"], port, sslport)
        server = start_server(dirs["sk"], port, sslport)
        env = dict(os.environ, HOME=dirs["home"], XDG_RUNTIME_DIR=dirs["runtime"], QT_QPA_PLATFORM="offscreen",
                   PATH=dirs["bin"] + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                   NAVORIN_E2E_PORT=str(port), NAVORIN_E2E_DIR=dirs["run"], NAVORIN_SHOTS_DATA=dirs["styles"],
                   NAVORIN_SHOTS=os.environ.get("NAVORIN_PICTURE_FOLDER", ""))
        test = subprocess.Popen([os.environ["NAVORIN_QML_TEST"], "-input", os.path.join(HERE, "tst_settings_signalk.qml"),
                                 "-maxwarnings", "0"], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            for line in test.stdout:
                if line.startswith(("PASS", "FAIL", "Totals", "   ")):
                    print(line.rstrip(), flush=True)
                if "E2E approve" in line:
                    if not approve(sslport):
                        print("FAIL no access request reached the server")
                elif "E2E new certificate" in line:
                    server.stdin.close()
                    server.wait(timeout=20)
                    for name in ("ssl-cert.pem", "ssl-key.pem"):
                        os.remove(os.path.join(dirs["sk"], name))
                    server = start_server(dirs["sk"], port, sslport)
                    print("the server is back with a new certificate", flush=True)
            return 0 if test.wait(timeout=240) == 0 else 1
        finally:
            if test.poll() is None:
                test.kill()
            if server.poll() is None:
                server.kill()
            shutil.rmtree(dirs["sk"], ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Signal K client in a real core against small fake servers on 127.0.0.1: certificates
pinned on first use, changed (self-signed, CA-signed, expired, another name) and trusted again;
no way back to plain HTTP once pinned; the step from plain discovery up to TLS; and the access
request flow (approved with the token kept 0600, denied and asked again, unusable hrefs,
refusals, a token revoked)."""
import json
import os
import shutil
import sqlite3
import stat
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from end_to_end_test import Shell, status  # noqa: E402
from signalk_fake import Certs, FakeSignalK  # noqa: E402

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def stored_entry(db, cid):
    con = sqlite3.connect(db)
    try:
        for (v,) in con.execute("SELECT value FROM settings WHERE key = 'connections.list'"):
            for e in json.loads(v):
                if isinstance(e, dict) and e.get("id") == cid:
                    return e
    finally:
        con.close()
    return None


def main():
    tmp = tempfile.mkdtemp(prefix="navorin-sk-tls-")
    certs = Certs(tmp)
    # The core's system check trusts only the test CA.
    os.environ["SSL_CERT_FILE"] = certs.ca_file
    os.environ.pop("SSL_CERT_DIR", None)
    self_a, self_b = certs.make("self-a"), certs.make("self-b")
    old_other = certs.make("old-other", name="other.example", expired=True)
    ca_1, ca_2, ca_3 = certs.make("ca-1", signed=True), certs.make("ca-2", signed=True), certs.make("ca-3", signed=True)
    ca_old = certs.make("ca-old", signed=True, expired=True)
    ca_other = certs.make("ca-other", name="other.example", signed=True)

    servers = {
        "c1": FakeSignalK(tls=self_a[:2]),        # self-signed, then another self-signed
        "c2": FakeSignalK(tls=old_other[:2]),     # expired and for another name, then CA-signed
        "c3": FakeSignalK(tls=ca_1[:2]),          # CA-signed, then an expired CA-signed one
        "c4": FakeSignalK(tls=ca_2[:2]),          # CA-signed, then CA-signed for another name
    }
    tls_for_c5 = FakeSignalK(tls=ca_3[:2])
    servers["c5"] = FakeSignalK(ws_port=tls_for_c5.port)  # plain, pointing at wss on another port
    servers["c6"] = FakeSignalK(secured=True, polls_before=1)                     # approved
    servers["c7"] = FakeSignalK(secured=True, decide="deny", polls_before=0)      # denied
    servers["c8"] = FakeSignalK(secured=True, request_reply=(202, {"href": "http://elsewhere.example/r/1"}))
    servers["c9"] = FakeSignalK(secured=True, request_reply=(202, {"href": "/signalk/v1/requests/1 x"}))
    servers["c10"] = FakeSignalK(secured=True, request_reply=(400, {"message": "A device with clientId x has already requested access"}))
    servers["c11"] = FakeSignalK(secured=True, request_reply=(403, {"message": "no"}))
    servers["c12"] = FakeSignalK(secured=True, decide="pending")  # decided while the plotter is off
    # An odd discovery document (endpoints as a list) and an upgrade that is never answered.
    servers["c13"] = FakeSignalK(ws_silent=True, discovery={"endpoints": [{"v1": 1}]})

    db = os.path.join(tmp, "navorin-settings.db")
    shell = Shell(db)
    try:
        for srv in servers.values():
            shell.send({"cmd": "connection_add", "host": "localhost", "port": srv.port, "kind": "signalk"})
        receiving = lambda c: (c or {}).get("status") == "receiving"  # noqa: E731

        s = shell.until(lambda s: all(receiving(status(s, c)) for c in ("c1", "c2", "c3", "c4", "c5")), 20)
        for cid, fp in (("c1", self_a[2]), ("c2", old_other[2]), ("c3", ca_1[2]), ("c4", ca_2[2]), ("c5", ca_3[2])):
            c = status(s, cid)
            e = stored_entry(db, cid) or {}
            check(receiving(c) and c["encrypted"] and e.get("cert_sha256") == fp,
                  "%s: first TLS use pins the certificate seen and reads the stream: %r" %
                  (cid, c and (c["status"], c["last_error"], c["detail"])))
        check(tls_for_c5.requests and tls_for_c5.requests[0] == ("GET", "/signalk")
              and servers["c5"].requests[0] == ("GET", "/signalk"),
              "c5: a plain discovery listing wss moves to TLS on that port, with the configured host")

        # A changed self-signed certificate stops reading until "Trust it".
        servers["c1"].set_tls(self_b[:2])
        # Changed to one the system's authorities vouch for under this name: re-pinned silently.
        servers["c2"].set_tls(ca_1[:2])
        # Expired CA-signed, and CA-signed for another name: both refused.
        servers["c3"].set_tls(ca_old[:2])
        servers["c4"].set_tls(ca_other[:2])
        s = shell.until(lambda s: all((status(s, c) or {}).get("status") == "cert_changed" for c in ("c1", "c3", "c4")), 20)
        for cid, fp in (("c1", self_b[2]), ("c3", ca_old[2]), ("c4", ca_other[2])):
            c = status(s, cid) or {}
            check(c.get("status") == "cert_changed" and c.get("detail") == "new certificate SHA-256 " + fp
                  and c["last_error"].startswith("The Signal K server at localhost doesn't match the one Tidelark first"),
                  "%s: a changed certificate is refused and its fingerprint shown: %r" % (cid, c.get("detail")))
        check((stored_entry(db, "c1") or {}).get("cert_sha256") == self_a[2], "c1: the old pin stays until Trust it")
        s = shell.until(lambda s: receiving(status(s, "c2")) and (stored_entry(db, "c2") or {}).get("cert_sha256") == ca_1[2], 15)
        check(receiving(status(s, "c2")) and (stored_entry(db, "c2") or {}).get("cert_sha256") == ca_1[2],
              "c2: a CA-signed certificate for the name replaces the pin without asking")

        # "Trust it" for another certificate than the one shown (one the user saw before the
        # server changed again) pins nothing; the task counts the tap it turned down.
        turned_down = lambda: shell.get("connection_checks")["trust_refused"].get("c1", 0)  # noqa: E731
        before = turned_down()
        shell.send({"cmd": "connection_trust_server", "id": "c1", "fingerprint": self_a[2]})
        end = time.monotonic() + 15
        while turned_down() == before and time.monotonic() < end:
            time.sleep(0.05)
        s = shell.state()
        check(turned_down() == before + 1
              and (status(s, "c1") or {}).get("status") == "cert_changed"
              and (stored_entry(db, "c1") or {}).get("cert_sha256") == self_a[2],
              "c1: Trust it naming another certificate than the one shown changes nothing")
        shell.send({"cmd": "connection_trust_server", "id": "c1", "fingerprint": self_b[2].lower()})
        s = shell.until(lambda s: receiving(status(s, "c1")), 15)
        check(receiving(status(s, "c1")) and (stored_entry(db, "c1") or {}).get("cert_sha256") == self_b[2],
              "c1: Trust it pins the fingerprint shown and reading goes on")

        # Once pinned, a server that now speaks only plain HTTP is not read.
        asked_before = len(servers["c1"].requests)
        servers["c1"].set_tls(None)
        s = shell.until(lambda s: "used to encrypt" in ((status(s, "c1") or {}).get("last_error") or ""), 15)
        c = status(s, "c1") or {}
        check(c.get("status") == "retrying" and "used to encrypt" in (c.get("last_error") or "")
              and c.get("detail") == "the server offers only a plain connection now",
              "c1: no fallback to plain HTTP once pinned: %r" % (c.get("last_error"),))
        check(not any(p.startswith("/signalk/v1/stream") or p.endswith("vessels/self")
                      for _, p in servers["c1"].requests[asked_before:]),
              "c1: the plain server is asked nothing past discovery: %r" % servers["c1"].requests[asked_before:])

        # Access requests.
        s = shell.until(lambda s: receiving(status(s, "c6")), 20)
        c6 = status(s, "c6") or {}
        srv = servers["c6"]
        check(receiving(c6) and srv.auth_seen[-1] == "Bearer " + srv.token, "c6: approved, the stream carries the token")
        ctype, body = srv.access_bodies[0]
        client = (stored_entry(db, "c6") or {}).get("client_id", "")
        check(ctype == "application/json" and list(body) == ["clientId", "description", "permissions"]
              and body["clientId"] == client and body["permissions"] == "readonly"
              and body["description"].startswith("Tidelark Navorin"), "c6: the request names this device: %r" % (body,))
        parts = client.split("-")
        check([len(p) for p in parts] == [8, 4, 4, 4, 12] and parts[2][0] == "4" and parts[3][0] == "a"
              and client == client.lower(), "c6: the client id is a version-4 UUID: %r" % client)
        tokens_file = os.path.join(tmp, "signalk-tokens.json")
        mode = stat.S_IMODE(os.stat(tokens_file).st_mode)
        with open(tokens_file) as f:
            kept = json.load(f)
        check(mode == 0o600 and kept["tokens"] == {client: srv.token} and client not in kept["requests"],
              "c6: the token is kept under the client id, readable by its owner only (%o)" % mode)
        entry = next(e for e in s["connection_list"] if e["id"] == "c6")
        check(entry.get("approved") is True and entry.get("device_code") == client[:8],
              "c6: the list shows approved and the start of the client id only")

        s = shell.until(lambda s: (status(s, "c7") or {}).get("status") == "refused", 20)
        c7 = status(s, "c7") or {}
        client7 = (stored_entry(db, "c7") or {}).get("client_id", "")
        check(c7.get("status") == "refused" and c7["last_error"].startswith("The Signal K server said no to Tidelark Navorin")
              and c7["last_error"].endswith("the one whose Identifier starts %s." % client7[:8]),
              "c7: a denied request shows the refusal: %r" % (c7.get("last_error"),))
        filed = len(servers["c7"].access_bodies)
        # The refused connection looks for Ask again once a second; two looks after the count
        # above were its chance to file a request on its own, which it must not take.
        looked = shell.get("connection_checks")["ask_again_checks"].get("c7", 0)
        end = time.monotonic() + 20
        while shell.get("connection_checks")["ask_again_checks"].get("c7", 0) < looked + 2 and time.monotonic() < end:
            time.sleep(0.05)
        now_looked = shell.get("connection_checks")["ask_again_checks"].get("c7", 0)
        check(now_looked >= looked + 2 and len(servers["c7"].access_bodies) == filed
              and (status(shell.state(), "c7") or {}).get("status") == "refused",
              "c7: no new request without Ask again (%d looks for it, %d requests after %d)"
              % (now_looked - looked, len(servers["c7"].access_bodies), filed))
        shell.send({"cmd": "connection_ask_again", "id": "c7"})
        # Waiting again comes after the new request is filed: by then a request filed without
        # Ask again would be there as well.
        s = shell.until(lambda s: (status(s, "c7") or {}).get("status") == "waiting", 20)
        check((status(s, "c7") or {}).get("status") == "waiting", "c7: Ask again waits for approval again")
        check(len(servers["c7"].access_bodies) == filed + 1
              and servers["c7"].access_bodies[-1][1]["clientId"] == client7,
              "c7: Ask again files one new request, same id, and none came without it (%d after %d)"
              % (len(servers["c7"].access_bodies), filed))

        needs_login = ("This Signal K server needs a user name and password, which Tidelark can't use yet. Allow read "
                       "access without logging in, in its Security settings.")
        s = shell.until(lambda s: all((status(s, c) or {}).get("status") == "retrying"
                                      and servers[c].access_bodies for c in ("c8", "c9", "c10", "c11")), 20)
        for cid in ("c8", "c9"):
            c = status(s, cid) or {}
            polled = [p for _, p in servers[cid].requests if "requests/" in p or p.startswith("http")]
            check(c.get("last_error") == needs_login and not polled, "%s: an unusable href is never polled: %r" %
                  (cid, c.get("last_error")))
        c10 = status(s, "c10") or {}
        check((c10.get("last_error") or "").startswith("Waiting for approval. On the Signal K server's page (http://localhost:")
              and "\u201cTidelark Navorin" in c10["last_error"]
              and c10.get("detail", "").startswith("access request: HTTP 400 {"),
              "c10: already requested shows the approval text: %r" % (c10.get("last_error"),))
        c11 = status(s, "c11") or {}
        check((c11.get("last_error") or "").startswith("This Signal K server doesn't take requests from new devices."),
              "c11: 403 asks to allow new devices")

        # A token revoked on the server: closed with 1008, forgotten, and asked for anew.
        srv.revoked = True
        srv.decide = "pending"
        s = shell.until(lambda s: (status(s, "c6") or {}).get("status") == "waiting", 20)
        with open(tokens_file) as f:
            kept = json.load(f)
        c6 = status(s, "c6") or {}
        check(c6.get("status") == "waiting" and kept["tokens"] == {} and client in kept["requests"],
              "c6: a revoked token is forgotten and a new request waits: %r %r" % (c6.get("status"), kept))

        c13 = status(s, "c13") or {}
        check(c13.get("last_error") == "The Signal K server at localhost didn't answer. Is it running?"
              and c13.get("detail") == "no WebSocket answer within 5 s",
              "c13: an unanswered stream upgrade gives up after 5 s: %r" % (c13.get("last_error"),))

        whole = json.dumps(s)
        pending = json.dumps(kept["requests"].get(client, "-"))
        check(srv.token not in whole and client not in whole and "cert_sha256" not in whole and pending not in whole,
              "no token, pending request, pin or whole client id reaches the state document: %r" %
              [w for w in (srv.token, client, "cert_sha256", pending) if w in whole])
        # A request still pending when the core stops is polled again at the next start.
        check(len(servers["c12"].access_bodies) == 1 and (status(s, "c12") or {}).get("status") == "waiting",
              "c12: waiting for a decision")
        shell.close()
        servers["c12"].decide = "approve"
        shell = Shell(db)
        s = shell.until(lambda s: receiving(status(s, "c12")), 20)
        check(receiving(status(s, "c12")) and len(servers["c12"].access_bodies) == 1,
              "c12: after a restart the pending request is collected, not filed again")
        # Revoked while the stream was down: the upgrade is refused with 401 and the token goes.
        srv12 = servers["c12"]
        srv12.decide = "pending"
        srv12.set_tls(None)
        srv12.revoked = True
        s = shell.until(lambda s: (status(s, "c12") or {}).get("status") == "waiting", 20)
        with open(tokens_file) as f:
            kept = json.load(f)
        client12 = (stored_entry(db, "c12") or {}).get("client_id", "")
        check((status(s, "c12") or {}).get("status") == "waiting" and client12 not in kept["tokens"]
              and srv12.auth_seen[-1] == "Bearer " + srv12.token and len(srv12.access_bodies) == 2,
              "c12: a token refused at the stream's upgrade is forgotten and asked for anew")
    finally:
        shell.close()
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

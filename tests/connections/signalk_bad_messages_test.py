#!/usr/bin/env python3
"""The Signal K client in a real core against a fake server on 127.0.0.1 whose stream opens
with messages the delta reader can't use: one over the size limit (whole and in fragments),
one that is not UTF-8, one that is not JSON, and a binary one. Each unusable text message is
counted in bad_sentences and skipped; the binary one is ignored; the stream stays up (one
upgrade only) and the deltas after them arrive."""
import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from core_shell import Shell, status  # noqa: E402
from signalk_fake import FakeSignalK, delta, ws_frame  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures, result  # noqa: E402




def padded(size):
    """A well-formed delta of about size bytes."""
    d = json.loads(delta(1.0))
    d["updates"][0]["values"].append({"path": "notes.padding", "value": ""})
    base = len(json.dumps(d))
    d["updates"][0]["values"][-1]["value"] = "x" * (size - base)
    return json.dumps(d).encode()


def main():
    big = padded(600000)       # over the 524,288-byte limit
    fits = padded(500000)      # under it: read normally
    not_utf8 = b'{"context":"vessels.self","updates":[{"values":[{"path":"notes.x","value":"\xff\xfe"}]}]}'
    third = len(big) // 3
    servers = {
        # Too long, whole and in three fragments; then one just under the limit.
        "c1": (FakeSignalK(stream_first=ws_frame(big) + ws_frame(big[:third], fin=False)
                           + ws_frame(big[third:2 * third], opcode=0, fin=False) + ws_frame(big[2 * third:], opcode=0)
                           + ws_frame(fits)), 2),
        # Not UTF-8, not JSON, and a binary message (ignored, not counted).
        "c2": (FakeSignalK(stream_first=ws_frame(not_utf8) + ws_frame(b"not json")
                           + ws_frame(b"\x00\x01binary", opcode=2)), 2),
    }
    tmp = tempfile.mkdtemp(prefix="navorin-sk-bad-")
    shell = Shell(os.path.join(tmp, "navorin-settings.db"))
    try:
        for srv, _ in servers.values():
            shell.send({"cmd": "connection_add", "host": "127.0.0.1", "port": srv.port, "kind": "signalk"})
        # The fake's deltas move north by 0.0001 degree every 0.1 s from 55: 20 of them after the bad ones.
        s = shell.until(lambda s: all((status(s, c) or {}).get("sentences", 0) >= 20 for c in servers), 30)
        for cid, (srv, bad) in servers.items():
            c = status(s, cid) or {}
            print(cid, "status:", json.dumps(c), flush=True)
            check(c.get("status") == "receiving" and c.get("sentences", 0) >= 20,
                  "%s: the deltas after the unusable messages arrive (status %r, %r deltas)"
                  % (cid, c.get("status"), c.get("sentences")))
            check(c.get("bad_sentences") == bad, "%s: %d counted in bad_sentences (got %r)" % (cid, bad, c.get("bad_sentences")))
            with srv.lock:
                upgrades = len(srv.auth_seen)
            check(upgrades == 1, "%s: the stream stays up: %d upgrade(s)" % (cid, upgrades))
        pos = (s.get("vessel") or {}).get("position")
        check(pos is not None and (pos.get("value") or {}).get("lat", 0) > 55.001,
              "the own position comes from the later deltas: %r" % pos)
    finally:
        shell.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return result()


if __name__ == "__main__":
    sys.exit(main())

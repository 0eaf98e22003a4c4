"""The core driven through `navorin-tools core-shell`: commands in, state documents out."""
import json
import os
import subprocess
import time


class Shell:
    def __init__(self, settings, env=None):
        self.p = subprocess.Popen([os.environ["NAVORIN_TOOLS"], "core-shell", "--settings", settings],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)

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
            time.sleep(0.05)

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=20)


def status(s, cid):
    return next((c for c in s["connections"] if c["id"] == cid), None)

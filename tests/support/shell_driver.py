"""The core driven through `navorin-tools core-shell`: commands in, state documents out."""
import json
import os
import subprocess
import time


class CoreShell:
    def __init__(self, args, env=None):
        self.p = subprocess.Popen([os.environ["NAVORIN_TOOLS"], "core-shell", *args], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1, env=env)

    def send(self, cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()

    def line(self, text):
        """Sends a shell line and returns the first line of its answer."""
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline()

    def state(self):
        line = self.line(":state")
        while not line.startswith("{"):
            if not line:
                raise RuntimeError("core-shell ended")
            line = self.p.stdout.readline()
        return json.loads(line)

    def get(self, name):
        """A getter's answer (`:get NAME`), parsed."""
        return json.loads(self.line(":get " + name))

    def until(self, pred, seconds):
        end = time.monotonic() + seconds
        while True:
            s = self.state()
            if pred(s) or time.monotonic() > end:
                return s
            time.sleep(0.05)

    def close(self, seconds=20):
        self.p.stdin.close()
        # Under an emulator (the arm64 build under qemu-user) the core takes longer to end.
        seconds *= float(os.environ.get("NAVORIN_TIMEOUT_SCALE", "1"))
        try:
            self.p.wait(seconds)
        except subprocess.TimeoutExpired:
            # A core that does not end is a failure of its own; it must not hold the test's
            # output open until ctest's limit.
            self.p.kill()
            self.p.wait()
            raise

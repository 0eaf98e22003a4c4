"""A program started through process_group leaves nothing running once stopped: not when its
leader ignores the request to end (as a loaded nginx master may, past its grace), nor when the
leader is gone and its children are not."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_group  # noqa: E402


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def started(script):
    """A shell that starts a child, says so on its standard output, and then runs script."""
    p = process_group.start(["sh", "-c", "sleep 300 & echo ready; " + script],
                            stdout=__import__("subprocess").PIPE, text=True)
    assert p.stdout.readline().strip() == "ready"
    return p


def main():
    failures = []
    cases = {
        # The leader ignores SIGTERM and outlives the grace.
        "stubborn leader": ("trap '' TERM; while :; do sleep 1; done", lambda p: process_group.stop(p, grace=0.5)),
        # The leader has ended; its child runs on.
        "leader gone": ("exit 0", lambda p: (p.wait(), process_group.stop(p, grace=0.5))),
        "killed": ("wait", process_group.kill),
    }
    for name, (script, end) in cases.items():
        p = started(script)
        end(p)
        # The kernel reaps killed children at once; a short wait covers an init busy elsewhere.
        deadline = time.monotonic() + 10
        while group_alive(p.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if group_alive(p.pid):
            failures.append(name)
            os.killpg(p.pid, signal.SIGKILL)
    for name in failures:
        print("FAIL: something of the group was still running after it was stopped: " + name)
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

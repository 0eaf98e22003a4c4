#!/usr/bin/env python3
"""A benchmark run prints its frame rate every 2 s, and the missing test tile set is no error:
the run is read until its first rate line, within a deadline. Arguments: the program, a work
folder, then the program's own arguments."""
import os
import re
import subprocess
import sys
import threading


def main():
    program, work, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
               QT_QPA_PLATFORM="offscreen")
    p = subprocess.Popen([program, *args, "--new-instance", "--bench"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    err = []
    errors = threading.Thread(target=lambda: err.extend(p.stderr), daemon=True)
    errors.start()
    rate, lines = None, []
    found = threading.Event()

    def read():
        nonlocal rate
        for line in p.stdout:
            lines.append(line)
            if re.fullmatch(r"fps [0-9]+\.[0-9]\n", line):
                rate = line.strip()
                found.set()
                return

    threading.Thread(target=read, daemon=True).start()
    found.wait(60)
    p.terminate()
    try:
        p.wait(20)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    errors.join(10)
    if rate is None:
        print("--bench printed no rate within 60 s: " + "".join(lines))
        return 1
    if not any("No puget-sound.mbtiles in " in l for l in err):
        print("--bench without test tiles: " + "".join(err))
        return 1
    print("--bench: " + rate)
    return 0


if __name__ == "__main__":
    sys.exit(main())

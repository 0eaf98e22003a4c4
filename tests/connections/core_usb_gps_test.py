#!/usr/bin/env python3
"""The real core's USB GPS watch (core-shell with NAVORIN_USB_SERIAL_DIR): a pseudo-terminal
in the folder plays a GPS log; the core finds it, reads it into the boat's position, stops and
starts it with the "connections.usb_gps" switch, and lets it go when it is unplugged."""
import os
import pty
import sys
import tempfile
import threading
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from end_to_end_test import GPS, cafe_wifi  # noqa: E402
from core_shell import Shell, status  # noqa: E402

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class FakeReceiver:
    """A pseudo-terminal whose far end plays the log at about 100 lines a second."""

    def __init__(self, folder, name, log):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no echo back into the master
        self.path = os.path.join(folder, name)
        os.symlink(os.ttyname(slave), self.path)
        os.close(slave)
        os.set_blocking(self.master, False)
        with open(log, "rb") as f:
            self.lines = [l.rstrip(b"\r\n") + b"\r\n" for l in f if l.strip()]
        self.stop = threading.Event()
        threading.Thread(target=self._play, daemon=True).start()

    def _play(self):
        i = 0
        while not self.stop.is_set():
            try:
                os.write(self.master, self.lines[i % len(self.lines)])
            except BlockingIOError:
                pass  # nobody reading yet: the line is lost, as on a real wire
            except OSError:
                return
            i += 1
            time.sleep(0.01)

    def unplug(self):
        self.stop.set()
        time.sleep(0.05)  # lets a write in progress end before its descriptor goes
        os.close(self.master)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "ports")
        os.makedirs(folder)
        gps = FakeReceiver(folder, "ttyGPS0", GPS)
        sid = "usb_gps/" + gps.path
        shell = Shell(os.path.join(tmp, "settings.db"), dict(cafe_wifi(tmp), NAVORIN_USB_SERIAL_DIR=folder))
        try:
            s = shell.until(lambda s: (status(s, sid) or {}).get("sentences", 0) > 20 and s["vessel"]["position"]
                            and (status(s, sid) or {}).get("signal"), 30)
            u = status(s, sid) or {}
            check(u.get("status") == "receiving" and u.get("kind") == "usb_gps" and u.get("label") == "USB GPS"
                  and u.get("address") == gps.path and u.get("bad_sentences") == 0,
                  "the pseudo-terminal is found and read: %r" %
                  ({k: u.get(k) for k in ("status", "kind", "label", "address", "sentences", "bad_sentences")},))
            pos = ((s["vessel"]["position"] or {}).get("value")) or {}
            check(abs(pos.get("lat", 0) + 45.8775) < 1e-3 and abs(pos.get("lon", 0) - 170.5001) < 1e-3,
                  "the boat's position is the log's: %r" % pos)
            check(s["position_source"] == "USB GPS" and (u.get("signal") or {}).get("level") == "good",
                  "position source and signal from the receiver: %r %r" % (s["position_source"], u.get("signal")))

            shell.send({"cmd": "connection_set", "id": "usb_gps", "on": False})
            s = shell.until(lambda s: status(s, sid) is None, 10)
            check(status(s, sid) is None, "switched off: the receiver's status goes")
            shell.send({"cmd": "connection_set", "id": "usb_gps", "on": True})
            s = shell.until(lambda s: (status(s, sid) or {}).get("status") == "receiving", 30)
            check((status(s, sid) or {}).get("status") == "receiving", "switched on again: found and read again")

            gps.unplug()
            s = shell.until(lambda s: status(s, sid) is None, 10)
            check(status(s, sid) is None and (s.get("notice") or {}).get("text") == "USB GPS disconnected",
                  "unplugged: status gone and told: %r" % (s.get("notice"),))
        finally:
            shell.close()
            if not gps.stop.is_set():
                gps.unplug()
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The chart manager's faults end to end, each with the words the sailor reads: `navorin-tools
core-shell` against nginx on 127.0.0.1 (test CA). A catalogue answer that is no catalogue
(a Wi-Fi's sign-in page, another document, an empty list, broken XML) keeps the saved one; a
download that fails says what came back; a full device (a small tmpfs in a mount namespace of
the test's own) is named as such, with the room the charts need, and the indicator does not
say up to date; an unreadable cell is named by its chart's title; removing every chart takes
the chart sets' files with it."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from https_server import Nginx, TestCA  # noqa: E402
import process_group  # noqa: E402
import end_to_end_test as e2e  # noqa: E402
from end_to_end_test import catalogue, check, coverage_ring, failures, finish, good_cell  # noqa: E402

TOOLS = os.environ["NAVORIN_TOOLS"]
CELL = e2e.CELL
TITLE = "Chesapeake Bay & Annapolis"
PORTAL = "<!DOCTYPE html><html><head><title>Sign in</title></head><body><p>Welcome aboard</p></body></html>"


class Shell(e2e.Shell):
    """core-shell, optionally inside the mount namespace of `holder` (a process whose tmpfs
    stands in for a full device)."""

    def __init__(self, charts, base, ca, holder=None):
        env = dict(os.environ, NAVORIN_CHART_SERVER=base, NAVORIN_CHART_CA_FILE=ca)
        cmd = [TOOLS, "core-shell", "--charts", charts]
        if holder:
            cmd = ["nsenter", "-t", str(holder.pid), "-m", "--"] + cmd
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, env=env)


def small_device(folder, size):
    """A process holding a private mount namespace in which `folder` is a tmpfs of `size`
    bytes; None when this machine does not allow it (then the test says so and fails)."""
    os.makedirs(folder, exist_ok=True)
    holder, why = process_group.mount_namespace_holder(folder, f'mount -t tmpfs -o size={size} tmpfs "$0"')
    if not holder:
        check(False, "a small tmpfs in a mount namespace (needs root): " + why)
    return holder


def seen_from(holder, path):
    """`path` as the namespace of `holder` sees it."""
    return f"/proc/{holder.pid}/root{path}"


def main():
    if not os.path.isfile(os.path.join(CELL, "US4MD81M.000")):
        print("NAVORIN_SHARED_DATA does not hold enc/US4MD81M")
        return 1
    tmp = tempfile.mkdtemp(prefix="charts-faults-")
    ca = TestCA(os.path.join(tmp, "ca"))
    www = os.path.join(tmp, "www")
    encs = os.path.join(www, "ENCs")
    os.makedirs(encs)
    portal = f"location / {{ default_type text/html; return 200 '{PORTAL}'; }}"
    srv = Nginx(os.path.join(tmp, "nginx"), www, {"good": ca.leaf("good"), "portal": ca.leaf("portal")},
                extra={"good": f"location /signin/ {{ default_type text/html; return 200 '{PORTAL}'; }}",
                       "portal": portal})
    ring = coverage_ring()
    base = srv.base("good")
    cat_path = os.path.join(encs, "ENCProdCat.xml")
    holders = []
    shell = None

    def serve(text):
        with open(cat_path, "w") as f:
            f.write(text)

    try:
        srv.start()
        good = good_cell(encs, base, ring, TITLE)
        size = good["size"]
        good_text = catalogue([good])
        serve(good_text)
        xs = [p[0] for p in ring]
        ys = [p[1] for p in ring]
        area = dict(cmd="charts_set_area", west=min(xs), south=min(ys), east=max(xs), north=max(ys))

        # ---- The catalogue: answers that are no catalogue keep the saved one.
        charts = os.path.join(tmp, "charts")
        shell = Shell(charts, base, ca.cert)
        saved = os.path.join(charts, "noaa-catalogue.xml")
        shell.wait(lambda c: c["job"] is None and os.path.exists(saved), "the first catalogue check")
        shell.send(area)
        shell.wait(lambda c: c["get_count"] == 1, "the area's chart")
        phases, c = shell.job("charts_get", "get")
        check(c["installed_count"] == 1 and c["chartset"] == "chartset-1", f"installed ({c['last_error']})")
        shell.close()
        shell = None

        answers = [
            ("a Wi-Fi's sign-in page", PORTAL, "sent a web page instead of the chart catalogue"),
            ("another document", "<?xml version='1.0'?><rss><channel><title>News</title></channel></rss>",
             "sent a document <rss> instead of the chart catalogue"),
            ("an empty catalogue", "<?xml version='1.0'?><EncProductCatalog></EncProductCatalog>",
             "came back with no charts in it"),
            ("broken XML", good_text[: len(good_text) // 2], "came back damaged (catalog isn't valid XML: "),
        ]
        # The first through the check at opening, with the saved catalogue three days old.
        three_days = time.time() - 3 * 86400
        os.utime(saved, (three_days, three_days))
        before = open(saved, "rb").read()
        for k, (what, text, words) in enumerate(answers):
            serve(text)
            if k == 0:
                shell = Shell(charts, base, ca.cert)
                c = shell.wait(lambda c: c["job"] is None and c["last_error"] is not None, "the check at opening")
                shell.send(area)
            else:
                phases, c = shell.job("charts_refresh", "catalogue: " + what)
            c = shell.wait(lambda c: c["groups"], "the area's list after " + what, timeout=10)
            check(words in (c["last_error"] or "") and "The charts list stays as it was." in c["last_error"],
                  f"catalogue, {what}: {c['last_error']}")
            check(open(saved, "rb").read() == before and not os.path.exists(saved + ".part"),
                  f"catalogue, {what}: the saved catalogue is kept, and the answer is not")
            check(c["groups"] and c["groups"][0]["entries"][0]["title"] == TITLE,
                  f"catalogue, {what}: the area's list stays {json.dumps(c['groups'])}")
            check(c["indicator_text"] == "Up to date, checked 3 days ago", f"catalogue, {what}: {c['indicator_text']}")
        shell.close()
        shell = None
        # A sign-in page sent as a web page, from a server that answers everything with it.
        other = os.path.join(tmp, "charts-portal")
        s = Shell(other, srv.base("portal"), ca.cert)
        c = s.wait(lambda c: c["job"] is None and c["last_error"] is not None, "the portal's answer")
        check((c["last_error"] or "").startswith("NOAA's chart server sent a web page instead of the chart catalogue.")
              and not os.path.exists(os.path.join(other, "noaa-catalogue.xml")), f"portal: {c['last_error']}")
        s.close()

        # ---- Downloads that fail say what happened.
        big = os.path.join(encs, "big.zip")
        with open(big, "wb") as f:
            f.truncate(101 << 20)  # sparse: 101 MiB of zeros
        serve(good_text)
        folder = os.path.join(tmp, "charts-downloads")
        shell = Shell(folder, base, ca.cert)
        shell.wait(lambda c: c["job"] is None and os.path.exists(os.path.join(folder, "noaa-catalogue.xml")),
                   "the downloads' first check")
        shell.send(area)
        cases = [
            ("HTTP 404", dict(good, url=base + "/ENCs/nothere.zip"),
             f"NOAA's chart server hasn't got the chart {TITLE} (HTTP 404, not found)."),
            ("HTTP 500", dict(good, url=base + "/ENCs/broken500.zip"),
             f"NOAA's chart server wouldn't give the chart {TITLE} (HTTP 500, a fault of the server)."),
            ("a sign-in page for the archive", dict(good, url=base + "/signin/US4MD81M.zip"),
             f"NOAA's chart server sent a web page instead of the chart {TITLE}."),
            ("ten bytes fewer than the catalogue says", dict(good, size=size + 10),
             f"NOAA's chart server sent {size} bytes for the chart {TITLE}, which NOAA's catalogue gives as "
             f"{size + 10} bytes, so it wasn't used."),
            ("half the catalogue's size", dict(good, size=size * 2),
             f"NOAA's chart server sent {size / 1e6:.1f} MB for the chart {TITLE}, which NOAA's catalogue gives as "
             f"{size * 2 / 1e6:.1f} MB"),
            ("an unsized download past 100 MiB", dict(good, url=base + "/ENCs/big.zip", size=0),
             "A chart download was bigger than the plotter accepts (100 MiB)"),
        ]
        for what, cell, words in cases:
            serve(catalogue([cell]))
            shell.job("charts_refresh", "catalogue for " + what)
            shell.wait(lambda c: c["get_count"] == 1, "the chart to get for " + what, timeout=10)
            phases, c = shell.job("charts_get", what)
            check(words in (c["last_error"] or "") and "Is the internet connected" not in c["last_error"],
                  f"download, {what}: {c['last_error']}")
            check(c["installed_count"] == 0, f"download, {what}: nothing installed")
        shell.close()
        shell = None
        os.unlink(big)
        serve(good_text)

        # ---- A full device.
        # 1 MB: the archive (1.3 MB) does not fit.
        full = os.path.join(tmp, "full-1m")
        holder = small_device(full, 1 << 20)
        if holder:
            holders.append(holder)
            shell = Shell(full, base, ca.cert, holder)
            shell.wait(lambda c: c["job"] is None and c["last_error"] is None and c["chartset"] is None
                       and os.path.exists(seen_from(holder, full + "/noaa-catalogue.xml")), "the small device's check")
            shell.send(area)
            shell.wait(lambda c: c["get_count"] == 1, "the chart to get on the small device", timeout=10)
            phases, c = shell.job("charts_get", "get on a full device")
            e = c["last_error"] or ""
            check(e.startswith("This device's storage is full, so the charts couldn't be downloaded and installed. "
                               "They need about ") and "os error" not in e and full not in e,
                  f"full device, downloading: {e}")
            check(c["installed_count"] == 0, "full device, downloading: nothing installed")
            shell.close()
            shell = None
        # 7 MB: the chart is installed (archive and cell, 4.9 MB) but its chart set (5 MB more) isn't built.
        full = os.path.join(tmp, "full-7m")
        holder = small_device(full, 7 << 20)
        if holder:
            holders.append(holder)
            shell = Shell(full, base, ca.cert, holder)
            shell.wait(lambda c: c["job"] is None and os.path.exists(seen_from(holder, full + "/noaa-catalogue.xml")),
                       "the second small device's check")
            shell.send(area)
            shell.wait(lambda c: c["get_count"] == 1, "the chart to get on the second small device", timeout=10)
            phases, c = shell.job("charts_get", "get with no room for the chart set")
            for when in ("after the get", "after a restart"):
                e = c["last_error"] or ""
                check(e.startswith("This device's storage is full, so the charts couldn't be prepared for the map. "
                                   "That needs about ") and "database or disk is full" not in e,
                      f"full device, building, {when}: {e}")
                check(c["installed_count"] == 1 and c["chartset"] is None, f"full device, {when}: no chart set")
                check(c["indicator"] == "red" and c["indicator_text"] == "Charts can't be shown: this device is full"
                      and not c["indicator_text"].startswith("Up to date"),
                      f"full device, {when}: indicator {c['indicator']} {c['indicator_text']}")
                shell.close()
                shell = None
                if when == "after the get":
                    shell = Shell(full, base, ca.cert, holder)
                    c = shell.wait(lambda c: c["job"] is None and c["last_error"] is not None, "the build at restart")

        # ---- An unreadable cell is named by its chart's title.
        folder = os.path.join(tmp, "charts-unreadable")
        os.makedirs(os.path.join(folder, "cells", "US4MD81M"))
        for src, dst in (("000", "000"), ("002", "001")):
            shutil.copyfile(os.path.join(CELL, "US4MD81M." + src), os.path.join(folder, "cells", "US4MD81M", "US4MD81M." + dst))
        shutil.copyfile(saved, os.path.join(folder, "noaa-catalogue.xml"))
        shell = Shell(folder, base, ca.cert)
        # The saved catalogue is read beside the build, later than it under the emulator: the
        # title comes with it.
        c = shell.wait(lambda c: c["job"] is None and c["unreadable_cell"] is not None
                       and c.get("unreadable_title") == TITLE, "the unreadable cell's build and its title")
        check(c.get("unreadable_title") == TITLE, f"unreadable cell: its title {c.get('unreadable_title')}")
        check(c["indicator"] == "red" and c["indicator_text"] == "Charts can't be shown: one on this device can't be read",
              f"unreadable cell: indicator {c['indicator']} {c['indicator_text']}")
        shell.close()
        shell = None

        # ---- Removing every chart removes the chart sets' files.
        folder = os.path.join(tmp, "charts-sets")
        shell = Shell(folder, base, ca.cert)
        shell.wait(lambda c: c["job"] is None and os.path.exists(os.path.join(folder, "noaa-catalogue.xml")),
                   "the sets' first check")
        shell.send(area)
        shell.wait(lambda c: c["get_count"] == 1, "the chart for the sets", timeout=10)
        shell.job("charts_get", "get for the sets")
        shell.job("charts_remove", "remove", name="US4MD81M")
        shell.job("charts_get", "get again")
        phases, c = shell.job("charts_remove", "remove again", name="US4MD81M")
        left = sorted(n for n in os.listdir(folder) if n.startswith("chartset-"))
        check(c["installed_count"] == 0 and c["chartset"] is None and left == [],
              f"every chart removed: chart set files left {left}")
        shell.close()
        shell = None
    finally:
        if shell:
            shell.close()
        for h in holders:
            process_group.kill(h)
            h.wait()
        srv.stop()
    return finish(tmp)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The program as a person first sees it, with no chart installed: the world's land and sea
where they are, the side rail, and the offer to get charts. Looked at with --grab until it
shows all of that, within a deadline. Arguments: the program, a work folder."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from window_picture import Chart, Window, colour, count  # noqa: E402

VIEW = (0.0, 0.0, 3.0)
LAND = [(10.0, 20.0)]  # Chad
SEA = [(0.0, -20.0), (-30.0, -10.0)]  # the Atlantic
LAND_COLOUR, SEA_COLOUR = colour("#efe2bf"), colour("#a6cbe6")
RAIL = colour("#1e2a33")
OFFER, OFFER_BUTTON = colour("#fff6dd"), colour("#c2410c")


def unseen(img):
    chart = Chart(img, VIEW)
    missed = []
    if img.size != (1280, 800):
        missed.append("a window of 1280 x 800 (got %d x %d)" % img.size)
    if chart.left < 60 or count(img, (chart.left // 2, 400), 10, [RAIL], 12) < 300:
        missed.append("the side rail (%d px)" % chart.left)
    # The offer to get charts, at the top of the chart: its band and its button, anywhere along
    # the top (the band ends short of the buttons at the right edge).
    top = (chart.left + chart.width // 2, 44)
    if count(img, top, 30, [OFFER], 8) < 1500 or count(img, top, 400, [OFFER_BUTTON], 8) < 600:
        missed.append("the offer to get charts at the top")
    for lat, lon in LAND:
        if not chart.area_is(img, lat, lon, [LAND_COLOUR]):
            missed.append("land at %g, %g" % (lat, lon))
    for lat, lon in SEA:
        if not chart.area_is(img, lat, lon, [SEA_COLOUR]):
            missed.append("sea at %g, %g" % (lat, lon))
    return missed


def main():
    program, work = sys.argv[1], sys.argv[2]
    env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
               QT_QPA_PLATFORM="offscreen")
    os.makedirs(os.path.join(work, "look"), exist_ok=True)
    window = Window(program, os.path.join(work, "look", "settings.db"),
                    ["--charts", os.path.join(work, "look", "charts"), "--data", os.path.join(work, "look", "data"),
                     "--view", "%g,%g,%g" % VIEW, "--size", "1280x800"], env)
    try:
        missed = window.look(unseen, os.path.join(work, "first-look.png"))
    finally:
        window.close()
    if missed:
        print("not seen: " + "; ".join(missed) + " (picture: %s)" % os.path.join(work, "first-look.png"))
        return 1
    print("seen: land, sea, the side rail and the offer to get charts")
    return 0


if __name__ == "__main__":
    sys.exit(main())

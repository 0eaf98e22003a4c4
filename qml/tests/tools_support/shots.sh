#!/bin/bash
# Pictures of the map tools and the timeline over the NOAA chart US4MD81M:
#   qml/tests/tools_support/shots.sh BUILD_DIR OUT_DIR
# compiles the cell, lets the program prepare its style, gathers the style's files into one
# folder (the renderer reads only files beside the style) and runs shot_tools.qml there.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
src=$(realpath "$here/../../..")
. "$here/../shots/prepare_chart.sh"
/usr/bin/python3 - "$out" <<'PY'
import sys
from PIL import Image, ImageDraw
out = sys.argv[1]
def arrow(name, fill, outline):
    im = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    pts = [(32, 4), (54, 58), (32, 46), (10, 58)]
    d.polygon(pts, fill=fill)
    if outline:
        d.line(pts + [pts[0]], fill=outline, width=4, joint="curve")
    im.save(out + "/" + name)
arrow("boat.png", (224, 32, 27, 255), (255, 255, 255, 255))
arrow("ink.png", (27, 31, 36, 255), None)
arrow("ink-sel.png", (255, 255, 255, 255), None)
PY
# The night style is written into the private folder: make that the folder beside the tiles.
XDG_RUNTIME_DIR="$out/data" NAVORIN_SHOT_DIR="$out" "$build/qml/navorin_qml_test" -input "$here/shot_tools.qml"
ls "$out"/tools-*.png

#!/bin/bash
# Pictures of the explanation panel and the watched ships over the NOAA chart US4MD81M:
#   qml/tests/shots/explain_shots.sh BUILD_DIR OUT_DIR
# compiles the cell, lets the program prepare its style, gathers the style's files into one
# folder (the renderer reads only files beside the style) and runs ExplainPanelShots.qml.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
src=$(realpath "$here/../../..")
. "$here/prepare_chart.sh"
# The night style is written into the private folder: make that the folder beside the tiles.
XDG_RUNTIME_DIR="$out/data" NAVORIN_SHOTS="$out" NAVORIN_SHOTS_DATA="$out/data" \
  "$build/qml/navorin_qml_test" -input "$here/ExplainPanelShots.qml"
ls "$out"/explain-*.png "$out"/watch-*.png

#!/bin/bash
# Pictures of the first-run notice, the boat Wi-Fi question, notices and the hosted pages over
# the NOAA chart US4MD81M:
#   qml/tests/shots/layers_shots.sh BUILD_DIR OUT_DIR
# compiles the cell, lets the program prepare its style, gathers the style's files into one
# folder (the renderer reads only files beside the style) and runs WindowLayersShots.qml.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
src=$(realpath "$here/../../..")
mkdir -p "$out/data" "$out/runtime" "$out/home"
chmod 700 "$out/data" "$out/runtime"
export HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" QT_QPA_PLATFORM=offscreen
# Dead ports on this machine: the run never reaches the real chart or forecast server.
export NAVORIN_CHART_SERVER=https://127.0.0.1:9 NAVORIN_FORECAST_SERVER=https://127.0.0.1:9
"$build/tools/navorin-tools" compile -j 4 "$out/data/US4MD81M.mbtiles" "$src/tests/data/enc/US4MD81M/US4MD81M.000"
"$build/app/navorin" --new-instance --settings "$out/settings.db" --charts "$out/charts" --data "$out/data" \
  --chart US4MD81M --view 38.97,-76.48,13 --size 1000x700 --screenshot "$out/plain.png" --screenshot-after 4
cp -r "$out/runtime/navorin-world-"*.geojson "$out/runtime/navorin-wind-colors" "$out/data/"
sed "s#$out/runtime/#$out/data/#g" "$out/runtime/navorin-style-US4MD81M.json" > "$out/data/shot.style.json"
# The night style is written into the private folder: make that the folder beside the tiles.
XDG_RUNTIME_DIR="$out/data" NAVORIN_SHOTS="$out" NAVORIN_SHOTS_DATA="$out/data" \
  "$build/qml/navorin_qml_test" -input "$here/WindowLayersShots.qml"
ls "$out"/layers-*.png

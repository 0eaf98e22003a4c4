# Sourced by the picture scripts, with build, out and src set: compiles the NOAA cell US4MD81M,
# lets the program prepare its style, and gathers the style's files into "$out/data" (the
# renderer reads only files beside the style) as "$out/data/shot.style.json".
mkdir -p "$out/data" "$out/runtime" "$out/home"
chmod 700 "$out/data" "$out/runtime"
export HOME="$out/home" XDG_RUNTIME_DIR="$out/runtime" QT_QPA_PLATFORM=offscreen
# Dead ports on this machine: the run never reaches the real chart or forecast server.
export NAVORIN_CHART_SERVER=https://127.0.0.1:9 NAVORIN_FORECAST_SERVER=https://127.0.0.1:9
"$build/tools/navorin-tools" compile -j 4 "$out/data/US4MD81M.mbtiles" "$src/tests/data/enc/US4MD81M/US4MD81M.000"
"$build/app/navorin" --new-instance --settings "$out/settings.db" --charts "$out/charts" --data "$out/data" \
  --chart US4MD81M --view 38.97,-76.48,13 --size 1000x700 --screenshot "$out/plain.png" --screenshot-after 4
# The program prepares its styles in a folder of its own inside the runtime folder.
styles=$(ls -d "$out/runtime"/navorin-styles-* | head -n 1)
cp -r "$styles/navorin-world-"*.geojson "$styles/navorin-wind-colors" "$out/data/"
sed "s#$styles/#$out/data/#g" "$styles/navorin-style-US4MD81M.json" > "$out/data/shot.style.json"

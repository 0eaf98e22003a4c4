#!/bin/sh
# Regression files: each tests/marine/regress/<case>.log is decoded by navorin-tools
# marine-decode --echo and must give exactly <case>.log.chk (each input line followed by its
# records). Cases named n2k-* are NMEA 2000 gateway captures.
#   regress.sh TOOL            compare
#   regress.sh TOOL --rebuild  rewrite the .chk files after an intended change
set -eu
tool=$1
rebuild=${2:-}
dir=$(dirname "$0")/regress
status=0
for log in "$dir"/*.log; do
  case $(basename "$log") in n2k-*) mode=--n2k ;; *) mode= ;; esac
  out=$(mktemp)
  "$tool" marine-decode --echo $mode "$log" > "$out"
  if [ "$rebuild" = --rebuild ]; then
    mv "$out" "$log.chk"
    echo "rebuilt $log.chk"
  elif ! diff -u "$log.chk" "$out"; then
    echo "FAIL: $log"
    status=1
    rm -f "$out"
  else
    rm -f "$out"
  fi
done
exit $status

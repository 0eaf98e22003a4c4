#!/bin/sh
# Runs a command on a virtual display of its own: on_xvfb.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Xvfb chooses the display's number itself (-displayfd). Several `xvfb-run -a` started at once,
# as the tests run side by side, can choose the same number; the one whose server lost then
# drew on the other's, and failed when that test ended.
set -eu
size=$1
shift
xvfb=
dir=$(mktemp -d)
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || :; wait "$xvfb" 2>/dev/null || :; fi; rm -rf "$dir"' EXIT
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/number" >"$dir/log" 2>&1 &
xvfb=$!
read -r number <"$dir/number" || :
case "$number" in
  '' | *[!0-9]*)
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
    ;;
esac
export DISPLAY=":$number"
"$@"

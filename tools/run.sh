#!/usr/bin/env bash
# Shows Pelko at work without a mainframe: builds Pelko and the demo host, starts the demo host in
# the background, connects Pelko to it and stops the host again when Pelko ends.
#
# With a display (DISPLAY set), the Windows program pelko32.exe runs under Wine; without one, or
# with --cli, the command-line program prints the host's first screen. Further arguments go to
# `pelko connect` in the command-line form (for example --model 5, --tn3270e, --send 'demo{Enter}').
set -euo pipefail
cd "$(dirname "$0")/.."

gui=1
if [ "${1:-}" = "--cli" ]; then gui=0; shift; fi
[ -n "${DISPLAY:-}" ] || gui=0

tools/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native >/dev/null
if [ "$gui" = 1 ]; then
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target pelko32 dist >/dev/null
fi

work=$(mktemp -d)
trap 'kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; rm -rf "$work"' EXIT
build/native/tools/demohost/demohost --port 0 --port-file "$work/port" --files "$work/files" \
  --log "$work/demohost.log" &
host=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
address="127.0.0.1:$(cat "$work/port")"

if [ "$gui" = 1 ]; then
  echo "Pelko is connecting to the demo host at $address (log on with any user id)."
  export WINEDEBUG=-all
  # The session files and pelko.ini live beside the program, as on Windows.
  (cd build/mingw/dist && wine pelko32.exe /H "$address")
else
  build/native/src/posix/pelko connect "$address" "$@"
fi

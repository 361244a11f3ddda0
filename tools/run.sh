#!/usr/bin/env bash
# Shows Pelko at work without a mainframe: builds Pelko and the demo host, starts the demo host in
# the background, connects Pelko to it and stops the host again when Pelko ends.
# Extra arguments go to `pelko connect` (for example --model 5 or --tn3270e).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target pelko demohost >/dev/null

work=$(mktemp -d)
trap 'kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; rm -rf "$work"' EXIT
build/native/tools/demohost/demohost --port 0 --port-file "$work/port" --files "$work/files" \
  --log "$work/demohost.log" &
host=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
build/native/src/posix/pelko connect "127.0.0.1:$(cat "$work/port")" "$@"

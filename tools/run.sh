#!/usr/bin/env bash
# Shows Pelko at work without a mainframe: builds the command-line program and replays a recorded
# logon screen of the demo system through it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target pelko >/dev/null
exec build/native/src/posix/pelko replay tests/replay/cases/logon.hex "$@"

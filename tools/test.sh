#!/usr/bin/env bash
# Everything a change must pass: installs what is missing, builds the native, sanitizer and
# Windows builds, and runs every test (unit, replay, reference client, fuzz, GUI under Wine)
# in one ctest run whose summary ends the output.
#
# tools/test.sh --quick is the inner loop: the native build and its unit tests only (not the
# sanitizer build's, which an earlier full run may have hooked into the same ctest).
# Further arguments go to ctest either way.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
if [ "${1-}" = "--quick" ]; then
  quick=true
  shift
fi

tools/setup.sh

jobs=$(nproc)
build() {  # build PRESET [extra cmake arguments]
  local preset=$1; shift
  echo "== build $preset"
  cmake --preset "$preset" "$@" >/dev/null
  # Progress lines are hidden; warnings and errors are not, and the build's status decides.
  cmake --build --preset "$preset" -j "$jobs" 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
  return "${PIPESTATUS[0]}"
}

if $quick; then
  build native
  echo "== test (quick: native unit tests)"
  ctest --test-dir build/native -j "$jobs" --output-on-failure -L unit -E '^asan\.' "$@"
  exit
fi

build asan
build native -DPELKO_SANITIZER_BUILD_DIR="$PWD/build/asan"
build mingw   # after native: it takes the generated installation files from there

echo "== test"
ctest --test-dir build/native -j "$jobs" --output-on-failure "$@"

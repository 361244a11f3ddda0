#!/usr/bin/env bash
# Runs one fuzz target for a given time, outside the test suite, from the optimised build of the
# fuzz preset (clang, -O2, ASan and UBSan, coverage for libFuzzer).
#
#   tools/fuzz.sh TARGET SECONDS [CORPUS_DIR] [-- LIBFUZZER_OPTION ...]
#   tools/fuzz.sh --list
#
# TARGET is a name of tests/fuzz (record_dispatcher, display, net_receive, ...). What the run
# finds is kept in CORPUS_DIR, by default build/fuzz/corpus/TARGET, so that the next run goes on
# from there; the seeds in tests/fuzz/corpus/TARGET are read and never written. An input that
# fails is written to build/fuzz/artifacts/TARGET/, and the exit status is libFuzzer's (0: nothing
# found). Options after -- go to libFuzzer, for example -- -jobs=4 -workers=4 (whose logs,
# fuzz-N.log, go to build/fuzz/logs/TARGET/).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."

targets() { sed -n 's/^pelko_fuzz_target(\([a-z_]*\) .*/\1/p' tests/fuzz/CMakeLists.txt; }

usage() {
  echo "usage: tools/fuzz.sh TARGET SECONDS [CORPUS_DIR] [-- LIBFUZZER_OPTION ...]" >&2
  echo "targets: $(targets | tr '\n' ' ')" >&2
  exit 2
}

if [ "${1-}" = "--list" ]; then
  targets
  exit 0
fi
[ $# -ge 2 ] || usage
target=$1
seconds=$2
shift 2
targets | grep -qx "$target" || { echo "fuzz.sh: no fuzz target '$target'" >&2; usage; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "fuzz.sh: SECONDS must be a whole number" >&2; usage; }

corpus="build/fuzz/corpus/$target"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  corpus=$1
  [[ "$corpus" = /* ]] || corpus="$caller/$corpus"  # as the caller named it
  shift
fi
if [ "${1-}" = "--" ]; then shift; fi

command -v clang++ >/dev/null || tools/setup.sh
if [ ! -f build/fuzz/build.ninja ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz --target "fuzz_$target" 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1

root=$PWD
artifacts="build/fuzz/artifacts/$target/"
logs="build/fuzz/logs/$target"
mkdir -p "$corpus" "$artifacts" "$logs"
corpus_path=$(cd "$corpus" && pwd)
echo "fuzz.sh: $target for $seconds s, corpus $corpus ($(find "$corpus" -type f | wc -l) inputs)"
status=0
(
  cd "$logs"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} exec "$root/build/fuzz/tests/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$root/$artifacts" "$@" "$corpus_path" "$root/tests/fuzz/corpus/$target"
) || status=$?
echo "fuzz.sh: corpus $corpus now holds $(find "$corpus" -type f | wc -l) inputs"
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: failing inputs are in $artifacts" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the fuzz targets with clang
# in ./build-fuzz (or $ZARVO_FUZZ_BUILD_DIR) and runs each for a few seconds
# ($ZARVO_FUZZ_SECONDS, default 3). Fails when a test or a fuzz target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${ZARVO_BUILD_DIR:-build}"
status=0
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)") || status=$?
testdata="$(sed -n 's/^ZARVO_TESTDATA_DIR:PATH=//p' "$build_dir/CMakeCache.txt")"
if [ ! -d "$testdata" ]; then
  echo "test: the shared test data is not in $testdata, so the cases that read it were skipped" \
    "(the entries labelled testdata; see README.md)."
fi

if ! scripts/fuzzer-runtime.sh; then
  echo "test: no fuzz runs: clang++ cannot build libFuzzer targets here (it needs clang and the" \
    "fuzzer runtime of its version, libclang-rt-N-dev for clang N)." >&2
  exit "$status"
fi
fuzz_dir="${ZARVO_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVO_FUZZ_SECONDS="${ZARVO_FUZZ_SECONDS:-3}" >/dev/null
cmake --build "$fuzz_dir" -j "$(nproc)" --target zarvo_fuzzers
(cd "$fuzz_dir" && ctest -L fuzz --output-on-failure -j "$(nproc)") || status=$?
exit "$status"

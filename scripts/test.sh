#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the fuzz targets with clang
# in ./build-fuzz (or $ZARVO_FUZZ_BUILD_DIR) and runs each for a few seconds
# ($ZARVO_FUZZ_SECONDS, default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
status=0
(cd "${ZARVO_BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)") || status=$?

fuzz_dir="${ZARVO_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVO_FUZZ_SECONDS="${ZARVO_FUZZ_SECONDS:-3}" >/dev/null
cmake --build "$fuzz_dir" -j "$(nproc)" --target zarvo_fuzzers
(cd "$fuzz_dir" && ctest -L fuzz --output-on-failure -j "$(nproc)") || status=$?
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets with clang in ./build-fuzz (or $ZARVO_FUZZ_BUILD_DIR), runs all of them
# side by side for SECONDS each (default 600), then prints each target's speed and coverage. The
# corpora grow in the build folder from one run to the next; crashing inputs are kept in its
# fuzz-artifacts/ folder. Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
build_dir="${ZARVO_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target zarvo_fuzzers
cd "$build_dir"
status=0
ctest -L fuzz -j "$(nproc)" --output-on-failure || status=$?

# libFuzzer's closing lines of each target, from CTest's log of the run.
awk '
  / Test: / { name = $3 }
  /DONE +cov:/ { for (i = 1; i < NF; ++i) if ($i == "cov:") cov[name] = $(i + 1); runs[name] = substr($1, 2) }
  /stat::average_exec_per_sec:/ { speed[name] = $2 }
  END {
    printf "%-20s %12s %10s %8s\n", "target", "executions", "exec/s", "edges"
    for (n in runs) printf "%-20s %12s %10s %8s\n", n, runs[n], speed[n], cov[n]
  }' Testing/Temporary/LastTest.log
exit "$status"

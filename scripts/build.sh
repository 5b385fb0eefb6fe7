#!/usr/bin/env bash
# Configures and builds the project in ./build (or $ZARVO_BUILD_DIR): everything, or only the
# targets named with --target NAME (repeatable). Other arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${ZARVO_BUILD_DIR:-build}"
targets=()
cmake_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target)
      targets+=(--target "${2:?--target needs a name}")
      shift 2
      ;;
    *)
      cmake_args+=("$1")
      shift
      ;;
  esac
done
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Benchmarks: mesh building and frame times (Google Benchmark), then the speed of capturing the
# sample demo headless at 640x480 and at 1280x960 (frames per second and the ratio to real time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target zarvo --target zarvo_sample_demo --target mesh_geometry_bench \
  --target render_bench
build_dir="${ZARVO_BUILD_DIR:-build}"
"$build_dir/tests/content/mesh_geometry_bench"
"$build_dir/tests/app/render_bench"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for size in 640x480 1280x960; do
  echo "capture at $size:"
  SDL_AUDIODRIVER=dummy "$build_dir/zarvo" --data "$build_dir/sample" --size "$size" \
    --capture "$out/capture.mp4" 2>&1 | tail -n 1
done

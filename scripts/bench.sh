#!/usr/bin/env bash
# Benchmarks, each figure repeated: the Google Benchmark targets (mesh building, frames, the screen
# passes, the effects' processor work and frames; five repetitions, their medians), the frame
# times of every timeline entry of the sample with its screen passes and without them side by
# side, and the speed of capturing the sample headless at 640x480 and at 1280x960.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
benches=(mesh_geometry_bench render_bench post_bench clip_bench flock_bench swarm_frame_bench
  electro_bench blob_bench blob_scene_bench fractal_bench fractal_frame_bench bubble_motion_bench
  softbody_bench softbody_scene_bench
  object_reader_bench)
targets=(--target zarvo --target zarvo_sample_demo)
for b in "${benches[@]}"; do targets+=(--target "$b"); done
scripts/build.sh "${targets[@]}"
build_dir="${ZARVO_BUILD_DIR:-build}"
export SDL_AUDIODRIVER=dummy
for b in "${benches[@]}"; do
  binary="$(find "$build_dir/tests" -name "$b" -type f -executable | head -n 1)"
  if [ -z "$binary" ]; then
    echo "bench: $b was not built (Google Benchmark missing?)" >&2
    continue
  fi
  echo "== $b"
  "$binary" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E '^Benchmark|_median' || true
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "== frame times per timeline entry at 640x480 (median ms): with the screen passes, without"
"$build_dir/zarvo" --data "$build_dir/sample" --size 640x480 --benchmark --quiet >"$out/post.txt"
"$build_dir/zarvo" --data "$build_dir/sample" --size 640x480 --benchmark --quiet --no-post \
  >"$out/plain.txt"
paste "$out/post.txt" "$out/plain.txt" |
  awk 'NR == 1 { printf "%-24s %-18s %10s %10s %6s\n", "scene", "camera", "passes", "none", "ratio"; next }
       { printf "%-24s %-18s %10.3f %10.3f %6.2f\n", $1, $2, $4, $9, $4 / $9 }'
for size in 640x480 1280x960; do
  echo "== capture at $size:"
  "$build_dir/zarvo" --data "$build_dir/sample" --size "$size" --capture "$out/capture.mp4" 2>&1 |
    tail -n 1
done

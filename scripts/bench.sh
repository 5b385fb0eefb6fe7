#!/usr/bin/env bash
# Benchmarks, each figure repeated and given as a median: the Google Benchmark targets (mesh
# building, frames, the screen passes, the effects' processor work and frames; five repetitions,
# wall time), the sample's load phases to its first frame and the frame times of every timeline
# entry with its screen passes and without them side by side, next to the empty frame of the same
# runs (three runs each), and the speed of capturing the sample headless at 640x480 and at
# 1280x960 (three runs each).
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
# The median of the numbers of a blank-separated list.
awk_median='function median(list,   a, n, i, j, t) {
  n = split(list, a, " ")
  for (i = 2; i <= n; i++) {
    t = a[i] + 0
    for (j = i - 1; j >= 1 && a[j] + 0 > t; j--) a[j + 1] = a[j]
    a[j + 1] = t
  }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}'
runs=3
# Runs with and without the screen passes take turns, so a machine whose load changes weighs on
# both alike. Each run times its own empty frame (clear, finish, swap) beside the entries.
for i in $(seq "$runs"); do
  "$build_dir/zarvo" --data "$build_dir/sample" --size 640x480 --benchmark --quiet >"$out/post$i.txt"
  "$build_dir/zarvo" --data "$build_dir/sample" --size 640x480 --benchmark --quiet --no-post \
    >"$out/plain$i.txt"
done
echo "== load phases to the first frame at 640x480 (median ms of $runs runs)"
awk "$awk_median"'
  $1 == "load" { if (!($2 in ms)) order[++n] = $2; ms[$2] = ms[$2] " " $3; end[$2] = end[$2] " " $4 }
  $1 == "work" { if (!($2 in wms)) worder[++w] = $2; wms[$2] = wms[$2] " " $3; count[$2] = $4 }
  END {
    printf "%-24s %10s %10s\n", "phase", "ms", "end_ms"
    for (i = 1; i <= n; i++) printf "%-24s %10.1f %10.1f\n", order[i], median(ms[order[i]]), median(end[order[i]])
    printf "%-24s %10s %10s\n", "work inside the phases", "ms", "count"
    for (i = 1; i <= w; i++) printf "%-24s %10.1f %10d\n", worder[i], median(wms[worder[i]]), count[worder[i]]
  }' "$out"/post*.txt
echo "== empty frame (clear, finish, swap) at 640x480 (median ms of $runs runs): with the screen passes, without"
awk "$awk_median"'
  $1 == "empty" { if (FILENAME ~ /post[0-9]*\.txt$/) post = post " " $4; else plain = plain " " $4 }
  END { printf "%10.3f %10.3f\n", median(post), median(plain) }' "$out"/post*.txt "$out"/plain*.txt
echo "== frame times per timeline entry at 640x480 (median of $runs runs' medians, ms): with the" \
  "screen passes, without, their ratio; p95, submit and driver wait with the passes; each" \
  "median as a multiple of its run's empty frame"
awk "$awk_median"'
  FNR == 1 { k = 0; post = FILENAME ~ /post[0-9]*\.txt$/ }
  $1 != "entry" { next }
  {
    k++
    if (post) {
      start[k] = $2; scene[k] = $9; camera[k] = $10; if (k > n) n = k
      passes[k] = passes[k] " " $4; p95[k] = p95[k] " " $5; submit[k] = submit[k] " " $6
      wait[k] = wait[k] " " $7; xpost[k] = xpost[k] " " $8
    } else {
      if (scene[k] != "" && (scene[k] != $9 || camera[k] != $10)) mismatch = 1
      none[k] = none[k] " " $4; xnone[k] = xnone[k] " " $8
    }
  }
  END {
    if (mismatch) print "bench: the runs without the screen passes played other entries" > "/dev/stderr"
    printf "%-9s %-24s %-18s %9s %9s %6s %9s %9s %9s %8s %8s\n", "start", "scene", "camera",
      "passes", "none", "ratio", "p95", "submit", "wait", "x_empty", "x_none"
    for (i = 1; i <= n; i++) {
      a = median(passes[i]); b = median(none[i])
      printf "%-9s %-24s %-18s %9.3f %9.3f %6.2f %9.3f %9.3f %9.3f %8.2f %8.2f\n", start[i], scene[i],
        camera[i], a, b, (b > 0 ? a / b : 0), median(p95[i]), median(submit[i]), median(wait[i]),
        median(xpost[i]), median(xnone[i])
    }
  }' "$out"/post*.txt "$out"/plain*.txt
for size in 640x480 1280x960; do
  for i in $(seq "$runs"); do
    "$build_dir/zarvo" --data "$build_dir/sample" --size "$size" --capture "$out/capture.mp4" 2>&1 |
      tail -n 1
  done >"$out/capture.txt"
  echo "== capture at $size (median of $runs runs):"
  awk "$awk_median"'
    match($0, /[0-9.]+ fps/) { fps = fps " " substr($0, RSTART, RLENGTH - 4) }
    match($0, /[0-9.]+x real time/) { rt = rt " " substr($0, RSTART, RLENGTH - 11) }
    END { printf "%.1f fps, %.2fx real time\n", median(fps), median(rt) }' "$out/capture.txt"
done

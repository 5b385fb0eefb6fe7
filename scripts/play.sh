#!/usr/bin/env bash
# Installs what playing needs, builds the player and the sample demo (in build/sample; the tests
# are left to scripts/test.sh), and plays the sample demo in a window. With no display (neither
# DISPLAY nor WAYLAND_DISPLAY set) it captures the demo with its music to out/sample.mp4 instead.
# Extra arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
scripts/build.sh --target zarvo --target zarvo_sample_demo
build_dir="${ZARVO_BUILD_DIR:-build}"
sample_dir="$build_dir/sample"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  mkdir -p out
  video="$(pwd)/out/sample.mp4"  # absolute: the player works inside its data folder
  echo "No display: capturing the sample demo to out/sample.mp4 instead of playing it."
  # Nothing is heard while capturing: no sound device, so none is looked for.
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$build_dir/zarvo" --data "$sample_dir" \
    --capture "$video" "$@"
  echo "The video of the sample demo is in $video"
else
  exec "$build_dir/zarvo" --data "$sample_dir" --windowed "$@"
fi

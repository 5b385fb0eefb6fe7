#!/usr/bin/env bash
# Makes the contact sheet of the sample demo that the README opens with: frames at evenly spaced
# times (the middle of each of COUNT equal parts of the demo), rendered headless, in a grid of
# COLUMNS, written to docs/contact-sheet.jpg (or the file given). Run it when the sample changes:
#   scripts/contact-sheet.sh [OUT] [COUNT] [COLUMNS]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/contact-sheet.jpg}"
count="${2:-20}"
columns="${3:-5}"
scripts/install-deps.sh play
scripts/build.sh --target zarvo --target zarvo-tool --target zarvo_sample_demo
build_dir="${ZARVO_BUILD_DIR:-build}"
sample_dir="$build_dir/sample"
duration="$("$build_dir/zarvo-tool" inspect "$sample_dir/demo.dat" Demo/Skrypt.txt |
  sed -n 's/.*"duration":"\([0-9]*\):\([0-9]*\):\([0-9]*\)".*/\1 \2 \3/p')"
read -r minutes seconds millis <<<"$duration"
length=$((10#$minutes * 60000 + 10#$seconds * 1000 + 10#$millis))
times=""
for ((i = 0; i < count; ++i)); do
  t=$(((2 * i + 1) * length / (2 * count)))
  times+="${times:+,}$((t / 60000)):$((t / 1000 % 60)):$((t % 1000))"
done
frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
SDL_AUDIODRIVER=dummy "$build_dir/zarvo" --data "$sample_dir" --size 256x192 --quiet \
  --frame "$times" --out "$frames/f%03d.png"
mkdir -p "$(dirname "$out")"
"$build_dir/zarvo-tool" montage "$out" "$columns" "$frames"/f*.png
echo "The contact sheet of $count frames is in $out"

#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and play. Idempotent: installs
# only what is missing, and refreshes the package lists at most once per run.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  # window, context, events, audio
  libsdl2-dev libsdl2-mixer-dev
  # OpenGL through Mesa, with its EGL and GLX bindings
  libgl-dev libegl-dev libglx-dev libgl1-mesa-dri libegl-mesa0
  # images and the archive's compression
  libpng-dev libjpeg62-turbo-dev zlib1g-dev
  # dialogs
  libimgui-dev
  # tests and benchmarks; clang builds the fuzz targets; assimp and PIL are the independent
  # readers the object and image tests compare with
  googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev assimp-utils python3-pil
  # capture, the sample demo's music, headless window tests (xdotool types into them)
  ffmpeg lame xvfb xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

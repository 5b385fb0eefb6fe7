#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages the project needs: with "play", those that building and
# playing need; with no argument, also those of the tests; with "bench", also those that only
# the benchmarks compare with. Idempotent: installs only what is missing. Needs root or sudo;
# without either it says what to run as root and stops.
# Usage: scripts/install-deps.sh [play|bench]
set -euo pipefail
cd "$(dirname "$0")/.."

play=(
  # build
  build-essential cmake pkg-config
  # window, context, events, audio
  libsdl2-dev libsdl2-mixer-dev
  # OpenGL through Mesa (libOpenGL, GLX and EGL, as CMake's GLVND lookup wants them)
  libgl-dev libopengl-dev libegl-dev libglx-dev libgl1-mesa-dri libegl-mesa0
  # images and the archive's compression
  libpng-dev libjpeg-dev zlib1g-dev
  # dialogs
  libimgui-dev
  # the sample demo's music, and capturing when there is no display
  lame ffmpeg
)
tests=(
  clang-format
  # tests and benchmarks; clang builds the fuzz targets (its fuzzer runtime is found below);
  # assimp and PIL are the independent readers the object and image tests compare with
  googletest libgtest-dev libbenchmark-dev clang assimp-utils python3-pil
  # headless window tests (xdotool types into them)
  xvfb xdotool
)
bench=(
  # assimp's library and headers: object_reader_bench times its import against our reader
  libassimp-dev
)

case "${1:-}" in
  play) packages=("${play[@]}") ;;
  "") packages=("${play[@]}" "${tests[@]}") ;;
  bench) packages=("${play[@]}" "${tests[@]}" "${bench[@]}") ;;
  *)
    echo "usage: $0 [play|bench]" >&2
    exit 2
    ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Root runs apt-get itself, anyone else through sudo; with neither there is nothing to run it with,
# so say what to run as root. Arguments: the packages, for that message.
root_prefix=()
become_root() {
  if [ "$(id -u)" -eq 0 ]; then
    root_prefix=()
  elif command -v sudo >/dev/null; then
    root_prefix=(sudo)
  else
    echo "install-deps: these packages are missing, and installing them needs root (no sudo here):" >&2
    echo "  $*" >&2
    echo "Run as root, then run this command again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends $*" >&2
    exit 1
  fi
}

# A machine that has just booted often runs its own package updates: wait for apt's locks rather
# than fail at once. apt-get install waits by itself (DPkg::Lock::Timeout); update does not, so
# it is tried again while the lock is what stops it.
apt_options=(-o DPkg::Lock::Timeout=600)
updated=""
apt_update() {
  local log waited=0
  log="$(mktemp)"
  while ! "${root_prefix[@]}" apt-get "${apt_options[@]}" update -qq 2>"$log"; do
    if ! grep -q "lock" "$log" || [ "$waited" -ge 600 ]; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "install-deps: waiting for another program to release apt's lock" >&2
    sleep 5
    waited=$((waited + 5))
  done
  cat "$log" >&2
  rm -f "$log"
}
apt_install() {
  become_root "$@"
  echo "install-deps: installing $*"
  if [ -z "$updated" ]; then
    apt_update
    updated=1
  fi
  "${root_prefix[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

# libFuzzer's runtime belongs to one clang version: Debian packages it as libclang-rt-N-dev, some
# Ubuntu releases inside libclang-common-N-dev. Take the one of the clang that is installed.
if [ "${1:-}" != play ] && command -v clang >/dev/null && ! scripts/fuzzer-runtime.sh; then
  major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  runtime="libclang-rt-${major}-dev"
  if [ -n "$major" ] && apt-cache show "$runtime" >/dev/null 2>&1 && ! installed "$runtime"; then
    apt_install "$runtime"
  fi
  scripts/fuzzer-runtime.sh || echo "install-deps: clang $major has no fuzzer runtime here;" \
    "scripts/test.sh will skip the fuzz runs" >&2
fi

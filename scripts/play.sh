#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo. With no display it runs offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="$(pwd)/${ZARVO_BUILD_DIR:-build}"
exec "$build_dir/zarvo" "$@"

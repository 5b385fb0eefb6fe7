#!/usr/bin/env bash
# Succeeds when clang++ can build a libFuzzer target with the sanitizers of the fuzz build, that
# is when the fuzzer runtime of the installed clang is there.
set -euo pipefail
command -v clang++ >/dev/null || exit 1
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$dir/probe.cpp"
clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1

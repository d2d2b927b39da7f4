#!/usr/bin/env bash
# Sets up, builds and runs every test. With VX_SANITIZE=1 the tests run on the ASan + UBSan build.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
if [ "${VX_SANITIZE:-0}" = "1" ]; then
  scripts/setup.sh --sanitize
  build_dir=build-sanitize
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
else
  scripts/setup.sh
  build_dir=build
fi
export VX_ASSETS="$root/assets"
export SDL_VIDEODRIVER=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 300

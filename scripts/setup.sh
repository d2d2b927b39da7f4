#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [--sanitize | --fuzz]
#   build folder: build/; build-sanitize/ with --sanitize; build-fuzz/ with --fuzz (clang, the modules
#   and the libFuzzer harnesses of fuzz/ only)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libstb-dev libgl1-mesa-dri libegl-dev libegl-mesa0 libgles2 xvfb xauth
  libbullet-dev librecast-dev nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libglm-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core)
# Fuzzing campaigns need clang and libFuzzer; the tests replay the corpora on the ordinary compiler.
[ "${1:-}" != "--fuzz" ] || packages+=(clang libfuzzer-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

build_dir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
targets=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  # Light optimisation and line tables only: a third less compile time on a small CI machine, the
  # same findings, and stack traces that still name file and line.
  cmake_args+=(-DVX_SANITIZE=ON -DVX_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
elif [ "${1:-}" = "--fuzz" ]; then
  build_dir=build-fuzz
  cmake_args+=(-DVX_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  # A replay-only build (CI) may trade the fuzzers' speed for a shorter compile, e.g. "-O0 -g0".
  [ -z "${VX_FUZZ_FLAGS:-}" ] || cmake_args+=("-DVX_FUZZ_FLAGS=$VX_FUZZ_FLAGS")
  targets=(--target vx_fuzzers)
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" "${cmake_args[@]}" >&2
fi
cmake --build "$build_dir" -j "${VX_BUILD_JOBS:-$(nproc)}" "${targets[@]}" >&2

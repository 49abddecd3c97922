#!/usr/bin/env bash
# Builds for arm64, with Debian's cross compiler, everything whose dependencies it can reach without Qt: the platform
# modules but the Qt ones, talvodata, catalogcache, talvodesk's core, the watcher's core, the tools and their tests
# (the benchmarks' main needs Qt). Fails on any warning. Then runs talvodata's tests under qemu-user.
# Usage: scripts/arm64-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
talvo_install_arm64_dependencies

build=build/arm64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
    -DTALVO_WITH_QT=OFF -DTALVO_BUILD_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j "$(nproc)"
echo "arm64: $(grep -c '"file":' "$build/compile_commands.json") sources compiled"
TALVO_SOURCE_DIR="$PWD" qemu-aarch64 "$build/bin/talvodata_tests" --gtest_brief=1

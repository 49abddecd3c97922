#!/usr/bin/env bash
# Builds everything with Clang as a Release (its fuzz entries and lock analysis included) and runs the test suite on
# that build. With --werror a warning fails the build, as in CI; a user's build is left to warn.
# Usage: scripts/clang-build.sh [--werror]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/clang
werror=OFF
if [ "${1:-}" = --werror ]; then
    werror=ON
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

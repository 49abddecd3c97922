#!/usr/bin/env bash
# Builds a Release with GCC, the tests and benchmarks included, and fails on any warning. Warnings are errors in
# this build only: a user's build with another compiler still builds.
# Usage: scripts/release-warnings.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release-warnings
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j "$(nproc)"

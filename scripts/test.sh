#!/usr/bin/env bash
# Builds everything with the sanitizers and runs the whole test suite, then builds and runs the
# same suite in a Release build: optimised code must meet the tests as well (an address
# compared after a free, or memory read before it is set, passes under the sanitizers' allocator
# by luck only).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DGRV_SANITIZE=ON
cmake --build build/test -j"$jobs"
(cd build/test && ctest --output-on-failure -j"$jobs" --timeout 600)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs" --timeout 600)

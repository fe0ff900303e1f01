#!/usr/bin/env bash
# Builds the game and runs it on the sample store. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGRV_TESTS=OFF
cmake --build build/release -j"$(nproc)"
exec build/release/bin/grovia "$@"

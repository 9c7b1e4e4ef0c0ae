#!/usr/bin/env bash
# Draws the README's pictures of the screens anew into docs/screens, from the program's own
# screen model on the simulated radio (tools/screens).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build/screens -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/screens -j "$(nproc)" --target rv2150qz-screens
mkdir -p docs/screens
build/screens/tools/rv2150qz-screens docs/screens

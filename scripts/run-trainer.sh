#!/usr/bin/env bash
# Builds the program and starts the trainer: the real program with the simulated radio. Its
# arguments go to the trainer (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target rv2150qz-trainer rv2150qz
# The restore item reads its defaults file from the working directory.
cd data
exec ../build/release/src/main/rv2150qz-trainer "$@"

#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zendrilo_install_missing
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENDRILO_TESTS=OFF -DZENDRILO_BENCH=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/app/Zendrilo

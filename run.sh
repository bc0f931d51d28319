#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: a host program that loads
# liborvex_ctp.so and drives it through its operation table.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
./build/bin/hello_host ./build/bin/liborvex_ctp.so

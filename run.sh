#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated trading front unless one already listens
# on 127.0.0.1:40001, and opens the desktop client. Without a display it says so, runs a whole
# trading session through liborvex_ctp.so with the example host instead, and renders the
# client's windows to build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"

front_pid=""
cleanup() { if [ -n "$front_pid" ]; then kill "$front_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

if ! (exec 3<>/dev/tcp/127.0.0.1/40001) 2>/dev/null; then
  echo "Starting the simulated trading front (state in ./simfront-data, log in ./simfront-data/simfront.log)"
  ./build/bin/orvex_simfront --data ./simfront-data > ./simfront.out 2>&1 &
  front_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^listening tcp://127.0.0.1:40001' ./simfront.out 2>/dev/null && break
    sleep 0.1
  done
  cat ./simfront.out
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the client: log in as 100001 with the demo password orvex-sim-2026"
  ./build/bin/orvex_demo
  exit 0
fi

echo "No display: running the scripted trading session instead of the client window."
python3 examples/trading_session.py --library build/bin/liborvex_ctp.so --front tcp://127.0.0.1:10130 \
  --workdir ./session-data
./scripts/client-screenshots.sh build

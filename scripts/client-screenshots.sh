#!/usr/bin/env bash
# Renders the client's login window, every main page and every trading tab to PNG files, from a
# scripted session against a simulated front of its own (offscreen, with the installed CJK fonts).
#   scripts/client-screenshots.sh [BUILD_DIR]   (default build; PNGs in BUILD_DIR/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin="$build/bin"
out="$build/screenshots"
work=$(mktemp -d)
front_pid=""
cleanup() {
  if [ -n "$front_pid" ]; then kill "$front_pid" 2>/dev/null || true; wait "$front_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/orvex_simfront" --data "$work/front" --listen 127.0.0.1:0 --demo-password orvex-sim-2026 \
  --kdf-iterations 2000 --tick-ms 200 > "$work/front.out" 2>&1 &
front_pid=$!
for _ in $(seq 1 300); do
  grep -q '^listening tcp://' "$work/front.out" 2>/dev/null && break
  sleep 0.1
done
front=$(grep -m1 -o 'tcp://[0-9.:]*' "$work/front.out") || { cat "$work/front.out"; exit 1; }

rm -rf "$out"
mkdir -p "$out" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/run}"
QT_QPA_PLATFORM=offscreen timeout 300 "$bin/orvex_demo_tour" --front "$front" --password orvex-sim-2026 \
  --out "$out" --workdir "$work/client"
echo "screenshots in $out"

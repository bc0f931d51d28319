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
. scripts/own-front.sh "$bin/orvex_simfront" "$work" --tick-ms 200

rm -rf "$out"
mkdir -p "$out" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/run}"
QT_QPA_PLATFORM=offscreen timeout 300 "$bin/orvex_demo_tour" --front "$front" --password orvex-sim-2026 \
  --out "$out" --workdir "$work/client" --simfront "$bin/orvex_simfront" --front-data "$work/front"
echo "screenshots in $out"

#!/usr/bin/env bash
# The C example host's whole session twice, each against a simulated front of its own started
# alike: on Linux with liborvex_ctp.so, and as trading_session.exe with orvex_ctp.dll under Wine
# (data folder given as "Z:\...\data\"). Then compares what both saw and wrote.
#   run_wine_session_test.sh SIMFRONT LINUX_HOST LINUX_LIBRARY WINE_RUN PREFIX WINDOWS_HOST WINDOWS_LIBRARY
set -euo pipefail
simfront=$1 linux_host=$2 linux_library=$3 wine_run=$4 prefix=$5 windows_host=$6 windows_library=$7
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# session NAME COMMAND...: FRONT in the command becomes the front's address; the host runs in
# $out/NAME (its trade log lands there) with its flow and data folders in $out/NAME/w.
session() {
  local name=$1
  shift
  mkdir -p "$out/$name/w" "$out/$name-front"
  (
    # No random walk: both fronts quote the same prices, so both sessions send the same orders.
    . "$here/../scripts/own-front.sh" "$simfront" "$out/$name-front" --tick-ms 0
    args=()
    for a in "$@"; do args+=("${a//FRONT/$front}"); done
    cd "$out/$name"
    start=$(date +%s%N)
    status=0
    timeout 150 "${args[@]}" > host.out 2> host.err || status=$?
    echo $(( ($(date +%s%N) - start) / 1000000 )) > wall.ms
    if [ "$status" -ne 0 ]; then
      echo "== $name session failed ($status)"; cat host.out host.err; exit 1
    fi
  )
}

session linux "$linux_host" "$linux_library" FRONT orvex-sim-2026 rb "$out/linux/w"
session wine "$wine_run" "$prefix" "$windows_host" "$(windows_path "$windows_library")" FRONT orvex-sim-2026 rb \
  "$(windows_path "$out/wine/w")"
# ORVEX_KEEP=DIR keeps both runs there when they differ.
python3 "$here/compare_sessions.py" "$out/linux" "$out/wine" || { [ -n "${ORVEX_KEEP:-}" ] && cp -r "$out" "$ORVEX_KEEP"; exit 1; }

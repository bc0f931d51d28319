#!/usr/bin/env bash
# Runs an example host against a simulated front of its own (port chosen by the system, data in a
# temporary folder) and checks that it went through the whole session.
#   run_examples_test.sh SIMFRONT HOST-COMMAND...   (FRONT is replaced by the front's address)
set -euo pipefail
simfront=$1
shift
work=$(mktemp -d)
front_pid=""
cleanup() {
  if [ -n "$front_pid" ]; then kill "$front_pid" 2>/dev/null || true; wait "$front_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$simfront" --data "$work/front" --listen 127.0.0.1:0 --demo-password orvex-sim-2026 --kdf-iterations 2000 \
  > "$work/front.out" 2>&1 &
front_pid=$!
for _ in $(seq 1 300); do
  grep -q '^listening tcp://' "$work/front.out" 2>/dev/null && break
  sleep 0.1
done
front=$(grep -m1 -o 'tcp://[0-9.:]*' "$work/front.out") || { cat "$work/front.out"; exit 1; }

args=()
for a in "$@"; do args+=("${a//FRONT/$front}"); done
(cd "$work" && timeout 120 "${args[@]}") > "$work/host.out" 2>&1 || { cat "$work/host.out"; exit 1; }
cat "$work/host.out"
grep -q '^\[97103\]' "$work/host.out"   # logged in
grep -q '^\[97203\]' "$work/host.out"   # account answered
grep -q '^\[97304\]' "$work/host.out"   # quote answered
grep -q '^\[97109\]' "$work/host.out"   # logged out
grep -q '^session done' "$work/host.out"

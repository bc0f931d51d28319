#!/usr/bin/env bash
# Runs an example host against a simulated front of its own (port chosen by the system, data in a
# temporary folder) and checks that it went through the whole session.
#   run_examples_test.sh SIMFRONT HOST-COMMAND...   (FRONT is replaced by the front's address)
set -euo pipefail
simfront=$1
shift
work=$(mktemp -d)
. "$(dirname "$0")/../scripts/own-front.sh" "$simfront" "$work"

args=()
for a in "$@"; do args+=("${a//FRONT/$front}"); done
(cd "$work" && timeout 120 "${args[@]}") > "$work/host.out" 2>&1 || { cat "$work/host.out"; exit 1; }
cat "$work/host.out"
grep -q '^\[97103\]' "$work/host.out"   # logged in
grep -q '^\[97203\]' "$work/host.out"   # account answered
grep -q '^\[97304\]' "$work/host.out"   # quote answered
grep -q '^\[97109\]' "$work/host.out"   # logged out
grep -q '^session done' "$work/host.out"

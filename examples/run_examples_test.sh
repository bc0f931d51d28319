#!/usr/bin/env bash
# Runs an example host against a simulated front of its own (port chosen by the system, data in a
# temporary folder) and checks that it went through the whole session.
#   run_examples_test.sh [--expect "CODE..."] SIMFRONT HOST-COMMAND...   (FRONT is replaced by the
#   front's address; the host's output must hold a line for each notification code expected,
#   by default login, account, quote and logout)
set -euo pipefail
expect="97103 97203 97304 97109"
if [ "$1" = "--expect" ]; then expect=$2; shift 2; fi
simfront=$1
shift
work=$(mktemp -d)
. "$(dirname "$0")/../scripts/own-front.sh" "$simfront" "$work"

args=()
for a in "$@"; do args+=("${a//FRONT/$front}"); done
(cd "$work" && timeout 120 "${args[@]}") > "$work/host.out" 2>&1 || { cat "$work/host.out"; exit 1; }
cat "$work/host.out"
for code in $expect; do grep -q "^\[$code\]" "$work/host.out"; done
grep -q '^session done' "$work/host.out"

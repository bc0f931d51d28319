#!/usr/bin/env bash
# The front's systemd unit as installed, checked without a running systemd: `systemd-analyze
# verify` finds nothing to say (an unknown key or a missing program is only a warning there), and
# the offline security review keeps the exposure within what the hardening gave it (2.0 of 10).
#   service_unit_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" --component simfront > /dev/null
unit="$work/prefix/lib/systemd/system/orvex-simfront.service"
[ -f "$unit" ] || fail "no unit installed"
grep -qxF "ExecStart=$work/prefix/bin/orvex_simfront --data %S/orvex-simfront \$ORVEX_SIMFRONT_OPTIONS" "$unit" ||
  fail "ExecStart does not name the installed front"
grep -qxF "EnvironmentFile=-$work/prefix/etc/orvex/simfront.conf" "$unit" || fail "EnvironmentFile is not the installed settings"
[ -f "$work/prefix/etc/orvex/simfront.conf" ] || fail "no settings file installed"

said=$(cd "$work" && systemd-analyze verify --man=no "$unit" 2>&1) || fail "systemd-analyze verify: $said"
[ -z "$said" ] || fail "systemd-analyze verify: $said"
(cd "$work" && systemd-analyze security --offline=yes --threshold=20 "$unit") > "$work/security.txt" ||
  { cat "$work/security.txt"; fail "the unit's exposure is over 2.0"; }
tail -1 "$work/security.txt"

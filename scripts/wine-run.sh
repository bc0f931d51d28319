#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX (made on first use), headless and bounded
# in time (ORVEX_WINE_TIMEOUT seconds, default 300).
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
#   wine-run.sh PREFIX --init     makes the prefix (the first start takes up to a minute)
#   wine-run.sh PREFIX --stop     ends the prefix's wineserver
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY              # no window: a message box returns at once
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
if [ "${1:-}" = --stop ]; then
  # A server already gone (it ends 30 s after its last program) leaves nothing to stop.
  rc=0; timeout 60 "$server" -k || rc=$?
  [ "$rc" -ne 124 ] || { echo "wineserver -k did not end within 60 s" >&2; exit 1; }
  exit 0
fi
# The prefix's server, started here without our output: one that a program started itself would
# hold the caller's pipes open (ctest waits for them) for as long as it lives. It stays 30 s
# after its last program; one already running keeps going.
timeout 60 "$server" -p30 < /dev/null > /dev/null 2>&1 || true
if [ "${1:-}" = --init ]; then
  exec timeout 180 "$wine" wineboot --init
fi
exec timeout "${ORVEX_WINE_TIMEOUT:-300}" "$wine" "$@"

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
case "${1:-}" in
  --init) exec timeout 180 "$wine" wineboot --init ;;
  --stop) exec timeout 60 "$server" -k ;;
esac
exec timeout "${ORVEX_WINE_TIMEOUT:-300}" "$wine" "$@"

#!/usr/bin/env bash
# Installs the build to a fresh prefix and uses it as a developer would: builds the example hosts
# from the installed sources with pkg-config and with find_package, and runs them, the installed
# Python package and the installed front together. Nothing installed may point into the build.
#   install_tree_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- nothing refers to the build tree, binaries find their libraries through $ORIGIN ----------
# (The debugging data of binaries may name their sources: only what the loader reads counts.)
while IFS= read -r -d '' f; do
  if readelf -h "$f" > /dev/null 2>&1; then
    runpath=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
    case "$runpath" in
      '' | '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "$f has the search path $runpath" ;;
    esac
  elif grep -qF "$build" "$f"; then
    fail "$f names the build folder"
  fi
done < <(find "$prefix" -type f -print0)

pcfile=$(find "$prefix" -name orvex_ctp.pc)
[ -n "$pcfile" ] || fail "no orvex_ctp.pc installed"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pcfile")
libdir=$(pkg-config --variable=libdir orvex_ctp)
[ "$(pkg-config --variable=prefix orvex_ctp)" = "$prefix" ] || fail "orvex_ctp.pc names another prefix"
library="$libdir/liborvex_ctp.so.2"
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = liborvex_ctp.so.2 ] || fail "SONAME of the library is '$soname'"
real=$(basename "$(readlink -f "$library")")
[ "$(readlink "$libdir/liborvex_ctp.so")" = liborvex_ctp.so.2 ] || fail "liborvex_ctp.so does not link to .so.2"
sdk=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(libthosttraderapi_se[^]]*\)\]/\1/p')
[ -f "$libdir/$sdk" ] || fail "the library needs $sdk, which is not installed beside it"

examples="$prefix/share/doc/orvex/examples"
simfront="$prefix/bin/orvex_simfront"
session_test="$source_dir/examples/run_examples_test.sh"

# ---- pkg-config ---------------------------------------------------------------------------------
mkdir "$work/pc"
# shellcheck disable=SC2046  # the flags are words
cc -Wall -Werror -o "$work/pc/trading_session" "$examples/trading_session.c" $(pkg-config --cflags --libs orvex_ctp) \
  -ldl -pthread
# shellcheck disable=SC2046
cc -Wall -Werror -o "$work/pc/hello_host" "$examples/hello_host.c" $(pkg-config --cflags --libs orvex_ctp) -ldl
"$session_test" "$simfront" "$work/pc/trading_session" "$library" FRONT orvex-sim-2026

# The file's version is the one the library reports.
version=$("$work/pc/hello_host" "$library" | sed -n 's/^orvex_ctp library version: V\([0-9.]*\) .*/\1/p')
[ "$real" = "liborvex_ctp.so.$version" ] || fail "the library reports version '$version' from $real"

# ---- the SDK stand-in (orvex::thosttraderapi_se), for CTP programs of one's own ----------------
mkdir "$work/sdk"
printf '#include "ThostFtdcTraderApi.h"\n#include <cstdio>\nint main() { std::puts(CThostFtdcTraderApi::GetApiVersion()); }\n' \
  > "$work/sdk/sdk_version.cpp"
printf 'cmake_minimum_required(VERSION 3.16)\nproject(sdk_version CXX)\nfind_package(orvex_ctp 2 REQUIRED)
add_executable(sdk_version sdk_version.cpp)\ntarget_link_libraries(sdk_version PRIVATE orvex::thosttraderapi_se)\n' \
  > "$work/sdk/CMakeLists.txt"
cmake -S "$work/sdk" -B "$work/sdk/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > "$work/sdk.log" &&
  cmake --build "$work/sdk/build" >> "$work/sdk.log" || { cat "$work/sdk.log"; fail "building against orvex::thosttraderapi_se"; }
sdk_version=$("$work/sdk/build/sdk_version" | sed -n 's/^v\([0-9.]*\)_.*/\1/p')
[ "$(basename "$(readlink -f "$libdir/$sdk")")" = "libthosttraderapi_se.so.$sdk_version" ] ||
  fail "the SDK library reports version '$sdk_version' from $(readlink -f "$libdir/$sdk")"

# ---- find_package -------------------------------------------------------------------------------
cmake -S "$examples" -B "$work/cm" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Werror" \
  > "$work/cm.log" || { cat "$work/cm.log"; fail "configuring the examples"; }
cmake --build "$work/cm" > "$work/cm-build.log" || { cat "$work/cm-build.log"; fail "building the examples"; }
found=$(cat "$work/cm/library.txt")
[ "$(readlink -f "$found")" = "$(readlink -f "$library")" ] || fail "orvex::ctp is $found"
"$session_test" "$simfront" "$work/cm/trading_session" "$found" FRONT orvex-sim-2026
# An older major version asked for is refused (the slots of 2 are not those of 1).
printf 'find_package(orvex_ctp %s CONFIG QUIET PATHS "%s" NO_DEFAULT_PATH)\nif(orvex_ctp_FOUND)\n  message(FATAL_ERROR)\nendif()\n' \
  1 "$prefix" > "$work/major.cmake"
cmake -P "$work/major.cmake" || fail "find_package(orvex_ctp 1) accepted version $version (an older major asked for)"

# ---- the installed Python package, with the installed library ---------------------------------
python_dir="$prefix/lib/python3/dist-packages"
for f in $(cd "$source_dir/python" && find orvex -type f ! -path '*__pycache__*' ! -name '*.pyc'); do
  [ -f "$python_dir/$f" ] || fail "the installed Python package lacks $f"
done
PYTHONPATH="$python_dir" /usr/bin/python3 -c '
import orvex, sys
assert orvex.__file__.startswith(sys.argv[1]), orvex.__file__
assert orvex.__version__ == sys.argv[2], f"orvex {orvex.__version__} beside library {sys.argv[2]}"' \
  "$python_dir" "$version" || fail "python3 imports another orvex, or one of another version"
PYTHONPATH="$python_dir" "$session_test" "$simfront" /usr/bin/python3 "$examples/trading_session.py" --library "$library" --front FRONT \
  --password orvex-sim-2026 --workdir session-data
echo "installed tree: pkg-config and find_package builds and the Python package ran sessions"

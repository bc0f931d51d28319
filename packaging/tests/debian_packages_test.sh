#!/usr/bin/env bash
# Makes the .deb packages of a build, has lintian check them (no error allowed), unpacks them
# into a throwaway root and runs from there what a user of the packages would: the front, a C
# host built against the -dev package, the Python package (finding the library by its SONAME)
# and the client's start.
#   debian_packages_test.sh BUILD-DIR [OUTPUT-DIR]   (the packages are kept in OUTPUT-DIR)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${2:-$work/debs}
mkdir -p "$out"
out=$(cd "$out" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
mv "$work/cpack"/*.deb "$out/"
packages=(liborvex-ctp2 liborvex-ctp-dev orvex-simfront python3-orvex)
if [ -x "$build/bin/orvex_demo" ]; then packages+=(orvex-demo); fi
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$out/${p}"_*.deb 2> /dev/null) || fail "no package $p"
  debs+=("$deb")
done

# lintian runs as root here in CI; what it finds is printed, its errors fail the test.
status=0
lintian --no-cfg --fail-on error "${debs[@]}" > "$work/lintian.txt" 2>&1 || status=$?
grep -v "running with root privileges" "$work/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian found errors"

# Our packages depend on each other by exact version; the rest are the system's.
for deb in "${debs[@]}"; do
  for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -n 's/^ *\(liborvex[^ ]*\|orvex[^ ]*\|python3-orvex\) .*/\1/p'); do
    printf '%s\n' "${packages[@]}" | grep -qxF "$dep" || fail "$(basename "$deb") depends on $dep, which is not built"
  done
done
[ "$(dpkg-deb -f "$out"/python3-orvex_*.deb Architecture)" = all ] || fail "python3-orvex is not Architecture: all"

root="$work/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
# /usr/lib/<multiarch> when the build was configured for the prefix /usr, else /usr/lib.
library=$(find "$root/usr/lib" -maxdepth 2 -name liborvex_ctp.so.2)
[ -n "$library" ] || fail "the library package has no liborvex_ctp.so.2 in /usr/lib"
libdir=$(dirname "$library")
simfront="$root/usr/bin/orvex_simfront"
examples="$root/usr/share/doc/orvex/examples"
session_test="$source_dir/examples/run_examples_test.sh"

# The unit names the packaged front and settings.
unit="$root/usr/lib/systemd/system/orvex-simfront.service"
for path in $(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p; s/^EnvironmentFile=-\?\(.*\)/\1/p' "$unit"); do
  [ -e "$root$path" ] || fail "the unit names $path, which no package installs"
done

# A C host built against the -dev package (its pkg-config file, with the root as sysroot).
export PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$libdir/pkgconfig"
# shellcheck disable=SC2046  # the flags are words
cc -Wall -Werror -o "$work/trading_session" "$examples/trading_session.c" $(pkg-config --cflags --libs orvex_ctp) \
  -ldl -pthread
"$session_test" "$simfront" "$work/trading_session" "$library" FRONT orvex-sim-2026

# Python: the package from the root, the library found on the search path by its SONAME.
export PYTHONPATH="$root/usr/lib/python3/dist-packages" LD_LIBRARY_PATH="$libdir"
unset ORVEX_LIBRARY
(cd "$work" && /usr/bin/python3 -c "import orvex; print('orvex', orvex.__version__, 'from', orvex.__file__)")
"$session_test" "$simfront" /usr/bin/python3 "$examples/trading_session.py" --front FRONT --password orvex-sim-2026 \
  --workdir session-data
unset LD_LIBRARY_PATH PYTHONPATH

# The client: bin/orvex_demo reaches the program, whose folder reaches the packaged library.
if [ -x "$build/bin/orvex_demo" ]; then
  [ "$(readlink -f "$libdir/orvex_demo/liborvex_ctp.so")" = "$(readlink -f "$library")" ] ||
    fail "the client's folder does not link to the packaged library"
  QT_QPA_PLATFORM=offscreen timeout 60 "$root/usr/bin/orvex_demo" --help > "$work/demo.txt" 2>&1 ||
    { cat "$work/demo.txt"; fail "orvex_demo --help from the root"; }
  grep -q -- "--workdir" "$work/demo.txt" || fail "orvex_demo --help printed no usage"
fi
echo "packages: ${packages[*]} lintian-clean of errors, and ran from a throwaway root"

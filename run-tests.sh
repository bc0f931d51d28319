#!/usr/bin/env bash
# Installs what is missing, builds everything twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test of both builds (among them python_package, the
# Python package's pytest suite, which ctest runs under /usr/bin/python3); cross-builds the library,
# the SDK stand-in, the C examples and the library's front-less tests for Windows and runs them
# under Wine (with the C example's session against the plain build's front); builds the Release
# configuration and makes and checks its .deb packages; runs each fuzz target for a bounded time
# from its committed corpus. Warnings are errors here (ORVEX_WERROR), where the compiler is the
# one we know.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== plain build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Windows build (MinGW-w64), tested under Wine"
cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVEX_WERROR=ON -DORVEX_LINUX_BIN="$PWD/build/bin"
cmake --build build-mingw -j"$jobs"
ctest --test-dir build-mingw --output-on-failure -j"$jobs"

echo "== client screenshots"
./scripts/client-screenshots.sh build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_BUILD_BENCH=OFF -DORVEX_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== release build and its Debian packages (in build-release/packages)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_WERROR=ON -DORVEX_BUILD_TESTS=OFF \
  -DORVEX_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-release -j"$jobs"
./packaging/tests/debian_packages_test.sh build-release build-release/packages

echo "== fuzzing (${ORVEX_FUZZ_SECONDS:=30} s a target)"
cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$jobs"
for target in wire record settlement; do
  found=$(mktemp -d)  # new inputs go here; the committed corpus is only read
  build-fuzz/${target}_fuzz -max_total_time="$ORVEX_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$found" "fuzz/corpus/$target"
  rm -rf "$found"
done

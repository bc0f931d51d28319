#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libssl-dev python3
  # the Python package's tests, and venvs for its wheel's
  python3-pytest python3-venv
  # the Debian packages (dpkg-shlibdeps, lintian) and the service unit's check (systemd-analyze)
  dpkg-dev lintian systemd
  # the Python package's type check (mypy --strict over the package and the examples) and the numpy and pandas it serves
  python3-mypy python3-numpy python3-pandas
  # the desktop client: Qt 6 Widgets, the secret store for saved passwords, the CJK fonts it draws with
  qt6-base-dev libgl-dev qtkeychain-qt6-dev libsecret-1-0 fonts-noto-cjk
  # Qt's own texts (是/否/取消 in the standard boxes) in Chinese
  qt6-translations-l10n
  # a secret service and a session bus for the client's tests
  gnome-keyring dbus
  # the fuzz targets: clang with libFuzzer
  clang libclang-rt-14-dev
  # the Windows build (MinGW-w64, POSIX threads) and Wine to test it
  g++-mingw-w64-x86-64-posix wine64)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the trainer need, when any is missing.
set -euo pipefail

packages=(cmake g++ make libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux clang
          libclang-rt-dev clang-format libcli11-dev libudev-dev scdoc dpkg-dev file lintian
          libinih-dev pkgconf python3-pyvisa-py nlohmann-json3-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"

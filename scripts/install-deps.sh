#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any is missing.
#   install-deps.sh          what building and running the programs needs
#   install-deps.sh --tests  that, and what the tests, the checks and the CI need on top
# To add a package, add it to the list of the task that first needs it.
set -euo pipefail

build_packages=(cmake g++ make pkgconf libncurses-dev libcli11-dev libudev-dev libinih-dev
                nlohmann-json3-dev liblxi-dev libtirpc-dev rpcsvc-proto)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev clang-format
               tmux scdoc dpkg-dev file lintian man-db python3-pyvisa-py locales
               chromium-headless-shell poppler-utils lxi-tools rpcbind iproute2)

packages=("${build_packages[@]}")
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: install-deps.sh [--tests]" >&2; exit 2 ;;
esac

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
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Checks what a built tree installs and packages: `cmake --install` into a temporary prefix puts
# every file in place, and the Debian package made by CPack lists the programs and the manual
# page, runs from a temporary root and passes lintian.
# Usage: scripts/check-package.sh BUILD_DIR (a configured and built tree).
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

echo "-- cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/rv2150qz bin/rv2150qz-trainer share/man/man1/rv2150qz.1.gz \
  share/man/man1/rv2150qz-trainer.1.gz share/rv2150qz/INI2150Q.DAT \
  share/doc/rv2150qz/README.md share/doc/rv2150qz/changelog.gz share/doc/rv2150qz/copyright; do
  [ -e "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done
# The trainer's page is the program's page under the trainer's name.
[ "$(readlink "$work/prefix/share/man/man1/rv2150qz-trainer.1.gz")" = rv2150qz.1.gz ] ||
  fail "rv2150qz-trainer.1.gz does not lead to rv2150qz.1.gz"

echo "-- cpack -G DEB"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(find "$work/package" -maxdepth 1 -name "rv2150qz_${version}_*.deb")
[ -n "$deb" ] || fail "cpack made no rv2150qz_${version}_*.deb"
echo "$(basename "$deb")"

contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/rv2150qz ./usr/bin/rv2150qz-trainer ./usr/share/man/man1/rv2150qz.1.gz \
  ./usr/share/man/man1/rv2150qz-trainer.1.gz ./usr/share/rv2150qz/INI2150Q.DAT; do
  grep -q " $file\( \|$\)" <<<"$contents" || fail "the package does not hold $file"
done
# The terminal is driven through terminfo alone, so the linker keeps libtinfo and drops ncursesw.
dpkg-deb --field "$deb" Depends | grep -qE 'libtinfo6|libncursesw6' ||
  fail "the package's dependencies were not computed (no libtinfo6 or libncursesw6)"

dpkg -x "$deb" "$work/root"
for program in rv2150qz rv2150qz-trainer; do
  line=$("$work/root/usr/bin/$program" --version)
  [ "$line" = "$program $version" ] || fail "$program --version from the package said: $line"
  echo "$line (from the unpacked package)"
done

echo "-- lintian"
# Suppressed, each because it does not apply:
# - syntax-error-in-debian-changelog: the package is built by CPack from the project's own tree;
#   its changelog is the project's CHANGELOG.md, not a Debian maintainer's changelog.
status=0
report=$(lintian --fail-on error,warning --suppress-tags syntax-error-in-debian-changelog \
  "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings in the package"
echo "lintian: no errors, no warnings"

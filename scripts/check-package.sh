#!/usr/bin/env bash
# Checks what a built tree installs and packages: `cmake --install` into a temporary prefix puts
# every file in place, and the Debian package made by CPack holds the programs and their manual
# pages, passes lintian without errors or warnings, and works installed into a fresh root: the
# version, both manual pages, and the trainer restoring the installed defaults file by script.
# Usage: scripts/check-package.sh BUILD_DIR (a configured and built tree).
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the check, lintian's caches included, is written to the user's home.
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"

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
  share/doc/rv2150qz/README.md share/doc/rv2150qz/changelog.gz share/doc/rv2150qz/copyright \
  share/doc/rv2150qz/CHANGELOG.md; do
  [ -e "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done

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
# Computed from the programs' shared libraries: the terminal description library (libtinfo6, or
# libncursesw6 where it is linked whole), libudev1 for the port list, and liblxi1 and libtirpc3 for
# the LAN instruments.
depends=$(dpkg-deb --field "$deb" Depends)
grep -qE 'lib(tinfo|ncursesw)6' <<<"$depends" && grep -q libudev1 <<<"$depends" &&
  grep -q liblxi1 <<<"$depends" && grep -q libtirpc3 <<<"$depends" ||
  fail "the package's dependencies were not computed: $depends"

echo "-- lintian"
status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings in the package"
echo "lintian: no errors, no warnings"

echo "-- installed into a fresh root"
root="$work/root"
dpkg -x "$deb" "$root"
for program in rv2150qz rv2150qz-trainer; do
  line=$("$root/usr/bin/$program" --version)
  [ "$line" = "$program $version" ] || fail "$program --version from the package said: $line"
  page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$program.1.gz" 2>&1) ||
    fail "man -l could not show $program.1.gz"
  grep -q "^NAME" <<<"$page" && grep -q "^ *$program - " <<<"$page" ||
    fail "$program.1.gz does not read as its manual page"
done
echo "rv2150qz --version, rv2150qz-trainer --version and both manual pages work"

# The trainer, as a technician would run it in a terminal: item 1 restores the defaults file the
# package installed (found through XDG_DATA_DIRS, from a folder that has none), and the record
# says so with a line for each write.
command -v tmux >/dev/null || fail "tmux is needed to run the trainer by script"
socket="rv2150qz-package-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
mkdir -p "$work/run"
tm new-session -d -s trainer -x 80 -y 25 -c "$work/run" \
  "TERM=xterm-256color HOME='$work/run' XDG_STATE_HOME='$work/state' LANG=C.UTF-8 \
   XDG_DATA_HOME='$work/run/none' XDG_DATA_DIRS='$root/usr/share' \
   '$root/usr/bin/rv2150qz-trainer' --seed 1; echo \$? > '$work/status'; sleep 30"
expect() {
  for _ in $(seq 200); do
    tm capture-pane -p -t trainer | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  tm capture-pane -p -t trainer
  fail "the trainer never showed \"$1\""
}
expect "Color or Monochrome monitor ?"
tm send-keys -t trainer c
expect "Using COM1 or COM2 ?"
tm send-keys -t trainer 1
expect "system up button"
tm send-keys -t trainer Enter
expect "PRESS ESC TO EXIT"
tm send-keys -t trainer Enter
expect "Are you sure ?"
tm send-keys -t trainer y
# The restore's 30 writes take a moment; ESC on the menu afterwards ends the run.
sleep 1
expect "PRESS ESC TO EXIT"
tm send-keys -t trainer Escape
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "the trainer did not end with status 0"
records=("$work"/state/rv2150qz/trainer/*.log)
[ -f "${records[0]}" ] || fail "the trainer kept no record"
grep -q "restore from $root/usr/share/rv2150qz/INI2150Q.DAT: 30 writes 0 refused" \
  "${records[0]}" || fail "the record does not name the installed defaults file"
[ "$(grep -c ' item 1 band [1-4] address ' "${records[0]}")" = 30 ] ||
  fail "the record has no line for each of the restore's 30 writes"
echo "rv2150qz-trainer restored the installed defaults file by script"

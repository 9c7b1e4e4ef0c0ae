#!/usr/bin/env bash
# Runs a test program under a comma-decimal locale: de_DE.UTF-8, made by localedef in a temporary
# folder and found through LOCPATH, so no locale needs installing system-wide. Exits 77 (skipped)
# when the locale cannot be made (Debian's locales package, with its sources, is missing).
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/rv-locale-XXXXXX")
trap 'rm -rf "$dir"' EXIT
if ! localedef -i de_DE -f UTF-8 "$dir/de_DE.UTF-8" >"$dir/localedef.out" 2>&1; then
  echo "skipped: localedef could not make de_DE.UTF-8: $(tail -n 1 "$dir/localedef.out")"
  exit 77
fi
LOCPATH=$dir RV_COMMA_LOCALE=de_DE.UTF-8 "$@"

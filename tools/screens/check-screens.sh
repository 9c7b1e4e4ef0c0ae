#!/usr/bin/env bash
# Draws the screen pictures into a temporary folder and compares them with the checked-in ones.
# Usage: check-screens.sh TOOL PICTURES_DIR
set -euo pipefail
tool=$1 pictures=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$out" >/dev/null
if ! diff -r "$out" "$pictures" >/dev/null; then
  echo "$pictures is out of date: run bash scripts/make-screens.sh" >&2
  exit 1
fi

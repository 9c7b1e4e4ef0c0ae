#!/usr/bin/env bash
# The shop's web page in a real browser: a folder of reports of three radios with hostile labels
# (written by the program's own writer, plus a hand-written one of the first format version and a
# broken one) is made into the site by --shop-page, and every page is rendered by Debian's
# chromium-headless-shell. shop_page_check.py then checks the DOM the browser built: a row for
# every radio, the plots' points are the reports' values, every link leads to a file that exists,
# and no label became markup. Skipped (77) only when the browser is not installed; once it is, a
# page it cannot render fails the test.
set -u
program=$1
fixture=$2
checker=$(dirname "$0")/shop_page_check.py

browser=${RV_BROWSER:-$(command -v chromium-headless-shell || true)}
if [ -z "$browser" ]; then
  echo "SKIP: chromium-headless-shell is not installed (scripts/install-deps.sh --tests installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $1"
  exit 1
}

folder=$work/shop
"$fixture" "$folder" || fail "the fixture was not written"
# A report of the first format version, written by hand as that version's program wrote them.
cat >"$folder/reports/SN-v1_20230301-080000.json" <<'JSON'
{"format":"rv2150qz alignment report","version":1,"program":"rv2150qz 1.10","started":"2023-03-01T08:00:00","radio":"<script>alert(1)</script>","operator":"Old","archive":"","instruments":[],"rows":[{"item":2,"name":"TX POWER","band":"band 1 455.0250 NARROW","unit":"W","maximum":127,"target":{"value":25.0,"tolerance":0.5},"startValue":99,"finalValue":97,"before":{"mean":26.75,"deviation":0.0,"count":3},"after":{"mean":25.25,"deviation":0.0,"count":3},"tried":[{"value":99,"readings":[26.75]},{"value":97,"readings":[25.25]}],"keyedSeconds":1.5,"automatic":true,"verdict":"PASS","note":""}]}
JSON
printf '{"format":"rv2150qz alignment report","version":1,"rows":[' >"$folder/reports/broken.json"

"$program" --shop-page --archive-dir "$folder" >"$work/out" 2>"$work/err" ||
  fail "--shop-page failed: $(cat "$work/err")"
[ "$(grep -c 'broken.json' "$work/err")" = 1 ] || fail "broken.json not told once: $(cat "$work/err")"
site=$folder/reports/site
[ -s "$site/index.html" ] || fail "no index.html"
pages() { (cd "$site" && find . -maxdepth 1 -name '*.html' | sort | xargs sha256sum); }
before=$(pages)
"$program" --shop-page --archive-dir "$folder" >/dev/null 2>&1 || fail "the second --shop-page failed"
[ "$(pages)" = "$before" ] || fail "a second run changed a page"

# The browser keeps its profile and whatever else it writes in the test's own folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME"
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
# Chromium refuses to start as root with its sandbox; users run it without this flag.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
render() {  # PAGE: its DOM into PAGE.dom, or a failed test
  timeout 60 "$browser" "${flags[@]}" --dump-dom "file://$1" >"$1.dom" 2>"$work/browser.err" ||
    fail "the browser could not render $1: $(tail -3 "$work/browser.err")"
  grep -q '</html>' "$1.dom" || fail "the browser gave no DOM for $1"
}
while IFS= read -r page; do render "$page"; done < <(find "$site" -maxdepth 1 -name '*.html')
(cd "$work" && timeout 60 "$browser" "${flags[@]}" --window-size=1000,700 \
  --screenshot="$work/index.png" "file://$site/index.html" >/dev/null 2>&1) ||
  fail "the browser could not draw the index"
[ "$(head -c 8 "$work/index.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the screenshot is no PNG"

python3 "$checker" "$folder/reports" "$site" || fail "the rendered pages are not as the reports say"

# Benches at work: runs added while two --shop-page run at once, again and again. Each page is
# whole at every moment, and at the end the site is the one a rebuild from nothing makes.
model=$(ls "$folder"/reports/_script_alert_1___script__*.json | head -1)
for round in 1 2 3 4 5; do
  "$program" --shop-page --archive-dir "$folder" >/dev/null 2>&1 &
  first=$!
  "$program" --shop-page --archive-dir "$folder" >/dev/null 2>&1 &
  second=$!
  sed "s/2025-04-02T09:15:00/2027-01-0${round}T10:00:00/" "$model" \
    >"$folder/reports/_script_alert_1___script__2027010${round}-100000.json"
  for page in "$site"/*.html; do
    tail -c 8 "$page" | grep -q '</html>' || fail "$(basename "$page") was seen half written"
  done
  wait "$first" || fail "the first of two --shop-page at once failed"
  wait "$second" || fail "the second of two --shop-page at once failed"
done
"$program" --shop-page --archive-dir "$folder" >/dev/null 2>&1 || fail "the last --shop-page failed"
cp -r "$folder" "$work/fresh"
rm -rf "$work/fresh/reports/site"
"$program" --shop-page --archive-dir "$work/fresh" >/dev/null 2>&1 || fail "the rebuild failed"
[ "$(pages)" = "$(site=$work/fresh/reports/site pages)" ] ||
  fail "the site made bit by bit is not the one a rebuild from nothing makes"
echo "shop page: $(pages | wc -l) pages rendered and checked"

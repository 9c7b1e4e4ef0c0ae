#!/usr/bin/env bash
# The HTML report printed by a real browser (Debian's chromium-headless-shell, or chromium) to
# PDF on A4 and on US letter, read back page by page with pdftotext: the shop, the verdict, the
# radio and the date open the first page, the summary comes first, every band's heading, line
# and plot are on one page, every page has the report's name and its number in its margins and
# no file path, and the sign-off lines end the last page. Skipped (77) without the browser or
# poppler-utils.
set -u
program=$1
browser=$(command -v chromium-headless-shell || command -v chromium || true)
if [ -z "$browser" ] || ! command -v pdftotext >/dev/null || ! command -v pdfinfo >/dev/null; then
  echo "skipped: needs chromium-headless-shell (or chromium) and poppler-utils"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/rv-print-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# A radio's 22 bands, each with a few values measured, as a --auto run leaves them.
python3 - >"$work/radio.json" <<'PY'
import json
items = [(2, "TX POWER", "W", 127, 25.0, 0.5, 6), (3, "MIC. SENSITIVITY", "kHz", 15, 3.0, 0.15, 2),
         (4, "TX LIMITING", "kHz", 31, 4.6, 0.2, 4), (5, "MODULATION BALANCE", "kHz", 31, 3.0, 0.1, 2),
         (6, "TONE DEVIATION", "kHz", 6, 0.75, 0.08, 4), (7, "LTR DEVIATION", "kHz", 15, 1.0, 0.1, 2),
         (8, "SQUELCH", "dBm", 255, -118.0, 2.0, 2)]
verdicts = ["PASS"] * 17 + ["FAIL", "NOT DONE", "ABORTED", "SET", "SET"]
rows = []
for item, name, unit, top, target, tolerance, bands in items:
    for band in range(1, bands + 1):
        n = len(rows)
        values = [(n * 7 + k * 5) % (top + 1) for k in range(2 + n % 7)]
        tried = [{"value": v, "readings": [target + tolerance * (v / top - 0.5 + d / 10)
                                           for d in range(3)]} for v in values]
        reading = lambda m: {"mean": m["readings"][1], "deviation": 0.01, "count": 3}
        rows.append({"item": item, "name": name, "band": "band %d 45%d.0250 NARROW" % (band, band),
                     "unit": unit, "maximum": top, "target": {"value": target, "tolerance": tolerance},
                     "startValue": values[0], "finalValue": values[-1], "asFound": reading(tried[0]),
                     "asLeft": reading(tried[-1]), "tried": tried, "keyedSeconds": 2.5,
                     "automatic": True, "verdict": verdicts[n], "note": "",
                     "generatorDbm": -118.0 if item == 8 else None})
print(json.dumps({"format": "rv2150qz alignment report", "version": 3, "mode": "align",
                  "program": "rv2150qz 1.20", "trainer": False, "started": "2026-12-22T10:15:02",
                  "radio": "SN4711", "operator": "Dana", "bench": "bench-3", "archive": "",
                  "shop": ["Harbour Radio Service", "12 Quay Street", "Portown"],
                  "customer": "Portown Ferries", "workOrder": "WO-7731", "interrupted": "",
                  "summary": {"valuesChanged": 19}, "instruments": [], "rows": rows}))
PY
HOME=$work XDG_STATE_HOME=$work/state "$program" --report "$work/radio.json" >/dev/null \
  || fail "--report did not draw the fixture"
html=$work/radio.html
[ -f "$html" ] || fail "no HTML report beside its JSON"

for paper in A4 letter; do
  # The paper a print dialog would choose; the page itself names none. On letter the browser is
  # left to print its own header and footer: the page's margin boxes take their place.
  sed "s|</style>|@page{size:$paper}</style>|" "$html" >"$work/$paper.html"
  own=--no-pdf-header-footer
  [ "$paper" = letter ] && own=
  # shellcheck disable=SC2086
  HOME=$work XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work timeout 120 "$browser" --headless \
    --no-sandbox --disable-gpu $own --user-data-dir="$work/profile" \
    --print-to-pdf="$work/$paper.pdf" "file://$work/$paper.html" >"$work/browser.out" 2>&1 \
    || fail "the browser did not print on $paper: $(tail -n 3 "$work/browser.out")"
  pdfinfo "$work/$paper.pdf" | grep -q "^Page size:.*($paper)" || fail "not printed on $paper"
  pages=$(pdfinfo "$work/$paper.pdf" | awk '/^Pages:/ {print $2}')
  for ((page = 1; page <= pages; page++)); do
    pdftotext -f "$page" -l "$page" "$work/$paper.pdf" "$work/$paper-$page.txt"
  done
  # Each band's heading holds an em dash and its line one arrow; its plot is labelled "value"
  # below, its line says "value" once more. A page that cut a band apart has them out of step.
  python3 - "$paper" "$work/$paper" "$pages" <<'PY' || fail "$paper: see above"
import sys
paper, stem, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
texts = [open("%s-%d.txt" % (stem, p)).read() for p in range(1, pages + 1)]
bands = 0
for page, text in enumerate(texts, 1):
    headings, lines, values = text.count("\u2014"), text.count("\u2192"), text.split().count("value")
    if not (headings == lines and values == 2 * headings):
        print("%s page %d: %d headings, %d band lines, %d 'value'" % (paper, page, headings, lines, values))
        sys.exit(1)
    bands += headings
whole = "".join(texts)
if bands != 22:
    print("%s: %d bands printed, not 22" % (paper, bands))
    sys.exit(1)
if "22 bands: 17 PASS, 1 FAIL, 1 NOT DONE, 1 ABORTED, 2 SET" not in texts[0] or "\u2014" in whole[:whole.find("Instruments")]:
    print("%s: the summary does not open the first page" % paper)
    sys.exit(1)
# The first lines a customer reads: the report's name in the margin, the shop, the verdict, the
# radio and the date, the customer and the work order.
first = texts[0]
# pdftotext gives the head's labels before their values.
opening = ["Alignment report SN4711 2026-12-22 10:15:02", "Harbour Radio Service", "Verdict: FAIL",
           "Radio", "Date", "Customer", "Work order"]
lines = [line.strip() for line in first.splitlines()]
at = [lines.index(part) if part in lines else -1 for part in opening]
values = [lines.index(v) if v in lines else -1
          for v in ("SN4711", "2026-12-22 10:15:02", "Portown Ferries", "WO-7731")]
if -1 in at + values or at != sorted(at) or lines.index("Summary") < max(values):
    print("%s: the first page does not open with %s: %s" % (paper, opening, first[:400]))
    sys.exit(1)
for page, text in enumerate(texts, 1):
    if "page %d of %d" % (page, pages) not in text or "Alignment report SN4711" not in text:
        print("%s page %d: no report name or page number in its margins" % (paper, page))
        sys.exit(1)
    if "file:" in text or "radio.html" in text or "/rv-print-" in text:
        print("%s page %d: the browser's own header or footer is printed" % (paper, page))
        sys.exit(1)
last = texts[-1]
if not all(word in last for word in ("Sign-off", "Technician", "Signature", "Date")):
    print("%s: no sign-off lines on the last page" % paper)
    sys.exit(1)
print("%s: %d pages, 22 bands, none split" % (paper, pages))
PY
done
echo "the report prints on A4 and letter"

#!/usr/bin/env bash
# Draws the README's pictures of the screens anew into docs/screens, from the program's own
# screen model on the simulated radio (tools/screens), and those of the shop's web page into
# docs/shop, drawn by chromium-headless-shell from the reports of five trainer runs (in tmux).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build/screens -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/screens -j "$(nproc)" --target rv2150qz-screens
mkdir -p docs/screens
build/screens/tools/rv2150qz-screens docs/screens

# The shop's web page, drawn by the browser from the reports of trainer runs: three radios, the
# first aligned three times (each seed a radio found in another state), into a folder of its own.
cmake --build build/screens -j "$(nproc)" --target rv2150qz-trainer
trainer=$PWD/build/screens/src/main/rv2150qz-trainer
shop=$(mktemp -d)
socket=rv2150qz-screens-$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1 || true; rm -rf "$shop"' EXIT
# One --auto run in its own tmux window: answers the start-up questions and leaves the menu once
# the squelch, the last item, is stored.
trainer_run() {  # SEED LABEL OPERATOR
  local name=run$1 log
  tmux -L "$socket" new-session -d -s "$name" -x 80 -y 25 \
    "cd data && TERM=xterm-256color '$trainer' --seed $1 --auto --label $2 --operator $3 \
     --archive-dir '$shop/$name'; touch '$shop/$name.done'"
  for key in c 1 Enter; do
    sleep 1
    tmux -L "$socket" send-keys -t "$name" "$key"
  done
  for _ in $(seq 600); do
    log=$(ls "$shop/$name"/*.log 2>/dev/null | head -1 || true)
    [ -n "$log" ] && grep -q "item 8 band 1 address" "$log" && break
    sleep 0.2
  done
  tmux -L "$socket" send-keys -t "$name" Escape
  until [ -e "$shop/$name.done" ]; do sleep 0.2; done
  mkdir -p "$shop/all/reports"
  mv "$shop/$name"/*.dat "$shop/$name"/*.log "$shop/all/"
  mv "$shop/$name"/reports/* "$shop/all/reports/"
}
trainer_run 4711 SN-4711 Tess
trainer_run 4712 SN-4711 Ravi
trainer_run 4713 SN-4711 Tess
trainer_run 815 SN-0815 Ravi
trainer_run 2210 SN-2210 Tess
"$trainer" --shop-page --archive-dir "$shop/all" >/dev/null
browser=$(command -v chromium-headless-shell)
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$shop/profile" --hide-scrollbars)
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
mkdir -p docs/shop
HOME=$shop "$browser" "${flags[@]}" --window-size=900,260 --screenshot="$PWD/docs/shop/index.png" \
  "file://$shop/all/reports/site/index.html" 2>/dev/null
HOME=$shop "$browser" "${flags[@]}" --window-size=1200,760 --screenshot="$PWD/docs/shop/radio.png" \
  "file://$shop/all/reports/site/SN-4711.html" 2>/dev/null

#!/usr/bin/env bash
# The whole process, start to exit: `kestrune-cli replay` of a 20 MB file beside libvterm reading
# the same file, best of five runs each, for the colour-dense corpus (16 and 256 colours mixed,
# an SGR every 5 to 10 bytes) and the UTF-8 corpus. Usage: compare-replay.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/release}
cli="$build/bin/kestrune-cli"
corpus="$build/bench/terminal/kestrune_bench_terminal"
vterm="$build/bench/terminal/kestrune_vterm_replay"
if [ ! -x "$vterm" ]; then
  echo "compare-replay: $vterm is missing (libvterm not found at configure time)" >&2
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best_seconds() {  # best wall time of five runs of the command, in seconds
  local best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

for name in colour256 utf8; do
  "$corpus" --write-corpus "$name" "$work/$name.bin"
  bytes=$(stat -c %s "$work/$name.bin")
  vterm_flag=()
  encoding=()
  if [ "$name" = utf8 ]; then
    vterm_flag=(--utf8)
    encoding=(--encoding utf-8)
  fi
  # The encoding option exists once the session encodings do; without it the replay reads its
  # default, which takes valid UTF-8 as UTF-8.
  if ! "$cli" replay --help 2>&1 | grep -q -- --encoding; then encoding=(); fi
  k=$(best_seconds "$cli" replay "${encoding[@]}" --dump screen "$work/$name.bin")
  v=$(best_seconds "$vterm" "${vterm_flag[@]}" "$work/$name.bin")
  awk -v name="$name" -v bytes="$bytes" -v k="$k" -v v="$v" 'BEGIN {
    printf "replay %-9s kestrune-cli %7.1f MB/s (%.3f s)  libvterm %7.1f MB/s (%.3f s)  ratio %.1fx\n",
           name, bytes / 1e6 / k, k, bytes / 1e6 / v, v, v / k }'
done

#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a fixed time, all at once, each on a scratch
# copy of its checked-in corpus (so the run's findings never land in the tree) and with its
# dictionary where it has one. Fails when any target crashes, leaks, hangs or times out; the
# failing target's log and the input that broke it are kept and named.
#
#   scripts/run-fuzz.sh build/fuzz [seconds]
set -euo pipefail

build=${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-fuzz.XXXXXX")

shopt -s nullglob
targets=("$build"/bin/kestrune_fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz targets in $build/bin" >&2
  exit 1
fi

declare -A pids
for exe in "${targets[@]}"; do
  name=${exe##*/kestrune_fuzz_}
  src="$here/tests/fuzz/$name"
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  if [ -d "$src/corpus" ]; then
    cp -R "$src/corpus/." "$work/$name/corpus/"
  fi
  args=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1
        -artifact_prefix="$work/$name/artifacts/")
  if [ -f "$src/$name.dict" ]; then
    args+=(-dict="$src/$name.dict")
  fi
  "$exe" "${args[@]}" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
  pids[$name]=$!
done

failed=()
for name in "${!pids[@]}"; do
  if wait "${pids[$name]}"; then
    echo "fuzz $name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" |
      grep -o '[0-9]*$') runs in ${seconds}s, no failure"
  else
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  for name in "${failed[@]}"; do
    echo "fuzz $name FAILED; log and inputs kept in $work/$name" >&2
    tail -n 60 "$work/$name/log" >&2
  done
  exit 1
fi
rm -rf "$work"

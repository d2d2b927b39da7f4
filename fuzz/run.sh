#!/usr/bin/env bash
# Builds the fuzz harnesses and runs them all at once, each for SECONDS (default 600), then writes a
# summary of executions, coverage and crashes to build-fuzz/fuzz-run/summary.md.
# Usage: fuzz/run.sh [seconds] [harness...]   (default: every harness; names as in fuzz/*_fuzz.cpp)
# Environment: VX_FUZZ_JOBS  harnesses running at the same time (default: all of them, at most nproc).
# A harness that crashes is started again on its grown corpus until its time is up (at most 8 starts);
# each crash, hang (over 2 s for one input) or out-of-memory (over 1 GB) leaves its input in
# build-fuzz/fuzz-run/<harness>/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-600}"
shift || true

scripts/setup.sh --fuzz
# One campaign at a time: a second one would empty the folder the first is writing to.
exec 9> "$root/build-fuzz/fuzz-run.lock"
flock -n 9 || { echo "fuzz: another fuzz/run.sh is running in this build folder" >&2; exit 1; }
bin_dir="$root/build-fuzz/fuzz"
work="$root/build-fuzz/fuzz-run"
if [ $# -gt 0 ]; then harnesses=("$@"); else
  harnesses=()
  for b in "$bin_dir"/fuzz_*; do harnesses+=("$(basename "$b" | sed 's/^fuzz_//')"); done
fi
rm -rf "$work"
mkdir -p "$work"
# The harnesses' sandboxes (a copy of the assets, the data folder) go to memory where there is some:
# the store and the save files write on every input.
tmp="$work/tmp"
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp="$(mktemp -d /dev/shm/vx-fuzz-run-XXXXXX)"
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"

# The dictionary of a harness: JSON tokens, its format's own names, and for the loaders of typed
# content the names the type registry knows.
dictionary() {
  local name=$1
  case $name in
    string_array | settings_store) cat "fuzz/dict/$name.dict" ;;
    scene) cat fuzz/dict/json.dict fuzz/dict/scene.dict fuzz/dict/registry.dict ;;
    data_asset) cat fuzz/dict/json.dict fuzz/dict/data_asset.dict fuzz/dict/registry.dict ;;
    animation) cat fuzz/dict/json.dict fuzz/dict/animation.dict fuzz/dict/registry.dict ;;
    *) cat fuzz/dict/json.dict; if [ -f "fuzz/dict/$name.dict" ]; then cat "fuzz/dict/$name.dict"; fi ;;
  esac
}

run_one() {
  local name=$1 dir="$work/$1" end=$((SECONDS + seconds)) start=$SECONDS starts=0
  mkdir -p "$dir/corpus" "$dir/artifacts"
  dictionary "$name" > "$dir/dict"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  while [ $((end - SECONDS)) -gt 0 ] && [ $starts -lt 8 ]; do
    local left=$((end - SECONDS)) before
    before=$(find "$dir/artifacts" -type f | wc -l)
    "$bin_dir/fuzz_$name" -max_total_time="$left" -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=1024 \
      -print_final_stats=1 -dict="$dir/dict" -artifact_prefix="$dir/artifacts/" \
      "$dir/corpus" "${seeds[@]}" > "$dir/log.$starts" 2>&1 || true
    starts=$((starts + 1))
    [ "$(find "$dir/artifacts" -type f | wc -l)" -gt "$before" ] || break
  done
  # Executions: the final statistics of each start, else its last status line (a crash ends abruptly).
  local execs=0 cov=0 ft=0
  for log in "$dir"/log.*; do
    local n c f
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
    [ -n "$n" ] || n=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
    c=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
    f=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
    execs=$((execs + ${n:-0}))
    [ "${c:-0}" -gt "$cov" ] && cov=$c
    [ "${f:-0}" -gt "$ft" ] && ft=$f
  done
  local crashes corpus
  crashes=$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  echo "$name $((SECONDS - start)) $execs $cov $ft $corpus $crashes" > "$dir/result"
}

jobs_max="${VX_FUZZ_JOBS:-$(nproc)}"
echo "fuzz: ${#harnesses[@]} harnesses, ${seconds} s each, up to $jobs_max at once" >&2
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  run_one "$h" &
done
wait

{
  echo "| harness | seconds | executions | exec/s | coverage (edges) | features | corpus | crashes |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
  for h in "${harnesses[@]}"; do
    if [ ! -f "$work/$h/result" ]; then echo "| $h | did not run | | | | | | |"; continue; fi
    read -r name secs execs cov ft corpus crashes < "$work/$h/result"
    echo "| $name | $secs | $execs | $((execs / (secs > 0 ? secs : 1))) | $cov | $ft | $corpus | $crashes |"
  done
  found=$(find "$work" -path '*/artifacts/*' -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | sort)
  if [ -n "$found" ]; then echo; echo "Inputs that failed:"; echo "$found" | sed "s|^$root/||; s/^/- /"; fi
} | tee "$work/summary.md"
! grep -q '^- ' "$work/summary.md"

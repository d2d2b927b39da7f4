#!/usr/bin/env bash
# Runs every fuzz harness once over its seed corpus in fuzz/corpus/ (no new search), so an input that
# crashed, hung or ran out of memory before fails at once. CI runs it after the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh --fuzz
tmp="$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/vx-fuzz-replay-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
failed=()
for bin in build-fuzz/fuzz/fuzz_*; do
  name="$(basename "$bin" | sed 's/^fuzz_//')"
  corpus="fuzz/corpus/$name"
  [ -d "$corpus" ] || { echo "fuzz replay: $name has no corpus in $corpus" >&2; failed+=("$name"); continue; }
  started=$SECONDS
  if "$bin" -runs=0 -timeout=2 -rss_limit_mb=1024 -malloc_limit_mb=1024 -artifact_prefix="$tmp/" "$corpus" \
      > "$tmp/$name.log" 2>&1; then
    echo "fuzz replay: $name: $(find "$corpus" -type f | wc -l) inputs in $((SECONDS - started)) s" >&2
  else
    echo "fuzz replay: $name FAILED; its log:" >&2
    grep -v '^INFO' "$tmp/$name.log" | tail -40 >&2
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz replay: failed: ${failed[*]}" >&2; exit 1; }

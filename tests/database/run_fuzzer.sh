#!/usr/bin/env bash
# Runs the bank fuzzer for a while from seed banks made by our writer; any finding fails.
# usage: run_fuzzer.sh <build dir> [seconds]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
fuzzer=$build/tests/database/bank_fuzzer
seeds=$build/tests/database/bank_seeds
for tool in "$fuzzer" "$seeds"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/seeds" "$work/findings"
"$seeds" "$work/seeds"

# libmdb reports every corrupt page it meets on stderr; that is no finding, so the fuzzer
# closes the program's stderr and keeps its own (and the sanitizers') reports.
status=0
"$fuzzer" "$work/corpus" "$work/seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
  -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/findings/" || status=$?

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  echo "bank fuzzer: findings (exit $status)" >&2
  mkdir -p "$build/fuzz-findings"
  cp -r "$work/findings/." "$build/fuzz-findings/" 2>/dev/null || true
  echo "kept in $build/fuzz-findings" >&2
  exit 1
fi
echo "bank fuzzer: nothing found in $seconds s"

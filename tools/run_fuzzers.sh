#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target of a fuzz build side by side, one process each, for
# the given number of seconds (an input taking longer than FUZZ_TIMEOUT
# seconds, default 1, counts as a hang), starting from the generated seed corpus and
# the corpus that earlier runs kept. Prints executions, coverage and time of
# each target; fails when any target found a crash, leak, timeout or
# undefined behaviour (the input is kept under BUILD/fuzz-findings/TARGET/).
#
#   tools/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -eu

build=$(cd "$1" && pwd)
seconds=$2
shift 2
timeout_seconds=${FUZZ_TIMEOUT:-1}
tools=$(cd "$(dirname "$0")" && pwd)

if [ $# -eq 0 ]; then
  set -- $(cd "$build" && ls *_fuzzer)
fi

rm -rf "$build/fuzz-seeds"
python3 "$tools/gen_fuzz_corpus.py" "$build/fuzz-seeds"

for target in "$@"; do
  corpus="$build/fuzz-corpus/$target"
  seeds="$build/fuzz-seeds/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$seeds" "$findings"
  # The targets change into a folder of their own: every path is absolute.
  "$build/$target" -max_total_time="$seconds" -timeout="$timeout_seconds" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" \
    > "$build/fuzz-$target.log" 2>&1 &
  echo $! > "$build/fuzz-$target.pid"
done

status=0
printf '%-20s %12s %8s %8s %8s %8s  %s\n' target executions exec/s cov seconds slowest result
for target in "$@"; do
  pid=$(cat "$build/fuzz-$target.pid")
  rm -f "$build/fuzz-$target.pid"
  if wait "$pid"; then result=ok; else result="FAILED, see fuzz-$target.log"; status=1; fi
  log="$build/fuzz-$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  slowest=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log" | tail -n 1)
  printf '%-20s %12s %8s %8s %8s %8s  %s\n' "$target" "${runs:--}" "${rate:--}" "${cov:--}" "${took:--}" \
    "${slowest:--}" "$result"
done
exit $status

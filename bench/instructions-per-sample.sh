#!/usr/bin/env bash
# Instructions per base-rate sample of each benchmark case, counted by callgrind.
#
# Each case runs twice, once rendering SHORT and once LONG seconds of timed audio; set-up,
# warm-up and the stock voice's construction are the same in both runs, so the difference
# of the two totals is the cost of (LONG - SHORT) seconds of rendering alone:
#   instructions per sample = (Ir(LONG) - Ir(SHORT)) / ((LONG - SHORT) x 48000)
#
# Usage: bench/instructions-per-sample.sh [path/to/quarvex_bench] [case filter ...]
set -euo pipefail

bench=${1:-build/release/bench/quarvex_bench}
shift || true
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    cases=("default patch" "heavy patch" "switching patch" "stock reference voice")
fi

short=1
long=3
rate=48000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

total_instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$bench" "$1" "$2" > /dev/null 2> "$work/log"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

for name in "${cases[@]}"; do
    a=$(total_instructions "$short" "$name")
    b=$(total_instructions "$long" "$name")
    echo "$name: $(( (b - a) / ((long - short) * rate) )) instructions per sample"
done

#!/usr/bin/env bash
# bench/plugins/kernel-ratios.sh [ROUNDS] [FILTER]
# Runs the kernel bench (plugins_kernel_bench, built by scripts/build) in
# ROUNDS fresh processes (default 7), only the benchmarks matching FILTER
# (a regular expression, default all), and prints for each kernel the
# median of its ratio to memcpy over the processes, with the lowest and the
# highest. TC_BUILD names another build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${TC_BUILD:-$root/build}/bench/plugins_kernel_bench
rounds=${1:-7}
filter=${2:-.}
[ -x "$bench" ] || { echo "kernel-ratios: no $bench (run scripts/build)" >&2; exit 1; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
    "$bench" --no-ffmpeg --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
        awk -F, -v round="$round" 'NR > 1 {
            name = $1; gsub(/"/, "", name); sub(/\/iterations:.*/, "", name)
            print NR, name, $NF }' >>"$results"
done
printf "%-36s %8s %8s %8s  (ratio to memcpy, %d fresh processes)\n" kernel median lowest highest "$rounds"
sort -k2,2 -k3,3g "$results" | awk '
    function flush() {
        if (count) printf "%d %-36s %8.2f %8.2f %8.2f\n", order, current, values[int((count + 1) / 2)], values[1], values[count]
    }
    $2 != current { flush(); current = $2; count = 0; order = $1 }
    { values[++count] = $3; if ($1 < order) order = $1 }
    END { flush() }' | sort -n -k1,1 | cut -d" " -f2-

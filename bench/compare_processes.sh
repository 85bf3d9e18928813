#!/usr/bin/env bash
# Runs two commands in turn (A B A B ...), each as a whole process, and prints the median wall time and peak
# memory of each and the median of the pairwise ratios A/B. Used by compile_vs_floor.sh and
# startup_vs_minimal.sh; RUNS (default 21) sets the number of pairs.
# usage: compare_processes.sh 'COMMAND A' 'COMMAND B'
set -euo pipefail
a=$1
b=$2
runs=${RUNS:-21}
mem=$(mktemp)
trap 'rm -f "$mem"' EXIT
have_time=0
[ -x /usr/bin/time ] && have_time=1

# One run: prints "<wall ms> <peak KiB>".
run_once() {
    local t0 t1 kib=0
    t0=$(date +%s%N)
    if [ $have_time -eq 1 ]; then
        /usr/bin/time -f %M -o "$mem" sh -c "exec $1" >/dev/null 2>&1
        kib=$(tail -n 1 "$mem")
    else
        sh -c "exec $1" >/dev/null 2>&1
    fi
    t1=$(date +%s%N)
    echo "$(( (t1 - t0) / 1000 )) $kib"
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

run_once "$a" >/dev/null
run_once "$b" >/dev/null
wa=() wb=() ma=() mb=() ratios=()
for _ in $(seq "$runs"); do
    read -r ta ka < <(run_once "$a")
    read -r tb kb < <(run_once "$b")
    wa+=("$ta") wb+=("$tb") ma+=("$ka") mb+=("$kb")
    ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN {printf "%.4f", x / y}')")
done
med_wa=$(printf '%s\n' "${wa[@]}" | median)
med_wb=$(printf '%s\n' "${wb[@]}" | median)
med_ma=$(printf '%s\n' "${ma[@]}" | median)
med_mb=$(printf '%s\n' "${mb[@]}" | median)
med_r=$(printf '%s\n' "${ratios[@]}" | median)
printf 'A: %s\nB: %s\n' "$a" "$b"
printf 'pairs: %d\n' "$runs"
awk -v a="$med_wa" -v b="$med_wb" -v r="$med_r" 'BEGIN {
    printf "wall median: A %.2f ms, B %.2f ms, ratio A/B (median of pairs) %.2f\n", a / 1000, b / 1000, r }'
if [ $have_time -eq 1 ]; then
    awk -v a="$med_ma" -v b="$med_mb" 'BEGIN {
        printf "peak memory median: A %.1f MiB, B %.1f MiB, ratio %.2f\n", a / 1024, b / 1024, a / b }'
fi

#!/usr/bin/env bash
# Where a run of `make test` goes.
#
#   ci-times.sh record <log> <stage> <command...>
#       runs the command and appends "<stage> <start> <seconds> <exit code>" to the log (the
#       Makefile records its stages so, in <build folder>/ci-stages.log); exits as the command did
#   ci-times.sh [build folder] [fuzz folder]
#       prints the last recorded time of each stage, then the ten slowest build steps of each
#       folder (from ninja's log) with the count and the summed time of all its steps
set -uo pipefail

if [[ "${1:-}" == record ]]; then
    log=$2 stage=$3
    shift 3
    mkdir -p "$(dirname "$log")"
    start=$(date +%s.%N)
    "$@"
    status=$?
    end=$(date +%s.%N)
    awk -v stage="$stage" -v start="$start" -v end="$end" -v status="$status" \
        'BEGIN { printf "%s %.0f %.1f %d\n", stage, start, end - start, status }' >>"$log"
    exit $status
fi

build=${1:-build}
fuzz=${2:-build-fuzz}

stages() {
    local log=$1/ci-stages.log
    [[ -f $log ]] || { echo "no stages recorded in $log"; return; }
    echo "Stages (last run of each, from $log):"
    # The last line of each stage, in the order the stages first appear. The fuzz stages run
    # beside the tests, so "all" is the time from the first stage's start to the last one's end,
    # not the sum.
    awk '{ if (!($1 in last)) order[n++] = $1; last[$1] = $0 }
         END { for (i = 0; i < n; i++) { split(last[order[i]], f, " ");
                 if (i == 0 || f[2] < first) first = f[2];
                 if (i == 0 || f[2] + f[3] > end) end = f[2] + f[3];
                 printf "  %-16s %8.1f s%s\n", f[1], f[3], f[4] ? "  (failed: exit " f[4] ")" : "" }
               printf "  %-16s %8.1f s (first start to last end)\n", "all", end - first }' "$log"
}

slowest() {
    local log=$1/.ninja_log
    [[ -f $log ]] || { echo "no build log in $log"; return; }
    echo "Build steps of $1 (the last time each output was built):"
    # Ninja appends a line per step run (start and end in ms): the last line of an output counts.
    awk -F'\t' 'NR > 1 { step[$4] = ($2 - $1) / 1000 }
                END { for (o in step) { n++; sum += step[o]; printf "%10.1f s  %s\n", step[o], o | "sort -rn | head -10" }
                      close("sort -rn | head -10")
                      printf "  %d steps, %.0f s of step time in all\n", n, sum }' "$log"
}

stages "$build"
echo
slowest "$build"
if [[ -d $fuzz ]]; then
    echo
    slowest "$fuzz"
fi

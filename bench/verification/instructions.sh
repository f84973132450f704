#!/usr/bin/env bash
# Instruction counts of one verification run over a generated firm: the project against its plain
# reference (bench_verification_verification_cabinet's BM_Verification and BM_Reference over the
# whole firm), each counted by valgrind's callgrind over its measured work alone.
#   bench/verification/instructions.sh BENCH_PROGRAM [DOSSIERS] [FIRM_FOLDER]
# DOSSIERS defaults to 1000. FIRM_FOLDER keeps the firm and its central schema between runs (a new
# temporary folder when not given). Needs the server's variables (scripts/mariadb start DIR, then
# source DIR/env). Prints the totals, the count per dossier and the ratio.
set -euo pipefail
programme=$(readlink -f "${1:?bench program}")
dossiers=${2:-1000}
cabinet=${3:-$(mktemp -d)}
mkdir -p "$cabinet"
export OMBRISEL_BENCH_DOSSIERS=$dossiers OMBRISEL_BENCH_CABINET=$cabinet OMBRISEL_BENCH_ITERATIONS=1
export QT_QPA_PLATFORM=offscreen
# The firm and the project's report files (which the reference compares with), made once without
# valgrind.
"$programme" --benchmark_filter='BM_Verification/100/' >/dev/null
compter() {
  valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file=/dev/null \
    "$programme" --benchmark_filter="$1" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1
}
projet=$(compter 'BM_Verification/100/')
reference=$(compter 'BM_Reference/100/')
awk -v p="$projet" -v r="$reference" -v n="$dossiers" 'BEGIN {
  printf "dossiers %d\nprojet %d instructions (%.1f M par dossier)\nreference %d instructions (%.1f M par dossier)\nrapport %.3f\n",
    n, p, p / n / 1e6, r, r / n / 1e6, p / r }'

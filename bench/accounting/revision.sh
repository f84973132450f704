#!/usr/bin/env bash
# Instructions of bench_accounting_revision's calls, counted by valgrind's callgrind over the
# measured calls alone: the review visas of a 200-line entry (per entry) and the de-reviewed
# account of a line at 5,000 stored rows (per call, its row added or there already).
#   bench/accounting/revision.sh BENCH_PROGRAM
set -euo pipefail
programme=$(readlink -f "${1:?bench program}")
export QT_QPA_PLATFORM=offscreen OMBRISEL_BENCH_ITERATIONS=${OMBRISEL_BENCH_ITERATIONS:-100}
par() { # filter -> instructions per measure
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
    "$programme" --benchmark_filter="$1" 2>&1 >/dev/null |
    awk '/Collected :/ { n = $NF } /^mesures / { m = $2 } END { printf "%.0f", n / m }'
}
printf "%-22s %11d instructions par écriture de 200 lignes\n" VisasEcriture "$(par 'BM_VisasEcriture')"
printf "%-22s %11d instructions par appel\n" DerevisionAjout "$(par 'BM_Derevision/Ajout')"
printf "%-22s %11d instructions par appel\n" DerevisionMiseAJour "$(par 'BM_Derevision/MiseAJour')"

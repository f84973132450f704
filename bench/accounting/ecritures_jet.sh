#!/usr/bin/env bash
# Instructions of each write of bench_accounting_ecritures_jet, counted by valgrind's callgrind
# over the measured statements alone: per statement (per row for the bulk update, per line for
# the entry save), each typed table's figure beside its all-text twin's with their ratio.
#   bench/accounting/ecritures_jet.sh BENCH_PROGRAM
set -euo pipefail
programme=$(readlink -f "${1:?bench program}")
export QT_QPA_PLATFORM=offscreen OMBRISEL_BENCH_ITERATIONS=${OMBRISEL_BENCH_ITERATIONS:-400}
compter() { # filter -> "instructions measures"
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
    "$programme" --benchmark_filter="$1" 2>&1 >/dev/null |
    awk '/Collected :/ { n = $NF } /^mesures / { m = $2 } END { print n, m }'
}
par() { # filter divisor -> instructions per unit
  read -r n m < <(compter "$1")
  awk -v n="$n" -v m="$m" -v d="$2" 'BEGIN { printf "%.0f", n / m / d }'
}
for cas in Insertion MiseAJour PremiereEcriture MiseAJourMassive MiseAJourDatee PremiereInsertionDatee EcritureNonGardee; do
  d=1
  [ "$cas" = MiseAJourMassive ] && d=10000
  nombres=$(par "BM_$cas/Nombres/" "$d")
  textes=$(par "BM_$cas/Textes/" "$d")
  awk -v c="$cas" -v a="$nombres" -v b="$textes" 'BEGIN { printf "%-22s nombres %9d  textes %9d  rapport %.2f\n", c, a, b, a / b }'
done
printf "%-22s %d instructions par ligne\n" SaisieEcriture "$(par BM_SaisieEcriture 20)"

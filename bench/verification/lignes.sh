#!/usr/bin/env bash
# Cost of a reported line: the project (BM_VerificationFenetre: the run, its two report files and
# its report window) against its plain reference (BM_Reference), over four generated firms: a
# sound one (its few planted faults) and one whose every reference is faulty
# (OMBRISEL_BENCH_ANOMALIES=toutes), each at 20 and 80 dossiers.
#   bench/verification/lignes.sh BENCH_PROGRAM [FIRM_FOLDER]
# FIRM_FOLDER keeps the firms and their central schemas between runs (a new temporary folder when
# not given). Needs the server's variables (scripts/mariadb start DIR, then source DIR/env).
# Each side runs once per firm in a process of its own without valgrind (its peak resident memory,
# the benchmark's pic_memoire_Mo) and once under callgrind (the instructions of its measured work
# alone, as instructions.sh counts them). Printed, for each side: the cost of a dossier (the slope
# between the two sound firms), the cost of a reported line (the slope between the two faulty
# firms less the dossiers' part, over the lines they add) in instructions and in bytes of peak
# memory, and the bytes beyond the line's text (the project keeps a line's text in UTF-16, the
# plain program in one byte a character).
set -euo pipefail
programme=$(readlink -f "${1:?bench program}")
cabinet=${2:-$(mktemp -d)}
mkdir -p "$cabinet"
export OMBRISEL_BENCH_CABINET=$cabinet OMBRISEL_BENCH_ITERATIONS=1 QT_QPA_PLATFORM=offscreen

# mesurer MODE DOSSIERS FILTER: "instructions lines peak_MB" of one side over one firm.
mesurer() {
  local json pic lignes instructions
  json=$(OMBRISEL_BENCH_ANOMALIES=$1 OMBRISEL_BENCH_DOSSIERS=$2 \
    "$programme" --benchmark_filter="$3" --benchmark_format=json 2>/dev/null)
  read -r lignes pic < <(python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit("benchmark failed: " + b.get("error_message", ""))
print(int(b["lignes_rapport"]), b["pic_memoire_Mo"])' <<<"$json")
  instructions=$(OMBRISEL_BENCH_ANOMALIES=$1 OMBRISEL_BENCH_DOSSIERS=$2 \
    valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --callgrind-out-file=/dev/null \
    "$programme" --benchmark_filter="$3" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -n 1)
  echo "$instructions $lignes $pic"
}

resultats=()
for cote in 'BM_VerificationFenetre/100/' 'BM_Reference/100/'; do
  for mode in saines toutes; do
    for n in 20 80; do
      # the project's run first: the plain program compares its files with the project's
      r=$(mesurer "$mode" "$n" "$cote")
      echo "$cote $mode $n: $r" >&2
      resultats+=("$cote $mode $n $r")
    done
  done
done
# The average length of a faulty line (the 80-dossier firm's report file: one byte a character).
longueur=$(python3 -c '
import sys
lignes = open(sys.argv[1], "rb").read().split(b"\r\n")[1:-2]
print(sum(map(len, lignes)) / len(lignes))' "$cabinet/projet-80-0-toutes.txt")

printf '%s\n' "${resultats[@]}" | awk -v longueur="$longueur" '
{ cle = $1 " " $2 " " $3; instr[cle] = $4; lignes[cle] = $5; pic[cle] = $6 }
END {
  printf "longueur moyenne d'\''une ligne : %.1f caracteres\n", longueur
  n = split("BM_VerificationFenetre/100/ BM_Reference/100/", cotes, " ")
  for (i = 1; i <= n; i++) {
    c = cotes[i]
    s20 = c " saines 20"; s80 = c " saines 80"; t20 = c " toutes 20"; t80 = c " toutes 80"
    parDossier = (instr[s80] - instr[s20]) / 60
    dl = (lignes[t80] - lignes[t20]) - (lignes[s80] - lignes[s20])
    parLigne = ((instr[t80] - instr[t20]) - (instr[s80] - instr[s20])) / dl
    octets = ((pic[t80] - pic[t20]) - (pic[s80] - pic[s20])) * 1048576 / dl
    texte = (c ~ /Reference/ ? 1 : 2) * longueur
    printf "%s\n", (c ~ /Reference/ ? "programme simple" : "projet (rapport et fenetre)")
    printf "  firme saine   20 : %.2f G instructions, %d lignes, pic %.1f Mo ; 80 : %.2f G, %d lignes, pic %.1f Mo\n",
      instr[s20] / 1e9, lignes[s20], pic[s20], instr[s80] / 1e9, lignes[s80], pic[s80]
    printf "  toutes fautives 20 : %.2f G instructions, %d lignes, pic %.1f Mo ; 80 : %.2f G, %d lignes, pic %.1f Mo\n",
      instr[t20] / 1e9, lignes[t20], pic[t20], instr[t80] / 1e9, lignes[t80], pic[t80]
    printf "  par dossier : %.1f M instructions\n", parDossier / 1e6
    printf "  par ligne signalee : %.0f instructions, %.0f octets de memoire (%.0f au-dela de son texte)\n",
      parLigne, octets, octets - texte
  }
}'

#!/usr/bin/env bash
# Runs a test program on a display of its own: a private Xvfb (no window manager, as on a minimal
# desktop) on a free display number, of the size given, stopped when the program ends.
#   avec_xvfb.sh <width>x<height> <program> [arguments...]
set -euo pipefail
taille=$1
shift
dossier=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")
pid=
arreter() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dossier"
}
trap arreter EXIT
# The server picks a free display number and writes it on descriptor 3 once it listens.
Xvfb -displayfd 3 -screen 0 "${taille}x24" -nolisten tcp -noreset 3>"$dossier/affichage" 2>"$dossier/journal" &
pid=$!
for _ in $(seq 1 200); do
  [ -s "$dossier/affichage" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "Xvfb ne démarre pas :" >&2
    cat "$dossier/journal" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$dossier/affichage" ]; then
  echo "Xvfb n'a pas donné de numéro d'affichage" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$dossier/affichage")"
export QT_QPA_PLATFORM=xcb
"$@"

#!/bin/sh
# Compiler launcher of the units' own check (OMBRISEL_UNITES_SEULES): each unit is compiled on its
# own for its diagnostics only, without generating code, and an empty object file then tells the
# build tool that the unit is checked (its dependency file is written as for a real object, so a
# unit is checked again when it or a header it includes changes). Precompiled headers are built as
# usual.
for a in "$@"; do
  case $a in
    -emit-pch|c++-header) exec "$@" ;;
  esac
done
sortie=
precedent=
for a in "$@"; do
  [ "$precedent" = -o ] && sortie=$a
  precedent=$a
done
"$@" -fsyntax-only || exit
[ -n "$sortie" ] && : >"$sortie"

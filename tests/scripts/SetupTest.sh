#!/usr/bin/env bash
# scripts/setup run by a user who is not root, a package missing, on a machine where root has run it
# (its lock file made by root): the user takes the lock in turn and, without sudo, is told in
# French to run it as root once; with sudo, the package is installed through it, after the run
# that holds the lock has ended. The package manager and sudo are stand-ins that say what they were
# asked; the lock is the machine's own. Run as root, the test makes the lock file as root's run of
# the script does and takes the system's unprivileged account "nobody"; run by any other user,
# that user, with the lock file as the machine has it.
verifier=scripts/setup
source "$(dirname "$0")/Commun.sh"

verrou=/var/lock/ombrisel-setup.lock
if [ "$(id -u)" -eq 0 ] && [ ! -e "$verrou" ]; then (umask 022 && : >>"$verrou"); fi
sans_droits setup
# The programs the script calls, in that user's folder: the real ones, but dpkg-query, which says
# every package is installed but qpdf, and sudo, present in one row only, which writes down what it
# is asked (reading what a pipe gives it) and does nothing.
mkdir "$base/bin"
for programme in awk grep id flock locale sed tee cat; do
  ln -s "$(command -v "$programme")" "$base/bin/$programme"
done
cat >"$base/bin/dpkg-query" <<'STUB'
#!/bin/bash
for p in "$@"; do
  case $p in -*|qpdf) ;; *) echo "$p install ok installed" ;; esac
done
STUB
cat >"$base/sudo" <<'STUB'
#!/bin/bash
echo "$*" >>"${0%/*}/../sudo.log"
if [ "$1" = tee ]; then cat >/dev/null; fi
STUB
chmod 755 "$base/bin/dpkg-query" "$base/sudo"
donner "$base"
nettoyer() { rm -rf "$base" "$travail"; }
trap nettoyer EXIT

# setup_comme [sudo]: the script as that user, in a bare environment whose PATH holds only those
# programs (and sudo when asked).
setup_comme() {
  rm -f "$base/bin/sudo" "$base/sudo.log"
  [ "${1:-}" != sudo ] || ln -s "$base/sudo" "$base/bin/sudo"
  comme env -i HOME="$base" PATH="$base/bin" LANG=C.UTF-8 /bin/bash "$base/setup" \
    >"$travail/sortie" 2>"$travail/erreurs"
}

# 1. Without sudo: status 1 and the French line, nothing asked of the package manager.
statut=0
setup_comme || statut=$?
[ "$statut" = 1 ] || echec "sans sudo : statut $statut au lieu de 1"
attendue="setup : l'installation des paquets qpdf demande les droits de root, et sudo n'est pas installé : lancez scripts/setup en root une fois."
[ "$(cat "$travail/erreurs")" = "$attendue" ] ||
  echec "sans sudo : « $(cat "$travail/erreurs") » au lieu de « $attendue »"

# 2. With sudo, while another run holds the lock: the user's run waits for it, then installs the
# missing package through sudo, status 0.
if [ -r "$verrou" ]; then
  exec 7<"$verrou"
  flock 7
  setup_comme sudo 7<&- & # (without the test's hold of the lock)
  attente=$!
  sleep 1
  kill -0 "$attente" 2>/dev/null || echec "avec sudo : le verrou tenu par une autre exécution n'a pas été attendu"
  [ ! -s "$base/sudo.log" ] || echec "avec sudo : installation pendant qu'une autre exécution tient le verrou : $(cat "$base/sudo.log")"
  exec 7<&-
  statut=0
  wait "$attente" || statut=$?
  [ "$statut" = 0 ] || { echec "avec sudo : statut $statut au lieu de 0"; cat "$travail/erreurs" >&2; }
  grep -q '^env LC_ALL=C .*apt-get .*install .* qpdf$' "$base/sudo.log" 2>/dev/null ||
    echec "avec sudo : qpdf n'est pas installé par sudo : $(cat "$base/sudo.log" 2>/dev/null)"
else
  echo "(verrou $verrou illisible par $(id -un) : le tour de rôle n'est pas essayé)"
fi

conclure "scripts/setup lancé par $utilisateur, le verrou de root en place : tous les cas passent."

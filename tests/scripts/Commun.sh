# Shared by the tests of the scripts' checks, sourced after setting `verifier` (the check's path
# from the repository root): the root, a work folder removed at exit, the failed cases counted, and
# the run of the check on a tree with the status and the lines its error output must give.
set -euo pipefail
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
verifier="$racine/$verifier"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
echecs=0
echec() { echo "ÉCHEC : $*" >&2; echecs=$((echecs + 1)); }

# attendre <tree> <status> <lines> <case>: the lines are those of the error output holding " : ",
# exactly (a header or a closing line has none).
attendre() {
  local arbre=$1 statut=$2 lignes=$3 cas=$4 obtenu=0
  python3 "$verifier" "$arbre" >"$travail/sortie" 2>"$travail/erreurs" || obtenu=$?
  if [ "$obtenu" != "$statut" ]; then
    echec "$cas : statut $obtenu au lieu de $statut"
    cat "$travail/erreurs" >&2
    return
  fi
  local trouvees
  trouvees=$(grep ' : ' "$travail/erreurs" || true)
  if [ "$trouvees" != "$lignes" ]; then
    echec "$cas : lignes obtenues"
    printf '%s\n' "$trouvees" >&2
    echo "attendues :" >&2
    printf '%s\n' "$lignes" >&2
  fi
}

# copier_depot <folder>: the repository without its build and git folders.
copier_depot() {
  mkdir "$1"
  (cd "$racine" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$1" -xf -
}

# sans_droits <name>: the user a test runs a script as (`utilisateur`: the system's unprivileged
# account "nobody" when the test runs as root, else the user running it), `comme` running a command
# as that user, and `base`, a folder of that user's own that it can reach (the test's temporary
# folder may be private to root) holding a copy of the script under that name (the repository may
# be out of its reach too). donner <path>...: hands what the test made there to that user.
sans_droits() {
  if [ "$(id -u)" -eq 0 ]; then
    utilisateur=nobody
    comme() { runuser -u "$utilisateur" -- "$@"; }
  else
    utilisateur=$(id -un)
    comme() { "$@"; }
  fi
  base=$(mktemp -d "/tmp/ombrisel-$1-test.XXXXXX")
  chmod 755 "$base"
  cp "$verifier" "$base/$1"
  donner "$base"
}
donner() {
  if [ "$(id -u)" -eq 0 ]; then chown -R "$utilisateur" "$@"; fi
}

# conclure <message>: the status of the test, its message when every case passed.
conclure() {
  if [ "$echecs" -gt 0 ]; then
    echo "$echecs cas en échec." >&2
    exit 1
  fi
  echo "$1"
}

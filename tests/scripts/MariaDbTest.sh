#!/usr/bin/env bash
# scripts/mariadb run by a user who is not root, with the PATH Debian gives such a user (no
# /usr/sbin): the server starts, runs as that user, answers the account written in its env file on
# its socket and its port, is left as it is by a second start, stops, and starts again on the data
# it kept, its folder's path holding blanks or not; a server that stops at its start or whose data
# cannot be made is said so in French with the end of its log, a folder that cannot be made with
# its cause. Run as root,
# the test takes the system's unprivileged account "nobody"; run by any other user, that user.
verifier=scripts/mariadb
source "$(dirname "$0")/Commun.sh"

sans_droits mariadb
serveurs=()
# The server processes on a folder's data.
serveurs_de() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/cmdline" | grep -qxF -- "--datadir=$1/data" && echo "${p#/proc/}"
  done
  return 0
}
nombre_serveurs() { serveurs_de "$1" | wc -l; }
# At the end, every server of the test's folders stopped, those a failed case left beside them too.
nettoyer() {
  for s in "${serveurs[@]}"; do comme env -i PATH=/usr/bin:/bin bash "$base/mariadb" stop "$s" >/dev/null 2>&1 || true; done
  for s in "${serveurs[@]}"; do
    for p in $(serveurs_de "$s"); do kill "$p" 2>/dev/null || true; done
  done
  rm -rf "$base" "$travail"
}
trap nettoyer EXIT

# mariadb <folder> start|stop: the script as that user, in a bare environment.
mariadb_comme() {
  comme env -i HOME="$base" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash "$base/mariadb" "$2" "$1" \
    >"$travail/sortie" 2>"$travail/erreurs"
}
# The server of a folder answers the account of its env file on the socket and on the port.
repond() {
  local dir=$1 obtenu
  # shellcheck disable=SC1091
  (source "$dir/env" &&
   mariadb --no-defaults -S "$OMBRISEL_MYSQL_SOCKET" -u"$OMBRISEL_MYSQL_USER" -p"$OMBRISEL_MYSQL_PASSWORD" -N \
     -e 'SELECT CURRENT_USER()' &&
   mariadb --no-defaults -h "$OMBRISEL_MYSQL_HOST" -P "$OMBRISEL_MYSQL_PORT" -u"$OMBRISEL_MYSQL_USER" \
     -p"$OMBRISEL_MYSQL_PASSWORD" -N -e 'SELECT CURRENT_USER()') 2>&1
}

# 1. Started, answering, run by that user; started a second time while it runs: said so, status 0,
# the same env file and account, one server; stopped, none left; started again on its data. In a
# plain folder, and in one whose path holds blanks and characters a shell takes for its own.
cycle() {
  local serveur=$1 tour=$2 env
  serveurs+=("$serveur")
  if ! mariadb_comme "$serveur" start; then
    echec "$serveur : démarrage ($tour) par $utilisateur : statut non nul"
    cat "$travail/erreurs" >&2
    return
  fi
  obtenu=$(repond "$serveur") || true
  [ "$obtenu" = $'ombrisel@localhost\nombrisel@127.0.0.1' ] ||
    echec "$serveur : démarrage ($tour) : le compte du fichier env n'est pas servi : $obtenu"
  pid=$(cat "$serveur/mysqld.pid")
  proprietaire=$(ps -o user= -p "$pid" || true)
  [ "$proprietaire" = "$utilisateur" ] ||
    echec "$serveur : démarrage ($tour) : le serveur tourne sous « $proprietaire » au lieu de « $utilisateur »"
  env=$(cat "$serveur/env")
  if ! mariadb_comme "$serveur" start; then
    echec "$serveur : second démarrage ($tour) : statut non nul"
    cat "$travail/erreurs" >&2
  fi
  [ "$(cat "$travail/sortie")" = "Serveur MariaDB privé : déjà démarré dans $serveur, laissé tel quel (ses variables restent dans $serveur/env)." ] ||
    echec "$serveur : second démarrage ($tour) : « $(cat "$travail/sortie") »"
  [ "$(cat "$serveur/env")" = "$env" ] || echec "$serveur : second démarrage ($tour) : le fichier env a changé"
  obtenu=$(repond "$serveur") || true
  [ "$obtenu" = $'ombrisel@localhost\nombrisel@127.0.0.1' ] ||
    echec "$serveur : second démarrage ($tour) : le compte du fichier env n'est plus servi : $obtenu"
  [ "$(nombre_serveurs "$serveur")" = 1 ] ||
    echec "$serveur : second démarrage ($tour) : $(nombre_serveurs "$serveur") serveurs au lieu d'un"
  mariadb_comme "$serveur" stop || echec "$serveur : arrêt ($tour) : statut non nul"
  ! kill -0 "$pid" 2>/dev/null || echec "$serveur : arrêt ($tour) : le serveur $pid tourne encore"
  [ "$(nombre_serveurs "$serveur")" = 0 ] ||
    echec "$serveur : arrêt ($tour) : $(nombre_serveurs "$serveur") serveurs tournent encore"
}
mkdir "$base/Mes projets"
donner "$base/Mes projets"
for serveur in "$base/serveur" "$base/Mes projets/l'ombrisel (essai) *"; do
  for tour in premier second; do cycle "$serveur" "$tour"; done
done

# 2. Failures said in French with the log: each case plants its folder, then the start must end
# with status 1, its first line and a line of the log it names.
echoue() {
  local cas=$1 premiere=$2 journal=$3 dir="$base/$1"
  serveurs+=("$dir")
  local statut=0
  mariadb_comme "$dir" start || statut=$?
  [ "$statut" = 1 ] || echec "$cas : statut $statut au lieu de 1"
  local erreurs
  erreurs=$(cat "$travail/erreurs")
  [[ "$(head -n 1 <<<"$erreurs")" == "$premiere"* ]] ||
    echec "$cas : première ligne « $(head -n 1 <<<"$erreurs") » au lieu de « $premiere… »"
  grep -qxF "Fin du journal $dir/$journal :" <<<"$erreurs" || echec "$cas : journal non nommé : $erreurs"
  grep -q "$4" <<<"$erreurs" || echec "$cas : la fin du journal manque : $erreurs"
}
# Data whose system tables are missing: the server stops at its start.
mkdir -p "$base/sans-tables/data/mysql"
donner "$base/sans-tables"
echoue sans-tables "Serveur MariaDB privé : /usr/sbin/mariadbd s'est arrêté au démarrage (statut 1)." \
  mysqld.err "\[ERROR\] .*mysql\.[a-z]*' doesn't exist"
# A file where the data folder goes: its data cannot be made, and nothing is left for the next start.
mkdir -p "$base/donnees-impossibles"
echo x >"$base/donnees-impossibles/data"
donner "$base/donnees-impossibles"
echoue donnees-impossibles \
  "Serveur MariaDB privé : la création de ses données dans $base/donnees-impossibles/data a échoué" \
  install.log "."
[ ! -e "$base/donnees-impossibles/data" ] || echec "donnees-impossibles : des données à moitié faites restent"

# 3. A folder that cannot be made or written: status 1 and a French line naming the cause.
refuse() {
  local cas=$1 dir=$2 cause=$3 statut=0
  mariadb_comme "$dir" start || statut=$?
  [ "$statut" = 1 ] || echec "$cas : statut $statut au lieu de 1"
  local attendue="Serveur MariaDB privé : le dossier $dir ne peut pas être créé ni écrit ($cause)."
  [ "$(cat "$travail/erreurs")" = "$attendue" ] ||
    echec "$cas : « $(cat "$travail/erreurs") » au lieu de « $attendue »"
}
echo x >"$base/fichier"
mkdir -m 555 "$base/lecture-seule"
donner "$base/fichier" "$base/lecture-seule"
refuse "sous un fichier" "$base/fichier/serveur" "$base/fichier n'est pas un dossier"
refuse "dossier en lecture seule" "$base/lecture-seule/serveur" \
  "l'utilisateur $utilisateur n'a pas le droit d'écrire dans $base/lecture-seule"

conclure "Serveur MariaDB privé lancé par $utilisateur : tous les cas passent."

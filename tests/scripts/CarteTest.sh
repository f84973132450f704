#!/usr/bin/env bash
# scripts/verifier-carte: passes on this tree; on a copy of it, fails with the exact line to add to
# the map or to remove from it for a planted knot, a planted engine-kind branch, a branch taken out
# of a listed file and a planted pair of rooms that include each other back; and on small trees
# made from the project's own cmake/Ombrisel.cmake, finds exactly what the map's definitions call a
# knot, a pair of rooms and an engine-kind branch (a table of cases: each its files, the map's
# lists and the lines the check must print, none for a tree and a map that agree).
verifier=scripts/verifier-carte
source "$(dirname "$0")/Commun.sh"

# 1. The tree as it is.
attendre "$racine" 0 "" "arbre du dépôt"

# 2. A copy of it, each fault planted in turn and the planted file put back after.
copie="$travail/copie"
copier_depot "$copie"
carte="$copie/docs/ARCHITECTURE.md"
planter() { cp "$copie/$1" "$travail/original"; }
remettre() { cp "$travail/original" "$copie/$1"; }

# The payroll families' description includes the whole description back: the knot this tree opened.
planter generateur/StructuresPaie.h
echo '#include "generateur/StructuresCabinet.h"' >>"$copie/generateur/StructuresPaie.h"
attendre "$copie" 1 \
  "nœuds : à ajouter à la carte : - generateur: StructuresCabinet and StructuresPaie" \
  "nœud planté dans une copie du dépôt"
remettre generateur/StructuresPaie.h

# The verification's rules ask the engine's kind: a file the map does not list.
planter verification/U_OmbriselRegles.cpp
ligne=$(($(wc -l <"$copie/verification/U_OmbriselRegles.cpp") + 5))
cat >>"$copie/verification/U_OmbriselRegles.cpp" <<'CPP'

#include "data/U_AccesMoteur.h"

bool baseSurJet(const TZuvDataBase& base) {
    return AccesMoteur::EstDuGenre(base.Moteur(), TGenreMoteur::Jet);
}
CPP
attendre "$copie" 1 \
  "branches sur le genre du moteur : à ajouter à la carte : - verification/U_OmbriselRegles: <pourquoi le genre du moteur y décide> (verification/U_OmbriselRegles.cpp:$ligne)" \
  "branche sur le genre du moteur plantée dans une copie du dépôt"
remettre verification/U_OmbriselRegles.cpp

# The one branch of a listed file taken out: its line is to go.
planter environment/ouverture/U_ZuvDossier.cpp
sed -i 's/return AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet);/return m != nullptr;/' \
  "$copie/environment/ouverture/U_ZuvDossier.cpp"
ligne=$(grep -n '^  - environment/ouverture/U_ZuvDossier:' "$carte" | cut -d: -f1)
attendre "$copie" 1 \
  "branches sur le genre du moteur : à retirer de la carte, ligne $ligne : - environment/ouverture/U_ZuvDossier" \
  "branche retirée d'un fichier de la liste"
remettre environment/ouverture/U_ZuvDossier.cpp

# The web copy's structure steps include the upgrade root, whose catalogue includes them.
planter upgrade/comptaweb/U_MajStructureComptaMySQL.h
echo '#include "upgrade/U_EtapeMiseAJour.h"' >>"$copie/upgrade/comptaweb/U_MajStructureComptaMySQL.h"
attendre "$copie" 1 \
  "salles qui s'incluent l'une l'autre : à ajouter à la carte : - upgrade/U_CatalogueEtapes includes upgrade/comptaweb" \
  "salles qui s'incluent plantées dans une copie du dépôt"
remettre upgrade/comptaweb/U_MajStructureComptaMySQL.h

# 3. Small trees: libraries alpha, data (a floor an engine-kind branch may stand on) and haut,
# through ombrisel_library, and a map whose three lists are given by each case.
cas=0
essai() {
  local nom=$1 noeuds=$2 salles=$3 moteurs=$4 lignes=$5
  shift 5
  cas=$((cas + 1))
  local arbre="$travail/essai$cas"
  mkdir -p "$arbre/cmake" "$arbre/docs"
  cp "$racine/cmake/Ombrisel.cmake" "$arbre/cmake/"
  printf '# (none)\n' >"$arbre/cmake/unity_seuls.txt"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(Essai LANGUAGES CXX)\ninclude(cmake/Ombrisel.cmake)\n' \
    >"$arbre/CMakeLists.txt"
  for b in alpha data haut; do
    mkdir -p "$arbre/$b"
    echo "ombrisel_library($b)" >"$arbre/$b/CMakeLists.txt"
    echo "add_subdirectory($b)" >>"$arbre/CMakeLists.txt"
  done
  printf '# Carte\n\nKnots:\n<!-- verifier-carte: noeuds -->\n%s\n\nRooms:\n<!-- verifier-carte: salles -->\n%s\n\n- Sites:\n  <!-- verifier-carte: moteurs -->\n%s\n\nEnd.\n' \
    "$noeuds" "$salles" "$moteurs" >"$arbre/docs/ARCHITECTURE.md"
  while [ $# -gt 0 ]; do
    mkdir -p "$(dirname "$arbre/$1")"
    printf '%s\n' "$2" >"$arbre/$1"
    shift 2
  done
  attendre "$arbre" "$([ -n "$lignes" ] && echo 1 || echo 0)" "$lignes" "$nom"
}

# The units of each case's knot: U_X with its header and a part, U_Y with its own.
x_h=$'#pragma once\nclass TY;\nclass TX {\npublic:\n    void f();\n};\nvoid g();'
y_h=$'#pragma once\n#include "alpha/U_X.h"\nclass TY {\n    void k();\n};'
y_cpp=$'#include "alpha/U_Y.h"\nvoid TY::k() {}'

essai "nœud par une partie nommée d'après son unité" "" "" "" \
  "nœuds : à ajouter à la carte : - alpha: U_X and U_Y" \
  alpha/U_X.h "$x_h" alpha/U_XPartie.cpp $'#include "alpha/U_X.h"\n#include "alpha/U_Y.h"\nvoid TX::f() {}' \
  alpha/U_Y.h "$y_h" alpha/U_Y.cpp "$y_cpp"
essai "nœud par une partie d'un autre nom, qui définit des membres ou des fonctions de l'unité" "" "" "" \
  $'nœuds : à ajouter à la carte : - alpha: U_X and U_Y\nnœuds : à ajouter à la carte : - alpha: U_X and U_Z' \
  alpha/U_X.h "$x_h" alpha/Membres.cpp $'#include "alpha/U_X.h"\n#include "alpha/U_Y.h"\nTX::~TX() {}' \
  alpha/Fonctions.cpp $'#include "alpha/U_X.h"\n#include "alpha/U_Z.h"\nnamespace {\nvoid h() {}\n}\nvoid g() {}' \
  alpha/U_Y.h "$y_h" alpha/U_Y.cpp "$y_cpp" alpha/U_Z.h $'#pragma once\n#include "alpha/U_X.h"'
essai "pas de nœud : une source qui se sert d'une unité sans en rien définir, une déclaration anticipée" \
  "" "" "" "" \
  alpha/U_X.h "$x_h" alpha/Outil.cpp $'#include "alpha/U_X.h"\n#include "alpha/U_Y.h"\nvoid TY::k() {}\nstatic void g() {}\nvoid h() {}' \
  alpha/U_Y.h "$y_h"
essai "la carte juste (entrées sur plusieurs lignes) et une entrée fausse de chaque liste" \
  $'- alpha: U_X and U_Y (an entry on\n  two lines)\n- alpha: U_X and U_Z' \
  $'- alpha/U_Enreg includes alpha/sous (its registration)\n- haut/U_H includes haut/sous' \
  $'  - haut/U_H: its reason,\n    on two lines.\n  - haut/U_Absent: gone.' \
  $'nœuds : à retirer de la carte, ligne 7 : - alpha: U_X and U_Z\nsalles qui s\'incluent l\'une l\'autre : à retirer de la carte, ligne 12 : - haut/U_H includes haut/sous\nbranches sur le genre du moteur : à retirer de la carte, ligne 18 : - haut/U_Absent' \
  alpha/U_X.h "$x_h" alpha/U_X.cpp $'#include "alpha/U_X.h"\n#include "alpha/U_Y.h"' \
  alpha/U_Y.h "$y_h" alpha/U_Enreg.cpp '#include "alpha/sous/U_S.h"' \
  alpha/sous/U_S.cpp '#include "alpha/U_X.h"' alpha/sous/U_S.h '#pragma once' \
  haut/U_H.cpp $'#include "data/U_D.h"\nbool b(T* m) { return AccesMoteur::SourceJet(m, s); }'
essai "salles : le côté qui inclut l'autre par le moins d'unités nomme la paire, une entrée à plusieurs salles" \
  "" $'- alpha/U_Enreg includes alpha/un, alpha/deux' "" \
  $'salles qui s\'incluent l\'une l\'autre : à retirer de la carte, ligne 9 : - alpha/U_Enreg includes alpha/un, alpha/deux\nsalles qui s\'incluent l\'une l\'autre : à ajouter à la carte : - alpha/U_Enreg includes alpha/un\nsalles qui s\'incluent l\'une l\'autre : à ajouter à la carte : - alpha/trois/U_A, alpha/trois/U_B includes alpha' \
  alpha/U_Enreg.cpp $'#include "alpha/un/U_U.h"\n#include "alpha/deux/U_D.h"' alpha/U_Base.h '#pragma once' \
  alpha/U_Autre.cpp $'#include "alpha/trois/U_A.h"\n#include "alpha/U_Base.h"' \
  alpha/U_Encore.cpp '#include "alpha/trois/U_B.h"' alpha/U_Troisieme.cpp '#include "alpha/trois/U_A.h"' \
  alpha/trois/U_A.h $'#pragma once\n#include "alpha/U_Base.h"' alpha/trois/U_B.h '#pragma once' \
  alpha/trois/U_B.cpp '#include "alpha/U_Base.h"' \
  alpha/un/U_U.h $'#pragma once\n#include "alpha/U_Base.h"' alpha/deux/U_D.h '#pragma once'
essai "branches sur le genre du moteur : questions et comparaisons, pas un moteur d'une classe fixe, ni une déclaration, un commentaire, un texte, le plancher des données" \
  "" "" "" \
  "branches sur le genre du moteur : à ajouter à la carte : - haut/U_H: <pourquoi le genre du moteur y décide> (haut/U_H.cpp:2, haut/U_H.cpp:5, haut/U_H.cpp:9, haut/U_H.cpp:10, haut/U_H.cpp:11, haut/U_H.cpp:12, haut/U_H.cpp:13)" \
  data/U_D.cpp 'bool d(T* m) { return AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet); }' \
  haut/U_H.cpp "$(cat <<'CPP'
void a(TZuvDataBase& base, TZuvDAL* m, const TClasseMoteur* c, TGenreMoteur g) {
    if (AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet) || MoteurEstDuGenre(base, TGenreMoteur::MySQL)) {}
    base.CreerMoteur(ClasseMoteur(TGenreMoteur::SQLite)); // EstDuGenre(m) in a comment
    const char* t = "SourceJet(m, s) in a text";
    switch (g) { case TGenreMoteur::MySQL: break; default: break; }
    const bool essai = AccesMoteur::EssayerConnexionServeur(a, u, p, false, e);
    const TGenreMoteur x = TGenreMoteur::Jet;
}
bool T::surServeur() const { return Emplacement.SurServeur(); }
bool b(const TClasseMoteur* c) { return c == ClasseMoteur(TGenreMoteur::Jet); }
bool d(TZuvDAL& m, const TClasseMoteur* c) { return AccesMoteur::Classe(m) != c; }
bool e(const TClasseMoteur* c) { return c->genre != TGenreMoteur::WebService && ObtenirTypeMoteur(s) == c; }
bool f(TZuvDAL* m) { return !AccesMoteur::ConnexionServeur(m) || AccesMoteur::BlocEnAttente(m); }
struct TEmplacement {
    bool SurServeur() const { return !Serveur.isEmpty(); }
};
CPP
)"
essai "la forme de la carte : une liste sans sa marque, une entrée illisible" \
  $'- alpha: U_X with U_Y' "" "" \
  $'docs/ARCHITECTURE.md:5 : nœud illisible (« - salle: U_A and U_B ») : - alpha: U_X with U_Y' \
  alpha/U_X.h '#pragma once'
sed -i 's/<!-- verifier-carte: salles -->//' "$travail/essai$cas/docs/ARCHITECTURE.md"
attendre "$travail/essai$cas" 1 "docs/ARCHITECTURE.md : marque <!-- verifier-carte: salles --> absente" \
  "marque absente"

conclure "Vérification des listes de la carte : tous les cas passent."

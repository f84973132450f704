#!/usr/bin/env bash
# scripts/verifier-carte: passes on this tree; on a copy of it, fails with the exact line to add to
# the map or to remove from it for a planted knot (whatever the spelling of its include), a planted
# engine-kind branch (also through a class kept in a variable), a branch taken out of a listed file
# and a planted pair of rooms that include each other back, and with the exact file and line for
# an include of a higher floor, of a higher room or across the engine boundary and for the
# spellings of a branch it refuses above the data layer; and on small trees made from the
# project's own cmake/Ombrisel.cmake, finds exactly what the map's definitions call a knot, a pair
# of rooms and an engine-kind branch, and what breaks the floors, the chains of rooms and the
# engine boundary (a table of cases: each its files, the map's lists and the lines the check must
# print, none for a tree and a map that agree).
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

# The knot again, its include written beside the file, between angle brackets and through "..":
# each is placed as the compiler places it.
for ecrit in '"StructuresCabinet.h"' '<generateur/StructuresCabinet.h>' '"../generateur/StructuresCabinet.h"'; do
  planter generateur/StructuresPaie.h
  echo "#include $ecrit" >>"$copie/generateur/StructuresPaie.h"
  attendre "$copie" 1 \
    "nœuds : à ajouter à la carte : - generateur: StructuresCabinet and StructuresPaie" \
    "nœud planté dans une copie du dépôt, écrit $ecrit"
  remettre generateur/StructuresPaie.h
done

# The environment includes the accounting library, a floor above it (both compile with the root as
# include folder: only the links tell).
planter environment/ouverture/U_ZuvDossier.cpp
echo '#include "accounting/U_EnregistrementCompta.h"' >>"$copie/environment/ouverture/U_ZuvDossier.cpp"
ligne=$(wc -l <"$copie/environment/ouverture/U_ZuvDossier.cpp")
attendre "$copie" 1 \
  "environment/ouverture/U_ZuvDossier.cpp:$ligne : inclut accounting/U_EnregistrementCompta.h, d'un étage plus haut (ombrisel_accounting lie ombrisel_environment)" \
  "inclusion d'un étage plus haut plantée dans une copie du dépôt"
remettre environment/ouverture/U_ZuvDossier.cpp

# The verification's rules compare the engine classes two base locations keep (a member of the
# environment's TEmplacementBase): a branch the map does not list.
planter verification/U_OmbriselRegles.cpp
ligne=$(($(wc -l <"$copie/verification/U_OmbriselRegles.cpp") + 4))
cat >>"$copie/verification/U_OmbriselRegles.cpp" <<'CPP'

#include "environment/miseajour/U_EmplacementBase.h"
bool memeMoteur(const TEmplacementBase& a, const TEmplacementBase& b) {
    return a.Classe == b.Classe;
}
CPP
attendre "$copie" 1 \
  "branches sur le genre du moteur : à ajouter à la carte : - verification/U_OmbriselRegles: <pourquoi le genre du moteur y décide> (verification/U_OmbriselRegles.cpp:$ligne)" \
  "classes gardées dans un membre, comparées, dans une copie du dépôt"
remettre verification/U_OmbriselRegles.cpp

# The environment reaches past the engine access into the engines (a library it links: only the
# engine boundary tells), and the MySQL engine takes the file engines' shared room.
planter environment/ouverture/U_ZuvDossier.cpp
printf '%s\n' '#include "data/U_ZuvDAL.h"' '#include <data/jet/U_ZuvMoteurJet.h>' \
  >>"$copie/environment/ouverture/U_ZuvDossier.cpp"
ligne=$(wc -l <"$copie/environment/ouverture/U_ZuvDossier.cpp")
cp "$copie/data/mysql/U_ZuvMoteurMySQL.cpp" "$travail/mysql"
echo '#include "../fichier/U_ZuvMoteurFichier.h"' >>"$copie/data/mysql/U_ZuvMoteurMySQL.cpp"
attendre "$copie" 1 \
  "data/mysql/U_ZuvMoteurMySQL.cpp:$(wc -l <"$copie/data/mysql/U_ZuvMoteurMySQL.cpp") : inclut data/fichier/U_ZuvMoteurFichier.h, que seules data/jet et data/sqlite incluent
environment/ouverture/U_ZuvDossier.cpp:$((ligne - 1)) : inclut data/U_ZuvDAL.h, l'interface des moteurs, au-dessus des données (un moteur s'y atteint par AccesMoteur)
environment/ouverture/U_ZuvDossier.cpp:$ligne : inclut data/jet/U_ZuvMoteurJet.h, d'une salle des moteurs, au-dessus des données (un moteur s'y atteint par AccesMoteur)" \
  "frontière des moteurs franchie dans une copie du dépôt"
remettre environment/ouverture/U_ZuvDossier.cpp
cp "$travail/mysql" "$copie/data/mysql/U_ZuvMoteurMySQL.cpp"

# The verification's rules branch on the engine's kind through the genres brought in whole, the
# engine access brought in whole, a macro and two classes kept in variables: the first three are
# refused, the last is a branch the map does not list.
planter verification/U_OmbriselRegles.cpp
ligne=$(($(wc -l <"$copie/verification/U_OmbriselRegles.cpp") + 3))
cat >>"$copie/verification/U_OmbriselRegles.cpp" <<'CPP'

#include "data/U_AccesMoteur.h"
using enum TGenreMoteur;
using namespace AccesMoteur;
#define SUR_JET(base) AccesMoteur::EstDuGenre((base).Moteur(), TGenreMoteur::Jet)

bool memeMoteur(const TZuvDataBase& a, const TZuvDataBase& b) {
    const TTypeMoteurZuv classe = AccesMoteur::Classe(*a.Moteur());
    const TTypeMoteurZuv autre = AccesMoteur::Classe(*b.Moteur());
    return classe == autre;
}
CPP
fin=$((ligne + 7))
attendre "$copie" 1 \
  "verification/U_OmbriselRegles.cpp:$ligne : « using enum TGenreMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
verification/U_OmbriselRegles.cpp:$((ligne + 1)) : « using namespace AccesMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
verification/U_OmbriselRegles.cpp:$((ligne + 2)) : macro SUR_JET refusée au-dessus des données : elle nomme le genre du moteur (AccesMoteur, EstDuGenre, TGenreMoteur), dont les branches s'écrivent en code pour que la carte les compte
branches sur le genre du moteur : à ajouter à la carte : - verification/U_OmbriselRegles: <pourquoi le genre du moteur y décide> (verification/U_OmbriselRegles.cpp:$fin)" \
  "branches sur le genre du moteur écrites autrement dans une copie du dépôt"
remettre verification/U_OmbriselRegles.cpp

# The print engine includes the rich-text editor, a room above it that does not include it back.
planter editions/impression/U_MoteurImpression.cpp
echo '#include "editions/rtf/U_EditeurRTF.h"' >>"$copie/editions/impression/U_MoteurImpression.cpp"
attendre "$copie" 1 \
  "editions/impression/U_MoteurImpression.cpp:$(wc -l <"$copie/editions/impression/U_MoteurImpression.cpp") : inclut editions/rtf/U_EditeurRTF.h, d'une salle plus haute (editions/rtf -> editions/cde -> editions/impression)" \
  "inclusion d'une salle plus haute plantée dans une copie du dépôt"
remettre editions/impression/U_MoteurImpression.cpp

# The web copy's structure steps include the upgrade root, whose catalogue includes them.
planter upgrade/comptaweb/U_MajStructureComptaMySQL.h
echo '#include "upgrade/U_EtapeMiseAJour.h"' >>"$copie/upgrade/comptaweb/U_MajStructureComptaMySQL.h"
attendre "$copie" 1 \
  "salles qui s'incluent l'une l'autre : à ajouter à la carte : - upgrade/U_CatalogueEtapes includes upgrade/comptaweb" \
  "salles qui s'incluent plantées dans une copie du dépôt"
remettre upgrade/comptaweb/U_MajStructureComptaMySQL.h

# 3. Small trees: libraries alpha (the ground), data over it (a floor an engine-kind branch may
# stand on), haut and cote each over data, beside each other, through ombrisel_library (a case may
# give a library's CMake file of its own), and a map whose three lists are given by each case.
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
  local b
  for b in alpha "data PUBLIC ombrisel_alpha" "haut PUBLIC ombrisel_data" "cote PUBLIC ombrisel_data"; do
    mkdir -p "$arbre/${b%% *}"
    echo "ombrisel_library($b)" >"$arbre/${b%% *}/CMakeLists.txt"
    echo "add_subdirectory(${b%% *})" >>"$arbre/CMakeLists.txt"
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
  haut/U_H.cpp $'#include "data/U_D.h"\nbool b(T* m) { return AccesMoteur::SourceJet(m, s); }' \
  data/U_D.h '#pragma once'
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
essai "inclusions placées comme par le compilateur : à côté du fichier, entre chevrons, par un sous-dossier, par .." \
  "" "" "" \
  $'nœuds : à ajouter à la carte : - alpha: U_X and U_Y\nsalles qui s\'incluent l\'une l\'autre : à ajouter à la carte : - alpha/U_Enreg includes alpha/sous' \
  alpha/U_X.h $'#pragma once\n#include "U_Y.h"' alpha/U_Y.h $'#pragma once\n#include <alpha/U_X.h>' \
  alpha/U_Enreg.cpp '#include "sous/U_S.h"' alpha/sous/U_S.h '#pragma once' \
  alpha/sous/U_S.cpp '#include "../U_Base.h"' alpha/U_Base.h '#pragma once'
essai "étages : un étage plus haut, une bibliothèque voisine, un fichier d'aucune bibliothèque ; ce que les liens transmettent, à côté du fichier d'abord" \
  "" "" "" \
  "alpha/U_A.cpp:2 : inclut tests/U_T.h, qui n'est d'aucune bibliothèque
cote/U_C.h:2 : inclut haut/U_H.h, de ombrisel_haut, que ombrisel_cote ne lie pas
data/U_D.h:3 : inclut haut/U_H.h, d'un étage plus haut (ombrisel_haut lie ombrisel_data)
haut/U_H.cpp:2 : inclut cote/U_P.h, de ombrisel_cote, que ombrisel_haut ne lie pas" \
  alpha/U_A.h '#pragma once' alpha/U_A.cpp $'#include "alpha/U_A.h"\n#include "tests/U_T.h"' tests/U_T.h '#pragma once' \
  data/U_D.h $'#pragma once\n#include "alpha/U_A.h"\n#include "haut/U_H.h"' \
  haut/U_H.h $'#pragma once\n#include "alpha/U_A.h"' \
  haut/U_H.cpp $'#include "haut/U_H.h"\n#include "../cote/U_P.h"\n#include "cote/U_P.h"' haut/cote/U_P.h '#pragma once' \
  cote/U_C.h $'#pragma once\n#include <haut/U_H.h>' cote/U_P.h '#pragma once'
essai "un lien privé ne se transmet pas ; les dossiers d'inclusion déclarés ; les inclusions du projet introuvables" \
  "" "" "" \
  'alpha/U_A.cpp:1 : inclusion introuvable "U_Pub.h" (cherchée dans : alpha, .)
alpha/U_A.cpp:2 : inclusion introuvable <alpha/U_Absent.h> (cherchée dans : .)
alpha/U_A.cpp:3 : inclusion introuvable <U_A.h> (cherchée dans : .)
haut/U_H.cpp:2 : inclut alpha/U_A.h, de ombrisel_alpha, que ombrisel_haut ne lie pas' \
  data/CMakeLists.txt $'ombrisel_library(data PRIVATE ombrisel_alpha)\ntarget_include_directories(ombrisel_data PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/public)' \
  data/public/U_Pub.h '#pragma once' alpha/U_A.h '#pragma once' \
  alpha/U_A.cpp $'#include "U_Pub.h"\n#include <alpha/U_Absent.h>\n#include <U_A.h>\n#include <QtCore/QString>\n#include "U_A.moc"' \
  haut/U_H.cpp $'#include "U_Pub.h"\n#include "alpha/U_A.h"\n#include "data/U_Autre.h"' data/U_Autre.h $'#pragma once\n#include "alpha/U_A.h"'
essai "frontière des moteurs : au-dessus des données, ni leurs salles ni leur interface ; la salle des moteurs de fichiers aux leurs seuls" \
  "" "" "" \
  "data/mysql/U_M.cpp:2 : inclut data/fichier/U_MF.h, que seules data/jet et data/sqlite incluent
haut/U_H.cpp:3 : inclut data/U_ZuvDAL.h, l'interface des moteurs, au-dessus des données (un moteur s'y atteint par AccesMoteur)
haut/U_H.cpp:4 : inclut data/jet/U_J.h, d'une salle des moteurs, au-dessus des données (un moteur s'y atteint par AccesMoteur)
haut/sous/U_S.cpp:1 : inclut data/fichier/U_MF.h, d'une salle des moteurs, au-dessus des données (un moteur s'y atteint par AccesMoteur)" \
  data/U_AccesMoteur.h '#pragma once' data/U_ZuvDAL.h '#pragma once' data/fenetres/U_F.h '#pragma once' \
  data/fichier/U_MF.h $'#pragma once\n#include "data/U_ZuvDAL.h"' data/jet/U_J.h $'#pragma once\n#include "../fichier/U_MF.h"' \
  data/mysql/U_M.cpp $'#include "data/U_ZuvDAL.h"\n#include <data/fichier/U_MF.h>' \
  data/U_Enreg.cpp $'#include "data/U_AccesMoteur.h"\n#include "data/fenetres/U_F.h"' \
  haut/U_H.cpp $'#include "data/U_AccesMoteur.h"\n#include "data/fenetres/U_F.h"\n#include "data/U_ZuvDAL.h"\n#include "../data/jet/U_J.h"' \
  haut/sous/U_S.cpp '#include "../../data/fichier/U_MF.h"'
essai "inclusions écrites autrement : après un commentaire, sur deux lignes, entre commentaires, par une macro (refusée)" \
  "" "" "" \
  "haut/U_H.cpp:1 : inclut cote/U_C.h, de ombrisel_cote, que ombrisel_haut ne lie pas
haut/U_H.cpp:2 : inclut cote/U_C.h, de ombrisel_cote, que ombrisel_haut ne lie pas
haut/U_H.cpp:5 : inclusion que la vérification ne place pas : #include ENTETE (le fichier s'écrit entre guillemets ou entre chevrons)
haut/U_H.cpp:6 : inclut cote/U_C.h, de ombrisel_cote, que ombrisel_haut ne lie pas" \
  cote/U_C.h '#pragma once' \
  haut/U_H.cpp "$(cat <<'CPP'
/* first */ #include "cote/U_C.h"
#include \
  "cote/U_C.h"
#define ENTETE "cote/U_C.h"
#include ENTETE
#include /* c */ <cote/U_C.h> // end
CPP
)"
essai "le genre du moteur écrit autrement au-dessus des données : refusé, ou compté dans une variable ; permis au plancher des données" \
  "" "" "" \
  "haut/U_H.cpp:2 : « using enum TGenreMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:3 : « using namespace AccesMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:4 : « namespace AM = AccesMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:5 : « using Genre = TGenreMoteur » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:6 : « typedef const TClasseMoteur* Classe_t » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:7 : « using AccesMoteur::Classe » refusé au-dessus des données : une branche sur le genre du moteur s'y écrit TGenreMoteur::... ou AccesMoteur::..., pour que la carte la compte
haut/U_H.cpp:8 : macro SUR_JET refusée au-dessus des données : elle nomme le genre du moteur (AccesMoteur, EstDuGenre, TGenreMoteur), dont les branches s'écrivent en code pour que la carte les compte
branches sur le genre du moteur : à ajouter à la carte : - haut/U_H: <pourquoi le genre du moteur y décide> (haut/U_H.cpp:14, haut/U_H.cpp:16, haut/U_H.cpp:17, haut/U_H.cpp:19, haut/U_H.cpp:20, haut/U_H.cpp:21)" \
  data/U_D.h $'#pragma once\nusing enum TGenreMoteur;\nusing namespace AccesMoteur;\n#define SUR_JET(m) AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet)' \
  haut/U_H.cpp "$(cat <<'CPP'
#include "data/U_D.h"
using enum TGenreMoteur;
using namespace AccesMoteur;
namespace AM = AccesMoteur;
using Genre = TGenreMoteur;
typedef const TClasseMoteur* Classe_t;
using AccesMoteur::Classe;
#define SUR_JET(m) AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet)
#define ETAPE(Classe, Base) Base::Classe // a parameter of that name
using Paire = std::pair<TGenreMoteur, int>;
bool a(TZuvDAL* m, TTypeMoteurZuv jet, TGenreMoteur autre) {
    const TTypeMoteurZuv c = AccesMoteur::Classe(*m);
    auto d = ObtenirTypeMoteur(s);
    if (c == jet || d != c) return true;
    auto g = c->genre;
    if (g == autre) {}
    if (c->genre != d->genre) {}
    if (c == nullptr || !d || nullptr != jet) return false;
    switch (g) { default: break; }
    for (const TTypeMoteurZuv x : classes) if (x != premiere) {}
    return m->Classe() == ClasseMoteurParDefaut();
}
CPP
)"
essai "une classe ou un genre gardés dans un membre : comparés par un objet, ou dans les fonctions de sa classe ; pas un paramètre, ni un nom pareil ailleurs ; une variable initialisée entre accolades" \
  "" "" "" \
  "branches sur le genre du moteur : à ajouter à la carte : - haut/U_M: <pourquoi le genre du moteur y décide> (haut/U_M.cpp:2, haut/U_M.cpp:3, haut/U_M.cpp:4, haut/U_M.cpp:5, haut/U_M.cpp:6, haut/U_M.cpp:8)" \
  data/U_D.h '#pragma once' \
  haut/U_M.h "$(cat <<'CPP'
#pragma once
#include "data/U_D.h"
struct TPlace {
    const TClasseMoteur* Classe = nullptr;
    TGenreMoteur Genre;
    bool jet() const;
    void f(TTypeMoteurZuv parametre = nullptr);
};
CPP
)" \
  haut/U_M.cpp "$(cat <<'CPP'
#include "haut/U_M.h"
bool TPlace::jet() const { return Classe == ClasseMoteurParDefaut(); }
bool a(const TPlace& p, const TPlace* q) { return p.Classe == q->Classe; }
bool b(const TPlace& p, TGenreMoteur g) { return p.Classe != nullptr && p.Genre != g; }
void c(const TPlace& p) { switch (p.Genre) { default: break; } }
bool d(const TPlace& p, const TPlace& q) { return p.Classe->genre == q.Classe->genre; }
bool e(const TPlace& p) { return p.Classe == nullptr || !p.Classe; }
bool g(TZuvDAL& m) { auto c{AccesMoteur::Classe(m)}; return c != ClasseMoteurParDefaut(); }
CPP
)" \
  haut/U_Autre.cpp $'#include "haut/U_M.h"\nbool h(const QString& Genre, int parametre) { return Genre == u"x" || parametre == 2; }\nbool k(const TPlace& p) { return nullptr != p.Classe; }'
essai "l'ordre des salles : sans chaîne à la carte, rien" "" "" "" "" \
  alpha/U_R.h '#pragma once' alpha/U_R.cpp $'#include "alpha/U_R.h"\n#include "alpha/haut/U_H.h"' \
  alpha/milieu/U_M.h $'#pragma once\n#include "alpha/U_R.h"' alpha/haut/U_H.h '#pragma once' \
  alpha/haut/U_H.cpp $'#include "alpha/haut/U_H.h"\n#include "../milieu/U_M.h"'
carte_essai="$travail/essai$cas/docs/ARCHITECTURE.md"
printf '\nOrder:\n<!-- verifier-carte: ordres -->\n- alpha/haut -> alpha/milieu ->\n  alpha (its reason)\n- alpha/absente -> alpha\n- alpha/haut, alpha\n' \
  >>"$carte_essai"
ligne=$(grep -n '^- alpha/absente' "$carte_essai" | cut -d: -f1)
attendre "$travail/essai$cas" 1 \
  "alpha/U_R.cpp:2 : inclut alpha/haut/U_H.h, d'une salle plus haute (alpha/haut -> alpha/milieu -> alpha)
docs/ARCHITECTURE.md:$ligne : salle inconnue « alpha/absente » : - alpha/absente -> alpha
docs/ARCHITECTURE.md:$((ligne + 1)) : ordre illisible (« - salle -> salle[ -> ...] ») : - alpha/haut, alpha" \
  "l'ordre des salles : une salle plus haute incluse sans qu'elle inclue l'autre, une chaîne d'une salle inconnue, une chaîne illisible"
essai "la forme de la carte : une liste sans sa marque, une entrée illisible" \
  $'- alpha: U_X with U_Y' "" "" \
  $'docs/ARCHITECTURE.md:5 : nœud illisible (« - salle: U_A and U_B ») : - alpha: U_X with U_Y' \
  alpha/U_X.h '#pragma once'
sed -i 's/<!-- verifier-carte: salles -->//' "$travail/essai$cas/docs/ARCHITECTURE.md"
attendre "$travail/essai$cas" 1 "docs/ARCHITECTURE.md : marque <!-- verifier-carte: salles --> absente" \
  "marque absente"

conclure "Vérification des listes de la carte : tous les cas passent."

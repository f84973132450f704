#!/usr/bin/env bash
# scripts/verifier-noms-locaux: passes on this tree; fails, naming the library, the name and the
# units, on a duplicate planted in a copy of it; and on small trees made from the project's own
# cmake/Ombrisel.cmake, finds exactly the file-local names two units of one library share (a table
# of cases: each a pair of units and the lines the check must print, none for a tree it passes).
verifier=scripts/verifier-noms-locaux
source "$(dirname "$0")/Commun.sh"

# 1. The tree as it is.
attendre "$racine" 0 "" "arbre du dépôt"

# 2. A copy of it where a unit of the accounting library defines a helper a neighbour holds.
copie="$travail/copie"
copier_depot "$copie"
cat >>"$copie/accounting/accounts/F_ModifCompte.cpp" <<'CPP'

namespace {

bool parametreDossier(const char* colonne) {
    return colonne != nullptr;
}

} // namespace
CPP
attendre "$copie" 1 \
  "ombrisel_accounting : parametreDossier dans accounting/accounts/F_ModifCompte.cpp, accounting/accounts/U_UtilsTVA.cpp" \
  "doublon planté dans une copie du dépôt"

# 3. Small trees: library alpha through ombrisel_library, library beta through its own
# add_library over a recursive glob less its entry point (as the verification room does).
planter() {
  local arbre=$1
  mkdir -p "$arbre/cmake" "$arbre/alpha/sous" "$arbre/beta"
  cp "$racine/cmake/Ombrisel.cmake" "$arbre/cmake/"
  printf '# (none)\n' >"$arbre/cmake/unity_seuls.txt"
  cat >"$arbre/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(Essai LANGUAGES CXX)
include(cmake/Ombrisel.cmake)
add_subdirectory(alpha)
add_subdirectory(beta)
CM
  echo 'ombrisel_library(alpha)' >"$arbre/alpha/CMakeLists.txt"
  cat >"$arbre/beta/CMakeLists.txt" <<'CM'
file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
add_library(ombrisel_beta STATIC ${sources})
add_executable(beta main.cpp)
CM
}

# Each case: its name, the first unit's path and text, the second's, then the lines expected.
cas=0
essai() {
  local nom=$1 f1=$2 t1=$3 f2=$4 t2=$5 lignes=$6
  cas=$((cas + 1))
  local arbre="$travail/essai$cas"
  planter "$arbre"
  mkdir -p "$(dirname "$arbre/$f1")" "$(dirname "$arbre/$f2")"
  printf '%s\n' "$t1" >"$arbre/$f1"
  printf '%s\n' "$t2" >"$arbre/$f2"
  attendre "$arbre" "$([ -n "$lignes" ] && echo 1 || echo 0)" "$lignes" "$nom"
}

essai "fonctions static, signatures différentes, sous-dossier" \
  alpha/a.cpp 'static int aide(int x) { return x; }' \
  alpha/sous/b.cpp $'#include <QString>\nstatic QString aide(const QString& t) {\n    return t;\n}' \
  "ombrisel_alpha : aide dans alpha/a.cpp, alpha/sous/b.cpp"
essai "variables d'espaces anonymes, avec attributs et initialisations" \
  alpha/a.cpp $'namespace {\n[[maybe_unused]] const QString kNom = QStringLiteral("a");\nint compteur{0}, total = 1;\n} // namespace' \
  alpha/b.cpp $'namespace {\nconst char* const kNom[] = {"b", "c"};\nstd::map<int, int> total;\n}' \
  $'ombrisel_alpha : kNom dans alpha/a.cpp, alpha/b.cpp\nombrisel_alpha : total dans alpha/a.cpp, alpha/b.cpp'
essai "gabarit d'espace anonyme contre fonction static, après une classe et un opérateur" \
  alpha/a.cpp $'namespace {\nstruct T {\n    int v;\n};\nbool operator==(T a, T b) { return a.v == b.v; }\ntemplate <class A, class B = std::map<int, int>> A lire(const B& b) {\n    return A(b);\n}\n} // namespace' \
  alpha/b.cpp $'Q_DECLARE_METATYPE(int)\nstatic bool lire(const char* t) noexcept { return t; }' \
  "ombrisel_alpha : lire dans alpha/a.cpp, alpha/b.cpp"
essai "même nom dans deux bibliothèques" \
  alpha/a.cpp 'static int aide() { return 1; }' \
  beta/a.cpp 'namespace { int aide() { return 2; } }' \
  ""
essai "le point d'entrée hors de la bibliothèque" \
  beta/main.cpp 'static int aide() { return 1; }' \
  beta/b.cpp 'static int aide() { return 2; }' \
  ""
essai "membres, noms publics, variables de corps, commentaires et littéraux" \
  alpha/a.cpp $'namespace {\nclass Aide {\n    static int aide();\n    int total = 0;\n};\n} // namespace\nint Aide::aide() {\n    static int total = 0;\n    return total;\n}\nnamespace outils {\nint aide() { return 0; }\n}' \
  alpha/b.cpp $'// static int aide();\nstatic const char* kTexte = "static int aide() { total }";\nstatic const char* kBrut = R"(namespace { int total; })";\nstatic int autre(int n) {\n    static int total = n;\n    return total;\n}' \
  ""
essai "surcharges d'une même unité" \
  alpha/a.cpp $'static int aide(int x) { return x; }\nstatic int aide(double x) { return int(x); }' \
  alpha/b.cpp 'static int autre() { return 0; }' \
  ""

conclure "Vérification des noms locaux : tous les cas passent."

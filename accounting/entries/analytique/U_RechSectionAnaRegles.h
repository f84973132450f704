// What the analytic section search windows know without a display: the tree of the sections of
// a hierarchical dossier, the choice of a node from the typed codes, and the reading of the
// sections of the dossier (the accounting data module's table) or of another base (by its
// logical name, every typed code reaching SQL as a quoted literal).
#pragma once
#include "accounting/accounts/U_Analytique.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One row of SECTION_ANA.
struct TSectionAna {
    QString N1, N2, N3, Lib;
};

// One node of the tree: its own code, its text (code " - " label), its level and its parent's
// index (-1 for a root). The nodes are kept in tree order (a parent before its children, the
// children of a node before the next node of its level).
struct TNoeudSectionAna {
    QString Code, Texte;
    int Niveau = 1;
    int Parent = -1;
};

// The tree of sections read in key order: a row without level-2 code is a root; a level-2 row
// goes under the root read last when it is that row's level-1 section (with more than one level);
// a level-3 row under the level-2 node read last when it is that row's level-2 section (with three
// levels). Rows whose section above was not read are left out.
QList<TNoeudSectionAna> ConstruireArbreSectionsAna(const QList<TSectionAna>& Sections, int NbNiveaux);
// The codes of a node's ancestors and its own, joined without separator.
QString CheminNoeudSectionAna(const QList<TNoeudSectionAna>& Noeuds, int Index);
// The first node, in tree order, whose path begins with the codes typed (joined without
// separator), without regard to case; -1 when none.
int NoeudSelonCodesSaisis(const QList<TNoeudSectionAna>& Noeuds, const QString& N1, const QString& N2,
                          const QString& N3);
// The codes of levels 1 to 3 of a node (its ancestors' and its own; empty below it).
TCleSectionAna CodesNoeudSectionAna(const QList<TNoeudSectionAna>& Noeuds, int Index);

// The sections of the dossier ("DB_D_COMPTA", also for an empty name) or of another base.
class TSourceSectionsAna {
public:
    explicit TSourceSectionsAna(const QString& Base);
    const QString& Base() const { return base_; }
    bool Dossier() const { return dossier_; }

    // Every section in key order.
    QList<TSectionAna> Sections() const;
    // Codes of a level of the tree under the codes typed above it (blank codes left out).
    QStringList CodesNiveauHierarchique(int Niveau, const QString& T1, const QString& T2) const;
    // Codes of a level of independent levels, in order (blank codes left out).
    QStringList CodesNiveauIndependant(int Niveau) const;
    // Sections of a level of independent levels (code in N1, label in Lib), by code.
    QList<TSectionAna> SectionsNiveauIndependant(int Niveau) const;
    // Leaving the level-1 edit: a section (T1, T2) exists; leaving level 2: (T1, T2, T3).
    bool CombinaisonExiste(int NiveauQuitte, const QString& T1, const QString& T2, const QString& T3) const;

private:
    QString base_;
    bool dossier_;
};

/*
 * Reads the rows of SECTION_ANA and arranges them as a tree held in a flat list, where each node
 * names its parent by position. TSourceSectionsAna reads from the data module's shared table when
 * the base is the dossier's, moving its cursor, and by SQL otherwise. ConstruireArbreSectionsAna
 * turns the rows, taken in key order, into nodes, and the functions after it climb the Parent
 * links to rebuild a path or the three codes. Since Parent is a position, the list must not be
 * reordered once built.
 */
#include "accounting/entries/analytique/U_RechSectionAnaRegles.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"

namespace {

bool egaux(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first column of every row, blank values left out.
QStringList premiereColonne(const QString& Base, const QString& Sql) {
    QStringList r;
    auto q = CreerObjetRequete(Base, Sql);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->Fields(0)->AsString();
        if (!code.trimmed().isEmpty())
            r << code;
    }
    return r;
}

} // namespace

// ---- Tree

QList<TNoeudSectionAna> ConstruireArbreSectionsAna(const QList<TSectionAna>& Sections, int NbNiveaux) {
    QList<TNoeudSectionAna> noeuds;
    // Positions of the last level-1 and level-2 nodes kept, -1 when there is none. Rows A, A/B and
    // A/B/C give nodes 0, 1 and 2 with parents -1, 0 and 1.
    int racine = -1, niveau2 = -1;
    for (const TSectionAna& s : Sections) {
        TNoeudSectionAna n;
        if (s.N2.isEmpty()) {
            n.Code = s.N1;
            n.Niveau = 1;
            racine = int(noeuds.size());
            // A new root closes the previous branch, so that a level-3 row cannot hang under a
            // level-2 node of another root.
            niveau2 = -1;
        } else if (s.N3.isEmpty()) {
            if (NbNiveaux <= 1 || racine < 0 || !egaux(noeuds.at(racine).Code, s.N1))
                continue;
            n.Code = s.N2;
            n.Niveau = 2;
            n.Parent = racine;
            niveau2 = int(noeuds.size());
        } else {
            // niveau2 is set only once a root exists, so racine is a valid index here. The level-1
            // test is still needed: a skipped level-2 row leaves niveau2 on the earlier node,
            // which may bear the same code under another root.
            if (NbNiveaux != 3 || niveau2 < 0 || !egaux(noeuds.at(niveau2).Code, s.N2) ||
                !egaux(noeuds.at(racine).Code, s.N1))
                continue;
            n.Code = s.N3;
            n.Niveau = 3;
            n.Parent = niveau2;
        }
        n.Texte = n.Code + QStringLiteral(" - ") + s.Lib;
        noeuds.append(n);
    }
    return noeuds;
}

QString CheminNoeudSectionAna(const QList<TNoeudSectionAna>& Noeuds, int Index) {
    QString chemin;
    // Climbs from the node to its root, putting each code in front: C, then BC, then ABC. An Index
    // of -1 gives an empty path.
    for (int i = Index; i >= 0; i = Noeuds.at(i).Parent)
        chemin.prepend(Noeuds.at(i).Code);
    return chemin;
}

int NoeudSelonCodesSaisis(const QList<TNoeudSectionAna>& Noeuds, const QString& N1, const QString& N2,
                          const QString& N3) {
    const QString saisie = N1 + N2 + N3;
    // With nothing typed, the first node matches. Typing "6" then "1" also finds a root "61", as
    // only the joined text counts.
    for (int i = 0; i < Noeuds.size(); ++i)
        if (CheminNoeudSectionAna(Noeuds, i).startsWith(saisie, Qt::CaseInsensitive))
            return i;
    return -1;
}

TCleSectionAna CodesNoeudSectionAna(const QList<TNoeudSectionAna>& Noeuds, int Index) {
    QString codes[3];
    // Niveau, from 1 to 3, picks the slot, so the levels below the node stay empty.
    for (int i = Index; i >= 0; i = Noeuds.at(i).Parent)
        codes[Noeuds.at(i).Niveau - 1] = Noeuds.at(i).Code;
    return {codes[0], codes[1], codes[2]};
}

// ---- Source

TSourceSectionsAna::TSourceSectionsAna(const QString& Base)
    : base_(Base.trimmed().isEmpty() ? kDCompta : Base.trimmed()), dossier_(egaux(base_, kDCompta)) {}

QList<TSectionAna> TSourceSectionsAna::Sections() const {
    QList<TSectionAna> r;
    if (dossier_) {
        TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
        for (t->First(); !t->Eof(); t->Next())
            r.append({t->FieldByName(QStringLiteral("SEC_N1"))->AsString(),
                      t->FieldByName(QStringLiteral("SEC_N2"))->AsString(),
                      t->FieldByName(QStringLiteral("SEC_N3"))->AsString(),
                      t->FieldByName(QStringLiteral("SEC_LIB"))->AsString()});
        return r;
    }
    auto q =
        CreerObjetRequete(base_, QStringLiteral("SELECT SEC_N1, SEC_N2, SEC_N3, SEC_LIB FROM SECTION_ANA "
                                                "ORDER BY SEC_N1, SEC_N2, SEC_N3"));
    for (q->First(); !q->Eof(); q->Next())
        r.append({q->FieldByName(QStringLiteral("SEC_N1"))->AsString(),
                  q->FieldByName(QStringLiteral("SEC_N2"))->AsString(),
                  q->FieldByName(QStringLiteral("SEC_N3"))->AsString(),
                  q->FieldByName(QStringLiteral("SEC_LIB"))->AsString()});
    return r;
}

QStringList TSourceSectionsAna::CodesNiveauHierarchique(int Niveau, const QString& T1,
                                                        const QString& T2) const {
    if (!dossier_) {
        switch (Niveau) {
        case 1:
            return premiereColonne(
                base_, QStringLiteral("SELECT DISTINCT SEC_N1 FROM SECTION_ANA ORDER BY SEC_N1 ASC"));
        case 2:
            return premiereColonne(
                base_,
                QStringLiteral("SELECT DISTINCT SEC_N2, SEC_N1 FROM SECTION_ANA WHERE (SEC_N2 <> \"\") "
                               "AND (SEC_N1 = %1)")
                    .arg(LitteralTexteJet(T1)));
        default:
            // Both literals go into one arg call, so a "%1" typed inside a code is not itself
            // replaced.
            return premiereColonne(
                base_, QStringLiteral("SELECT DISTINCT SEC_N3, SEC_N2, SEC_N1 FROM SECTION_ANA WHERE (SEC_N3 "
                                      "<> \"\") AND (SEC_N2 = %1) AND (SEC_N1 = %2)")
                           .arg(LitteralTexteJet(T2), LitteralTexteJet(T1)));
        }
    }
    QStringList r;
    TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
    for (t->First(); !t->Eof(); t->Next()) {
        const QString n1 = t->FieldByName(QStringLiteral("SEC_N1"))->AsString(),
                      n2 = t->FieldByName(QStringLiteral("SEC_N2"))->AsString(),
                      n3 = t->FieldByName(QStringLiteral("SEC_N3"))->AsString();
        QString code;
        if (Niveau == 1 && n2.isEmpty() && n3.isEmpty())
            code = n1;
        else if (Niveau == 2 && egaux(n1, T1) && n3.isEmpty())
            code = n2;
        else if (Niveau == 3 && egaux(n1, T1) && egaux(n2, T2))
            code = n3;
        // Only a repeat of the code just kept is dropped, which is enough while equal codes follow
        // one another. The blank test also removes parent rows, such as a level-1 row that passes
        // the level-2 test with an empty n2.
        if (!code.trimmed().isEmpty() && (r.isEmpty() || r.last() != code))
            r << code;
    }
    return r;
}

QStringList TSourceSectionsAna::CodesNiveauIndependant(int Niveau) const {
    return premiereColonne(
        base_, QStringLiteral("SELECT DISTINCT SEC_N%1 FROM SECTION_ANA ORDER BY SEC_N%1 ASC").arg(Niveau));
}

QList<TSectionAna> TSourceSectionsAna::SectionsNiveauIndependant(int Niveau) const {
    QList<TSectionAna> r;
    auto q = CreerObjetRequete(
        base_, QStringLiteral("SELECT SEC_N%1, SEC_LIB FROM SECTION_ANA WHERE SEC_N%1 <> \"\" "
                              "ORDER BY SEC_N%1")
                   .arg(Niveau));
    // The code goes into N1 whatever the level. Without DISTINCT, a code held by several rows
    // comes back once for each.
    for (q->First(); !q->Eof(); q->Next())
        r.append({q->Fields(0)->AsString(), QString(), QString(), q->Fields(1)->AsString()});
    return r;
}

bool TSourceSectionsAna::CombinaisonExiste(int NiveauQuitte, const QString& T1, const QString& T2,
                                           const QString& T3) const {
    if (dossier_) {
        // Leaving level 1 seeks the key (T1, T2, empty), whatever T3 holds.
        const QString n3 = NiveauQuitte == 1 ? QString() : T3;
        return DataModuleBDDCompta().TableSECTION_ANA()->FindKey(QVariantList{T1, T2, n3}, false);
    }
    QString sql =
        QStringLiteral(
            "SELECT COUNT(SEC_N1) AS NB_ENREG FROM SECTION_ANA WHERE (SEC_N1 = %1) AND (SEC_N2 = %2)")
            .arg(LitteralTexteJet(T1), LitteralTexteJet(T2));
    // Leaving level 1 skips this condition, so rows with any level-3 code are counted.
    if (NiveauQuitte != 1)
        sql += QStringLiteral(" AND (SEC_N3 = %1)").arg(LitteralTexteJet(T3));
    auto q = CreerObjetRequete(base_, sql);
    return !q->IsEmpty() && q->Fields(0)->AsInteger() > 0;
}

/*
 * Builds, reads and rewrites the text of page selections and runs the Jet SQL that keeps them in
 * INFOS_MODELE. The free functions handle the text alone; the class methods join them with labels
 * from reference_ and rows of base_. Rewrites go through reecrireLigne and additions through
 * Inserer. An object holds just the two connection names, so the connections a method uses must be
 * open before it is called.
 */
#include "upgrade/fiscal/U_SelectionsModeles.h"

#include "data/U_UtilsDiversRequetes.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

QString TexteSelection(const QString& code, const QString& libelle, int ordre) {
    return QStringLiteral("SELECTION=") + code + u';' + libelle + QStringLiteral(";-1;-1;") +
           QString::number(ordre) + QStringLiteral(";;Vrai;;;Vrai");
}

QString CodeSelection(const QString& info) {
    // Without a "=" the search starts at 0, and without a ";" the rest of the text is taken. For
    // "SELECTION=A1;Bilan" the "=" is at 9 and the ";" at 12, so mid(10, 2) gives "A1".
    const qsizetype egal = info.indexOf(u'=');
    const qsizetype pointVirgule = info.indexOf(u';', egal + 1);
    return info.mid(egal + 1, pointVirgule < 0 ? -1 : pointVirgule - egal - 1);
}

QString OrdreSelection(const QString& info) {
    const QString ordre = info.section(u';', 4, 4);
    return ordre.isEmpty() ? QStringLiteral("0") : ordre;
}

int OrdreEntier(const QString& ordre) {
    return TexteEnEntier(ordre);
}

QString TSelectionsModeles::Libelle(const QString& code) const {
    auto q = CreerObjetRequete(
        reference_,
        QStringLiteral("SELECT ETA_LIB FROM ETAT WHERE (ETA_CODE = %1)").arg(LitteralTexteJet(code)));
    return q->IsEmpty() ? QStringLiteral("?") : q->Fields(0)->AsString();
}

// Last means highest IM_CODE, not highest order: with row 10 at order 7 and row 12 at order 3 the
// answer is "3", and AjouterEnFin then uses 4.
QString TSelectionsModeles::DernierOrdre(int modele) const {
    auto max = CreerObjetRequete(
        base_, QStringLiteral("SELECT MAX(IM_CODE) AS NB FROM INFOS_MODELE WHERE (MOD_CODE = %1) "
                              "AND (IM_INFO LIKE \"SELECTION=*\")")
                   .arg(modele));
    const qint64 nb = max->IsEmpty() ? 0 : max->Fields(0)->AsLargeInt();
    auto q = CreerObjetRequete(
        base_, QStringLiteral("SELECT IM_INFO FROM INFOS_MODELE WHERE (IM_CODE = %1)").arg(nb));
    return q->IsEmpty() ? QStringLiteral("0") : q->Fields(0)->AsString().section(u';', 4, 4);
}

QList<int> TSelectionsModeles::ModelesAvec(const QString& debut) const {
    auto q = CreerObjetRequete(
        base_, QStringLiteral("SELECT DISTINCT MOD_CODE FROM INFOS_MODELE WHERE (IM_INFO LIKE %1)")
                   .arg(LitteralTexteJet(QStringLiteral("SELECTION=") + debut + u'*')));
    QList<int> modeles;
    for (q->First(); !q->Eof(); q->Next())
        modeles << q->Fields(0)->AsInteger();
    return modeles;
}

void TSelectionsModeles::Inserer(int modele, const QString& code, int ordre) const {
    // The label goes in with the last arg, so a "%" in it meets no further substitution. IM_CODE
    // is left for the database to fill.
    ExecuterSQL(base_, QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (%1, %2)")
                           .arg(modele)
                           .arg(LitteralTexteJet(TexteSelection(code, Libelle(code), ordre))));
}

void TSelectionsModeles::AjouterEnFin(int modele, const QString& code) const {
    Inserer(modele, code, OrdreEntier(DernierOrdre(modele)) + 1);
}

// Just the order passed in is kept from the old row: the label is looked up again and the
// remaining fields return to the constants of TexteSelection.
void TSelectionsModeles::reecrireLigne(qint64 imCode, const QString& code, const QString& ordre) const {
    // One substitution pass: a "%" of the label is never read as a placeholder.
    ExecuterSQL(base_, QStringLiteral("UPDATE INFOS_MODELE SET IM_INFO = %1 WHERE IM_CODE = %2")
                           .arg(LitteralTexteJet(TexteSelection(code, Libelle(code), OrdreEntier(ordre))),
                                QString::number(imCode)));
}

void TSelectionsModeles::Rafraichir(const QString& code) const {
    // The ";" ends the code: a longer code (a detail page of it) is left alone.
    auto q = CreerObjetRequete(
        base_, QStringLiteral("SELECT * FROM INFOS_MODELE WHERE (IM_INFO LIKE %1)")
                   .arg(LitteralTexteJet(QStringLiteral("SELECTION=") + code + QStringLiteral(";*"))));
    for (q->First(); !q->Eof(); q->Next())
        reecrireLigne(q->FieldByName(QStringLiteral("IM_CODE"))->AsLargeInt(), code,
                      OrdreSelection(q->FieldByName(QStringLiteral("IM_INFO"))->AsString()));
}

void TSelectionsModeles::Ajouter(const QString& present, const QString& nouveau) const {
    for (const int modele : ModelesAvec(present))
        AjouterEnFin(modele, nouveau);
}

void TSelectionsModeles::Renommer(const QString& ancien, const QString& nouveau,
                                  const QString& ajoute) const {
    for (const int modele : ModelesAvec(ancien)) {
        auto q = CreerObjetRequete(
            base_, QStringLiteral("SELECT * FROM INFOS_MODELE WHERE (MOD_CODE = %1) AND (IM_INFO LIKE %2)")
                       .arg(modele)
                       .arg(LitteralTexteJet(QStringLiteral("SELECTION=") + ancien + u'*')));
        if (q->IsEmpty())
            continue;
        // The code is replaced whole: with ancien "A1", a row "A12" becomes `nouveau` without its
        // "2". Further matching rows of the model stay as they are.
        reecrireLigne(q->FieldByName(QStringLiteral("IM_CODE"))->AsLargeInt(), nouveau,
                      OrdreSelection(q->FieldByName(QStringLiteral("IM_INFO"))->AsString()));
        if (!ajoute.isEmpty())
            AjouterEnFin(modele, ajoute);
    }
}

// The pattern is matched against the whole IM_INFO and no "SELECTION=" is put before it, so the
// caller includes it to spare other kinds of row.
void TSelectionsModeles::Supprimer(const QString& motif) const {
    ExecuterSQL(
        base_,
        QStringLiteral("DELETE FROM INFOS_MODELE WHERE (IM_INFO LIKE %1)").arg(LitteralTexteJet(motif)));
}

void TSelectionsModeles::Reecrire(const QString& selection) const {
    // The condition is appended as raw SQL, so the caller quotes its own values and limits it to
    // selection rows; a row of another kind would be overwritten with selection text.
    auto q = CreerObjetRequete(base_, QStringLiteral("SELECT * FROM INFOS_MODELE WHERE ") + selection);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString info = q->FieldByName(QStringLiteral("IM_INFO"))->AsString();
        reecrireLigne(q->FieldByName(QStringLiteral("IM_CODE"))->AsLargeInt(), CodeSelection(info),
                      OrdreSelection(info));
    }
}

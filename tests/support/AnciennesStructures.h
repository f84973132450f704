// Former layouts of a dossier's bases, made from a complete generated base: the shape a base had
// at the version block of the upgrade step written for it. A real base meets those steps before the
// later layout exists; the tests that run them turn the generated base back into that shape.
#pragma once
#include "platform/jet/JetStore.h"

namespace ancien {

// The accounting base before its parameters moved to PARAMETRE_COMPTA: the same row under the
// former table name.
inline void parametreCompta(const QString& compta) {
    TJetStore(compta).renommerTable(QStringLiteral("PARAMETRE_COMPTA"), QStringLiteral("PARAMETRE"));
}

// The accounting base while its lettering codes were widened: the columns the codes were parked
// in. Without the entry lines' column when sondeLignes is false (a base whose first column was
// never added).
inline void colonnesLettrageParquees(const QString& compta, bool sondeLignes = true) {
    TJetStore s(compta);
    if (sondeLignes)
        s.executer(QStringLiteral("ALTER TABLE LIGNE_ECRITURE ADD COLUMN TMP_LE_LET TEXT(4)"));
    s.executer(QStringLiteral("ALTER TABLE HISTO_LIGNE_ECRITURE ADD COLUMN TMP_HLE_LET TEXT(4)"));
    s.executer(QStringLiteral("ALTER TABLE COMPTE ADD COLUMN TMP_CPT_DER_LET TEXT(4)"));
}

// The same base once the widening script had parked every code and emptied the widened columns.
inline void lettragesParques(const QString& compta) {
    colonnesLettrageParquees(compta);
    TJetStore s(compta);
    s.executer(QStringLiteral("UPDATE LIGNE_ECRITURE SET TMP_LE_LET = LE_LET, LE_LET = ''"));
    s.executer(QStringLiteral("UPDATE HISTO_LIGNE_ECRITURE SET TMP_HLE_LET = HLE_LET, HLE_LET = ''"));
    s.executer(QStringLiteral("UPDATE COMPTE SET TMP_CPT_DER_LET = CPT_DER_LET, CPT_DER_LET = ''"));
}

// The accounting base while the account labels were widened: the column they were parked in.
inline void colonneLibelleParquee(const QString& compta) {
    TJetStore(compta).executer(QStringLiteral("ALTER TABLE COMPTE ADD COLUMN TMP_CPT_LIB TEXT(50)"));
}

// The entry tables of the layout the basket marks' step was written for: the basket marks, and
// history entries without their check column yet.
inline void marquesPanier(const QString& compta) {
    TJetStore s(compta);
    for (const char* sql : {"ALTER TABLE ECRITURE ADD COLUMN ECR_VERIF_PANIERE TEXT(1)",
                            "ALTER TABLE HISTO_ECRITURE ADD COLUMN HE_VERIF_PANIERE TEXT(1)",
                            "ALTER TABLE HISTO_ECRITURE DROP COLUMN HE_VERIF"})
        s.executer(QString::fromLatin1(sql));
}

// The management-centre column of the VAT rates, which a later layout dropped.
inline void colonneTvaOgbic03(const QString& compta) {
    TJetStore(compta).executer(QStringLiteral("ALTER TABLE TVA ADD COLUMN TVA_COL_OGBIC03 TEXT(20)"));
}

// The review base's reconciliation table of the layout before the firm's list of lines: each row
// names its line by assistant, kind, debit or end of exercise and sign, with its twenty rates.
inline void rapprochementTvaAncien(const QString& revision) {
    QStringList montants;
    for (int i = 1; i <= 20; ++i)
        montants << QStringLiteral("RT_TX%1 CURRENCY").arg(i);
    TJetStore(revision).executer(
        QStringLiteral("CREATE TABLE RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT TEXT(10), RT_TYPE_RAPP TEXT(10), "
                       "RT_DEB_FIN TEXT(1), RT_SIGNE TEXT(1), %1)")
            .arg(montants.join(QStringLiteral(", "))));
}

} // namespace ancien

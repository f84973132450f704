/*
 * Carries former 2036 and 2069 figures of EXTRA_COMPTABLE into later layouts, in three independent
 * steps that each open the dossier base of Param. The detail-file step loads month 0 into two
 * maps, from which the line builders make the text; a file is written when it has lines and does
 * not exist yet. The two other steps copy rows inside the table under new codes, after testing
 * that former codes are present and the new ones absent. The insert helpers do not look for an
 * existing row, so these tests, with some prior deletes, are what prevents doubles on a second
 * run.
 */
#include "upgrade/fiscal/U_Recup2036.h"

#include "accounting/fiscal/U_FichierDetail.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/Monnaie.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QFileInfo>
#include <functional>

namespace {

// Thirteen columns follow the "#", separated by semicolons, and LignesDetail20362 has to give its
// fields in the same number and order. The text before the "#" is a message to the user, not a
// column.
const QString kEntete20362 = QStringLiteral(
    "Merci d'utiliser le bouton Saisie du détail de la répartition du résultat, en interaction du cerfa 2036 "
    "#(N° "
    "Associé) NUM TEXT(3);(Dénomination) DEN TEXT(32);(Qualité) QUA TEXT(15);(SIREN) SIR TEXT(9);(Adresse) "
    "ADR "
    "TEXT(55);(Code postal) CP TEXT(5);(Ville) VIL TEXT(27);(Pays) PAY TEXT(15);(Régime fiscal) REG "
    "TEXT(3)!BIC!IS!BNC;(Nombre de parts) -NB DOUBLE;(Bénéfice) -BEN DOUBLE;(Déficit) -DEF DOUBLE; "
    "(Plus-value à long "
    "terme) -PV DOUBLE;");
// Twenty-five columns: TVA, NUM, then 23 amounts from AC to AMO. valeursDepenses reads the expense
// numbers 01 to 23 in that order, so a column moved or added here must move there too.
const QString kEntete20363 = QStringLiteral(
    "Merci d'utiliser le bouton Saisie du détail des dépenses, en interaction du cerfa 2036 #(Rbst exo TVA) "
    "TVA "
    "TEXT(1)!X;(N° Associé) NUM TEXT(3);(Achats) -AC DOUBLE;(Salaires) -SAL DOUBLE;(Charges sociales) -CH "
    "DOUBLE;(Taxes foncières) -TAX DOUBLE;(Taxes sur salaires) -TAS DOUBLE;(Autres impôts) -POT "
    "DOUBLE;(Loyers) -LOY "
    "DOUBLE;(Location) -LOC DOUBLE;(Entretien) -ENT DOUBLE;(Personnel) -PERS DOUBLE;(Matériel) -MAT "
    "DOUBLE;(Chauffage) -CHA DOUBLE;(Honoraires) -HON DOUBLE;(Assurances) -ASS DOUBLE;(Vehicules) -VEH "
    "DOUBLE;(Autres "
    "frais de déplacement) -DEP DOUBLE;(Frais de réception) -REC DOUBLE;(Fournitures) -FOU DOUBLE;(Frais "
    "d'actes) "
    "-ACT DOUBLE;(Cotisations) -COT DOUBLE;(Autres frais de gestion) -GES DOUBLE;(Frais financiers) -FIN "
    "DOUBLE;(Amortissements) -AMO DOUBLE;");

// The code of a 2036 line on the form (copie 0) or on a numbered copy.
QString codeLigne(int copie, const char* formulaire, const char* surCopie, int ligne) {
    if (copie == 0)
        return QString::fromLatin1(formulaire) + QString::number(ligne);
    return QStringLiteral("36°%1").arg(copie, 3, 10, QLatin1Char('0')) + QString::fromLatin1(surCopie) +
           QString::number(ligne);
}

// Applied to amounts alone: a missing figure is written as 0 in the detail files, whereas a
// missing text stays blank.
QString ouZero(const QString& montant) {
    return montant.isEmpty() ? QStringLiteral("0") : montant;
}

// The former row's label and amount under a new code; false when the former code has no row.
bool copier(const QString& ancien, const QString& nouveau) {
    // The month is not part of the condition: the first row found under the code is the one
    // copied.
    auto q = CreerObjetRequete(
        kMajDCompta,
        QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE = %1)").arg(LitteralTexteJet(ancien)));
    if (q->IsEmpty())
        return false;
    q->First();
    const TField* v0 = q->FieldByName(QStringLiteral("EC_V0"));
    // EC_MOIS and EC_REPRISE are not named, so they take the defaults of their columns. The new
    // code is inserted without a lookup: the caller must know that it is absent.
    ExecuterSQL(kMajDCompta,
                QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_LIB, EC_V0) VALUES (%1, %2, %3)")
                    .arg(LitteralTexteJet(nouveau),
                         LitteralTexteJet(q->FieldByName(QStringLiteral("EC_LIB"))->AsString()),
                         MontantEnTexteSQL(v0->IsNull() ? Monnaie() : v0->AsCurrency())));
    return true;
}

// Leaves EC_LIB unset, just as insererTexte leaves EC_V0 unset: in the 2069 lists a label and its
// amount live under two different codes.
void insererMontant(const QString& code, Monnaie montant) {
    ExecuterSQL(kMajDCompta, QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_V0) VALUES (%1, %2)")
                                 .arg(LitteralTexteJet(code), MontantEnTexteSQL(montant)));
}

void insererTexte(const QString& code, const QString& texte) {
    ExecuterSQL(kMajDCompta, QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_LIB) VALUES (%1, %2)")
                                 .arg(LitteralTexteJet(code), LitteralTexteJet(texte)));
}

} // namespace

namespace {

// The eight values of a partner line: name, regime, the four amounts, capacity, address.
QStringList valeursPartenaire(const TValeurs2036& valeurs, const QString& code) {
    QStringList v;
    for (int n = 1; n <= 8; ++n) {
        const QString c = (code + QString::number(n)).toUpper();
        v << (n >= 3 && n <= 6 ? valeurs.Montants.value(c) : valeurs.Libelles.value(c));
    }
    return v;
}

// Judges the texts, not their value: a "0" counts as filled.
bool vides(const QStringList& v) {
    return std::all_of(v.cbegin(), v.cend(), [](const QString& t) { return t.isEmpty(); });
}

QStringList valeursDepenses(const TValeurs2036& valeurs, const QString& code) {
    QStringList v;
    for (int k = 1; k <= 23; ++k)
        v << valeurs.Montants.value((code + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'))).toUpper());
    return v;
}

} // namespace

namespace {

// A detail file's lines: the header, then, for the form (copy 0) and its six copies, lines 1 to
// 8, the row of each line holding a value, numbered 1 to 56; nothing when the first line of copy
// 001 is empty.
QStringList lignesCopies(const QString& entete,
                         const std::function<QStringList(int copie, int ligne)>& valeursLigne,
                         const std::function<QString(int numero, const QStringList& v)>& rangee) {
    if (vides(valeursLigne(1, 1)))
        return {};
    QStringList lignes{entete};
    for (int copie = 0; copie <= 6; ++copie)
        for (int ligne = 1; ligne <= 8; ++ligne)
            if (const QStringList v = valeursLigne(copie, ligne); !vides(v))
                lignes << rangee(ligne + 8 * copie, v);
    return lignes;
}

} // namespace

// The values arrive in the order of valeursPartenaire, not of the file: v[6] goes to the third
// column and v[7] to the fifth. SIREN, postal code, town and country have no source and stay
// empty, but their separators are needed to keep the 13 columns aligned.
QStringList LignesDetail20362(const TValeurs2036& valeurs) {
    return lignesCopies(
        kEntete20362,
        [&valeurs](int copie, int ligne) {
            return valeursPartenaire(valeurs, codeLigne(copie, "S3623", "23", ligne));
        },
        [](int numero, const QStringList& v) {
            // number;name;capacity;SIREN;address;postal code;town;country;regime;shares;profit;loss;gain (a
            // ";" of a text would shift the columns: it becomes a blank)
            return QStringList{QString::number(numero),
                               LibelleDetail(v[0]),
                               LibelleDetail(v[6]),
                               QString(),
                               LibelleDetail(v[7]),
                               QString(),
                               QString(),
                               QString(),
                               LibelleDetail(v[1]),
                               ouZero(v[2]),
                               ouZero(v[3]),
                               ouZero(v[4]),
                               ouZero(v[5])}
                .join(u';');
        });
}

QStringList LignesDetail20363(const TValeurs2036& valeurs) {
    return lignesCopies(
        kEntete20363,
        [&valeurs](int copie, int ligne) {
            return valeursDepenses(valeurs, codeLigne(copie, "S365", "5", ligne));
        },
        [](int numero, const QStringList& v) {
            // The VAT column stays empty; then the partner's number and the 23 amounts.
            QString l = u';' + QString::number(numero);
            for (const QString& m : v)
                l += u';' + ouZero(m);
            return l;
        });
}

void TMaj2036DET::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    TValeurs2036 valeurs;
    auto q = CreerObjetRequete(kMajDCompta,
                               QStringLiteral("SELECT EC_CODE, EC_LIB, EC_V0 FROM EXTRA_COMPTABLE WHERE "
                                              "(EC_MOIS = 0)"));
    for (q->First(); !q->Eof(); q->Next()) {
        // Upper case here answers the upper case of the lookups. If a code comes twice, the row
        // read last stays, as QHash replaces the value of an existing key.
        const QString code = q->Fields(0)->AsString().toUpper();
        valeurs.Libelles.insert(code, q->Fields(1)->AsString());
        // A null amount has to become an empty text and not a zero, or vides would take a line
        // without figures for a filled one.
        valeurs.Montants.insert(code, q->Fields(2)->IsNull() ? QString()
                                                             : MontantEnTexte(q->Fields(2)->AsCurrency()));
    }
    // An existing file is the user's: never overwritten.
    const QString dossier = DossierBaseEtape(QStringLiteral("TMaj2036DET"), QStringLiteral("écrit"), Param);
    if (dossier.isEmpty())
        return;
    const std::pair<const char*, QStringList> fichiers[] = {
        {"20362_DET2-1_2010.det", LignesDetail20362(valeurs)},
        {"20363_DET1-1_2010.det", LignesDetail20363(valeurs)}};
    for (const auto& [nom, lignes] : fichiers) {
        // The existence test and the write use this same path. Each file is judged on its own, so
        // one may be written while the other is left alone.
        const QString chemin = TrouverFichierSansCasse(dossier, QString::fromLatin1(nom));
        if (!lignes.isEmpty() && !QFileInfo::exists(chemin))
            RemplacerFichierDetail(chemin, TFichierDetail{TEncodageDetail::Ansi, lignes});
    }
}

// Two transfers that do not depend on each other, each behind its own test: the 3623 and 365 codes
// first, the 3622 codes next. The rows copied from stay in the table, save S3622E61 and S3622E62.
void TMajRecup2036_2012::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    if (!RequeteVide(
            kMajDCompta,
            QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE ((EC_CODE like \"3623*\") OR (EC_CODE like "
                           "\"S3623*\"))")) &&
        RequeteVide(kMajDCompta,
                    QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE like \"36°0123*\")"))) {
        for (const char* sql : {"DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE LIKE \"36°??23*\")",
                                "DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE LIKE \"36°??N?\")",
                                "DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE LIKE \"36°??5*\")",
                                "DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"36°01241\")",
                                "DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"36°01242\")",
                                "DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"365NBPAGE\")"})
            ExecuterSQL(kMajDCompta, QString::fromUtf8(sql));
        QList<std::pair<QString, QString>> paires;
        for (const char* p :
             {"3623?13=36°0123?13", "S3623?1=36°0123?1", "3623?9=36°0123?9", "3623?10=36°0123?10",
              "S3623?7=36°0123?7", "S3623?8=36°0123?8", "3623?11=36°0123?11", "3623?12=36°0123?12",
              "S3623?2=36°0123?2", "S3623?3=36°0123?3", "S3623?4=36°0123?4", "S3623?5=36°0123?5",
              "S3623?6=36°0123?6", "36241=36°01241", "36242=36°01242"})
            paires << std::pair{QString::fromUtf8(p).section(u'=', 0, 0),
                                QString::fromUtf8(p).section(u'=', 1, 1)};
        for (int k = 1; k <= 23; ++k) {
            const QString kk = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
            paires << std::pair{QStringLiteral("S365?") + kk, QStringLiteral("36°015?") + kk};
        }
        bool copie = false;
        for (qsizetype n = 0; n < paires.size(); ++n) {
            const auto& [ancien, nouveau] = paires[n];
            if (!ancien.contains(u'?')) {
                // copier stands on the left of the "||" on purpose: the other way round, this pair
                // would no longer be copied once an earlier one had succeeded.
                copie = copier(ancien, nouveau) || copie;
                continue;
            }
            for (int i = 1; i <= 8; ++i) {
                const QString numero = QString::number(i);
                // A former line without row is passed over: it gets neither a copy nor a "36°01N"
                // row.
                if (!copier(QString(ancien).replace(u'?', numero), QString(nouveau).replace(u'?', numero)))
                    continue;
                copie = true;
                // The first pair names the partner of each line it copies.
                if (n == 0)
                    insererTexte(QStringLiteral("36°01N") + numero, numero);
            }
        }
        // The deletes above removed any earlier page count; it is set again, to 1, when at least
        // one row went into copy 01.
        if (copie)
            insererMontant(QStringLiteral("365NBPAGE"), Monnaie::depuisUnites(1));
    }

    if (!RequeteVide(kMajDCompta,
                     QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE like \"S3622*\")")) &&
        RequeteVide(kMajDCompta,
                    QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE like \"36°0122*\")"))) {
        // Thirteen columns by eight lines: "S3622A3" becomes "36°0122A3". Nothing depends on
        // whether a row was found, so the result of copier is not kept.
        for (const QChar c : QStringLiteral("123456789ABCD"))
            for (int j = 1; j <= 8; ++j)
                copier(QStringLiteral("S3622") + c + QString::number(j),
                       QStringLiteral("36°0122") + c + QString::number(j));
        // Unlike the codes above, these two are written even when the former row is absent, then
        // with a zero amount, and their label is not carried.
        for (const QString& ancien : {QStringLiteral("S3622E61"), QStringLiteral("S3622E62")}) {
            auto q = CreerObjetRequete(kMajDCompta,
                                       QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE = %1)")
                                           .arg(LitteralTexteJet(ancien)));
            Monnaie montant;
            if (!q->IsEmpty()) {
                q->First();
                const TField* v0 = q->FieldByName(QStringLiteral("EC_V0"));
                montant = v0->IsNull() ? Monnaie() : v0->AsCurrency();
            }
            // For "S3622E61", mid(1, 2) is "36" and mid(3, 5) is "22E61", which gives
            // "36°0122E61". That row matches "36°0122*", so the test above stops a second run.
            insererMontant(ancien.mid(1, 2) + QStringLiteral("°01") + ancien.mid(3, 5), montant);
        }
        ExecuterSQL(kMajDCompta,
                    QStringLiteral("DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"S3622E61\")"));
        ExecuterSQL(kMajDCompta,
                    QStringLiteral("DELETE * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"S3622E62\")"));
    }
}

// The former rows are first gathered into a list, one line per category, then written under the
// new codes; they stay in the table. A single row in any of the five new families is enough for
// the step to do nothing.
void TMajRecup2069RCI_2016::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    if (RequeteVide(kMajDCompta,
                    QStringLiteral(
                        "SELECT * FROM EXTRA_COMPTABLE WHERE ((EC_CODE like \"RCI_REP*\") OR (EC_CODE like "
                        "\"SRCI_REP*\") OR (EC_CODE like \"RCI_RES*\") OR (EC_CODE like \"SRCI_RES*\"))")) ||
        !RequeteVide(kMajDCompta,
                     QStringLiteral(
                         "SELECT * FROM EXTRA_COMPTABLE WHERE ((EC_CODE like \"RCI_OBL*\") OR (EC_CODE like "
                         "\"RCI_DIS*\") OR (EC_CODE like \"RCI_AUT*\") OR (EC_CODE like \"RCI_CESS*\") OR "
                         "(EC_CODE like \"RCI_ANT*\"))")))
        return;
    struct TLigne {
        QString Categorie, Libelle;
        Monnaie Montant;
    };
    QList<TLigne> lignes;
    QStringList categories;
    // The column name enters the SQL as it is, so it must be a literal of this method; the code is
    // quoted.
    const auto lire = [](const QString& code, const char* colonne) {
        return CreerObjetRequete(kMajDCompta,
                                 QStringLiteral("SELECT %1 FROM EXTRA_COMPTABLE WHERE ((EC_CODE = %2) AND "
                                                "(EC_MOIS = 0))")
                                     .arg(QLatin1String(colonne), LitteralTexteJet(code)));
    };
    for (const auto& [liste, nombre] : {std::pair{"RCI_REP_", 6}, std::pair{"RCI_RES_", 20}})
        for (int n = 1; n <= nombre; ++n) {
            const QString numero = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            auto libelle = lire(QLatin1String(liste) + u'1' + numero, "EC_LIB");
            if (libelle->IsEmpty())
                continue;
            const QString texte = libelle->Fields(0)->AsString();
            const QString categorie = texte.left(3).trimmed();
            // A category met again is dropped together with its amount, which is not added to the
            // first.
            if (categories.contains(categorie))
                continue;
            categories << categorie;
            // The label alone is enough to carry a line: with no amount row, or a null one, the
            // amount is zero.
            auto montant = lire(QLatin1String(liste) + u'3' + numero, "EC_V0");
            lignes << TLigne{categorie, texte,
                             montant->IsEmpty() || montant->Fields(0)->IsNull()
                                 ? Monnaie()
                                 : montant->Fields(0)->AsCurrency()};
        }
    // No code stands in both lists; if one did, the first test of the loop below would win.
    const QStringList obligatoires =
        QStringLiteral("CIR COR FAM CJV RTA PVM ART BIO CIN CPE EXP PHO PTR PTZ").split(u' ');
    const QStringList dispenses = QStringLiteral("MEC CIC FOR APR AUD CAI CCI MAI RAC").split(u' ');
    // Ranks run without gaps inside each new list: the categories CIR, MEC, FAM give the labels
    // "RCI_OBL_101", "RCI_DIS_101" and "RCI_OBL_102".
    int nbObligatoires = 0, nbDispenses = 0;
    for (const TLigne& l : lignes) {
        QString liste;
        int rang = 0;
        if (obligatoires.contains(l.Categorie)) {
            liste = QStringLiteral("RCI_OBL_");
            rang = ++nbObligatoires;
        } else if (dispenses.contains(l.Categorie)) {
            liste = QStringLiteral("RCI_DIS_");
            rang = ++nbDispenses;
        } else {
            // A category in neither list, an empty one included, is not carried and uses up no
            // rank.
            continue;
        }
        const QString numero = QStringLiteral("%1").arg(rang, 2, 10, QLatin1Char('0'));
        insererTexte(liste + u'1' + numero, l.Libelle);
        insererMontant(liste + u'3' + numero, l.Montant);
    }
}

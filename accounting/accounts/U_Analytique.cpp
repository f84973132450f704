/*
 * Answers questions about the analytic sections of a dossier: how many levels are in use, which
 * accounts may carry them, and what a section is called. Parameters and sections come from the
 * data module for the dossier's own base and from direct queries for another one. A section is
 * keyed by three codes, and CleSectionAna decides which are filled depending on whether the levels
 * are hierarchical. Two functions add missing sections, one asking for labels and the other
 * silently, and the last one copies a line's analytic rows to the web.
 */
#include "accounting/accounts/U_Analytique.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

namespace {
const QString kAucunLibelle = QStringLiteral("Aucun libellé");

// Reads from the record the parameter table is currently on, so the data module must have it open.
TField* parametre(const QString& colonne) {
    return DataModuleBDDCompta().TablePARAMETRE()->FieldByName(colonne);
}

// The data module answers for an empty base and for the dossier's own.
bool baseDuModule(const QString& Base) {
    const QString b = Base.trimmed();
    return b.isEmpty() || b.compare(kDCompta, Qt::CaseInsensitive) == 0;
}

// First column of the first row of a statement on Base; null without row.
QVariant premiereValeur(const QString& Base, const QString& sql) {
    auto q = CreerObjetRequete(Base, sql);
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

QString colonneParametreBase(const QString& Base, const QString& colonne) {
    return QStringLiteral("SELECT %1 FROM %2").arg(colonne, NomTableParametre(Base));
}

// Gives the deepest level filled in: a code at level 3 gives 3 even if level 2 is blank, which
// happens with independent levels. With both blank the answer is 1, whatever the first code is.
int profondeur(const QString& N2, const QString& N3) {
    if (!N3.trimmed().isEmpty())
        return 3;
    return N2.trimmed().isEmpty() ? 1 : 2;
}

QVariantList cle(const TCleSectionAna& c) {
    return {QVariant(c.N1), QVariant(c.N2), QVariant(c.N3)};
}

// SECTION_ANA of the data module positioned on the key; false when missing.
bool trouverSection(const TCleSectionAna& c) {
    // Success also moves the shared table onto the section, and callers read or edit SEC_LIB from
    // that position straight afterwards.
    return DataModuleBDDCompta().TableSECTION_ANA()->FindKey(cle(c), false);
}

// Writes to the dossier base only, through the data module's table. VerifierSectionsAna sends the
// matching INSERT to the web copy itself.
void ajouterSection(const TCleSectionAna& c, const QString& libelle) {
    TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
    t->Append();
    t->FieldByName(QStringLiteral("SEC_N1"))->SetAsString(c.N1);
    t->FieldByName(QStringLiteral("SEC_N2"))->SetAsString(c.N2);
    t->FieldByName(QStringLiteral("SEC_N3"))->SetAsString(c.N3);
    t->FieldByName(QStringLiteral("SEC_LIB"))->SetAsString(libelle);
    t->Post();
}

} // namespace

int NombreNiveauxAnalytiques() {
    return parametre(QStringLiteral("PAR_NIV_ANA"))->AsInteger();
}

int NombreNiveauxAnalytiquesBase(const QString& Base) {
    if (baseDuModule(Base))
        return NombreNiveauxAnalytiques();
    // Without a parameter row the null value converts to 0, which reads as no analytic levels.
    return premiereValeur(Base, colonneParametreBase(Base, QStringLiteral("PAR_NIV_ANA"))).toInt();
}

bool AnalytiqueActive() {
    return NombreNiveauxAnalytiques() > 0;
}

// Decides from the first character of the account alone. With levels in use, 411 depends on
// PAR_ANA12345, 601 on PAR_ANA6 and 701 on PAR_ANA7, while codes starting with C or F follow the
// same parameter as classes 1 to 5 and 8. The empty code is ruled out first because at(0) needs a
// character.
bool CompteAnalytiquePossible(const QString& Compte) {
    if (NombreNiveauxAnalytiques() <= 0 || Compte.isEmpty())
        return false;
    switch (Compte.at(0).unicode()) {
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'8':
    case u'C':
    case u'F':
        return parametre(QStringLiteral("PAR_ANA12345"))->AsBoolean();
    case u'6':
        return parametre(QStringLiteral("PAR_ANA6"))->AsBoolean();
    case u'7':
        return parametre(QStringLiteral("PAR_ANA7"))->AsBoolean();
    default:
        return false;
    }
}

// The account's class must allow analytics before its own setting counts, which also spares a
// query for the others. An unknown account gives a null value, hence an empty text and false.
bool CompteAnalytiqueActif(const QString& Compte) {
    if (!CompteAnalytiquePossible(Compte))
        return false;
    return premiereValeur(
               kDCompta,
               QStringLiteral("SELECT CPT_ANA FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(Compte)))
               .toString() == QStringLiteral("O");
}

QString LibelleNiveauAnalytique(int N, const QString& Base) {
    // The level number completes the column name: level 2 reads PAR_ANA_LIB_N2.
    const QString colonne = QStringLiteral("PAR_ANA_LIB_N%1").arg(N);
    if (baseDuModule(Base))
        return parametre(colonne)->AsString();
    return premiereValeur(Base, colonneParametreBase(Base, colonne)).toString();
}

bool AnalytiqueHierarchique(const QString& Base) {
    const QString colonne = QStringLiteral("PAR_ANA_NON_HIERARCHIQUE");
    if (baseDuModule(Base))
        return !parametre(colonne)->AsBoolean();
    // The parameter states the opposite, hence the negation. A base without a parameter row gives
    // null, then false, and so counts as hierarchical.
    return !premiereValeur(Base, colonneParametreBase(Base, colonne)).toBool();
}

// Builds the key under which the section of one level is stored. For codes A, B, C at level 2, a
// hierarchy gives A, B and blank, since a section belongs to its parent, while independent levels
// give blank, B, blank. Any level other than 1 or 2 is handled as 3.
TCleSectionAna CleSectionAna(int Niveau, const QString& N1, const QString& N2, const QString& N3,
                             bool Hierarchique) {
    switch (Niveau) {
    case 1:
        return {N1, QString(), QString()};
    case 2:
        return Hierarchique ? TCleSectionAna{N1, N2, QString()} : TCleSectionAna{QString(), N2, QString()};
    default:
        return Hierarchique ? TCleSectionAna{N1, N2, N3} : TCleSectionAna{QString(), QString(), N3};
    }
}

QString LibelleSectionAna(const QString& N1, const QString& N2, const QString& N3, const QString& Base,
                          bool AvecCodes) {
    const int nb = profondeur(N2, N3);
    const QString codes[3] = {N1, N2, N3};
    const bool hierarchique = AnalytiqueHierarchique(Base);
    // Any base that is named is queried directly, even the dossier's own; only a blank name uses
    // the data module's table further down.
    if (!Base.trimmed().isEmpty()) {
        if (hierarchique) {
            const QVariant lib = premiereValeur(
                Base, QStringLiteral(
                          "SELECT SEC_LIB, SEC_N1, SEC_N2, SEC_N3 FROM SECTION_ANA WHERE ((SEC_N1 = %1) AND "
                          "(SEC_N2 = %2) AND (SEC_N3 = %3))")
                          .arg(LitteralTexteJet(N1), LitteralTexteJet(N2), LitteralTexteJet(N3)));
            // Only the parentheses put around the label go without the codes.
            const QString texte =
                lib.isNull() ? QStringLiteral("(Aucun libellé)") : QString(u'(' + lib.toString() + u')');
            return AvecCodes ? texte : texte.mid(1, texte.size() - 2);
        }
        QString libelles[3];
        for (int niveau = 1; niveau <= nb; ++niveau) {
            // With independent levels a section is found by the code of its own level alone.
            // SEC_LIB is selected first because premiereValeur returns the first column.
            const QVariant lib = premiereValeur(
                Base, QStringLiteral("SELECT SEC_LIB, SEC_N%1 FROM SECTION_ANA WHERE (SEC_N%1 = %2)")
                          .arg(niveau)
                          .arg(LitteralTexteJet(codes[niveau - 1])));
            libelles[niveau - 1] = lib.isNull() ? kAucunLibelle : lib.toString();
        }
        QString partLibelles = QStringLiteral("(%1/%2/%3)").arg(libelles[0], libelles[1], libelles[2]);
        // One pass removes a single slash, so levels left blank at the end need several:
        // (Ventes//) becomes (Ventes/) and then (Ventes).
        while (partLibelles.contains(QStringLiteral("/)")))
            partLibelles.replace(QStringLiteral("/)"), QStringLiteral(")"));
        if (!AvecCodes)
            return partLibelles.mid(1, partLibelles.size() - 2);
        QString partCodes = QStringLiteral("%1 / %2 / %3").arg(N1, N2, N3);
        // A blank second level leaves two slashes with only spaces between them, and a blank third
        // one leaves a slash before the parenthesis; these two replacements remove them.
        partCodes.replace(QStringLiteral("/  /"), QStringLiteral(" "));
        QString texte = QString(partCodes + u' ' + partLibelles).trimmed();
        texte.replace(QStringLiteral("/  ("), QStringLiteral(" ("));
        return texte;
    }
    TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
    // Reads the section the table is on, so it may be called only after trouverSection has
    // returned true.
    const auto libelle = [t] { return t->FieldByName(QStringLiteral("SEC_LIB"))->AsString(); };
    if (hierarchique) {
        if (!trouverSection({N1, N2, N3}))
            return kAucunLibelle;
        return AvecCodes ? QString(u'(' + libelle() + u')') : libelle();
    }
    QStringList partCodes, partLibelles;
    for (int niveau = 1; niveau <= nb; ++niveau) {
        partCodes << codes[niveau - 1];
        partLibelles << (trouverSection(CleSectionAna(niveau, N1, N2, N3, false)) ? libelle()
                                                                                  : kAucunLibelle);
    }
    // Codes A and B labelled Ventes and Nord give (A / B) (Ventes/Nord) when the codes are asked
    // for. Only the levels down to the deepest one filled are listed.
    const QString c = partCodes.join(QStringLiteral(" / ")), l = partLibelles.join(u'/');
    return AvecCodes ? QString(u'(' + c + QStringLiteral(") (") + l + u')') : QString(c + u' ' + l);
}

// Goes through the levels in use from the top down, so that a parent exists before its child, and
// asks for a label for each section that is missing. Cancelling a question returns false, but
// sections already added for the levels above remain.
bool VerifierSectionsAna(const QString& N1, const QString& N2, const QString& N3) {
    const int niveaux = NombreNiveauxAnalytiques();
    if (niveaux <= 0)
        return false;
    const bool hierarchique = AnalytiqueHierarchique();
    for (int niveau = 1; niveau <= niveaux && niveau <= 3; ++niveau) {
        const TCleSectionAna c = CleSectionAna(niveau, N1, N2, N3, hierarchique);
        if (trouverSection(c))
            continue;
        const QString invite = hierarchique ? QStringLiteral("Section %1 %2 %3").arg(c.N1, c.N2, c.N3)
                                            : QStringLiteral("Section %1").arg(c.N1 + c.N2 + c.N3);
        // Proposes the codes as the label: A and B in a hierarchy give A B, and the trim removes
        // the spaces left by blank levels.
        QString libelle = QStringList{c.N1, c.N2, c.N3}.join(u' ').trimmed();
        if (!_InputQuery(QStringLiteral("Ajout dans %1").arg(LibelleNiveauAnalytique(niveau)), invite,
                         libelle))
            return false;
        ajouterSection(c, libelle);
        if (RepliquerSurBaseWeb())
            EnvoyerSurBaseWeb(
                QStringLiteral("Section analytique %1").arg(c.N1 + c.N2 + c.N3),
                QStringLiteral(
                    "INSERT INTO SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES (%1, %2, %3, %4)")
                    .arg(TexteWeb(c.N1), TexteWeb(c.N2), TexteWeb(c.N3), TexteWeb(libelle)));
    }
    return true;
}

// Creates the missing sections without asking anything. Lib goes to the deepest level, the levels
// above get a generated label: with A and B, section A is named as created automatically at level
// 1 and section B receives Lib.
void CreerSectionAnaAuto(const QString& Lib, const QString& N1, const QString& N2, const QString& N3) {
    const int d = profondeur(N2, N3);
    const bool hierarchique = AnalytiqueHierarchique();
    const QString codes[3] = {N1, N2, N3};
    for (int niveau = 1; niveau <= 3; ++niveau) {
        if (codes[niveau - 1].trimmed().isEmpty())
            continue;
        const TCleSectionAna c = CleSectionAna(niveau, N1, N2, N3, hierarchique);
        const bool feuille = niveau == d;
        if (trouverSection(c)) {
            TZuvTable* t = DataModuleBDDCompta().TableSECTION_ANA();
            TField* lib = t->FieldByName(QStringLiteral("SEC_LIB"));
            // An existing label is never replaced. Only the deepest section is completed, and only
            // if its label is empty and there is one to give.
            if (feuille && lib->AsString().isEmpty() && !Lib.isEmpty()) {
                t->Edit();
                lib->SetAsString(Lib);
                t->Post();
            }
        } else {
            ajouterSection(c, feuille || niveau == 3
                                  ? Lib
                                  : QStringLiteral("Section créée automatiquement niveau %1").arg(niveau));
        }
    }
}

void RecopierAnalytiqueWeb(int LeCode) {
    if (!RepliquerSurBaseWeb())
        return;
    // The web line's rows replaced as a whole, in one transaction: a copy made again (the window
    // closed once more) never doubles them, and a web copy without the line takes none. Refused,
    // the line's entry is kept behind there.
    TEcrituresWeb web(QStringLiteral("Analytique de la ligne %1").arg(LeCode));
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(LeCode));
    // If the dossier base no longer has the line, no entry is noted, but the requests for its rows
    // are still sent.
    if (!q->IsEmpty())
        web.NoterEcriture(q->Fields(0)->AsInteger());
    web.Ajouter(RequetesAnalytiqueWeb(LeCode));
    web.Envoyer();
}

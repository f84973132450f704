/*
 * Brings a dossier's VAT data to newer codes and layouts. Two steps work on the review base: they
 * complete its VAT reconciliation lines with the help of the firm's review commons, and date them
 * from the accounting base next to it. The others recode VAT rows, accounts or declaration forms
 * in the accounting base, some of them according to the dossier's regime. The helpers send their
 * statements through a connection's logical name, so a step must open its connection before
 * calling them and keep it until the last statement.
 */
#include "upgrade/compta/U_EtapesTVA.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QSet>

namespace {

// A name of its own keeps this short read apart from the kMajDCompta connection the other steps
// use.
const QString kComptaDates = QStringLiteral("DB_MAJ_COMPTA");

// The end of exercise 1 and the review date of the dossier, read from the D_COMPTA beside the
// review base through a connection of their own, closed once read.
struct TDatesDossier {
    // Both dates stay 0 when the parameter table has no row. TMajDateRevORITVADecaiss tests FinEx1
    // for 0 before dating closing lines with it.
    double FinEx1 = 0;
    double Revision = 0;
};

// A failing read is shown in an information box and ends the step: nothing is written with
// dates that could not be read.
TDatesDossier LireDatesDossier(const QString& baseRevision) {
    TConnexionEtape compta(kComptaDates);
    compta.OuvrirBaseDossier(CheminBaseVoisine(baseRevision, kFichierDCompta));
    TDatesDossier dates;
    try {
        auto q = CreerObjetRequete(kComptaDates, QStringLiteral("SELECT PAR_FIN_EX1, PAR_REV_DATE FROM ") +
                                                     NomTableParametre(kComptaDates));
        q->First();
        if (!q->Eof()) {
            dates.FinEx1 = q->Fields(0)->AsDateTime();
            dates.Revision = q->Fields(1)->AsDateTime();
        }
    } catch (const EAbort&) {
        // An abort goes through without the information box; any other failure is shown, then
        // passed on to end the step.
        throw;
    } catch (const std::exception& e) {
        _MessageDlg(TexteException(e), mtInformation, TMsgDlgButtons(mbOK));
        throw;
    }
    return dates;
}

// A closing line ("D") is dated with the end of exercise 1, any other with the review date.
double DateLigne(const TDatesDossier& dates, const QString& debutFin) {
    return debutFin == u"D" ? dates.FinEx1 : dates.Revision;
}

// Sends the statements inside one transactional block of the connection, ended on the way out in
// every case: the statements sent before a failure stay.
void EnvoyerBlocTermine(TConnexionEtape& connexion, const QStringList& instructions) {
    TZuvDataBase& base = connexion.Base();
    base.DebutBlocTransactionnel();
    try {
        for (const QString& sql : instructions)
            ExecuterSQL(connexion.NomLogique(), sql);
    } catch (...) {
        // The block is ended before the exception goes on, so that none stays open on the
        // connection; the statements after the failing one are not sent.
        base.FinBlocTransactionnel();
        throw;
    }
    base.FinBlocTransactionnel();
}

// The reconciliation codes the dossier holds.
QSet<qint32> CodesRapprochement() {
    QSet<qint32> codes;
    auto q = CreerObjetRequete(kMajDRevision, QStringLiteral("SELECT RT_CODE FROM RAPPROCHEMENT_TVA"));
    for (q->First(); !q->Eof(); q->Next())
        codes.insert(q->Fields(0)->AsInteger());
    return codes;
}

QString DaterLigne(double jour, int code) {
    return QStringLiteral("UPDATE RAPPROCHEMENT_TVA SET RT_DATE_REVISION = %1 WHERE (RT_CODE = %2)")
        .arg(DateSerialSQL(jour))
        .arg(code);
}

// The regime of the upgraded dossier, trimmed; empty when the commons do not know the dossier.
QString RegimeBase(const QString& base) {
    // The regime is trimmed because RegimeSimplifieAgricole compares it exactly: a padded "AST "
    // would otherwise be taken for another regime.
    auto q = RequeteDossierBase(base, QStringLiteral("DOS_REG"));
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString().trimmed();
}

// These two regimes have their own set of CA12 codes. An empty regime, that of an unknown dossier,
// gives false and gets the general codes.
bool RegimeSimplifieAgricole(const QString& regime) {
    return regime == u"AST" || regime == u"ADT";
}

// The rate goes in unquoted, as a number with a decimal point. With code 13, rate 19.6 and the
// condition on 08, the statement puts 13 in TVA_CA3_COL on the 19.6 rows that held 08.
QString MajColonne(const char* colonne, const char* code, const char* taux, const QString& condition) {
    return QStringLiteral("UPDATE TVA SET %1 = %2 WHERE (TVA_TAUX = %3) AND (%4)")
        .arg(QLatin1String(colonne), LitteralTexteJet(QLatin1String(code)), QLatin1String(taux), condition);
}

// Statements go one by one in list order, and the first failure stops the rest. There is no block
// here: a caller that needs one opens it around the call, as TMajTVA2022Ca3 does.
void Envoyer(const QStringList& instructions) {
    for (const QString& sql : instructions)
        ExecuterSQL(kMajDCompta, sql);
}

} // namespace

// No new code is also an old one, so a converted account is never picked up by a later pair, and
// the order of the pairs does not matter. The size of 17 must follow the number of pairs: a
// missing one would leave null pointers for the loop to read.
const TCodeCA3 CodesCA3Comptes2022[17] = {
    {"01", "A1"}, {"02", "A2"}, {"2A", "A3"}, {"2D", "B1"}, {"03", "B2"}, {"3A", "B3"},
    {"3B", "B4"}, {"3C", "B5"}, {"04", "E1"}, {"05", "E2"}, {"5A", "E3"}, {"06", "F2"},
    {"6A", "F3"}, {"6B", "F4"}, {"07", "F6"}, {"7A", "F7"}, {"7B", "F8"},
};

void TRecupererRapprochementTVA::Executer() {
    // The firm's review commons: the application's when the review guide has them open.
    TBaseApplicationOuEtape communRevision(kCRevision, kMajCRevision,
                                           JoindreChemin(CheminUnix(RepCommun), kFichierCRevision));
    TConnexionEtape revision(kMajDRevision);
    revision.OuvrirBaseDossier(Param);
    const TDatesDossier dates = LireDatesDossier(Param);

    // Loaded before the loop and kept up to date in it, so a line already in the dossier is never
    // inserted again.
    QSet<qint32> codes = CodesRapprochement();
    auto anciennes = CreerObjetRequete(kMajDRevision, QStringLiteral("SELECT * FROM RAPPROCHEMENT_TVA_OLD"));
    for (anciennes->First(); !anciennes->Eof(); anciennes->Next()) {
        const auto texte = [&](const char* nom) {
            return anciennes->FieldByName(QLatin1String(nom))->AsString();
        };
        // An old line is recognised by four fields together, its code being the one the firm's
        // list gives to that combination. If several lines match, the first one read decides.
        auto cabinet = CreerObjetRequete(
            communRevision.Nom(),
            QStringLiteral("SELECT RT_CODE FROM RAPPROCHEMENT_TVA WHERE (RT_ASSISTANT = %1) AND "
                           "(RT_TYPE_RAPP = %2) AND (RT_DEB_FIN = %3) AND (RT_SIGNE = %4)")
                .arg(LitteralTexteJet(texte("RT_ASSISTANT")), LitteralTexteJet(texte("RT_TYPE_RAPP")),
                     LitteralTexteJet(texte("RT_DEB_FIN")), LitteralTexteJet(texte("RT_SIGNE"))));
        cabinet->First();
        // A line the firm's list does not hold goes under code 0, once.
        const qint32 code = cabinet->Eof() ? 0 : cabinet->Fields(0)->AsInteger();
        // When two old lines lead to the same code, the first one inserted stays and the amounts
        // of the second are not added to it.
        if (codes.contains(code))
            continue;
        QStringList colonnes{QStringLiteral("RT_CODE"), QStringLiteral("RT_DATE_REVISION")};
        // The date depends on the line: one with RT_DEB_FIN at D gets the end of exercise 1, any
        // other the review date.
        QStringList valeurs{QString::number(code), DateSerialSQL(DateLigne(dates, texte("RT_DEB_FIN")))};
        for (int i = 1; i <= 20; ++i) {
            const QString colonne = QStringLiteral("RT_TX%1").arg(i);
            TField* montant = anciennes->FieldByName(colonne);
            colonnes << colonne;
            // An empty amount stays NULL rather than becoming 0, which keeps "not filled in" apart
            // from a real zero.
            valeurs << (montant->IsNull() ? QStringLiteral("NULL")
                                          : MontantEnTexteSQL(montant->AsCurrency()));
        }
        ExecuterSQL(kMajDRevision,
                    QStringLiteral("INSERT INTO RAPPROCHEMENT_TVA (%1) VALUES (%2)")
                        .arg(colonnes.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", "))));
        codes.insert(code);
    }
}

void TMajDateRevORITVADecaiss::Executer() {
    // The firm's review commons: the application's when the review guide has them open.
    TBaseApplicationOuEtape communRevision(kCRevision, kMajCRevision,
                                           JoindreChemin(CheminUnix(RepCommun), kFichierCRevision));
    TConnexionEtape revision(kMajDRevision);
    revision.OuvrirBaseDossier(Param);
    const TDatesDossier dates = LireDatesDossier(Param);

    const QSet<qint32> presents = CodesRapprochement();
    QStringList ajouts;
    // The codes from 29 to 50, bounds included, must exist: a dossier that already has 29 and 30
    // receives the 20 others, with nothing but their code.
    for (int code = 29; code <= 50; ++code)
        if (!presents.contains(code))
            ajouts << QStringLiteral("INSERT INTO RAPPROCHEMENT_TVA (RT_CODE) VALUES (%1)").arg(code);
    // Sent before the lines are read again below, so that the ones just added are examined for a
    // date too.
    EnvoyerBlocTermine(revision, ajouts);

    // The codes are collected first and the updates sent after the reading, so the table is not
    // modified while it is being walked.
    QList<qint32> cloture, autres;
    {
        auto q = CreerObjetRequete(kMajDRevision,
                                   QStringLiteral("SELECT RT_CODE, RT_DATE_REVISION FROM RAPPROCHEMENT_TVA"));
        for (q->First(); !q->Eof(); q->Next()) {
            // A line that already has a date keeps it.
            if (q->Fields(1)->AsDateTime() != 0)
                continue;
            const qint32 code = q->Fields(0)->AsInteger();
            auto cabinet = CreerObjetRequete(
                communRevision.Nom(),
                QStringLiteral("SELECT RT_COL_DED, RT_DEB_FIN FROM RAPPROCHEMENT_TVA WHERE (RT_CODE = %1)")
                    .arg(code));
            cabinet->First();
            // A line stays undated when the firm's list lacks its code or gives it an RT_COL_DED
            // other than D.
            if (cabinet->Eof() || cabinet->Fields(0)->AsString() != u"D")
                continue;
            (cabinet->Fields(1)->AsString() == u"D" ? cloture : autres) << code;
        }
    }
    QStringList dater;
    for (qint32 code : autres)
        dater << DaterLigne(dates.Revision, code);
    EnvoyerBlocTermine(revision, dater);
    // Without an end of exercise 1, the closing lines stay undated rather than being given day 0.
    // The other lines were dated in a block of their own and do not depend on this one.
    if (dates.FinEx1 != 0) {
        dater.clear();
        for (qint32 code : cloture)
            dater << DaterLigne(dates.FinEx1, code);
        EnvoyerBlocTermine(revision, dater);
    }
}

void TMajCodeTVA2014::Executer() {
    const QString regime = RegimeBase(Param);
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    const auto ancien = [](const char* colonne, const char* code) {
        return QStringLiteral("%1 = %2").arg(QLatin1String(colonne), LitteralTexteJet(QLatin1String(code)));
    };
    QStringList instructions{MajColonne("TVA_CA3_COL", "13", "19.6", ancien("TVA_CA3_COL", "08")),
                             MajColonne("TVA_CA3_COL", "13", "7", ancien("TVA_CA3_COL", "9B"))};
    // The three updates aim at different rates, so none undoes another: a row at 20 moved from 05
    // to 04 is not taken by the last one, which changes 04 to 5C at 5.5 only.
    if (RegimeSimplifieAgricole(regime))
        instructions << MajColonne("TVA_CA12_COL", "04", "20", ancien("TVA_CA12_COL", "05"))
                     << MajColonne("TVA_CA12_COL", "5A", "10", ancien("TVA_CA12_COL", "5B"))
                     << MajColonne("TVA_CA12_COL", "5C", "5.5", ancien("TVA_CA12_COL", "04"));
    else
        instructions << MajColonne("TVA_CA12_COL", "5A", "20", ancien("TVA_CA12_COL", "05"))
                     << MajColonne("TVA_CA12_COL", "6C", "10", ancien("TVA_CA12_COL", "6B"));
    Envoyer(instructions);
}

void TMajCodeTVA201403::Executer() {
    const QString regime = RegimeBase(Param);
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The present code plays no part here, unlike in TMajCodeTVA2014: any row of the right rate
    // with a collected-VAT account is overwritten. A row at 10 with such an account gets 9B in
    // TVA_CA3_COL, and 5A or 6C in TVA_CA12_COL depending on the regime.
    const QString collectee = QStringLiteral("TVA_CPT_COLLECTEE <> \"\"");
    QStringList instructions{MajColonne("TVA_CA3_COL", "08", "20", collectee),
                             MajColonne("TVA_CA3_COL", "9B", "10", collectee)};
    if (RegimeSimplifieAgricole(regime))
        instructions << MajColonne("TVA_CA12_COL", "04", "20", collectee)
                     << MajColonne("TVA_CA12_COL", "5A", "10", collectee)
                     << MajColonne("TVA_CA12_COL", "5C", "5.5", collectee);
    else
        instructions << MajColonne("TVA_CA12_COL", "5A", "20", collectee)
                     << MajColonne("TVA_CA12_COL", "6C", "10", collectee);
    Envoyer(instructions);
}

void TMajTVA2022Ca3::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    QStringList instructions{
        QStringLiteral("UPDATE TVA SET TVA_CA3_COL = \"P1\" WHERE (TVA_CA3_COL = \"8A\")"),
        QStringLiteral("UPDATE TVA SET TVA_CA3_COL = \"P2\" WHERE (TVA_CA3_COL = \"9C\")")};
    for (const TCodeCA3& c : CodesCA3Comptes2022)
        instructions << QStringLiteral("UPDATE COMPTE SET CPT_CA3 = %1 WHERE (CPT_CA3 = %2)")
                            .arg(LitteralTexteJet(QLatin1String(c.Nouveau)),
                                 LitteralTexteJet(QLatin1String(c.Ancien)));
    // The VAT rows and the accounts change together: a failing statement leaves before Valider, so
    // the new codes are not confirmed for one table alone.
    TBlocTransactionnel bloc(compta.Base());
    Envoyer(instructions);
    bloc.Valider();
}

void TMajColOGCodeTVAExo::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // Running it again changes nothing, as no "[6] Exo" is left after the first pass.
    ExecuterSQL(
        kMajDCompta,
        QStringLiteral("UPDATE TVA SET TVA_COL_OGBIC03 = \"[8] Exo\" WHERE TVA_COL_OGBIC03 = \"[6] Exo\""));
}

void TMajCerfaTVADosReg::Executer() {
    // Read from the commons before the accounting base is opened; a dossier they do not know gives
    // an empty text.
    const QString regime = RegimeBase(Param);
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    ExecuterSQL(kMajDCompta,
                QStringLiteral(
                    "UPDATE CERFA_TVA SET CT_DOS_REG = %1 WHERE ((CT_DOS_REG = NULL) OR (CT_DOS_REG = \"\"))")
                    .arg(LitteralTexteJet(regime)));
}

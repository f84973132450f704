/*
 * Rewrites SQL written in Jet's dialect into text MySQL accepts, working on the statement's
 * characters alone. AdapterRequeteMySQL is the entry for callers' statements: it chains the full
 * Jet rewriting, the backslash escaping of literals and the aliasing of a SELECT's homonymous
 * columns, in that order. AdapterRequeteGenereeMySQL is the lighter entry for statements whose
 * values are already escaped. Both rewrite the caller's string in place and share the DATESERIAL
 * and TRUE/FALSE steps, which take the literal form as a parameter because the two kinds of text
 * end their literals differently.
 */
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Exception.h"
#include <QtCore/QHash>

using namespace OutilsTexteSQL;

static void RemplacerComparaisonsBooleennes(QString& Requete, TFormeLitteraux Forme);

void Jet2MySQL::Transformer(QString& Requete) {
    Requete = Rogner(Requete);
    if (Requete.isEmpty())
        return;
    // One final semicolon is dropped; those between statements stay, since the engine splits a
    // group of statements on them.
    if (Requete.endsWith(u';'))
        Requete.chop(1);
    Requete = RemplacerHorsLitteraux(Requete, u"iif(", u"if(", TFormeLitteraux::Jet);
    RetirerEtoileDelete(Requete);
    RemplacerCrochets(Requete);
    AdapterLike(Requete, TCibleLike::MySQL);
    RemplacerTopParLimit(Requete, true);
    // MySQL has no LEN: every kind of statement gets LENGTH.
    Requete = RemplacerHorsLitteraux(Requete, u"LEN(", u"LENGTH(", TFormeLitteraux::Jet);
    AdapterComparaisonNull(Requete);
    RemplacerComparaisonsBooleennes(Requete, TFormeLitteraux::Jet);
    RemplacerDateSerial(Requete);
    // A time alone is a time of day 0 ('0000-00-00 hh:mm:ss', the layer's null date), and a
    // DATETIME, so that two of them compare as times.
    ReecrireAppels(Requete, u"TIMESERIAL", [](const QString& Interieur) -> QString {
        const QStringList A = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
        // The exception is for a call without exactly three non-empty arguments. Expressions go
        // through and end in the SEC_TO_TIME form below.
        if (A.size() != 3 || A[0].isEmpty() || A[1].isEmpty() || A[2].isEmpty())
            throw Exception(
                QStringLiteral("Utilisation d'opérateurs dans la fonction TimeSerial non géré !"));
        int H, M, S;
        if (LireEntier(A[0], H) && LireEntier(A[1], M) && LireEntier(A[2], S)) {
            const qint64 Secondes = qint64(H) * 3600 + qint64(M) * 60 + S;
            // TIMESERIAL(1, 90, 0) is 3600 + 5400 = 9000 seconds and gives 02:30:00. A total
            // outside one day would not fit the fixed hh:mm:ss text and takes the general form.
            if (Secondes >= 0 && Secondes < 86400)
                return QStringLiteral("CAST('0000-00-00 %1:%2:%3' AS DATETIME)")
                    .arg(Secondes / 3600, 2, 10, QLatin1Char('0'))
                    .arg(Secondes / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(Secondes % 60, 2, 10, QLatin1Char('0'));
        }
        return QStringLiteral(
                   "CAST(CONCAT('0000-00-00 ', SEC_TO_TIME((%1) * 3600 + (%2) * 60 + (%3))) AS DATETIME)")
            .arg(A[0], A[1], A[2]);
    });
}

void Jet2MySQL::GererCaractereEchappement(QString& Requete) {
    QString Resultat;
    Resultat.reserve(Requete.size() + 8);
    qsizetype i = 0;
    while (i < Requete.size()) {
        const QChar C = Requete[i];
        if (C != u'\'' && C != u'"') {
            Resultat += C;
            ++i;
            continue;
        }
        // A literal ends at the next quote of its own kind. A doubled quote therefore reads as two
        // adjacent literals: 'it''s' is handled as 'it' then 's' and comes out unchanged, while
        // "it's" becomes "it\'s".
        const qsizetype Fin = Requete.indexOf(C, i + 1);
        if (Fin < 0) {
            Resultat += QStringView(Requete).mid(i); // a literal left open is not escaped
            break;
        }
        Resultat += C;
        for (qsizetype k = i + 1; k < Fin; ++k) {
            switch (Requete[k].unicode()) {
            case u'\'':
                Resultat += u"\\'";
                break;
            case u'"':
                Resultat += u"\\\"";
                break;
            case u'\\':
                Resultat += u"\\\\";
                break;
            case u'\t':
                Resultat += u"\\t";
                break;
            case u'\n':
                Resultat += u"\\n";
                break;
            case u'\r':
                Resultat += u"\\r";
                break;
            case 0:
                Resultat += u"\\0";
                break;
            default:
                Resultat += Requete[k];
            }
        }
        Resultat += C;
        i = Fin + 1;
    }
    Requete = Resultat;
}

void Jet2MySQL::RemplacerDateSerial(QString& Requete, TFormeLitteraux Forme) {
    // DATEVALUE goes first, so that a DATESERIAL call it yields still passes through the two steps
    // below.
    ReecrireAppels(Requete, u"DATEVALUE", DateValueEnDateSerial, Forme);

    // MAX of dates: DATE( wraps the MAX call, so that the result stays a date.
    for (qsizetype Depuis = 0;;) {
        const std::vector<bool> Masque = MasqueLitteraux(Requete, Forme);
        const qsizetype Pos =
            ChercherHorsLitteraux(Requete, u"MAX(DATESERIAL(", Masque, Depuis, Qt::CaseInsensitive, true);
        if (Pos < 0)
            break;
        // Pos + 3 is the opening parenthesis of MAX, whose partner closes the call.
        const qsizetype Fermante = ParentheseFermante(Requete, Pos + 3, Masque);
        if (Fermante < 0)
            break;
        // The closing parenthesis goes in first: inserting at Pos before it would shift Fermante.
        Requete.insert(Fermante + 1, u')');
        Requete.insert(Pos, u"DATE(");
        // Pos + 9 is just after "DATE(MAX(". Resuming at Pos would find the same MAX again without
        // end.
        Depuis = Pos + 9;
    }

    ReecrireAppels(
        Requete, u"DATESERIAL",
        [Forme](const QString& Interieur) {
            QStringList A = ArgumentsAppel(Interieur, Forme);
            while (A.size() < 3)
                A << QString();
            // Expressions: date arithmetic keeps Jet's roll-over (DATESERIAL(Y, M + 1, 0), the last day
            // of month M, is a date, not NULL).
            if (!EstNumerique(A[0]) || !EstNumerique(A[1]) || !EstNumerique(A[2]))
                return QStringLiteral("DATE_ADD(DATE_ADD(MAKEDATE(%1, 1), INTERVAL (%2) - 1 MONTH), INTERVAL "
                                      "(%3) - 1 DAY)")
                    .arg(AnneeJetSQL(A[0]), A[1], A[2]);
            // This day is the layer's null date. It is tested before the general case, which would
            // write it as a real day of 1899.
            if (A[0] == u"1899" && A[1] == u"12" && A[2] == u"30")
                return QStringLiteral("DATE('0000-00-00')");
            int Annee, Mois, Jour;
            if (LireEntier(A[0], Annee) && LireEntier(A[1], Mois) && LireEntier(A[2], Jour)) {
                // Jet rolls months and days over (day 0 is the last day of the month before) and reads
                // two-digit years its own way (MySQL would read 30 as 2030).
                const QDate Date = DateSerialJet(Annee, Mois, Jour);
                if (Date.isValid())
                    return QStringLiteral("DATE('%1-%2-%3')")
                        .arg(Date.year())
                        .arg(Date.month())
                        .arg(Date.day());
            }
            // Reached when the numbers do not fit an int or give no valid date: they go in as
            // written.
            return QStringLiteral("DATE('%1-%2-%3')").arg(A[0], A[1], A[2]);
        },
        Forme);
}

// Replaces "= TRUE" / "= FALSE" and their forms without blank by "= 1" / "= 0".
static void RemplacerComparaisonsBooleennes(QString& Requete, TFormeLitteraux Forme) {
    for (const QStringView Motif : {u"= FALSE", u"=FALSE"})
        Requete = RemplacerHorsLitteraux(Requete, Motif, u"= 0", Forme);
    for (const QStringView Motif : {u"= TRUE", u"=TRUE"})
        Requete = RemplacerHorsLitteraux(Requete, Motif, u"= 1", Forme);
}

// Literals are read in MySQL form here, because a backslash may stand before a quote inside them.
// They are not escaped again, which would double the backslashes.
void AdapterRequeteGenereeMySQL(QString& Requete) {
    Requete = Rogner(Requete);
    AdapterComparaisonNull(Requete, TFormeLitteraux::MySQL);
    RemplacerCrochets(Requete, TFormeLitteraux::MySQL);
    RemplacerComparaisonsBooleennes(Requete, TFormeLitteraux::MySQL);
    Jet2MySQL::RemplacerDateSerial(Requete, TFormeLitteraux::MySQL);
}

void AdapterRequeteMySQL(QString& Requete, bool Transformer, bool GestionCaractereEchappement) {
    if (Transformer)
        Jet2MySQL::Transformer(Requete);
    // Escaping follows the rewriting, which reads literals in Jet form and would misplace their
    // ends once backslashes stand before quotes.
    if (GestionCaractereEchappement)
        Jet2MySQL::GererCaractereEchappement(Requete);
    if (PremierMot(Requete) == u"SELECT")
        AliaserColonnesHomonymes(Requete);
}

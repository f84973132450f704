#include "data/sqlite/U_DialecteSQLite.h"
#include "data/U_AdaptationSQL.h"
#include "data/U_OutilsTexteSQL.h"
#include "data/mysql/U_Jet2MySQL.h"
#include "foundation/U_UtilsDiversTexte.h"
#include "platform/Exception.h"

using namespace OutilsTexteSQL;

void DialecteSQLite::Adapter(QString& Requete) {
    AdapterTypesColonnes(Requete);
    AdapterFonctionsDate(Requete);
    RemplacerMid(Requete);
    RemplacerConcatenation(Requete);
    Jet2MySQL::RetirerEtoileDelete(Requete);
    AdapterDropIndex(Requete);
    RemplacerBooleens(Requete);
}

// CREATE [TEMP|TEMPORARY] TABLE or ALTER TABLE: the statements that declare column types.
static bool DeclareDesColonnes(const QString& Requete) {
    const QString Premier = PremierMot(Requete);
    if (Premier != u"CREATE" && Premier != u"ALTER")
        return false;
    QString Texte = RognerGauche(Requete);
    QStringList Mots;
    while (Mots.size() < 3 && !Texte.isEmpty()) {
        const QString Mot = PremierMotBrut(Texte);
        Mots << Mot.toUpper();
        Texte = RognerGauche(QStringView(Texte).mid(Mot.size()));
    }
    if (Mots.size() >= 2 && Mots[1] == u"TABLE")
        return true;
    return Premier == u"CREATE" && Mots.size() == 3 && (Mots[1] == u"TEMP" || Mots[1] == u"TEMPORARY") &&
           Mots[2] == u"TABLE";
}

// The type Ancien, standing alone after a blank, becomes Nouveau.
static void RemplacerType(QString& Requete, const QString& Ancien, const QString& Nouveau) {
    // A type at the start of a line gets the blank that the patterns below look for.
    Requete = BlancApresSautDeLigne(Requete, Ancien, TFormeLitteraux::Jet);
    for (const QChar Suite : {u' ', u';', u','})
        Requete = RemplacerHorsLitteraux(Requete, QString(u' ' + Ancien + Suite), QString(u' ' + Nouveau + Suite),
                                         TFormeLitteraux::Jet, Qt::CaseInsensitive, false);
    Requete = RemplacerHorsLitteraux(Requete, QString(u' ' + Ancien + u')'), QString(u' ' + Nouveau + u')'),
                                     TFormeLitteraux::Jet, Qt::CaseSensitive, false);
}

void DialecteSQLite::AdapterTypesColonnes(QString& Requete) {
    if (!DeclareDesColonnes(Requete))
        return;
    Requete += u';';
    const QString Integer = QStringLiteral("INTEGER");
    RemplacerType(Requete, QStringLiteral("COUNTER"), Integer);
    RemplacerType(Requete, QStringLiteral("AUTOINC"), Integer);
    RemplacerType(Requete, QStringLiteral("BYTE"), Integer);
    RemplacerType(Requete, QStringLiteral("LONG"), Integer);
    RemplacerType(Requete, QStringLiteral("DATE"), QStringLiteral("DATETIME"));
    Requete = BlancApresSautDeLigne(Requete, u"TEXT", TFormeLitteraux::Jet);
    Requete = RemplacerHorsLitteraux(Requete, u" TEXT ", u" VARCHAR ", TFormeLitteraux::Jet,
                                     Qt::CaseInsensitive, false);
    Requete = RemplacerHorsLitteraux(Requete, u" TEXT(", u" VARCHAR(", TFormeLitteraux::Jet,
                                     Qt::CaseSensitive, false);
    RemplacerType(Requete, QStringLiteral("LONGTEXT"), QStringLiteral("TEXT"));
    RemplacerType(Requete, QStringLiteral("MEMO"), QStringLiteral("TEXT"));
    Requete.chop(1);
}

// The three arguments of a call, none empty; raises Message otherwise.
static QStringList TroisArguments(const QString& Interieur, const QString& Message) {
    const QStringList A = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
    if (A.size() != 3 || A[0].isEmpty() || A[1].isEmpty() || A[2].isEmpty())
        throw Exception(Message);
    return A;
}

void DialecteSQLite::AdapterFonctionsDate(QString& Requete) {
    ReecrireAppels(Requete, u"DATEVALUE", DateValueEnDateSerial);
    ReecrireAppels(Requete, u"DATESERIAL", [](const QString& Interieur) -> QString {
        const QString Message = QStringLiteral("Utilisation d'opérateurs dans la fonction DateSerial non géré !");
        const QStringList A = TroisArguments(Interieur, Message);
        int V[3];
        if (LireEntier(A[0], V[0]) && LireEntier(A[1], V[1]) && LireEntier(A[2], V[2])) {
            // Jet rolls months and days over (month 13, day 0) and reads two-digit years its way.
            const QDate Date = DateSerialJet(V[0], V[1], V[2]);
            if (!Date.isValid() || Date.year() < 0 || Date.year() > 9999)
                throw Exception(Message);
            return QStringLiteral("DATETIME('%1-%2-%3 00:00:00')")
                .arg(Date.year(), 4, 10, QLatin1Char('0'))
                .arg(Date.month(), 2, 10, QLatin1Char('0'))
                .arg(Date.day(), 2, 10, QLatin1Char('0'));
        }
        // Expressions: the first of January of the year, then the months and days added, which
        // rolls them over as Jet does.
        return QStringLiteral("STRFTIME('%Y-%m-%d 00:00:00', PRINTF('%04d-01-01', ") + AnneeJetSQL(A[0]) +
               QStringLiteral("), ((") + A[1] + QStringLiteral(") - 1) || ' months', ((") + A[2] +
               QStringLiteral(") - 1) || ' days')");
    });
    // A time alone is a time of day 0, 30/12/1899 (whole days past 24 hours are kept).
    ReecrireAppels(Requete, u"TIMESERIAL", [](const QString& Interieur) -> QString {
        const QStringList A =
            TroisArguments(Interieur, QStringLiteral("Utilisation d'opérateurs dans la fonction TimeSerial non géré !"));
        int V[3];
        if (LireEntier(A[0], V[0]) && LireEntier(A[1], V[1]) && LireEntier(A[2], V[2])) {
            const qint64 Secondes = qint64(V[0]) * 3600 + qint64(V[1]) * 60 + V[2];
            if (Secondes >= 0 && Secondes < 86400)
                return QStringLiteral("DATETIME('1899-12-30 %1:%2:%3')")
                    .arg(Secondes / 3600, 2, 10, QLatin1Char('0'))
                    .arg(Secondes / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(Secondes % 60, 2, 10, QLatin1Char('0'));
            return QStringLiteral("DATETIME('1899-12-30', '%1 seconds')").arg(Secondes);
        }
        return QStringLiteral("DATETIME('1899-12-30', ((") + A[0] + QStringLiteral(") * 3600 + (") + A[1] +
               QStringLiteral(") * 60 + (") + A[2] + QStringLiteral(")) || ' seconds')");
    });
}

void DialecteSQLite::RemplacerMid(QString& Requete) {
    ReecrireAppels(Requete, u"MID", [](const QString& Interieur) {
        QStringList A = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
        if (A.size() > 3)
            A = QStringList{A[0], A[1], A.mid(2).join(u',')};
        if (A.size() < 3 || A[0].isEmpty() || A[1].isEmpty() || A[2].isEmpty())
            throw Exception(QStringLiteral("Utilisation de la fonction MID sans paramètre non géré !"));
        return QStringLiteral("SUBSTR(%1,%2,%3)").arg(A[0], A[1], A[2]);
    });
}

void DialecteSQLite::RemplacerConcatenation(QString& Requete) {
    RemplacerConcat(Requete);
    if (Requete.contains(u'&'))
        Requete = RemplacerHorsLitteraux(Requete, u"&", u"||", TFormeLitteraux::Jet, Qt::CaseSensitive, false);
}

void DialecteSQLite::AdapterDropIndex(QString& Requete) {
    const QString Texte = Rogner(Requete);
    if (!Texte.startsWith(u"DROP INDEX"))
        return;
    const qsizetype On = Texte.indexOf(u" ON ");
    if (On >= 0)
        Requete = Texte.left(On);
}

void DialecteSQLite::RemplacerBooleens(QString& Requete) {
    static const struct {
        const char16_t* Ancien;
        const char16_t* Nouveau;
    } Paires[] = {
        {u"= TRUE", u"= 1"},  {u"=TRUE", u"= 1"},   {u"= FALSE", u"= 0"}, {u"=FALSE", u"= 0"},
        {u", TRUE", u", 1"},  {u",TRUE", u", 1"},   {u", FALSE", u", 0"}, {u",FALSE", u", 0"},
        {u"TRUE,", u"1 ,"},   {u"TRUE ,", u"1 ,"},  {u"FALSE,", u"0 ,"},  {u"FALSE ,", u"0 ,"},
    };
    for (const auto& P : Paires)
        Requete = RemplacerHorsLitteraux(Requete, P.Ancien, P.Nouveau, TFormeLitteraux::Jet);
}

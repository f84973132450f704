#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/U_UtilsDiversTexte.h"
#include "platform/Exception.h"
#include <QtCore/QHash>

using namespace OutilsTexteSQL;

static void RemplacerComparaisonsBooleennes(QString& Requete, TFormeLitteraux Forme);

void Jet2MySQL::Transformer(QString& Requete) {
    Requete = Rogner(Requete);
    if (Requete.isEmpty())
        return;
    if (Requete.endsWith(u';'))
        Requete.chop(1);
    Requete = RemplacerHorsLitteraux(Requete, u"iif(", u"if(", TFormeLitteraux::Jet);
    RetirerEtoileDelete(Requete);
    RemplacerCrochets(Requete);
    AdapterLike(Requete, TCibleLike::MySQL);
    RemplacerTopParLimit(Requete);
    // MySQL has no LEN: every kind of statement gets LENGTH.
    Requete = RemplacerHorsLitteraux(Requete, u"LEN(", u"LENGTH(", TFormeLitteraux::Jet);
    AdapterComparaisonNull(Requete);
    RemplacerComparaisonsBooleennes(Requete, TFormeLitteraux::Jet);
    RemplacerDateSerial(Requete);
    ReecrireAppels(Requete, u"TIMESERIAL", [](const QString& Interieur) {
        const QStringList Arguments = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
        if (Arguments.size() != 3 || !EstNumerique(Arguments[0]) || !EstNumerique(Arguments[1]) ||
            !EstNumerique(Arguments[2]))
            throw Exception(QStringLiteral("Utilisation d'opérateurs dans la fonction TimeSerial non géré !"));
        return QStringLiteral("'0-0-0 %1:%2:%3'").arg(Arguments[0], Arguments[1], Arguments[2]);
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
        const qsizetype Fin = Requete.indexOf(C, i + 1);
        if (Fin < 0) {
            Resultat += QStringView(Requete).mid(i); // a literal left open is not escaped
            break;
        }
        Resultat += C;
        for (qsizetype k = i + 1; k < Fin; ++k) {
            switch (Requete[k].unicode()) {
            case u'\'': Resultat += u"\\'"; break;
            case u'"': Resultat += u"\\\""; break;
            case u'\\': Resultat += u"\\\\"; break;
            case u'\t': Resultat += u"\\t"; break;
            case u'\n': Resultat += u"\\n"; break;
            case u'\r': Resultat += u"\\r"; break;
            case 0: Resultat += u"\\0"; break;
            default: Resultat += Requete[k];
            }
        }
        Resultat += C;
        i = Fin + 1;
    }
    Requete = Resultat;
}

void Jet2MySQL::RemplacerDateSerial(QString& Requete, TFormeLitteraux Forme) {
    ReecrireAppels(Requete, u"DATEVALUE", DateValueEnDateSerial, Forme);

    // MAX of dates: DATE( wraps the MAX call, so that the result stays a date.
    for (qsizetype Depuis = 0;;) {
        const std::vector<bool> Masque = MasqueLitteraux(Requete, Forme);
        const qsizetype Pos =
            ChercherHorsLitteraux(Requete, u"MAX(DATESERIAL(", Masque, Depuis, Qt::CaseInsensitive, true);
        if (Pos < 0)
            break;
        const qsizetype Fermante = ParentheseFermante(Requete, Pos + 3, Masque);
        if (Fermante < 0)
            break;
        Requete.insert(Fermante + 1, u')');
        Requete.insert(Pos, u"DATE(");
        Depuis = Pos + 9;
    }

    ReecrireAppels(Requete, u"DATESERIAL", [Forme](const QString& Interieur) {
        QStringList A = ArgumentsAppel(Interieur, Forme);
        while (A.size() < 3)
            A << QString();
        // Expressions: date arithmetic keeps Jet's roll-over (DATESERIAL(Y, M + 1, 0), the last day
        // of month M, is a date, not NULL).
        if (!EstNumerique(A[0]) || !EstNumerique(A[1]) || !EstNumerique(A[2]))
            return QStringLiteral("DATE_ADD(DATE_ADD(MAKEDATE(%1, 1), INTERVAL (%2) - 1 MONTH), INTERVAL (%3) - 1 DAY)")
                .arg(A[0], A[1], A[2]);
        if (A[0] == u"1899" && A[1] == u"12" && A[2] == u"30")
            return QStringLiteral("DATE('0000-00-00')");
        int Annee, Mois, Jour;
        if (LireEntier(A[0], Annee) && LireEntier(A[1], Mois) && LireEntier(A[2], Jour) &&
            !QDate(Annee, Mois, Jour).isValid()) {
            // Jet rolls months and days over (day 0 is the last day of the month before).
            const QDate Date = DateSerialJet(Annee, Mois, Jour);
            if (Date.isValid())
                return QStringLiteral("DATE('%1-%2-%3')").arg(Date.year()).arg(Date.month()).arg(Date.day());
        }
        return QStringLiteral("DATE('%1-%2-%3')").arg(A[0], A[1], A[2]);
    }, Forme);
}

// Replaces "= TRUE" / "= FALSE" and their forms without blank by "= 1" / "= 0".
static void RemplacerComparaisonsBooleennes(QString& Requete, TFormeLitteraux Forme) {
    for (const QStringView Motif : {u"= FALSE", u"=FALSE"})
        Requete = RemplacerHorsLitteraux(Requete, Motif, u"= 0", Forme);
    for (const QStringView Motif : {u"= TRUE", u"=TRUE"})
        Requete = RemplacerHorsLitteraux(Requete, Motif, u"= 1", Forme);
}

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
    if (GestionCaractereEchappement)
        Jet2MySQL::GererCaractereEchappement(Requete);
    if (PremierMot(Requete) == u"SELECT")
        AliaserColonnesHomonymes(Requete);
}

void AliaserColonnesHomonymes(QString& Requete) {
    QString Texte = Rogner(Requete);
    QString Parentheses;
    while (Texte.startsWith(u'(')) {
        Parentheses += u'(';
        Texte = Rogner(QStringView(Texte).mid(1));
    }
    Texte = Texte.mid(PremierMotBrut(Texte).size());
    const std::vector<bool> Masque = MasqueLitteraux(Texte, TFormeLitteraux::MySQL);
    const qsizetype From = ChercherMotIsole(Texte, u"FROM", Masque);
    if (From < 0)
        return;
    QString Liste = Rogner(QStringView(Texte).left(From));
    const QString Queue = Rogner(QStringView(Texte).mid(From));
    if (!Liste.contains(u'.'))
        return;
    // A leading DISTINCT or ALL belongs to the statement, not to the first column.
    QString Predicat;
    for (const QStringView Mot : {u"DISTINCTROW", u"DISTINCT", u"ALL"}) {
        const QString Premier = PremierMotBrut(Liste);
        if (Premier.compare(Mot, Qt::CaseInsensitive) == 0) {
            Predicat = Premier + u' ';
            Liste = Rogner(QStringView(Liste).mid(Premier.size()));
            break;
        }
    }

    // Items of the list at parenthesis depth 0: [Debut, Fin) of the trimmed item.
    struct Element {
        qsizetype Debut, Fin;
        QString Texte, Nom;
    };
    std::vector<Element> Notes;
    const std::vector<bool> MasqueListe = MasqueLitteraux(Liste, TFormeLitteraux::MySQL);
    int Profondeur = 0;
    qsizetype Debut = 0;
    for (qsizetype i = 0; i <= Liste.size(); ++i) {
        if (i < Liste.size()) {
            if (MasqueListe[static_cast<size_t>(i)])
                continue;
            if (Liste[i] == u'(')
                ++Profondeur;
            else if (Liste[i] == u')')
                --Profondeur;
            if (Liste[i] != u',' || Profondeur != 0)
                continue;
        }
        qsizetype d = Debut, f = i;
        while (d < f && Liste[d].unicode() <= u' ')
            ++d;
        while (f > d && Liste[f - 1].unicode() <= u' ')
            --f;
        const QString Item = Liste.mid(d, f - d);
        if (Item.contains(u'.') && !Item.contains(u'(') && !Item.contains(u')') && !Item.contains(u'*') &&
            !Item.contains(u" AS ", Qt::CaseInsensitive))
            Notes.push_back({d, f, Item, Item.mid(Item.indexOf(u'.') + 1).toUpper()});
        Debut = i + 1;
    }
    QHash<QString, int> Occurrences;
    for (const Element& E : Notes)
        ++Occurrences[E.Nom];
    QString Nouvelle;
    qsizetype Copie = 0;
    for (const Element& E : Notes) {
        if (Occurrences.value(E.Nom) < 2)
            continue;
        Nouvelle += QStringView(Liste).mid(Copie, E.Fin - Copie);
        Nouvelle += u" AS '" + QString(E.Texte).replace(u'\'', QStringLiteral("''")) + u'\'';
        Copie = E.Fin;
    }
    Nouvelle += QStringView(Liste).mid(Copie);
    Requete = Parentheses + u"SELECT " + Predicat + Nouvelle + u' ' + Queue;
}

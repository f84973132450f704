/*
 * Scans SQL as plain text, one character at a time, so that a rewriting touches the code and
 * leaves quoted literals alone. MasqueLitteraux marks the quoted characters, and the searches, the
 * parenthesis matching and the argument splitting consult those marks by index. A mask therefore
 * fits only the exact text it was built from: whoever changes the text must build a new one, as
 * ReecrireAppels does on each round. The date helpers at the end turn Jet's date conventions into
 * values or SQL expressions. No state is kept between calls.
 */
#include "data/sql/U_OutilsTexteSQL.h"
#include "platform/jet/JetDates.h"

namespace OutilsTexteSQL {

QString Rogner(QStringView Texte) {
    qsizetype Debut = 0, Fin = Texte.size();
    while (Debut < Fin && Texte[Debut].unicode() <= u' ')
        ++Debut;
    while (Fin > Debut && Texte[Fin - 1].unicode() <= u' ')
        --Fin;
    return Texte.mid(Debut, Fin - Debut).toString();
}

QString RognerGauche(QStringView Texte) {
    qsizetype Debut = 0;
    while (Debut < Texte.size() && Texte[Debut].unicode() <= u' ')
        ++Debut;
    return Texte.mid(Debut).toString();
}

bool EstCaractereNom(QChar C) {
    return C.isLetterOrNumber() || C == u'_';
}

bool EstBlanc(QChar C) {
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

// One pass with a single state: outside, or inside a literal opened by Delimiteur. The other kind
// of quote is ordinary text while inside, so "l'an" is one literal. In 'it''s' the second quote
// closes and the third reopens, both marked, which leaves the run of marks unbroken. An unclosed
// literal stays marked to the end of the text.
std::vector<bool> MasqueLitteraux(QStringView Texte, TFormeLitteraux Forme) {
    std::vector<bool> Masque(static_cast<size_t>(Texte.size()), false);
    QChar Delimiteur;
    bool Dedans = false;
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        const QChar C = Texte[i];
        if (!Dedans) {
            if (C == u'\'' || C == u'"') {
                Dedans = true;
                Delimiteur = C;
                Masque[i] = true;
            }
            continue;
        }
        Masque[i] = true;
        // The escaped character is marked and jumped over here, so the inner quote of 'a\'b' does
        // not reach the closing test below.
        if (Forme == TFormeLitteraux::MySQL && C == u'\\' && i + 1 < Texte.size()) {
            Masque[++i] = true;
            continue;
        }
        if (C == Delimiteur)
            Dedans = false;
    }
    return Masque;
}

// Each end is tested only if the word itself has a name character there: for "MID(" whatever
// follows the parenthesis is accepted, while the same text inside "AMID(" is refused.
bool EstMotEntier(QStringView Texte, qsizetype Pos, qsizetype Longueur) {
    if (Longueur <= 0)
        return true;
    if (EstCaractereNom(Texte[Pos]) && Pos > 0 && EstCaractereNom(Texte[Pos - 1]))
        return false;
    const qsizetype Fin = Pos + Longueur;
    if (EstCaractereNom(Texte[Fin - 1]) && Fin < Texte.size() && EstCaractereNom(Texte[Fin]))
        return false;
    return true;
}

static bool HorsLitteraux(const std::vector<bool>& Masque, qsizetype Pos, qsizetype Longueur) {
    for (qsizetype i = Pos; i < Pos + Longueur; ++i)
        if (Masque[static_cast<size_t>(i)])
            return false;
    return true;
}

qsizetype ChercherHorsLitteraux(QStringView Texte, QStringView Mot, const std::vector<bool>& Masque,
                                qsizetype Depuis, Qt::CaseSensitivity Casse, bool MotEntier) {
    if (Mot.isEmpty())
        return -1;
    // A refused hit moves the search on by one character only, so an occurrence that overlaps it
    // is still found.
    for (qsizetype Pos = Texte.indexOf(Mot, Depuis, Casse); Pos >= 0;
         Pos = Texte.indexOf(Mot, Pos + 1, Casse)) {
        if (HorsLitteraux(Masque, Pos, Mot.size()) && (!MotEntier || EstMotEntier(Texte, Pos, Mot.size())))
            return Pos;
    }
    return -1;
}

// The search runs on the source text, not on Resultat, so one mask serves the whole pass and a
// replacement that contains Ancien is not replaced again. Copie is the first source character not
// yet copied; a refused occurrence leaves it in place, and its text goes out with the next piece.
QString RemplacerHorsLitteraux(QStringView Texte, QStringView Ancien, QStringView Nouveau,
                               TFormeLitteraux Forme, Qt::CaseSensitivity Casse, bool MotEntier,
                               const std::function<bool(qsizetype)>& Accepter) {
    if (Ancien.isEmpty() || !Texte.contains(Ancien, Casse))
        return Texte.toString();
    const std::vector<bool> Masque = MasqueLitteraux(Texte, Forme);
    QString Resultat;
    Resultat.reserve(Texte.size());
    qsizetype Copie = 0;
    qsizetype Pos = ChercherHorsLitteraux(Texte, Ancien, Masque, 0, Casse, MotEntier);
    while (Pos >= 0) {
        if (!Accepter || Accepter(Pos)) {
            Resultat += Texte.mid(Copie, Pos - Copie);
            Resultat += Nouveau;
            Copie = Pos + Ancien.size();
            Pos = ChercherHorsLitteraux(Texte, Ancien, Masque, Copie, Casse, MotEntier);
        } else {
            Pos = ChercherHorsLitteraux(Texte, Ancien, Masque, Pos + 1, Casse, MotEntier);
        }
    }
    Resultat += Texte.mid(Copie);
    return Resultat;
}

QString BlancApresSautDeLigne(QStringView Texte, QStringView Mot, TFormeLitteraux Forme) {
    const std::vector<bool> Masque = MasqueLitteraux(Texte, Forme);
    QString Resultat;
    Resultat.reserve(Texte.size() + 4);
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        Resultat += Texte[i];
        // In a CR LF pair the CR is followed by the LF, not by Mot, so a single blank is inserted,
        // after the LF.
        if ((Texte[i] == u'\n' || Texte[i] == u'\r') && !Masque[static_cast<size_t>(i)] &&
            Texte.mid(i + 1).startsWith(Mot, Qt::CaseInsensitive))
            Resultat += u' ';
    }
    return Resultat;
}

// Ouvrante must be the index of an unquoted "(": it brings the depth to 1, and the match is the
// ")" that brings it back to 0.
qsizetype ParentheseFermante(QStringView Texte, qsizetype Ouvrante, const std::vector<bool>& Masque) {
    int Profondeur = 0;
    for (qsizetype i = Ouvrante; i < Texte.size(); ++i) {
        if (Masque[static_cast<size_t>(i)])
            continue;
        if (Texte[i] == u'(')
            ++Profondeur;
        else if (Texte[i] == u')' && --Profondeur == 0)
            return i;
    }
    return -1;
}

// For "A, F(B, C), 'x,y'" the depth protects the comma inside F and the mask the one in the
// literal, giving three arguments. The text after the last comma is added without condition, which
// is why even an empty text yields one.
QStringList ArgumentsAppel(QStringView Interieur, TFormeLitteraux Forme) {
    const std::vector<bool> Masque = MasqueLitteraux(Interieur, Forme);
    QStringList Arguments;
    int Profondeur = 0;
    qsizetype Debut = 0;
    for (qsizetype i = 0; i < Interieur.size(); ++i) {
        if (Masque[static_cast<size_t>(i)])
            continue;
        const QChar C = Interieur[i];
        if (C == u'(')
            ++Profondeur;
        else if (C == u')')
            --Profondeur;
        else if (C == u',' && Profondeur == 0) {
            Arguments << Rogner(Interieur.mid(Debut, i - Debut));
            Debut = i + 1;
        }
    }
    Arguments << Rogner(Interieur.mid(Debut));
    return Arguments;
}

QString PremierMotBrut(QStringView Texte) {
    qsizetype Fin = 0;
    while (Fin < Texte.size() && !EstBlanc(Texte[Fin]))
        ++Fin;
    return Texte.left(Fin).toString();
}

} // namespace OutilsTexteSQL

namespace OutilsTexteSQL {

qsizetype ChercherMotIsole(QStringView Texte, QStringView Mot, const std::vector<bool>& Masque,
                           qsizetype Depuis) {
    int Profondeur = 0;
    // The walk starts at 0 even when Depuis is later, because the parenthesis depth must be known
    // on arrival there. Since the index returned is that of the blank, callers skip the word's
    // length plus one.
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        if (Masque[static_cast<size_t>(i)])
            continue;
        const QChar C = Texte[i];
        if (C == u'(')
            ++Profondeur;
        else if (C == u')')
            --Profondeur;
        else if (i >= Depuis && Profondeur == 0 && EstBlanc(C) && i + Mot.size() + 1 < Texte.size() &&
                 Texte.mid(i + 1, Mot.size()).compare(Mot, Qt::CaseInsensitive) == 0 &&
                 EstBlanc(Texte[i + Mot.size() + 1]))
            return i;
    }
    return -1;
}

void ReecrireAppels(QString& Texte, QStringView Nom, const std::function<QString(const QString&)>& Reecrire,
                    TFormeLitteraux Forme) {
    const QString Appel = Nom.toString() + u'(';
    qsizetype Depuis = 0;
    for (;;) {
        const std::vector<bool> Masque = MasqueLitteraux(Texte, Forme);
        const qsizetype Pos = ChercherHorsLitteraux(Texte, Appel, Masque, Depuis, Qt::CaseInsensitive, true);
        if (Pos < 0)
            return;
        const qsizetype Ouvrante = Pos + Nom.size();
        const qsizetype Fermante = ParentheseFermante(Texte, Ouvrante, Masque);
        if (Fermante < 0)
            return;
        const QString Nouveau = Reecrire(Texte.mid(Ouvrante + 1, Fermante - Ouvrante - 1));
        // Null, not merely empty, means refusal: an empty text would erase the call. Moving past
        // the name keeps the same call from being found again, while calls inside its arguments
        // still are.
        if (Nouveau.isNull()) {
            Depuis = Ouvrante;
            continue;
        }
        Texte.replace(Pos, Fermante + 1 - Pos, Nouveau);
        // The replacement is read again from its start, so a Reecrire that wrote the same call
        // back each time would loop without end.
        Depuis = Pos;
    }
}

QString DateValueEnDateSerial(const QString& Interieur) {
    const QChar Guillemet = Interieur.contains(u'"') ? u'"' : u'\'';
    const qsizetype Debut = Interieur.indexOf(Guillemet);
    const qsizetype Fin = Debut < 0 ? -1 : Interieur.indexOf(Guillemet, Debut + 1);
    if (Fin < 0)
        return {};
    // '15/03/2024' gives the parts 15, 03 and 2024, hence DATESERIAL(2024,03,15). The parts are
    // copied as text, whether or not they are numbers.
    const QStringList Parties = Rogner(QStringView(Interieur).mid(Debut + 1, Fin - Debut - 1)).split(u'/');
    if (Parties.size() != 3)
        return {};
    return QStringLiteral("DATESERIAL(%1,%2,%3)").arg(Parties[2], Parties[1], Parties[0]);
}

bool LireEntier(const QString& Texte, int& Valeur) {
    bool Ok = false;
    // Valeur is 0 after a failure, so it has a meaning only when the result is true. A column or a
    // sum such as "A+1" fails, which is how callers tell constants from expressions.
    Valeur = Rogner(Texte).toInt(&Ok);
    return Ok;
}

int AnneeJet(int Annee) {
    return jet::AnSurDeuxChiffres(Annee);
}

// arg() fills every %1 with the same text, and the parentheses keep an operator inside Annee from
// mixing with the comparisons and additions. 24 gives 2024, 85 gives 1985 and 2024 stays.
QString AnneeJetSQL(const QString& Annee) {
    return QStringLiteral("CASE WHEN (%1) BETWEEN 0 AND 29 THEN (%1) + 2000 WHEN (%1) BETWEEN 30 AND 99 "
                          "THEN (%1) + 1900 ELSE (%1) END")
        .arg(Annee);
}

QDate DateSerialJet(int Annee, int Mois, int Jour) {
    Annee = AnneeJet(Annee);
    const int Mois0 = Mois - 1;
    // Division rounded down, where C++ rounds towards zero. Month 13: Mois0 = 12, Decalage = 1,
    // month 1 of the next year. Month 0: Mois0 = -1, Decalage = -1, month 12 of the year before.
    const int Decalage = Mois0 >= 0 ? Mois0 / 12 : -((11 - Mois0) / 12);
    const QDate Premier(Annee + Decalage, Mois0 - Decalage * 12 + 1, 1);
    // Days are counted from the first of the month, so day 0 or a 31 April lands in the
    // neighbouring month. An invalid Premier (QDate has no year 0) gives an invalid result, which
    // the caller must test.
    return Premier.addDays(Jour - 1);
}

} // namespace OutilsTexteSQL

/*
 * Keeps the arithmetic of distributing one entry line: what is left of its amount and quantities,
 * and the linked fields of the row being typed. DefinirLigne sets the remainders, PreparerLigne
 * proposes them as a row, ControlerLigne checks what was typed and Retirer takes the recorded row
 * off; Rendre is the reverse. Shares and percentages go through ArrondiQuotient, so they round
 * alike. Writing the rows is left to the caller, which must call Retirer for a row it records, or
 * the caps stay too high.
 */
#include "accounting/entries/analytique/U_SaisieAnaRegles.h"

#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_UtilsDivers.h"

#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {

qint64 puissanceDix(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

const Monnaie kCent = Monnaie::depuisUnites(100);
const Monnaie kUnCentime = Monnaie::depuisDixMilliemes(100);

// Clamped because a Monnaie holds no more than four decimals.
int decimalesMontant() {
    return std::clamp(NbDecimalesMonnaie, 0, 4);
}

QString texteMontant(Monnaie m) {
    return FormaterNombre(tcMonnetaire, m.versDouble());
}
QString texteQuantite(Monnaie m) {
    return FormaterNombre(tc4Decimales, m.versDouble());
}

} // namespace

// Counts in whole rounding steps. For 33.33 x 100 / 200 to 2 decimals, 333300 x 1000000 / (2000000
// x 100) is 1666.5 steps, rounded to 1667, which gives 16.67.
Monnaie ArrondiQuotient(Monnaie A, Monnaie B, Monnaie C, int Decimales) {
    if (C == Monnaie())
        return Monnaie();
    // (A / 10^4) x (B / 10^4) / (C / 10^4) units are A x B / C ten-thousandths; the step of the
    // rounding is 10^(4 - Decimales) ten-thousandths.
    const __int128 pas = puissanceDix(4 - std::clamp(Decimales, 0, 4));
    // The product needs 128 bits: 1,000,000 x 1,000,000 is 10^20 once both are in ten-thousandths,
    // beyond a qint64.
    __int128 numerateur = __int128(A.dixMilliemes()) * B.dixMilliemes();
    __int128 denominateur = __int128(C.dixMilliemes()) * pas;
    // The sign is carried by the numerator and the rounding done on its absolute value: integer
    // division truncates towards zero, so adding half a step to a negative number would not round
    // halves away from zero.
    if (denominateur < 0) {
        numerateur = -numerateur;
        denominateur = -denominateur;
    }
    const bool negatif = numerateur < 0;
    const __int128 absolu = negatif ? -numerateur : numerateur;
    const __int128 arrondi = (absolu * 2 + denominateur) / (denominateur * 2);
    return Monnaie::depuisDixMilliemes(qint64((negatif ? -arrondi : arrondi) * pas));
}

Monnaie PourcentageDe(Monnaie Montant, Monnaie Total) {
    return ArrondiQuotient(Montant, kCent, Total, 2);
}

Monnaie PartPourcentage(Monnaie Pourcentage, Monnaie Base, int Decimales) {
    return ArrondiQuotient(Pourcentage, Base, kCent, Decimales);
}

QString TLigneSaisieAna::LeDebCre() const {
    return AuDebit() ? QStringLiteral("DEB") : QStringLiteral("CRE");
}

void TReglesSaisieAna::DefinirLigne(const TLigneSaisieAna& L, Monnaie SommeDeb, Monnaie SommeCre,
                                    Monnaie SommeQte, Monnaie SommeQte2) {
    Ligne = L;
    // Rows on the other side count negatively: a debit line of 100 with rows of 70 debit and 10
    // credit keeps 100 - (70 - 10) = 40 to distribute.
    FSolde = L.AuDebit() ? L.Debit - (SommeDeb - SommeCre) : L.Credit - (SommeCre - SommeDeb);
    SoldeQte = L.Qte - SommeQte;
    SoldeQte2 = L.Qte2 - SommeQte2;
}

Monnaie TReglesSaisieAna::MontantDepuisPourcentage(Monnaie P) const {
    return std::min(PartPourcentage(P, MontantLigne(), decimalesMontant()), FSolde);
}

Monnaie TReglesSaisieAna::MontantDepuisQuantite(Monnaie Q) const {
    return std::min(ArrondiQuotient(MontantLigne(), Q, Ligne.Qte, decimalesMontant()), FSolde);
}

// A line of 100 with quantity 10 gives 2.5 for an amount of 25, unless less than 2.5 is left.
Monnaie TReglesSaisieAna::QuantiteDepuisMontant(Monnaie Mt, int Numero) const {
    if (!Ligne.Quantites || Mt == Monnaie())
        return Monnaie();
    const Monnaie total = Numero == 2 ? Ligne.Qte2 : Ligne.Qte;
    const Monnaie reste = Numero == 2 ? SoldeQte2 : SoldeQte;
    return std::min(ArrondiQuotient(total, Mt, MontantLigne(), 4), reste);
}

// The percentage is not rewritten when the amount is capped: with 40 left on a line of 100, typing
// 60 gives an amount of 40 and the field keeps 60 until ControlerLigne recalculates it.
void TReglesSaisieAna::PourcentageSaisi(bool Sortie) {
    Montant = MontantDepuisPourcentage(Pourcentage);
    if (Sortie) {
        Qte = QuantiteDepuisMontant(Montant, 1);
        Qte2 = QuantiteDepuisMontant(Montant, 2);
    }
}

// Quantity 2 is left alone here; ControlerLigne makes it follow if it still has its proposed
// value.
void TReglesSaisieAna::QuantiteSaisie(bool Sortie) {
    Montant = MontantDepuisQuantite(Qte);
    if (Sortie)
        Pourcentage = PourcentageMontant(Montant);
}

bool TReglesSaisieAna::PreparerLigne() {
    // With no amount left, quantities still left over are not proposed either.
    if (FSolde == Monnaie()) {
        ViderEditeur();
        return false;
    }
    Montant = MtDepart = FSolde;
    Qte = QteDepart = SoldeQte;
    Qte2 = QteDepart2 = SoldeQte2;
    Pourcentage = PourcentageMontant(Montant);
    return true;
}

void TReglesSaisieAna::ViderEditeur() {
    Montant = MtDepart = Qte = QteDepart = Qte2 = QteDepart2 = Pourcentage = Monnaie();
}

void TReglesSaisieAna::RestaurerDepart() {
    Montant = MtDepart;
    Qte = QteDepart;
    Qte2 = QteDepart2;
    Pourcentage = PourcentageMontant(Montant);
}

TRefusAna TReglesSaisieAna::ControlerLigne(Monnaie MontantSaisi) {
    // Compared with the proposed amount, not with Montant, which the linked fields may already
    // have moved.
    const bool montantChange = MontantSaisi != MtDepart;
    Montant = MontantSaisi;
    // A quantity that differs from its proposal counts as typed and is kept. With 100 and 10
    // proposed, typing 25 turns an untouched 10 into 2.5, but leaves a typed 4 as it is.
    if (montantChange && Qte == QteDepart)
        Qte = QuantiteDepuisMontant(Montant, 1);
    if (montantChange && Qte2 == QteDepart2)
        Qte2 = QuantiteDepuisMontant(Montant, 2);
    Pourcentage = PourcentageMontant(Montant);
    // A zero amount is no refusal, and the quantities are then not checked.
    if (Montant == Monnaie())
        return {};
    TRefusAna refus;
    if (Montant > FSolde)
        refus = {caMontant,
                 QStringLiteral("Le montant saisi ne peut être supérieur à %1 !").arg(texteMontant(FSolde))};
    // The quantities are only typed (and capped) for a quantity-managed line; the message names
    // the largest quantity allowed.
    else if (Ligne.Quantites && Qte > SoldeQte)
        refus = {
            caQte,
            QStringLiteral("La quantité saisie ne peut être supérieure à %1 !").arg(texteQuantite(SoldeQte))};
    else if (Ligne.Quantites && Qte2 > SoldeQte2)
        refus = {caQte2, QStringLiteral("La quantité 2 saisie ne peut être supérieure à %1 !")
                             .arg(texteQuantite(SoldeQte2))};
    // The message was built from the remainders, which restoring the editor does not touch.
    if (refus)
        RestaurerDepart();
    return refus;
}

TPartAna TReglesSaisieAna::Retirer(TPartAna Part) {
    FSolde -= Part.Montant;
    // Tested after the amount is taken off and before the quantities are, so that the closing row
    // absorbs the rounding left on quantity 1. The caller must write the returned part, as its
    // quantity may differ from the one passed in.
    if (FSolde == Monnaie())
        Part.Qte = SoldeQte;
    SoldeQte -= Part.Qte;
    SoldeQte2 -= Part.Qte2;
    return Part;
}

void TReglesSaisieAna::Rendre(Monnaie Mt, Monnaie Q, Monnaie Q2) {
    FSolde += Mt;
    SoldeQte += Q;
    SoldeQte2 += Q2;
}

// Giving the row back first lets it be checked against its own share too: a row of 30 with 20 left
// may be raised to 50. Recording the new values must then go through Retirer.
void TReglesSaisieAna::CommencerModification(int AnaCode, Monnaie Mt, Monnaie Q, Monnaie Q2) {
    NumLgnCourant = AnaCode;
    Montant = MtDepart = Mt;
    Qte = QteDepart = Q;
    Qte2 = QteDepart2 = Q2;
    Pourcentage = PourcentageMontant(Mt);
    Rendre(Mt, Q, Q2);
}

QString TReglesSaisieAna::RefusFermeture() const {
    // Tested first because a row being modified has given its amount back, which usually leaves a
    // balance as well; the user is told about the open row instead.
    if (ModifEnCours())
        return QStringLiteral("Veuillez valider la ligne en cours !");
    if (FSolde != Monnaie())
        return QStringLiteral(
            "La somme des répartitions doit être égale au montant de la ligne d'écriture !");
    return QString();
}

void TReglesSaisieAna::AppliquerCle(const QList<TLigneCle>& Cle, bool Auto,
                                    const TDemandePourcentage& Demander, const TAvertissement& Avertir,
                                    const std::function<void(const TPartAna&)>& Enregistrer) {
    const int dec = decimalesMontant();
    // The bases are fixed before the loop because Enregistrer lowers FSolde through Retirer;
    // percentages of a shrinking remainder would give wrong shares.
    const Monnaie baseMt = Auto ? FSolde : MontantLigne();
    const Monnaie baseQ = Auto ? SoldeQte : Ligne.Qte;
    const Monnaie baseQ2 = Auto ? SoldeQte2 : Ligne.Qte2;
    Monnaie resteMt = baseMt, resteQ = baseQ, resteQ2 = baseQ2;
    for (const TLigneCle& l : Cle) {
        if (!(FSolde > Monnaie()))
            break;
        TPartAna part{l.N1, l.N2, l.N3, Monnaie(), Monnaie(), Monnaie()};
        const auto parts = [&](Monnaie p) {
            part.Montant = PartPourcentage(p, baseMt, dec);
            part.Qte = PartPourcentage(p, baseQ, 4);
            part.Qte2 = PartPourcentage(p, baseQ2, 4);
        };
        parts(l.Pourcentage);
        // Loops until the share is not zero, so a cancelled question, a percentage above the
        // field's and a typed 0 all lead to the question again.
        while (!Auto && part.Montant == Monnaie()) {
            Monnaie saisi;
            if (!Demander(InvitePourcentage(l.N1, l.N2, l.N3), saisi))
                continue; // cancelled: asked again
            if (saisi > Pourcentage) {
                Avertir(
                    QStringLiteral("vous ne pouvez pas saisir plus de %1% !").arg(texteMontant(Pourcentage)));
                continue;
            }
            parts(saisi);
        }
        resteMt -= part.Montant;
        resteQ -= part.Qte;
        resteQ2 -= part.Qte2;
        // With a base of 100.00 and three key lines of 33.33, 0.01 remains after the third, which
        // therefore takes 33.34 and the rest of both quantities.
        if (resteMt >= -kUnCentime && resteMt <= kUnCentime) {
            part.Montant += resteMt;
            part.Qte += resteQ;
            part.Qte2 += resteQ2;
            resteMt = resteQ = resteQ2 = Monnaie();
        }
        if (part.Montant != Monnaie())
            Enregistrer(part);
        // Calculated after Enregistrer has lowered FSolde: this is the limit for the next typed
        // percentage.
        Pourcentage = PourcentageMontant(FSolde);
    }
}

QString TReglesSaisieAna::InvitePourcentage(const QString& N1, const QString& N2, const QString& N3) {
    const auto joindre = [&](int longueur) {
        QStringList codes;
        for (const QString& c : {N1, N2, N3})
            if (!c.isEmpty())
                codes << (longueur > 0 ? c.left(longueur) : c);
        return QString(QStringLiteral("% Section ") + codes.join(u'/'));
    };
    const QString invite = joindre(0);
    // The prefix takes 10 characters, so three codes cut to 8 with their separators give at most
    // 36.
    return invite.size() > 35 ? joindre(8) : invite;
}

bool TReglesSaisieAna::LirePourcentage(const QString& Texte, Monnaie& Pourcentage) {
    static const QRegularExpression forme(QStringLiteral("^\\d{1,3}([.,]\\d{0,2})?$"));
    // Inner spaces are dropped before matching. On a failed match Pourcentage keeps its value; 100
    // is not a limit here, as three digits are accepted.
    const QString t = Texte.trimmed().remove(u' ');
    if (!forme.match(t).hasMatch())
        return false;
    QString n = t;
    n.replace(u',', u'.');
    Pourcentage = Monnaie::depuisDouble(n.toDouble(), Arrondi::AuPlusProcheLoinDeZero)
                      .arrondie(2, Arrondi::AuPlusProcheLoinDeZero);
    return true;
}

QList<std::pair<Monnaie, Monnaie>> TReglesSaisieAna::RepartirQuantites(const QList<Monnaie>& Montants,
                                                                       const TLigneSaisieAna& Ligne) {
    QList<std::pair<Monnaie, Monnaie>> resultat;
    Monnaie resteQ = Ligne.Qte, resteQ2 = Ligne.Qte2;
    for (int i = 0; i < Montants.size(); ++i) {
        Monnaie q = resteQ, q2 = resteQ2;
        // The last row skips the percentage and takes the remainder, so the sums match the line
        // exactly: quantity 10 over three equal amounts gives 3.333, 3.333 and 3.334. A single row
        // takes everything.
        if (i < Montants.size() - 1) {
            const Monnaie p = PourcentageDe(Montants.at(i), Ligne.Montant());
            q = PartPourcentage(p, Ligne.Qte, 4);
            q2 = PartPourcentage(p, Ligne.Qte2, 4);
        }
        resteQ -= q;
        resteQ2 -= q2;
        resultat.append({q, q2});
    }
    return resultat;
}

// The export mode's file: each validated entry appended as a block of fixed-width records (the IN
// interchange file) in the OEM code page, lines ended by CR LF.
#include "accounting/entries/U_GenEcr.h"
#include "data/U_NomsBases.h"

#include "accounting/entries/U_ListesEcriture.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"

#include <QtCore/QDate>
#include <QtCore/QFile>

namespace {
constexpr int kLongueurLigne = 692;
constexpr int kLongueurAnalytique = 516;

// A record of blanks whose fields are put at their position (from 1), left-justified, padded
// with blanks and cut to their width.
class TEnregistrementIN {
public:
    explicit TEnregistrementIN(int Longueur) : texte_(Longueur, u' ') {}
    void Poser(int Position, int Largeur, const QString& Valeur) {
        texte_.replace(Position - 1, Largeur, Valeur.left(Largeur).leftJustified(Largeur, u' '));
    }
    const QString& Texte() const { return texte_; }

private:
    QString texte_;
};

QString deuxChiffres(int Valeur) {
    return QStringLiteral("%1").arg(Valeur % 100, 2, 10, QLatin1Char('0'));
}

// Year, month and day of the line (positions 4 to 9).
void poserDate(TEnregistrementIN& e, const TEcriture& Ecr, int Jour) {
    e.Poser(4, 2, deuxChiffres(Ecr.ECR_ANNEE));
    e.Poser(6, 2, deuxChiffres(Ecr.ECR_MOIS));
    e.Poser(8, 2, deuxChiffres(Jour));
}

// Direction digit and amount: the debit with 0 when it is not 0, else the credit with 1; a
// negative amount adds 2 and is written as its absolute value.
void poserMontant(TEnregistrementIN& e, Monnaie Debit, Monnaie Credit) {
    int sens = 0;
    Monnaie montant = Debit;
    if (Debit == Monnaie()) {
        sens = 1;
        montant = Credit;
    }
    if (montant < Monnaie()) {
        sens += 2;
        montant = -montant;
    }
    e.Poser(60, 1, QString::number(sens));
    e.Poser(61, 12, FormaterMontantZone(12, montant));
}

// The fields both records share after the amount.
void poserCommun(TEnregistrementIN& e, const TEcriture& Ecr) {
    e.Poser(82, 1, QStringLiteral("0"));
    e.Poser(155, 1, Ecr.ECR_MON.isNull() ? QString() : QString(Ecr.ECR_MON));
}

QString echeanceIN(const TLigneEcriture& l) {
    if (!l.ListeEcheances || l.ListeEcheances->Count() == 0)
        return QStringLiteral("000000");
    const QDate d = JourEnDate(l.ListeEcheances->LEcheances(0).ECH_DATE);
    return deuxChiffres(d.year()) + deuxChiffres(d.month()) + deuxChiffres(d.day());
}

QString compteExport(const QString& Compte) {
    return EstCompteTiers(Compte) ? Compte : QStringLiteral("G") + Compte;
}

QString enregistrementLigne(const TEcriture& Ecr, const TLigneEcriture& l, const QString& Libelle,
                            QChar Nature) {
    TEnregistrementIN e(kLongueurLigne);
    e.Poser(1, 3, QStringLiteral("200"));
    poserDate(e, Ecr, l.LE_JOUR);
    e.Poser(15, 32, l.LE_LIB);
    e.Poser(47, 13, compteExport(l.CPT_CODE));
    poserMontant(e, l.LE_DEB_ORG, l.LE_CRE_ORG);
    e.Poser(73, 6, echeanceIN(l));
    const bool sansReglement = l.LE_REGL.isNull() || l.LE_REGL.isSpace();
    e.Poser(79, 2, sansReglement ? QStringLiteral("00") : QString(QString(l.LE_REGL) + u' '));
    poserCommun(e, Ecr);
    e.Poser(95, 30, Libelle);
    e.Poser(125, 4, Ecr.JNL_CODE);
    e.Poser(129, 1, QString(Nature));
    e.Poser(166, 1, l.LE_LETP1 ? QStringLiteral("*") : QString());
    e.Poser(173, 8, l.LE_PIECE);
    e.Poser(260, 16, Ecr.ECR_REF);
    e.Poser(276, 16, l.TVA_CODE);
    e.Poser(292, 13, l.LE_CPT_TRF);
    e.Poser(305, 32, Ecr.ECR_REF);
    e.Poser(379, 1, Ecr.ECR_EXT ? QStringLiteral("O") : QStringLiteral("N"));
    // Hundredths only: the zoned field has no room for a decimal separator.
    e.Poser(380, 12, FormaterMontantZone(12, ArrondirMontant(l.LE_QTE.versDouble())));
    e.Poser(393, 32, Ecr.ECR_GED);
    e.Poser(425, 32, l.LE_GED);
    e.Poser(529, 16, l.LE_PIECE);
    e.Poser(601, 50, l.LE_LIB);
    e.Poser(651, 5, l.UN_CODE);
    e.Poser(688, 5, l.LE_LET);
    return e.Texte();
}

QString enregistrementAnalytique(const TEcriture& Ecr, const TLigneEcriture& l, const TAnalytique& a) {
    TEnregistrementIN e(kLongueurAnalytique);
    e.Poser(1, 3, QStringLiteral("200"));
    poserDate(e, Ecr, l.LE_JOUR);
    e.Poser(47, 13, QStringLiteral("X"));
    poserMontant(e, a.ANA_DEB, a.ANA_CRE);
    e.Poser(73, 6, QStringLiteral("000000"));
    e.Poser(79, 2, QStringLiteral("00"));
    poserCommun(e, Ecr);
    e.Poser(457, 20, a.ANA_N1);
    e.Poser(477, 20, a.ANA_N2);
    e.Poser(497, 20, a.ANA_N3);
    return e.Texte();
}

// The first character of the journal's nature when the dossier base is connected and holds the
// journal (Trouve true), else "O".
QChar lettreNatureJournal(const QString& JnlCode, bool& Trouve) {
    Trouve = false;
    if (!DataModuleBDDCompta().DatabaseD_COMPTA.Connected())
        return u'O';
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT JNL_NATURE FROM JOURNAL WHERE JNL_CODE = %1").arg(LitteralTexteJet(JnlCode)));
    if (q->IsEmpty())
        return u'O';
    Trouve = true;
    const QString nature = q->Fields(0)->AsString();
    return nature.isEmpty() ? QChar(u'O') : nature.at(0);
}

} // namespace

void TGenererEcriture::ExporterIN() {
    bool journalTrouve = false;
    const QChar nature = lettreNatureJournal(ecriture_.JNL_CODE, journalTrouve);
    QStringList lignes{QStringLiteral("1")};
    for (TLigneEcriture& l : lignes_) {
        QString libelle = journalTrouve ? LibelleCompte(l.CPT_CODE) : QString();
        if (const qsizetype pv = l.CPT_CODE.indexOf(u';'); libelle.isEmpty() && pv >= 0) {
            libelle = l.CPT_CODE.mid(pv + 1);
            l.CPT_CODE = l.CPT_CODE.left(pv);
        }
        lignes << enregistrementLigne(ecriture_, l, libelle, nature);
        if (l.ListeAnalytique)
            for (int i = 0; i < l.ListeAnalytique->Count(); ++i)
                lignes << enregistrementAnalytique(ecriture_, l, l.ListeAnalytique->LAnalytique(i));
    }
    lignes << QStringLiteral("3");

    QFile f(FichierIN);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EInOutError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" !").arg(FichierIN));
    for (const QString& t : lignes) {
        const QByteArray octets = UnicodeVersOem(t) + QByteArrayLiteral("\r\n");
        if (f.write(octets) != octets.size())
            throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(FichierIN));
    }
}

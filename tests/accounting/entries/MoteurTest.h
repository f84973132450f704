// An entry engine whose header and line cache the tests fill directly, without writing anything:
// the cached state the read-only helpers and the checks work on.
#pragma once
#include "accounting/entries/U_GenEcr.h"

#include <QtCore/QString>

class TMoteurTest : public TGenererEcriture {
public:
    void entete(int annee, int mois, const QString& journal) {
        ecriture_.ECR_ANNEE = quint16(annee);
        ecriture_.ECR_MOIS = quint8(mois);
        ecriture_.JNL_CODE = journal;
    }
    // A cached line: account, debit and credit as decimal texts ("" for 0), day.
    TLigneEcriture& ligne(const char* compte, const char* debit, const char* credit, int jour = 15) {
        TLigneEcriture l;
        l.CPT_CODE = QString::fromLatin1(compte);
        l.LE_DEB_ORG = montant(debit);
        l.LE_CRE_ORG = montant(credit);
        l.LE_JOUR = quint8(jour);
        l.LE_ORDRE = int(lignes_.size());
        lignes_.push_back(l);
        return lignes_.back();
    }
    static TLigneEcriture ligneSeule(const char* compte, const char* debit, const char* credit,
                                     int jour = 15) {
        TLigneEcriture l;
        l.CPT_CODE = QString::fromLatin1(compte);
        l.LE_DEB_ORG = montant(debit);
        l.LE_CRE_ORG = montant(credit);
        l.LE_JOUR = quint8(jour);
        return l;
    }
    static Monnaie montant(const char* texte) {
        const QString t = QString::fromLatin1(texte);
        return t.isEmpty() ? Monnaie() : Monnaie::depuisDouble(t.toDouble(), Arrondi::AuPlusProcheLoinDeZero);
    }
};

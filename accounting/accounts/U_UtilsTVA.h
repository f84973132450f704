// VAT routines: account classification, the dossier's VAT table read at a date, the account roots
// the review bases keep for VAT, whether the dossier declares VAT on receipts, and the line codes
// of the CA3 and CA12 returns.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// VAT on receipts from customers, VAT on payments to suppliers.
enum TTypeTVAEncaissDecaiss { tedEncaissement, tedDecaissement };

// The line codes an account may carry in its CA3 and CA12 columns, in the order of the lists
// offered, separated by ";".
inline constexpr const char16_t* CodesLignesCA3 = u"01;02;2A;2B;2D;03;3A;3B;3C;04;05;5A;06;6A;6B;07;7A;7B;A1;"
                                                  u"A2;A3;A4;A5;B1;B2;B3;B4;B5;E1;E2;E3;E4;E5;E6;F1;F2;F3;F4;"
                                                  u"F5;F6;F7;F8;21";
inline constexpr const char16_t* CodesLignesCA12 =
    u"00;01;02;2A;03;3A;3B;04;4B;4D;05;5A;5B;5C;06;6B;6C;07;7B;08;8B;09;9A;9B;9C;10;AA;AB;AC;11;12;13;14;15";

// Former CA3 line reference and the current one.
struct TModifRefCa3 {
    const char16_t* AncRef;
    const char16_t* NouvRef;
};
inline constexpr TModifRefCa3 ModifRefCa3[17] = {
    {u"01", u"A1"}, {u"02", u"A2"}, {u"2A", u"A3"}, {u"2D", u"B1"}, {u"03", u"B2"}, {u"3A", u"B3"},
    {u"3B", u"B4"}, {u"3C", u"B5"}, {u"04", u"E1"}, {u"05", u"E2"}, {u"5A", u"E3"}, {u"06", u"F2"},
    {u"6A", u"F3"}, {u"6B", u"F4"}, {u"07", u"F6"}, {u"7A", u"F7"}, {u"7B", u"F8"},
};

// ---- Account classification
// 1 for a sales account (7...), 2 for a purchase account (6...) and, when AvecImmobilisations, for
// a fixed-asset account; else 0.
quint8 TypeCompteTVA(const QString& Compte, bool AvecImmobilisations);
bool EstCompteAcompteClient(const QString& Compte);      // 4191...
bool EstCompteAcompteFournisseur(const QString& Compte); // 4091...
// Services sold: 704, 706, 7094, 7096, 44589.
bool EstComptePrestationVente(const QString& Compte);
// Services bought: 604, 61, 62.
bool EstComptePrestationAchat(const QString& Compte);

// ---- The VAT table
// The row of table TVA whose column Champ holds Valeur and that applies at Date: among the rows
// whose validity (TVA_DATE_VALIDITE, the last day it applies) is 0 or not before Date, the one
// with the earliest validity, else one without limit. Its columns go to the outputs; texts that
// no row sets keep the caller's values and Taux is 0. True when the table has rows. A Date of 0
// raises EGestion without touching the table. The table's cursor moves; its index is kept.
bool LireInfosTVA(const QString& Champ, const QString& Valeur, QString& Code, Monnaie& Taux,
                  QString& CA12Collectee, QString& CA3Collectee, QString& CA12Deductible,
                  QString& CA3Deductible, QString& CompteCollectee, QString& CompteDeductible, double Date);
// LireInfosTVA on TVA_CODE.
bool LireInfosCodeTVA(const QString& Code, QString& CompteDeductible, QString& CompteCollectee, Monnaie& Taux,
                      double Date);

// ---- Account roots of the review bases (PARAM_TVA)
// The ";"-separated roots of Liste or, when it is empty, of the review bases (the dossier's, else
// the firm's); empty when the review application is not in use. Line breaks become ";".
void RacinesComptesTTC(const QString& Liste, QString& Racines);
void RacinesComptesAchatsFranchise(const QString& Liste, QString& Racines);
// The same for the investment roots, without those of class 6.
void RacinesComptesInvestissement(const QString& Liste, QString& Racines);
// The three lists in one go: the dossier's review base, the firm's for the lists it leaves empty.
// All empty unless the review application is in use with the dossier's review base connected.
void ChargerRacinesParamTVA(QString& RacinesTTC, QString& RacinesInvestissement,
                            QString& RacinesAchatsFranchise);

// ---- VAT on receipts
// An active account on VAT on receipts exists on the customer side (C..., 704, 706, 7094, 7096,
// 44589), on the supplier side (F..., 604, 61, 62).
bool ExisteCompteTVAEncaissementClient();
bool ExisteCompteTVAEncaissementFournisseur();
// The dossier enters its customers' receipts, its payments to suppliers.
bool SaisieEncaissementClient();
bool SaisieEncaissementFournisseur();

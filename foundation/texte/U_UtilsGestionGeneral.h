// Small rules of the accounting domain: document references ("GED;n", "PANIERE;n"), account kinds
// and classes, the journal-entry error codes and their texts.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QChar>
#include <QtCore/QString>

// Results of the journal-entry checks, stored and passed as one byte.
enum TErreurEcriture : quint8 {
    eeOk = 0,
    eeFichier,
    eeJnlACptC,
    eeJnlVCptF,
    eeJnlAFournCre0,
    eeJnlTCltCre0,
    eeJnlVCltDeb0,
    eeJnlTFournDeb0,
    eeDebDifCre,
    eeTVASupHT,
    eeInfDateDebEx,
    eeInfDateEdDef,
    eeSupNp1,
    eeSupN,
    eeDateIncorrecte,
    eeEcritureVierge,
    eeEcritureInexistante,
    eeColInterdit,
    eeCptCodeNonTrouve,
    eeEcritureBloquee,
    eeJournalBloque,
    eeEcritureVerrouillee,
    eeEcritureValidee,
    eeCptSurpervise
};

// ---- Document references ----
// "GED;" followed by the document number (format "GED;%d").
bool EstReferenceGED(const QString& Texte);
// The number after "GED;": an optional "-" and decimal digits that fit 32 bits, nothing else;
// -1 for any other text.
int NumeroReferenceGED(const QString& Texte);
// The same read on the text's UTF-8 bytes.
int NumeroReferenceGED(QByteArrayView Utf8);
// The reference text of a document number.
QString ReferenceGED(int Numero);
bool EstReferencePaniere(const QString& Texte);
// The number after "PANIERE;" read as for NumeroReferenceGED, widened; -1 otherwise.
qint64 NumeroReferencePaniere(const QString& Texte);
// 1 for a GED reference, 2 for a basket reference, 0 otherwise (Texte1 when Choix, else Texte2).
int TypeReferenceDocument(bool Choix, const QString& Texte1, const QString& Texte2);

// ---- Accounts ----
// "C" client, "F" supplier, "G" general.
QChar ObtenirTypeCompte(const QString& NumCompte);
bool EstCompteTiers(const QString& NumCompte);
bool EstNumeroCompte(const QString& NumCompte);
bool EstCompteImmobilisation(const QString& NumCompte);
bool EstCompte4886Ou4887(const QString& NumCompte);
bool EstCompteImmoChargeProduit(const QString& NumCompte);
quint8 ChoisirSelonClasseCompte(const QString& NumCompte, int Code, quint8 SiClasse6, quint8 SiClasse7,
                                quint8 SiAutre);
bool EstCodePositif(int Valeur);
// Case-sensitive prefix test; an empty prefix is true.
bool CommencePar(const QString& Prefixe, const QString& Texte);

// ---- Entry errors ----
// Text of the code's low seven bits (1 to 23); empty for any other value.
QString TexteErreurEcriture(int Code);

// ---- Password argument ----
// The argument that hands a password to another program of the product line, always in the
// scrambled form: '-PASSCRYPTE="<scrambled>"' (key CleMotDePasse()). When Crypte, MotDePasse is the
// stored scrambled form and is passed as it is (a password stored in clear is scrambled first);
// otherwise MotDePasse is unscrambled, put in lower case and scrambled again. The clear password
// never appears on the command line.
QString ArgumentMotDePasse(const QString& MotDePasse, bool Crypte);

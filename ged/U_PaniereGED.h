// What the basket screens and the web-entry integration add to the portal client: a basket client
// set up from the firm's portal settings, the transfer of a basket document into the GED, the
// deletion of a basket document, a document cache that drops its local files, and the GED name of
// the document attached to an accounting entry.
#pragma once
#include "environment/yavclient/U_DonneesVarlo.h"
#include "ged/U_WebServiceGED.h"
#include "platform/Monnaie.h"

#include <QtCore/QString>

class TWebServicePaniere : public TWebServiceVarlo {
public:
    // Its transport is set up by the portal settings of the commons (not the base address).
    TWebServicePaniere();

    // The new GED document id; -1 unless DocID >= 0, ArbogedID >= 0 and DateDoc > 0 (nothing is
    // sent then), and -1 when the answer is not a number. DateDoc is a day number.
    qint32 TransfertDocumentEnGed(qint32 DocID, qint32 ArbogedID, double DateDoc, const QString& Nom);
    // True when the portal answers exactly "true".
    bool SupprimerDocumentVarlo(qint32 DocId);
};

class TCacheListeDocumentPaniere : public TCacheListeDocument {
public:
    // Deletes the local file (CheminFic) of every document that has one.
    void SupprimerDocumentTemp();
};

// What a document-name mask is expanded with.
struct TElementsMasqueDocument {
    int Jour = 0, Mois = 0, Annee = 0;
    QString Dossier, CptLib, CodeJournal, Tiers, Facture, Piece, NomDoc;
    Monnaie TTC;
    QChar LettreDevise = u'E';
};

// The trimmed piece mask with its tokens replaced ("[NOM_DOC]" for an empty mask; "[NOM_DOC]"
// stays when NomDoc is empty). In MasqueDate "JJ", "MM" and "AAAA" are the day, month and year.
QString DevelopperMasqueDocument(const QString& MasquePiece, const QString& MasqueDate,
                                 const TElementsMasqueDocument& Elements);

// GED name of the document of an entry: the masks of the journal (the firm's when the journal's
// are empty; none when the journal is unknown) expanded with the entry's values. DateEcriture is
// a day number; an empty Devise counts as euros.
void NomDocumentPiece(const QString& CodeJournal, const QString& Piece, const QString& Facture,
                      const QString& Tiers, const QString& CptLib, double DateEcriture, Monnaie TTC,
                      const QString& Devise, const QString& NomDoc, QString& Resultat);

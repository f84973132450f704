// What the fillers of detail files share: the dossier copy made from its model, the generic form
// of grouping codes, and the registration of the fillers by class name.
//
// The fillers (U_RecupEcritures, U_RecupAnnexes) are step objects (TExecuter) created by name: from
// the fill actions of a detail file's header by the host's detail editor, from an "EXE=" line of an
// upgrade script or from the macro player's "EXECUTER". A filler rebuilds the dossier copy of its
// detail file from the model and the dossier's data; the new copy replaces the former one only
// when the whole filling succeeded, so a failure leaves the rows the user keyed as they were.
#pragma once
#include "accounting/fiscal/U_FichierDetail.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The dossier copy of a detail file being rebuilt from its model.
class TCopieDetail {
public:
    QString NomDetail;      // "2053_DET1-1" ...
    QString Chemin;         // the dossier copy
    TFichierDetail Fichier; // the model's lines; the filler appends its rows

    // Writes the copy in place of the former one (RemplacerFichierDetail): the model as it is when
    // no row was appended, else the lines in the model's encoding.
    void Enregistrer() const;

private:
    friend TCopieDetail PreparerFichier(const QString&, int, bool);
    QByteArray modele_;
    qsizetype lignesModele_ = 0;
};

// The model of a detail for a vintage (the personal one, else the vintage's) read into a copy of
// the dossier's path. Without model: EGestion "Etat \"%s\": Fichier non trouvé !", or, when
// MessageAvecChemin, "Etat \"%s\": Fichier \"%s\" non trouvé !" with the vintage model's path.
TCopieDetail PreparerFichier(const QString& NomDetail, int Millesime, bool MessageAvecChemin);

// The generic form of a grouping code of the statement models: the first "°" and the three
// characters after it (fewer at the end of the code) become "#" ("ACT°012" gives "ACT#"); a code
// without "°" is left alone. Installed as the plaquette module's CodeRegroupementGenerique.
void CodeRegroupementGeneriqueComptes(QString& Code);

// Registers the fourteen fillers by class name and installs the generic grouping code. Called by
// the accounting library's start-up registration.
void EnregistrerRecuperationsDetail();

// Upgrade steps that bring a dossier's tax-form detail files (accounting/fiscal/U_FichierDetail.h)
// to the layout of a new tax year: columns aligned with the model, rate columns inserted, header
// lines replaced, lines removed, files renamed or deleted. The dossier folder is the folder of the
// base in Param, the models those of RepEtat; file names are found there without regard to case
// and a missing file is skipped. A rewritten file keeps its character set and is replaced whole,
// never left half written. When the dossier's folder is not one a setting names (the base's path is
// relative: RepCompta empty), or without the statement folder for a step that uses models, a step
// touches no file and logs one line (U_EtapeMiseAJour.h).
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QStringList>

// ---- Line rules, on the lines of a file (the header first)

// The dossier file's lines aligned with its model's header (line 1 of the model). False when
// nothing changes. EGestion "Le fichier "<chemin>" comporte trop de différence pour être mis à
// jour !" when the first row is as wide as neither header.
bool AlignerSurModele(const QString& enteteModele, QStringList& lignes, const QString& chemin);
// The two rate columns inserted after " AUT2 DOUBLE;" and "0" values in every row; false (lines
// unchanged) without that column or when " AUT3 DOUBLE;" is already there.
bool AjouterColonnesTaux(QStringList& lignes);
// Line 1 replaced by the header (a file without lines gets it as its only line).
void RemplacerEntete(QStringList& lignes, const QString& entete);

// ---- The steps

class TMaj2072DET : public TExecuter {
public:
    void Executer() override;
};

class TMajCdeOG56 : public TExecuter {
public:
    void Executer() override;
};

class TMajOG_DET : public TExecuter {
public:
    void Executer() override;
};

class TMaj2053DET : public TExecuter {
public:
    void Executer() override;
};

class TMaj2035A : public TExecuter {
public:
    void Executer() override;
};

class TMajChangeNomChamp2072C3_DET : public TExecuterDB {
public:
    void Executer() override;
};

class TMajGestionMotsReserves_DET : public TExecuterDB {
public:
    void Executer() override;
};

class TMaj2033B_DET2_1 : public TExecuterDB {
public:
    void Executer() override;
};

class TMajSupp2072C10 : public TExecuter {
public:
    void Executer() override;
};

// The new headers, as the models of their year write them.
namespace EntetesDetail {
extern const QString Detail2053;
extern const QString Detail2035A1;
extern const QString Detail2035A2;
extern const QString Immeubles2072C3;
extern const QString Immeubles2072S3;
extern const QString Detail2083M3;
extern const QString Detail2083M4;
extern const QString Detail2083M5;
} // namespace EntetesDetail

// Steps that change a base as a whole: the firm code widened to ten characters in the commons,
// the firm's accounting commons and the payroll commons (each inside the backup frame of the step
// base), and the compaction of a base with its copy ".AOK" kept beside it and archived once into
// ".SAVZUV".
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"

// The firm-code steps: Executer runs ActionMajBDD inside SauvegarderExecuter. When the base's
// folder is not one a setting names (U_EtapeMiseAJour.h), no file is copied or compacted: the
// change is made in one transaction of the base and one line is logged.
// On a server the schema gives the code its width: there is no file to back up and no column to
// widen, and only the commons' rights check row is rewritten.
class TMajCodeCab10 : public TExecuterDB {
public:
    void Executer() override;

protected:
    virtual QString NomEtape() const = 0;
    virtual void ActionMajBDD() = 0;
    virtual void ActionServeur() {}
    // The former code renamed CAB_CODE_1 in each table, a new CAB_CODE of ten characters (no
    // default, empty text refused, not required) filled from it where still null.
    void ElargirCodeCabinet(const QStringList& tables);
};

class TMajCodeCab10Commun : public TMajCodeCab10 {
protected:
    QString NomEtape() const override { return QStringLiteral("TMajCodeCab10Commun"); }
    void ActionMajBDD() override;
    void ActionServeur() override { ControleSecu(); }
};
class TMajCodeCab10Compta : public TMajCodeCab10 {
protected:
    QString NomEtape() const override { return QStringLiteral("TMajCodeCab10Compta"); }
    void ActionMajBDD() override;
};
class TMajCodeCab10Paie : public TMajCodeCab10 {
protected:
    QString NomEtape() const override { return QStringLiteral("TMajCodeCab10Paie"); }
    void ActionMajBDD() override;
};

// The ".AOK" and ".SAVZUV" files of a base path (its extension replaced).
QString CheminAOK(const QString& base);
QString CheminSAVZUV(const QString& base);

// The compaction steps and the archive of ".AOK" touch no file when the base's folder is not one
// a setting names (U_EtapeMiseAJour.h): one line is logged.

// Copy ".AOK" (overwritten; a failed copy is not reported), then compaction with the dossier
// bases' password when the base's dossier has a password.
class TCompacterDatabase : public TExecuter {
public:
    void Executer() override;
};
// Copy ".AOK", then compaction without password.
class TMajCompacterBase : public TExecuterDB {
public:
    void Executer() override;
};
// The ".AOK" copy archived into ".SAVZUV" once.
class TMajSauvegarderAOK : public TExecuterDB {
public:
    void Executer() override;
};

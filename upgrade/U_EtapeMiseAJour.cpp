#include "upgrade/U_EtapeMiseAJour.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/securite/U_Securite.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"

#include <QtCore/QFileInfo>
#include <algorithm>

namespace {
// The four characters before the first "." of the file name (fewer when the name is shorter).
QString TexteMillesime(const QString& chemin) {
    const QString nom = QFileInfo(CheminUnix(chemin)).fileName();
    const qsizetype point = nom.indexOf(u'.');
    if (point < 0)
        return QString();
    return nom.mid(std::max<qsizetype>(0, point - 4), std::min<qsizetype>(4, point));
}
} // namespace

int MillesimeBase(const QString& chemin) {
    const QString texte = TexteMillesime(chemin);
    if (texte.size() < 4)
        return 0;
    bool ok = false;
    const int millesime = texte.toInt(&ok);
    return ok && millesime > 0 ? millesime : 0;
}

int MillesimeBaseExige(const QString& chemin) {
    return TexteEnEntier(TexteMillesime(chemin));
}

bool NomFichierBaseEst(const QString& chemin, const QString& nom) {
    return QFileInfo(CheminUnix(chemin)).fileName().compare(nom, Qt::CaseInsensitive) == 0;
}

void CabinetDossierBase(const QString& chemin, QString& codeCabinet, QString& codeDossier) {
    TMiseAJourBase::ExtraireCabinetDossier(chemin, codeCabinet, codeDossier);
}

QString CheminMillesimePrecedent(const QString& chemin) {
    const int millesime = MillesimeBase(chemin);
    if (millesime == 0)
        return QString();
    const QFileInfo info(CheminUnix(chemin));
    QString nom = info.fileName();
    const qsizetype point = nom.indexOf(u'.');
    nom.replace(point - 4, 4, QString::number(millesime - 1).rightJustified(4, u'0'));
    return TrouverFichierSansCasse(info.path(), nom);
}

QString CheminBaseVoisine(const QString& chemin, const QString& nom) {
    const QString dossier = QFileInfo(CheminUnix(chemin)).path();
    const QString trouve = TrouverFichierSansCasse(dossier, nom);
    return trouve.isEmpty() ? JoindreChemin(dossier, nom) : trouve;
}

std::unique_ptr<TZuvQuery> RequeteDossierBase(const QString& chemin, const QString& colonnes) {
    const QString commun = kCCommun;
    VerifierBasesOuvertes({commun});
    QString cabinet, dossier;
    CabinetDossierBase(chemin, cabinet, dossier);
    return CreerObjetRequete(
        commun, QStringLiteral("SELECT %1 FROM DOSSIER WHERE ((CAB_CODE = %2) AND (DOS_CODE = %3))")
                    .arg(colonnes, LitteralTexteJet(cabinet), LitteralTexteJet(dossier)));
}

void VerifierBasesOuvertes(const QStringList& nomsLogiques) {
    for (const QString& nom : nomsLogiques) {
        const TZuvDataBase* base = TrouverDataBase(nom);
        if (!base || !base->Connected())
            throw EEtapeNonExecutable(QStringLiteral("La base %1 n'est pas ouverte !").arg(nom));
    }
}

TBaseApplicationOuEtape::TBaseApplicationOuEtape(const QString& nomApplication, const QString& nomEtape,
                                                 const QString& chemin) {
    const TZuvDataBase* base = TrouverDataBase(nomApplication);
    if (base && base->Connected()) {
        nom_ = nomApplication;
        return;
    }
    connexion_ = std::make_unique<TConnexionEtape>(nomEtape);
    connexion_->OuvrirBase(chemin);
    nom_ = nomEtape;
}

TBaseApplicationOuEtape::~TBaseApplicationOuEtape() = default;

TZuvDataBase& TBaseApplicationOuEtape::Base() {
    if (connexion_)
        return connexion_->Base();
    TZuvDataBase* base = TrouverDataBase(nom_);
    if (!base)
        throw EGestion(QStringLiteral("Base de données \"%1\" introuvable !").arg(nom_));
    return *base;
}

TConnexionEtape::TConnexionEtape(const QString& nomLogique) : base_(std::make_unique<TZuvDataBase>()) {
    base_->Name = nomLogique;
    base_->SetDatabaseName(nomLogique);
}

TConnexionEtape::~TConnexionEtape() {
    try {
        base_->Close();
    } catch (...) {
    }
}

QString TConnexionEtape::NomLogique() const {
    return base_->DatabaseName();
}

void TConnexionEtape::OuvrirBase(const QString& chemin) {
    InitBDD(base_.get(), chemin, false);
}

void TConnexionEtape::OuvrirBaseOuQuitter(const QString& chemin) {
    InitBDDOuQuitter(base_.get(), chemin, false);
}

void TConnexionEtape::OuvrirBaseDossier(const QString& chemin) {
    QString cabinet, dossier;
    CabinetDossierBase(chemin, cabinet, dossier);
    if (!InitBDDDossier(cabinet, dossier, base_.get(), chemin, false))
        throw EGestion(QStringLiteral("Erreur de connexion à la base %1 !").arg(chemin));
}

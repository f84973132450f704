/*
 * Gives the coded upgrade steps what they need before and while they change a base. The path
 * functions work out the vintage, the firm and dossier codes and the folder setting from the path
 * of the base, without opening it. The folder rule turns an empty setting into one logged line and
 * a false or empty answer, which a step must test before it touches a file. The connection classes
 * open a base under a logical name, and the step's queries then go through that name, so the
 * connection object has to outlive them.
 */
#include "upgrade/U_EtapeMiseAJour.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_BaseDAO.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <utility>

namespace {
// The four characters before the first "." of the file name (fewer when the name is shorter).
QString TexteMillesime(const QString& chemin) {
    const QString nom = QFileInfo(CheminUnix(chemin)).fileName();
    const qsizetype point = nom.indexOf(u'.');
    if (point < 0)
        return QString();
    // With D_PAIE2019.MDB the "." is at 10, so four characters from 6 give "2019". With AB.MDB it
    // is at 2: the start is held at 0 and the length at 2, giving "AB".
    return nom.mid(std::max<qsizetype>(0, point - 4), std::min<qsizetype>(4, point));
}
} // namespace

int MillesimeBase(const QString& chemin) {
    const QString texte = TexteMillesime(chemin);
    // Refusing short texts makes 12.MDB give 0 rather than 12. CheminMillesimePrecedent relies on
    // it: a vintage other than 0 means at least four characters stand before the ".".
    if (texte.size() < 4)
        return 0;
    bool ok = false;
    const int millesime = texte.toInt(&ok);
    // A sign can pass the conversion: "-123" parses as a negative number, and the test on zero
    // turns it, like "0000", into no vintage.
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
    // The padding keeps the name's width: 2019 becomes "2018" and 1000 becomes "0999". The
    // extension and the rest of the name stay as they are.
    nom.replace(point - 4, 4, QString::number(millesime - 1).rightJustified(4, u'0'));
    // The result is also empty when the earlier file does not exist, unlike CheminBaseVoisine,
    // which falls back to a joined path.
    return TrouverFichierSansCasse(info.path(), nom);
}

QString CheminBaseVoisine(const QString& chemin, const QString& nom) {
    const QString dossier = QFileInfo(CheminUnix(chemin)).path();
    const QString trouve = TrouverFichierSansCasse(dossier, nom);
    return trouve.isEmpty() ? JoindreChemin(dossier, nom) : trouve;
}

std::unique_ptr<TZuvQuery> RequeteDossierBase(const QString& chemin, const QString& colonnes) {
    const QString commun = kCCommun;
    // Checked first, so a closed commons base is reported by name before a query is built on it.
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
        // A name with no database component and a component that is closed are treated alike.
        if (!base || !base->Connected())
            throw EEtapeNonExecutable(QStringLiteral("La base %1 n'est pas ouverte !").arg(nom));
    }
}

namespace {

// Each folder setting: its name, the folder it names as a line says it, and its value.
struct TReglageDossierDecrit {
    const char* nom;
    const char* libelle;
    // Points to the setting itself, not to a copy, so DossierReglage reads the value it has at the
    // time of the call.
    const QString* valeur;
};

TReglageDossierDecrit ReglageDecrit(TReglageDossier reglage) {
    switch (reglage) {
    case TReglageDossier::Programme:
        return {"RepProgramme", "dossier des programmes", &RepProgramme};
    case TReglageDossier::Commun:
        return {"RepCommun", "dossier des communs", &RepCommun};
    case TReglageDossier::Etats:
        return {"RepEtat", "dossier des états", &RepEtat};
    case TReglageDossier::Compta:
        return {"RepCompta", "dossier de la comptabilité", &RepCompta};
    case TReglageDossier::Paie:
        // Paie leaves the switch for the last return, which gives the function a result on every
        // path.
        break;
    }
    return {"RepPaie", "dossier de la paie", &RepPaie};
}

} // namespace

QString NomReglageDossier(TReglageDossier reglage) {
    return QString::fromLatin1(ReglageDecrit(reglage).nom);
}

QString DossierReglage(TReglageDossier reglage) {
    const QString& valeur = *ReglageDecrit(reglage).valeur;
    return valeur.trimmed().isEmpty() ? QString() : CheminUnix(valeur);
}

TReglageDossier ReglageDossierBase(const QString& cheminBase) {
    const QString nom = QFileInfo(CheminUnix(cheminBase)).fileName().toUpper();
    // The payroll prefixes must be tested before "D_", which they also begin with; in the other
    // order D_PAIE2019.MDB would be given RepCompta.
    if (nom.startsWith(QStringLiteral("D_PAIE")) || nom.startsWith(QStringLiteral("D_DSN")))
        return TReglageDossier::Paie;
    if (nom.startsWith(QStringLiteral("D_")))
        return TReglageDossier::Compta;
    return TReglageDossier::Commun;
}

QString DossierBase(const QString& cheminBase) {
    const QString dossier = QFileInfo(CheminUnix(cheminBase.trimmed())).path();
    // A bare file name has "." as its path, which is not absolute, so it gives an empty folder.
    return QDir::isAbsolutePath(dossier) ? dossier : QString();
}

TDossiersEtape::TDossiersEtape(QString etape, QString action, QList<TReglageDossier> reglages,
                               QString cheminBase)
    : etape_(std::move(etape)), action_(std::move(action)), reglages_(std::move(reglages)),
      cheminBase_(std::move(cheminBase)) {}

// Collects the settings that name no folder, then the base's own setting when its path is
// relative. With RepEtat empty, step X and action "supprimé", the line reads "X : dossier des
// états non renseigné (RepEtat), aucun fichier supprimé."
QString TDossiersEtape::Manque() const {
    QList<TReglageDossier> manquants;
    for (const TReglageDossier r : reglages_)
        if (DossierReglage(r).isEmpty())
            manquants << r;
    // A base reached through an empty setting has a relative path.
    if (!cheminBase_.isEmpty() && DossierBase(cheminBase_).isEmpty())
        manquants << ReglageDossierBase(cheminBase_);
    QStringList parties;
    for (const TReglageDossier r : manquants)
        parties << QStringLiteral("%1 non renseigné (%2)")
                       .arg(QString::fromUtf8(ReglageDecrit(r).libelle), NomReglageDossier(r));
    // The base's family setting may already be in the step's list; without this it would be named
    // twice.
    parties.removeDuplicates();
    if (parties.isEmpty())
        return QString();
    return QStringLiteral("%1 : %2, aucun fichier %3.")
        .arg(etape_, parties.join(QStringLiteral(", ")), action_);
}

bool TDossiersEtape::Renseignes() const {
    const QString manque = Manque();
    if (manque.isEmpty())
        return true;
    EcrireLigneErreur(manque);
    return false;
}

QString DossierBaseEtape(const QString& etape, const QString& action, const QString& cheminBase) {
    if (!TDossiersEtape(etape, action, {}, cheminBase).Renseignes())
        return QString();
    return DossierBase(cheminBase);
}

void ModifierSansSauvegarde(TExecuterDB& etape, const std::function<void()>& modification) {
    try {
        // Declared before the transaction, so it is destroyed after it: the transaction ends,
        // validated or not, while the database is still open, and only then is the database
        // closed.
        const TExecuterDB::TFermetureDB fermeture{&etape};
        if (!etape.DB)
            throw EGestion(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(etape.Param));
        TJetTransaction transaction(etape.DB->DAO().Store());
        modification();
        transaction.valider();
    } catch (...) {
        etape.DB = nullptr; // closed; the engine opens the base again after the step
        throw;
    }
}

TBaseApplicationOuEtape::TBaseApplicationOuEtape(const QString& nomApplication, const QString& nomEtape,
                                                 const QString& chemin) {
    const TZuvDataBase* base = TrouverDataBase(nomApplication);
    // When the application's base serves, connexion_ stays null, and Base() uses that to tell the
    // two cases apart. A base that is known but closed goes on to the step's own connection.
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
    // Looked up at each call because no pointer is kept; if the application's base has gone since
    // construction, the caller gets an error and not a dangling reference.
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
    // The destructor may run while a step's exception is unwinding, and an exception leaving it
    // would end the program, so a failure to close is swallowed.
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
    // A refusal comes back as false, not as an exception; raising here keeps the step from running
    // its statements on a base that did not open.
    if (!InitBDDDossier(cabinet, dossier, base_.get(), chemin, false))
        throw EGestion(QStringLiteral("Erreur de connexion à la base %1 !").arg(chemin));
}

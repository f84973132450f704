#include "environment/miseajour/U_MAJBase.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "data/sql/U_AdaptationSQL.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_GardeMiseAJour.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/EntreeTrouvee.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>

const TTableRenommee TablesRenommees[2] = {
    {QStringLiteral("D_COMPTA"), QStringLiteral("PARAMETRE"), QStringLiteral("PARAMETRE_COMPTA")},
    {QStringLiteral("D_PAIE"), QStringLiteral("PARAMETRE"), QStringLiteral("PARAMETRE_PAIE")},
};

// One version block and its version mark, committed together. On a Jet base, a unit on the base's
// connection, which every handle of this process on the file shares (the DAO face opened again
// after a DAO= line, the commons component of an FCT= line on C_COMMUN, the steps and their own
// components). On a server, a unit of work on the engine's connection, which every engine of this
// process on the same schema joins (the steps' components, the commons component of an FCT= line
// when the commons share the schema). A transaction that a step begins inside it is a savepoint of
// it. A run killed inside a block leaves the base at the end of the previous block, marked as such.
class TUniteBloc {
public:
    TUniteBloc(const QString& chemin, const QString& mdp) : store_(std::make_unique<TJetStore>(chemin, mdp)) {
        store_->debutUnite();
    }
    explicit TUniteBloc(std::unique_ptr<AccesMoteur::TUniteServeur> serveur) : serveur_(std::move(serveur)) {}
    ~TUniteBloc() { // a unit ended without valider() is rolled back
        if (store_)
            store_->annulerUnite();
    }
    TUniteBloc(const TUniteBloc&) = delete;
    TUniteBloc& operator=(const TUniteBloc&) = delete;
    void valider() {
        if (store_)
            store_->validerUnite();
        else
            serveur_->Valider();
    }
    TJetStore& Store() { return *store_; }
    AccesMoteur::TUniteServeur* Serveur() { return serveur_.get(); }

private:
    std::unique_ptr<TJetStore> store_;
    std::unique_ptr<AccesMoteur::TUniteServeur> serveur_;
};

namespace {

// A dataset for the engine's own reads.
class TDataSetMAJ : public TZuvDataSet {
public:
    QString NomTable(bool) const override { return QString(); }
};

TOuvertureBaseMiseAJour& ouvertureCourante() {
    static TOuvertureBaseMiseAJour o;
    return o;
}
TFenetreConnexionsMiseAJour& fenetreConnexions() {
    static TFenetreConnexionsMiseAJour f;
    return f;
}

void ouvrirBase(TZuvDataBase& base, const TEmplacementBase& emplacement, const QString& mdp) {
    if (ouvertureCourante()) {
        ouvertureCourante()(base, emplacement, mdp);
        return;
    }
    // A base on a server: the engine of the address, the schema named after the base file.
    const QString& serveur = emplacement.Serveur;
    const QString& chemin = emplacement.Chemin;
    const QString nomFichier = QFileInfo(CheminUnix(chemin)).completeBaseName().toUpper();
    base.SetRepertoireStructure(RepertoireBase());
    base.SetNomFichierStruct(QStringLiteral("DB_") + nomFichier);
    if (serveur.trimmed().isEmpty())
        base.CreerMoteur(ObtenirTypeMoteur(chemin), chemin, mdp, nomFichier);
    else
        base.CreerMoteur(ObtenirTypeMoteur(serveur), serveur.trimmed(), mdp, chemin);
    base.Open();
}

// Splits on the separator outside literals between double or single quotes.
QStringList decouperHorsGuillemets(const QString& texte, QChar separateur) {
    QStringList r;
    QString courant;
    QChar guillemet;
    for (const QChar c : texte) {
        if (!guillemet.isNull()) {
            if (c == guillemet)
                guillemet = QChar();
        } else if (c == u'"' || c == u'\'') {
            guillemet = c;
        } else if (c == separateur) {
            r.append(courant);
            courant.clear();
            continue;
        }
        courant.append(c);
    }
    r.append(courant);
    return r;
}

int entierDeScript(const QString& texte) {
    bool ok = false;
    const int v = texte.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte));
    return v;
}

} // namespace

// ---- Free routines ----

void DefinirOuvertureBaseMiseAJour(TOuvertureBaseMiseAJour ouverture) {
    ouvertureCourante() = std::move(ouverture);
}
void DefinirFenetreConnexionsMiseAJour(TFenetreConnexionsMiseAJour fenetre) {
    fenetreConnexions() = std::move(fenetre);
}

QString RepertoireBase() {
    const QString rep = ValeurParametre(QStringLiteral("/REPBASE"));
    if (!rep.isEmpty())
        return CheminUnix(rep);
    if (!RepProgramme.isEmpty()) {
        TGenreEntree genre = TGenreEntree::Absente;
        const QString prog = TrouverEntreeSansCasse(CheminUnix(RepProgramme), QStringLiteral("Base"), genre);
        if (genre == TGenreEntree::Dossier)
            return prog;
    }
    return TrouverFichierSansCasse(CheminUnix(RepCommun), QStringLiteral("Base"));
}

QString SectionMiseAJour(const QString& nomBase) {
    const QString nom = nomBase.toUpper();
    if (nom != u"C_PLAQCD" && nom.startsWith(QStringLiteral("C_PLAQ")))
        return QStringLiteral("C_PLAQ");
    if (nom.startsWith(QStringLiteral("D_PAIE")))
        return QStringLiteral("D_PAIE");
    return nom;
}

QString FichierScriptMiseAJour(const QString& nomBase) {
    return TrouverFichierSansCasse(RepertoireBase(), QStringLiteral("DB_") + SectionMiseAJour(nomBase) +
                                                         QStringLiteral(".ver"));
}

QString NomTableVersionAvecSuffixe(const QString& nomBase) {
    return QStringLiteral("VERSION_") + nomBase.section(u'_', -1).toUpper();
}

int VersionBase(const QString& nomBase, const QString& tableVersion) {
    if (nomBase.compare(kTemp, Qt::CaseInsensitive) == 0)
        return 0;
    TZuvDataBase* base = TrouverDataBase(nomBase);
    if (!base || !base->Moteur())
        throw EGestion(QStringLiteral("Base de données \"%1\" introuvable !").arg(nomBase));
    TDataSetMAJ ds;
    ds.SetDataBase(base);
    AccesMoteur::ExecuterSQL(*base->Moteur(), &ds,
                             QStringLiteral("SELECT MAX(VER_NUM) AS V FROM ") +
                                 (tableVersion.isEmpty() ? QStringLiteral("VERSION") : tableVersion),
                             true, false, false, false);
    const int v = ds.RecordCount() > 0 ? ds.Fields(0)->AsInteger() : 0;
    if (v == 0)
        _MessageDlg(
            QStringLiteral("Numéro de version de base de données erroné. Impossible de mettre à jour (%1)")
                .arg(nomBase),
            mtError, mbOK);
    return v;
}

// ---- TMiseAJourBase ----

TMiseAJourBase::TMiseAJourBase() : FAttente(std::make_unique<TAttente>()) {
    FAttente->SurTraitement = [this](QObject*) { ExecuterScript(); };
}

TMiseAJourBase::~TMiseAJourBase() {
    FAttente.reset();
    FUnite.reset();
    DeconnecterDB();
}

int TMiseAJourBase::DerniereVersion(const QString& fichierScript, const QString& nomBase) {
    const QString cherche = nomBase.toUpper() + u'=';
    for (const QString& ligne : LireLignesAnsi(fichierScript)) {
        const QString compacte = SupprimerTousEspaces(ligne).toUpper();
        if (compacte.contains(cherche))
            return entierDeScript(compacte.mid(compacte.indexOf(u'=') + 1, 255));
    }
    throw EGestion(QStringLiteral("Fichier script de mise à jour corrompu !"));
}

bool TMiseAJourBase::VerifierVersionBaseAJour(const QString& nomBase) {
    QString famille = nomBase;
    if (famille.startsWith(QStringLiteral("DB_"), Qt::CaseInsensitive))
        famille = famille.mid(3);
    return DerniereVersion(FichierScriptMiseAJour(famille), SectionMiseAJour(famille)) ==
           VersionBase(nomBase);
}

void TMiseAJourBase::ExtraireCabinetDossier(const QString& chemin, QString& codeCabinet,
                                            QString& codeDossier) {
    if (CheminUnix(chemin).lastIndexOf(u'/') <= 0)
        throw EGestion(
            QStringLiteral("Le chemin \"%1\" ne désigne aucun répertoire de dossier !").arg(chemin));
    CodesDossierDuChemin(chemin, codeCabinet, codeDossier);
}

TResultatMiseAJour TMiseAJourBase::Executer() {
    Script = FichierScriptMiseAJour(Base());
    const QString chemin = CheminBase();
    if (!surServeur() && VerifierMajEnCours(chemin) == TEtatMajEnCours::Occupee)
        return TResultatMiseAJour::Occupee;
    DerVer = DerniereVersion(Script);
    if (CurrVer >= DerVer)
        return TResultatMiseAJour::AJour;

    if (!surServeur() && QFileInfo::exists(FichierCompagnonBase(chemin, QStringLiteral(".ldb"))) &&
        TJetStore::baseUtiliseeAilleurs(chemin)) {
        if (Base().startsWith(QStringLiteral("D_")))
            EcrireLigneErreur(
                QStringLiteral("Mise à jour de la base (%1) impossible, présence du fichier (%2)...")
                    .arg(Base().toLower(), FichierCompagnonBase(chemin, QStringLiteral(".ldb")).toLower()));
        else if (Base().startsWith(QStringLiteral("C_")) && fenetreConnexions())
            fenetreConnexions()(Base());
        return TResultatMiseAJour::BaseUtilisee;
    }

    TMarqueursMiseAJour marqueurs;
    if (!marqueurs.Prendre(chemin, UtilisateurMiseAJour())) {
        // Another process took the markers since the guard looked: same answer as the guard's.
        return VerifierMajEnCours(chemin) == TEtatMajEnCours::Occupee ? TResultatMiseAJour::Occupee
                                                                      : TResultatMiseAJour::BaseUtilisee;
    }
    FEtatScript = TEtatScript::Arrete;
    FAttente->SetTexte(QStringLiteral("Mise à jour (%1)...").arg(Base().toLower()));
    try {
        FAttente->Executer();
    } catch (const EAbort&) {
        return TResultatMiseAJour::Interrompue;
    }
    switch (FEtatScript) {
    case TEtatScript::Termine:
        return TResultatMiseAJour::Effectuee;
    case TEtatScript::DejaAJour:
        return TResultatMiseAJour::AJour;
    case TEtatScript::Arrete:
        break;
    }
    return TResultatMiseAJour::Interrompue;
}

void TMiseAJourBase::ConnexionDB() {
    if (surServeur()) {
        FDataBaseMAJ_SQL.reset();
        auto base = std::make_unique<TZuvDataBase>();
        base->Name = QStringLiteral("DB_MAJ_BASE_SQL");
        base->SetDatabaseName(QStringLiteral("DB_MAJ_BASE_SQL"));
        base->NomTableVersion = NomTableVersionAvecSuffixe(Base());
        ouvrirBase(*base, Emplacement, Mdp);
        FDataBaseMAJ_SQL = std::move(base);
    }
    FDB.reset();
    if (!surServeur())
        FDB = OuvrirBaseDAO(CheminBase(), Mdp);
}

void TMiseAJourBase::DeconnecterDB() {
    FDB.reset();
    FDataBaseMAJ_SQL.reset();
}

bool TMiseAJourBase::TableExiste(const QString& table) {
    if (surServeur()) {
        if (!FDataBaseMAJ_SQL || !FDataBaseMAJ_SQL->Moteur())
            return false;
        QStringList tables;
        AccesMoteur::ObtenirListeTables(*FDataBaseMAJ_SQL->Moteur(), tables);
        return tables.contains(table.trimmed(), Qt::CaseInsensitive);
    }
    return FDB && FDB->TableExiste(table);
}

TBaseDAO& TMiseAJourBase::baseDAO() {
    // Closed for a step that could not be followed by a reopening: opened again (or the error).
    if (!FDB)
        FDB = OuvrirBaseDAO(CheminBase(), Mdp);
    return *FDB;
}

void TMiseAJourBase::envoyer(const QString& sql) {
    if (surServeur())
        AccesMoteur::EnvoyerRequete(*FDataBaseMAJ_SQL->Moteur(), sql);
    else
        baseDAO().Executer(sql);
}

void TMiseAJourBase::journaliserErreur(const std::exception& e, const QString& operande) {
    ++ErreursSQL;
    EcrireLigneErreur(contexte() + MessageException(e) + QStringLiteral(" -> ") + operande);
}

QString TMiseAJourBase::contexte() const {
    return QStringLiteral("Mise à jour de la base (%1), version %2 : ")
        .arg(Base().toLower())
        .arg(VerEnCoursLecture);
}

// ---- Where a block resumes ----
//
// A step that works on the file itself (compaction, backup, replacement) cannot run inside its
// block's unit: the unit is committed before it with the point the block has reached (the block,
// the number of command lines done and a digest of them), kept in the base's properties. On a
// server, a change of structure commits the unit's transaction before it runs: the point goes in
// that transaction, as a row of the version table below 0 (the number of lines done and bits of a
// digest of the block's number and lines), which reading the version (its highest row) passes
// over. The next run of the same block, when the script still holds those lines, goes on after
// them instead of applying them again. The block's version mark clears it.

namespace {

const QString ProprieteReprise = QStringLiteral("MiseAJourReprise");

QString empreinteLignes(const QStringList& lignes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(lignes.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// The point on a server, 0 when it cannot be written (no line done, or too many for its bits).
constexpr int kBitsEmpreinte = 19;
qint64 codeRepriseServeur(int bloc, const QStringList& lignes) {
    if (lignes.isEmpty() || lignes.size() >= (1 << (31 - kBitsEmpreinte)))
        return 0;
    const QByteArray h =
        QCryptographicHash::hash(QString(u'#' + QString::number(bloc) + u'\n' + lignes.join(u'\n')).toUtf8(),
                                 QCryptographicHash::Sha256);
    const qint64 empreinte =
        ((quint8(h[0]) << 16) | (quint8(h[1]) << 8) | quint8(h[2])) & ((1 << kBitsEmpreinte) - 1);
    return (qint64(lignes.size()) << kBitsEmpreinte) | empreinte;
}

} // namespace

// The unit's handle when there is one: the engine's DAO face is closed while a step compacts.
TJetStore& TMiseAJourBase::storeReprise() {
    return FUnite ? FUnite->Store() : baseDAO().DAO().Store();
}

void TMiseAJourBase::ecrireReprise(const QStringList& lignesFaites) {
    if (!surServeur()) {
        storeReprise().definirPropriete(ProprieteReprise, lignesFaites.isEmpty()
                                                              ? QString()
                                                              : QStringLiteral("%1;%2;%3")
                                                                    .arg(VerEnCoursLecture)
                                                                    .arg(lignesFaites.size())
                                                                    .arg(empreinteLignes(lignesFaites)));
        return;
    }
    // Only inside a unit whose version table the server rolls back with it: a point that stood
    // without the lines it counts would make the next run pass over lines never applied.
    if (!FUnite || !FRepriseServeurPossible || (lignesFaites.isEmpty() && !FRepriseServeurEcrite))
        return;
    const QString table = NomTableVersionAvecSuffixe(Base());
    envoyer(QStringLiteral("DELETE FROM %1 WHERE VER_NUM < 0").arg(table));
    FRepriseServeurEcrite = false;
    if (const qint64 code = codeRepriseServeur(VerEnCoursLecture, lignesFaites)) {
        envoyer(QStringLiteral("INSERT INTO %1 (VER_NUM) VALUES (%2)").arg(table).arg(-code));
        FRepriseServeurEcrite = true;
    }
}

int TMiseAJourBase::lignesDejaFaites(const QStringList& lignes, qsizetype entete) {
    int n = 0;
    qint64 code = 0;
    QStringList reprise;
    if (surServeur()) {
        if (!FUnite || !FRepriseServeurPossible)
            return 0;
        const QList<QStringList> lu =
            LignesTexteDAL(*FDataBaseMAJ_SQL, QStringLiteral("SELECT MIN(VER_NUM) FROM %1 WHERE VER_NUM < 0")
                                                  .arg(NomTableVersionAvecSuffixe(Base())));
        code = lu.isEmpty() ? 0 : -lu.first().value(0).toLongLong();
        FRepriseServeurEcrite = code > 0;
        n = int(code >> kBitsEmpreinte);
    } else {
        reprise = storeReprise().propriete(ProprieteReprise).split(u';');
        if (reprise.size() != 3 || reprise.at(0).toInt() != VerEnCoursLecture)
            return 0;
        n = reprise.at(1).toInt();
    }
    if (n <= 0)
        return 0;
    QStringList faites;
    for (qsizetype i = entete + 1; i < lignes.size() && faites.size() < n; ++i) {
        const QString ligne = lignes.at(i).trimmed();
        if (ligne.startsWith(u'#'))
            break;
        if (!ligne.isEmpty() && !ligne.startsWith(u';'))
            faites.append(ligne);
    }
    if (faites.size() != n)
        return 0;
    const bool memes = surServeur() ? codeRepriseServeur(VerEnCoursLecture, faites) == code
                                    : empreinteLignes(faites) == reprise.at(2);
    return memes ? n : 0;
}

void TMiseAJourBase::suspendreUnite(bool abandon) {
    // A base on a server has no file for a step to work on.
    if (surServeur())
        return;
    const bool dansEtape = FTravailSurFichier; // the unit is one the step's later changes joined
    FTravailSurFichier = true;
    if (!FUnite)
        return;
    const auto fin = qScopeGuard([this] { FUnite.reset(); });
    if (abandon && dansEtape)
        return; // rolled back: the file is about to be put back as it was before the step
    ecrireReprise(FLignesBloc);
    FUnite->valider();
}

void TMiseAJourBase::reprendreUniteDansEtape() {
    if (!FUnite) {
        try {
            commencerUnite();
        } catch (...) { // the step goes on statement by statement
        }
    }
}

// After a step that worked on the file: the point to resume from moves past its line, in the unit
// the step's later changes joined, or at once when it has none.
void TMiseAJourBase::reprendreUnite(bool ligneFaite) {
    if (!FTravailSurFichier || surServeur())
        return;
    FTravailSurFichier = false;
    try {
        if (ligneFaite) {
            const bool unite = bool(FUnite);
            if (!unite)
                commencerUnite();
            ecrireReprise(QStringList(FLignesBloc) << FLigneEnCours);
            if (!unite && FUnite) {
                FUnite->valider();
                FUnite.reset();
            }
        }
        if (!FUnite)
            commencerUnite();
    } catch (...) { // the rest of the block runs statement by statement
        FUnite.reset();
    }
}

void TMiseAJourBase::ExecuterScript() {
    ErreursSQL = 0;
    VerEnCoursLecture = 0;
    FTravailSurFichier = false;
    const auto fin = qScopeGuard([this] {
        FUnite.reset(); // a block left unfinished is rolled back
        DeconnecterDB();
    });

    const QStringList lignes = LireLignesAnsi(Script);
    // The stored version is read again now that this process holds the markers: another
    // workstation may have upgraded the base since the caller read it.
    ConnexionDB();
    int stockee = -1;
    if (surServeur()) {
        FRepriseServeurPossible =
            AccesMoteur::ConnexionServeur(FDataBaseMAJ_SQL->Moteur()) && tableVersionTransactionnelle();
        FRepriseServeurEcrite = false;
        TDataSetMAJ ds;
        ds.SetDataBase(FDataBaseMAJ_SQL.get());
        try {
            AccesMoteur::ExecuterSQL(*FDataBaseMAJ_SQL->Moteur(), &ds,
                                     QStringLiteral("SELECT MAX(VER_NUM) AS V FROM ") +
                                         NomTableVersionAvecSuffixe(Base()),
                                     true, false, false, false);
            if (ds.RecordCount() > 0 && !ds.Fields(0)->IsNull())
                stockee = ds.Fields(0)->AsInteger();
        } catch (const Exception&) {
        }
    } else {
        stockee = baseDAO().LireVersion();
    }
    if (stockee > CurrVer)
        CurrVer = stockee;
    if (CurrVer >= DerVer) {
        FEtatScript = TEtatScript::DejaAJour;
        return;
    }

    const QString entete = u'#' + QString::number(CurrVer + 1);
    qsizetype i = 0;
    while (i < lignes.size() && lignes.at(i).trimmed().toUpper() != entete)
        ++i;
    if (i >= lignes.size())
        throw EGestion(QStringLiteral("La version \"%1\" de la section \"%2\" est introuvable !")
                           .arg(CurrVer + 1)
                           .arg(NomFamille()));
    VerEnCoursLecture = CurrVer + 1;
    FVersionMarquee = CurrVer;
    FLignesBloc.clear();
    FLigneEnCours.clear();
    commencerUnite();
    // Lines of the first block that an earlier run stopped or killed after a commit already applied.
    int aSauter = lignesDejaFaites(lignes, i);
    try {
        for (++i; i < lignes.size(); ++i) {
            const QString ligne = lignes.at(i).trimmed();
            if (ligne.isEmpty() || ligne.startsWith(u';'))
                continue;
            FLigneEnCours = ligne;
            if (ligne.startsWith(u'#')) {
                const int suivante = entierDeScript(ligne.mid(1));
                terminerBloc(VerEnCoursLecture);
                VerEnCoursLecture = suivante;
                FLignesBloc.clear();
                FLigneEnCours.clear();
                aSauter = 0;
                commencerUnite();
                continue;
            }
            if (aSauter > 0) {
                --aSauter;
                FLignesBloc.append(ligne);
                continue;
            }
            traiterLigne(ligne);
            FLignesBloc.append(ligne);
            FLigneEnCours.clear();
            FAttente->Rafraichir();
        }
        terminerBloc(DerVer); // the script's last version, whatever number the last block carried
    } catch (const EAbort&) {
        throw;
    } catch (const EErreurMajSecuCol10& e) {
        throw EErreurMajSecuCol10(messageArret(e), true);
    } catch (const std::exception& e) {
        throw EGestion(messageArret(e));
    }
    if (ErreursSQL > 0)
        EcrireLigneErreur(QStringLiteral("Mise à jour de la base (%1) : %2 commande(s) en erreur")
                              .arg(Base().toLower())
                              .arg(ErreursSQL));
    CurrVer = DerVer;
    FEtatScript = TEtatScript::Termine;
}

// A stop: the message, named after the base, the block and the line being run.
QString TMiseAJourBase::messageArret(const std::exception& e) const {
    QString m = contexte() + MessageException(e);
    if (!FLigneEnCours.isEmpty())
        m += QStringLiteral(" -> ") + FLigneEnCours;
    return m;
}

void TMiseAJourBase::traiterLigne(const QString& ligne) {
    // Blanks around the "=" of the command prefix only; the operand is kept as written.
    QString commande, operande;
    const qsizetype egal = ligne.indexOf(u'=');
    if (egal >= 3 && ligne.left(egal).trimmed().size() == 3) {
        commande = ligne.left(3) + u'=';
        operande = ligne.mid(egal + 1).trimmed();
    } else {
        commande = ligne.left(4);
        operande = ligne.mid(4);
    }
    AdapterComparaisonNull(operande);

    if (commande == u"MAJ=")
        traitementCmdCPY(operande, true);
    else if (commande == u"CHG=")
        traitementCmdCPY(operande, false);
    else if (commande == u"SQL=") {
        if (surServeur()) {
            const QString mot = operande.trimmed().section(u' ', 0, 0).toUpper();
            if (mot != u"INSERT" && mot != u"UPDATE" && mot != u"DELETE")
                return;
        }
        traitementCmdSQL(operande);
    } else if (commande == u"DAO=") {
        if (!surServeur())
            traitementCmdDAO(operande);
    } else if (commande == u"FCT=")
        traitementCmdFCT(operande);
    else if (commande == u"EXE=")
        traitementCmdExec(operande);
    else
        throw EGestion(QStringLiteral("Type de commande de script erronnée \"%1\" !").arg(ligne.mid(4)));
}

QString TMiseAJourBase::remplacerTableRenommee(const QString& operande, QChar separateur) {
    for (const TTableRenommee& t : TablesRenommees) {
        const bool concerne = Base() == t.NomBase || (t.NomBase == u"D_PAIE" && Base().startsWith(t.NomBase));
        if (!concerne || operande.contains(QStringLiteral("RENOMMER_TABLE")) ||
            !TableExiste(t.NouveauNomTable))
            continue;
        const QString ancien = separateur + t.AncienNomTable + separateur;
        if (!operande.contains(ancien))
            continue;
        QString r = operande;
        r.replace(r.indexOf(ancien, 0, Qt::CaseInsensitive), ancien.size(),
                  separateur + t.NouveauNomTable + separateur);
        return r;
    }
    return operande;
}

void TMiseAJourBase::traitementCmdSQL(const QString& operande) {
    QString sql = remplacerTableRenommee(operande, u' ');
    // A Jet base is opened again to see the function codes another handle wrote; a server's
    // connection sees them, and closing it would end its block's unit.
    if (FonctionAjoutee && surServeur())
        FonctionAjoutee = false;
    if (FonctionAjoutee) {
        DeconnecterDB();
        ConnexionDB();
        FonctionAjoutee = false;
    }
    try {
        if (!surServeur())
            RemplacerConcat(sql);
        envoyer(sql);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        journaliserErreur(e, operande);
    }
}

void TMiseAJourBase::traitementCmdDAO(const QString& operandeScript) {
    const QString operande = remplacerTableRenommee(operandeScript, u';');
    const QStringList champs = operande.split(u';');
    const QString sousCommande = champs.first().trimmed();
    auto champ = [&](int n) { return n < champs.size() ? champs.at(n).trimmed() : QString(); };
    auto reste = [&](int n) { return operande.section(u';', n); };
    if (sousCommande != u"RENOMMER" && sousCommande != u"RENOMMER_TABLE" && sousCommande != u"MODIFIER" &&
        sousCommande != u"RELATION_CASCADE")
        throw EGestion(QStringLiteral("Commande de script non connue \"%1\" !").arg(sousCommande));
    try {
        if (sousCommande == u"RENOMMER")
            baseDAO().RenommerChamp(champ(1), champ(2), reste(3).trimmed());
        else if (sousCommande == u"RENOMMER_TABLE")
            baseDAO().RenommerTable(champ(1), reste(2).trimmed());
        else if (sousCommande == u"MODIFIER") {
            // The default may be a text between double quotes holding the separator.
            QString suite = reste(3);
            QString defaut;
            if (suite.startsWith(u'"')) {
                const qsizetype fermant = suite.indexOf(u'"', 1);
                defaut = fermant < 0 ? suite : suite.left(fermant + 1);
                suite = fermant < 0 ? QString() : suite.mid(fermant + 2);
            } else {
                defaut = suite.section(u';', 0, 0);
                suite = suite.section(u';', 1);
            }
            baseDAO().ModifierChamp(champ(1), champ(2), defaut.trimmed(),
                                    suite.section(u';', 0, 0).trimmed() == u"VRAI",
                                    suite.section(u';', 1, 1).trimmed() == u"VRAI");
        } else {
            QList<TBaseDAO::TChampRelation> paires;
            for (int n = 4; n < champs.size(); n += 2)
                paires.append({champ(n), champ(n + 1)});
            baseDAO().CreerRelationCascade(champ(1), champ(2), champ(3), paires);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        journaliserErreur(e, operandeScript);
    }
    DeconnecterDB();
    ConnexionDB();
}

void TMiseAJourBase::traitementCmdFCT(const QString& operande) {
    const QString premier = operande.section(u';', 0, 0);
    if (premier.size() < 2 || premier.size() > 3)
        throw EGestion(
            QStringLiteral("Commande FCT paramètre incorrect (%1) !").arg(operande.section(u';', 1)));
    const int niveau = ChaineEnEntier(premier.mid(1));
    const QString code = operande.section(u';', 1, 1);
    const QString libelle = operande.section(u';', 2);

    TZuvDataBase commun;
    commun.Name = QStringLiteral("DB_C_COMMUN_TEMP");
    commun.SetDatabaseName(QStringLiteral("DB_C_COMMUN_TEMP"));
    // The commons of the folder of the base being upgraded, where the rule puts them.
    ouvrirBase(
        commun,
        EmplacementBase(TrouverFichierSansCasse(QFileInfo(CheminUnix(CheminBase())).path(), kFichierCCommun)),
        QString());
    ajouterFonction(commun, QStringLiteral("INST_FONCTION"), code, libelle, niveau);
    ajouterFonction(commun, QStringLiteral("FONCTION"), code, libelle, 0);
    commun.Close();
    FonctionAjoutee = true;
}

void TMiseAJourBase::ajouterFonction(TZuvDataBase& base, const QString& table, const QString& code,
                                     const QString& libelle, int niveau) {
    TZuvDAL& moteur = *base.Moteur();
    TDataSetMAJ ds;
    ds.SetDataBase(&base);
    AccesMoteur::ExecuterSQL(moteur, &ds,
                             QStringLiteral("SELECT FONC_CODE FROM %1 WHERE FONC_CODE = %2")
                                 .arg(table, EntourerDeGuillemets(code)),
                             true, false, false, false);
    if (ds.RecordCount() > 0)
        return;
    if (niveau != 0) {
        try {
            AccesMoteur::EnvoyerRequete(
                moteur,
                QStringLiteral(
                    "INSERT INTO %1(FONC_CODE, FONC_LIB, NIV_CODE, NIV_ANC_CODE) VALUES(%2, %3, %4, %4)")
                    .arg(table, EntourerDeGuillemets(code), EntourerDeGuillemets(libelle))
                    .arg(niveau));
        } catch (const Exception&) {
            AccesMoteur::EnvoyerRequete(
                moteur, QStringLiteral("INSERT INTO %1(FONC_CODE, FONC_LIB, NIV_CODE) VALUES(%2, %3, %4)")
                            .arg(table, EntourerDeGuillemets(code), EntourerDeGuillemets(libelle))
                            .arg(niveau));
        }
    } else {
        AccesMoteur::EnvoyerRequete(
            moteur, QStringLiteral("INSERT INTO %1(FONC_CODE, FONC_LIB) VALUES(%2, %3)")
                        .arg(table, EntourerDeGuillemets(code), EntourerDeGuillemets(libelle)));
    }
}

void TMiseAJourBase::traitementCmdExec(const QString& operande) {
    const QString nom = operande.trimmed();
    const QString maj = nom.toUpper();
    const bool compaction = maj == u"TCOMPACTERDATABASE" || maj == u"TMAJCOMPACTERBASE";
    if (maj == u"TCOMPACTERDATABASE" && VerEnCoursLecture != DerVer)
        return;
    // A base on a server has no file to copy or compact: nothing to do.
    if (compaction && surServeur())
        return;
    std::unique_ptr<TExecuter> etape = CreerExecuter(nom);
    if (!etape) {
        EcrireLigneErreur(contexte() +
                          QStringLiteral("TraitementCmdExec : Classe non trouvée \"%1\"").arg(nom));
        return;
    }
    // Every step runs inside its block's unit (its own transactions are savepoints of it), except
    // while it works on the file itself: a compaction step, or a step given the base when it
    // copies or compacts it (see suspendreUnite).
    bool rouvrir = false;
    bool ligneFaite = true;
    if (compaction) {
        suspendreUnite(false);
        if (FDB) {
            FDB.reset();
            rouvrir = true;
        }
    }
    const auto reprise = qScopeGuard([this, &rouvrir, &ligneFaite] {
        if (rouvrir && !surServeur()) {
            try {
                FDB = OuvrirBaseDAO(CheminBase(), Mdp);
            } catch (...) {
            }
        }
        reprendreUnite(ligneFaite);
    });

    try {
        if (auto* db = dynamic_cast<TExecuterDB*>(etape.get())) {
            if (FDB) {
                // The step may close, replace or compact the file: the engine opens it again after.
                db->DB = FDB.get();
                rouvrir = true;
            }
            db->DBMdp = Mdp;
            db->Donnees = Donnees;
            db->DataBaseMAJ_SQL = FDataBaseMAJ_SQL.get();
            db->AvantTravailSurFichier = [this](bool abandon) { suspendreUnite(abandon); };
            db->ApresTravailSurFichier = [this] { reprendreUniteDansEtape(); };
        }
        etape->Param = CheminBase();
        etape->Executer();
        if (rouvrir)
            FDB.reset();
    } catch (const EErreurMajSecuCol10&) {
        // The upgrade stops (its message is shown and logged once, named after the line): the
        // step runs again at the next upgrade.
        FDB.reset();
        rouvrir = false;
        ligneFaite = false;
        throw;
    } catch (const EEtapeNonExecutable&) {
        // The same stop for a step that cannot run on the base as it is reached: the version stays
        // before its block, so that a later opening runs it.
        if (rouvrir)
            FDB.reset();
        ligneFaite = false;
        throw;
    } catch (const EAbort&) {
        ligneFaite = false;
        throw;
    } catch (const std::exception& e) {
        if (rouvrir)
            FDB.reset();
        EcrireLigneErreur(contexte() + MessageException(e) + QStringLiteral(" -> EXE=") + nom);
    }
}

void TMiseAJourBase::traitementCmdCPY(const QString& table, bool modeCPY) {
    const QString texteAttente = FAttente->Texte();
    const auto restitution =
        qScopeGuard([&attente = *FAttente, texteAttente] { attente.SetTexte(texteAttente); });

    const QStringList lignes = LireLignesAnsi(Donnees);
    const QString entete = u'@' + table;
    qsizetype i = 0;
    while (i < lignes.size() && lignes.at(i).trimmed().toUpper() != entete)
        ++i;
    if (i >= lignes.size())
        throw EGestion(QStringLiteral("Section \"%1\" non trouvée !").arg(table));
    // The line after the header is always passed over; when it is a header itself, the section
    // is empty.
    ++i;
    if (i < lignes.size() && lignes.at(i).startsWith(u'@'))
        return;
    ++i;
    QString colonnes;
    bool colonnesLues = false;
    for (; i < lignes.size(); ++i) {
        if (lignes.at(i).startsWith(u'@'))
            break;
        const QString ligne = lignes.at(i).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u';'))
            continue;
        if (!colonnesLues) {
            colonnes = modeCPY ? decouperHorsGuillemets(ligne, u';').join(u',') : ligne;
            colonnesLues = true;
            continue;
        }
        QString sql;
        if (modeCPY) {
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, colonnes, decouperHorsGuillemets(ligne, u';').join(u','));
        } else {
            const qsizetype blanc = ligne.indexOf(u' ');
            const QString ancien = blanc < 0 ? ligne : ligne.left(blanc);
            const QString nouveau = blanc < 0 ? QString() : ligne.mid(blanc + 1);
            sql = QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2=%4")
                      .arg(table, colonnes, LitteralTexteJet(nouveau), LitteralTexteJet(ancien));
        }
        envoyer(sql);
        FAttente->SetTexte(QStringLiteral("Lecture des données: ") + ligne);
    }
}

void TMiseAJourBase::ecrireVersion(int version) {
    if (surServeur() && FUnite) { // inside the block's unit
        const QString table = NomTableVersionAvecSuffixe(Base());
        envoyer(QStringLiteral("DELETE * FROM %1").arg(table));
        envoyer(QStringLiteral("INSERT INTO %1 (VER_NUM) VALUES (%2)").arg(table).arg(version));
        FRepriseServeurEcrite = false;
    } else if (surServeur()) { // a base of the remote data service: its own block
        const QString table = NomTableVersionAvecSuffixe(Base());
        TBlocTransactionnel bloc(*FDataBaseMAJ_SQL);
        AccesMoteur::EnvoyerRequete(*FDataBaseMAJ_SQL->Moteur(),
                                    QStringLiteral("DELETE * FROM %1").arg(table));
        AccesMoteur::EnvoyerRequete(
            *FDataBaseMAJ_SQL->Moteur(),
            QStringLiteral("INSERT INTO %1 (VER_NUM) VALUES (%2)").arg(table).arg(version));
        bloc.Valider();
    } else {
        const QStringList sqls = {QStringLiteral("DELETE * FROM VERSION"),
                                  QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (%1)").arg(version)};
        if (FUnite) { // inside the block's transaction
            for (const QString& sql : sqls)
                baseDAO().Executer(sql);
        } else {
            baseDAO().ExecuterEnTransaction(sqls);
        }
    }
    FVersionMarquee = version;
}

void TMiseAJourBase::commencerUnite() {
    if (!surServeur()) {
        FUnite = std::make_unique<TUniteBloc>(CheminBase(), Mdp);
        return;
    }
    // A base of the remote data service has no transaction to hold a block: its lines run one by
    // one and its version is marked right after it.
    TZuvDAL* moteur = FDataBaseMAJ_SQL ? FDataBaseMAJ_SQL->Moteur() : nullptr;
    std::unique_ptr<AccesMoteur::TUniteServeur> unite =
        moteur ? AccesMoteur::TUniteServeur::Ouvrir(*moteur) : nullptr;
    if (!unite)
        return;
    FUnite = std::make_unique<TUniteBloc>(std::move(unite));
    // A change of structure commits what the block did so far: the point it has reached goes with
    // it; the line being run, which made the change, runs again after a stop and finds it made.
    FUnite->Serveur()->SurValidationImplicite([this] { ecrireReprise(FLignesBloc); });
}

// Whether the server rolls the version table back with a unit (a transactional engine): only then
// does a resume point stand or fall with the lines it counts.
bool TMiseAJourBase::tableVersionTransactionnelle() {
    const QList<QStringList> lu = LignesTexteDAL(
        *FDataBaseMAJ_SQL,
        QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.TABLES T INNER JOIN information_schema.ENGINES E ON "
            "(E.ENGINE = T.ENGINE) WHERE (T.TABLE_SCHEMA = DATABASE()) AND (LOWER(T.TABLE_NAME) = %1) AND "
            "(E.TRANSACTIONS = 'YES')")
            .arg(LitteralTexteSQL(NomTableVersionAvecSuffixe(Base()).toLower())));
    return !lu.isEmpty() && lu.first().value(0).toInt() > 0;
}

// The end of a block: its version mark, with its statements, in the block's unit (a base of the
// remote data service: right after the block). The mark never passes the script's last version
// and never goes back.

void TMiseAJourBase::terminerBloc(int version) {
    const int marque = qMin(version, DerVer);
    if (marque > FVersionMarquee)
        ecrireVersion(marque);
    ecrireReprise({});
    if (FUnite) {
        FUnite->valider();
        FUnite.reset();
    }
}

QStringList LireLignesAnsi(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" !").arg(fichier));
    QStringList lignes;
    while (!f.atEnd()) {
        QByteArray l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        lignes.append(AnsiVersUnicode(l));
    }
    return lignes;
}

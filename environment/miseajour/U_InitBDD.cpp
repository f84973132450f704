#include "environment/miseajour/U_InitBDD.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/miseajour/U_ZuvGestionBdd.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/fichiers/U_ZuvHachage.h"
#include "foundation/noyau/U_ArgumentsProgramme.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/EntreeTrouvee.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>

bool AvertissementStructureAffiche = false;

namespace {

const QString kLibelleTrace = QStringLiteral("InitBDD()");

TNomSchemaBase& nomSchemaBase() {
    static TNomSchemaBase f;
    return f;
}
TCompteSystemeServeurs& compteSysteme() {
    static TCompteSystemeServeurs f;
    return f;
}

QString schemaBase(TZuvDAL& moteur, const QString& nomBase, const QString& codeCabinet,
                   const QString& codeDossier) {
    const QString cabinet = codeCabinet.isEmpty() ? CodeCabinetCourant() : codeCabinet;
    const QString dossier = codeDossier.isEmpty() ? CodeDossierCourant() : codeDossier;
    return nomSchemaBase() ? nomSchemaBase()(moteur, nomBase, cabinet, dossier) : nomBase;
}

// The existing file of a path, its name found without regard to case; the path as given when none.
QString fichierSansCasse(const QString& chemin) {
    const QFileInfo fi(CheminUnix(chemin));
    return TrouverFichierSansCasse(fi.path(), fi.fileName());
}

// The same, `genre` telling what the path returned is.
QString fichierSansCasse(const QString& chemin, TGenreEntree& genre) {
    const QFileInfo fi(CheminUnix(chemin));
    return TrouverEntreeSansCasse(fi.path(), fi.fileName(), genre);
}

// The path fichierSansCasse gives for a file whose exact name exists, written without looking.
QString fichierExact(const QString& chemin) {
    const QFileInfo fi(CheminUnix(chemin));
    return fi.fileName().isEmpty() ? CheminUnix(fi.path()) : JoindreChemin(fi.path(), fi.fileName());
}

bool estFichierReference(const QString& chemin) {
    const QString c = chemin.toUpper();
    return c.contains(QStringLiteral("CD.MDB")) || c.contains(QStringLiteral("CD.DB"));
}

// Base file of the Jet and SQLite engines: the extension appended when the path has none.
QString avecExtension(const QString& chemin, const QString& extension) {
    return QFileInfo(CheminUnix(chemin)).suffix().isEmpty() ? chemin + extension : chemin;
}

// A failed opening: the error log and the box naming the file.
void signalerEchecConnexion(const QString& chemin, const std::exception& e) {
    EcrireLigneErreur(MessageException(e));
    _MessageDlg(
        QStringLiteral("Erreur lors de la connexion à la base de données !\r\nFichier : \"%1\"").arg(chemin),
        mtError, mbOK);
}

// A server base whose connection could not be made: what failed, what to check (the setting of
// the server's address, the account and where it comes from, never its password), then the
// server's own words.
QString echecConnexionServeur(const EConnexionServeur& e, const TEmplacementBase& emplacement,
                              const QString& schema, const TCompteSystemeBDD& compte) {
    const bool dossier = emplacement.NomBase.startsWith(u'D', Qt::CaseInsensitive);
    const QString reglage = dossier ? QStringLiteral("AdrSrvDossiers") : QStringLiteral("AdrSrvDonnees");
    const QString serveur =
        QStringLiteral("\"%1\" (%2)").arg(ValeurReglageCitee(emplacement.Serveur), reglage);
    const QString base = QStringLiteral("la base %1 (schéma \"%2\") ne peut pas être ouverte")
                             .arg(emplacement.NomBase, ValeurReglageCitee(schema));
    const QString origine =
        compte.Origine.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(compte.Origine);
    QString texte;
    switch (e.Cause) {
    case TCauseConnexion::CompteRefuse:
        texte = QStringLiteral("Le serveur de données %1 refuse le compte \"%2\" : %3. Vérifiez le compte "
                               "système des serveurs et son mot de passe%4 !")
                    .arg(serveur, ValeurReglageCitee(compte.Login), base, origine);
        break;
    case TCauseConnexion::BaseInconnue:
        texte = QStringLiteral("Le serveur de données %1 n'a pas de schéma \"%2\" : %3. Vérifiez que ce "
                               "serveur est bien celui du cabinet !")
                    .arg(serveur, ValeurReglageCitee(schema), base);
        break;
    case TCauseConnexion::ServeurInjoignable:
        texte = QStringLiteral("Le serveur de données %1 ne répond pas : %2. Vérifiez que le serveur est "
                               "démarré et que son adresse est juste !")
                    .arg(serveur, base);
        break;
    case TCauseConnexion::Autre:
        texte = QStringLiteral("Connexion au serveur de données %1 impossible avec le compte \"%2\"%3 : %4 !")
                    .arg(serveur, ValeurReglageCitee(compte.Login), origine, base);
        break;
    }
    // A dossiers' server that takes the commons' address is set by either setting.
    texte += dossier && AdrSrvDossiers == AdrSrvDonnees
                 ? ReglagesEnCause({QStringLiteral("AdrSrvDonnees"), QStringLiteral("AdrSrvDossiers")})
                 : ReglageEnCause(reglage);
    return texte + QStringLiteral("\r\n(%1)").arg(e.Message());
}

void signalerOuLever(const QString& message, bool avertissement = false) {
    if (ParametrePresent(QStringLiteral("/MAJ_AUTONOME"))) {
        EcrireLigneErreur(message);
        return;
    }
    if (avertissement) {
        _MessageDlg(message, mtWarning, mbOK);
        return;
    }
    throw EGestion(message);
}

// Upgrade of a server base by the central client against its description file.
void mettreAJourSchema(const QString& schema, const QString& nomBase) {
    std::unique_ptr<TIConnexion> connexion;
    try {
        connexion = std::make_unique<TIConnexion>();
    } catch (const std::exception&) {
    }
    if (!connexion) {
        signalerOuLever(QStringLiteral("Impossible de dialoguer avec YavClient !"));
        return;
    }
    const TCompteSystemeBDD compte = CompteSystemeServeurs();
    if (!connexion->ConnectMaintenance(compte.Login, compte.Password, AdresseServeurBase(nomBase))) {
        signalerOuLever(connexion->MessageErreur(), true);
        Tracer(kLibelleTrace, QStringLiteral("Erreur connexion Yav : ") + connexion->MessageErreurComplet());
        return;
    }
    const QString description = FichierDescriptionBase(nomBase);
    if (connexion->MajNecessaire(schema, description) &&
        !connexion->MettreAJourBaseSQL(schema, description, QString()))
        signalerOuLever(QStringLiteral("Erreur lors de la mise à jour %1 !")
                            .arg(schema.toUpper() == u"PROD_COMMUN" ? QStringLiteral("des communs")
                                                                    : QStringLiteral("du dossier")) +
                        QStringLiteral("\r\n\r\n") + connexion->MessageErreurComplet());
}

// Script upgrade of the base through the upgrade engine, at the location the opening reached it
// (its path the file the opening found).
void mettreAJourScript(const TEmplacementBase& emplacement, int version, const QString& motDePasse) {
    const QString script = FichierScriptMiseAJour(emplacement.NomBase);
    const QString donnees = TrouverFichierSansCasse(RepertoireBase(), QStringLiteral("donnees.ver"));
    if (!QFileInfo::exists(script) || !QFileInfo::exists(donnees)) {
        EcrireLigneErreur(QStringLiteral("InitBDD : (%1/%2) non trouvé !").arg(script, donnees));
        return;
    }
    TMiseAJourBase maj;
    maj.Emplacement = emplacement;
    maj.Donnees = donnees;
    maj.CurrVer = version;
    maj.Mdp = motDePasse;
    // Another workstation upgrades the base: its guard has told the user and asked for the end.
    if (maj.Executer() == TResultatMiseAJour::Occupee)
        Abort();
}

// Stored version of the component's base; the server bases that share a schema keep it in
// "VERSION_<last word>": on a server, VERSION is read only where the schema has it.
int lireVersion(TZuvDataBase& base, const QString& chemin) {
    TZuvDAL* m = base.Moteur();
    const bool serveur = AccesMoteur::DialecteMySQL(m);
    const QString suffixee = NomTableVersionAvecSuffixe(QFileInfo(CheminUnix(chemin)).completeBaseName());
    const bool tableCommune =
        base.NomTableVersion.isEmpty() ||
        base.NomTableVersion.compare(QStringLiteral("VERSION"), Qt::CaseInsensitive) == 0;
    if (serveur && tableCommune && !AccesMoteur::TableExiste(*m, QStringLiteral("VERSION")))
        base.NomTableVersion = suffixee;
    try {
        return VersionBase(base.DatabaseName(), base.NomTableVersion);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (!serveur)
            throw Exception(MessageException(e));
        if (base.NomTableVersion == suffixee)
            throw;
    }
    base.NomTableVersion = suffixee;
    return VersionBase(base.DatabaseName(), base.NomTableVersion);
}

void verifierVersionAccesClient(const QString& nomStruct, int structure, int stockee) {
    if (!AccesDastel || structure == -1 || stockee == 0 || AvertissementStructureAffiche)
        return;
    if (nomStruct.compare(QStringLiteral("DB_C_COMMUN.STRUCT"), Qt::CaseInsensitive) == 0 &&
        structure > 239 && stockee < 240) {
        MessageFinProgramme(QStringLiteral(
            "Le logiciel a effectué un changement ponctuel de structure de base de données. Une "
            "mise à jour de Comptabilité Vantor doit obligatoirement être installée !\r\nVeuillez "
            "contacter votre cabinet comptable.\r\n\r\nL'application va se fermer !"));
        TerminerApplication();
    }
    if (stockee < structure) {
        AvertissementStructureAffiche = true;
        _MessageDlg(QStringLiteral(
                        "Le logiciel a détecté qu'une mise à jour de Comptabilité Vantor est nécessaire afin "
                        "d'éviter d'éventuels messages d'erreurs !\r\nVeuillez contacter votre cabinet "
                        "comptable."),
                    mtWarning, mbOK);
    }
}

// The engine of a closed component is kept only while it still points at the same base.
void libererMoteurPerime(TZuvDataBase& base, const QString& chemin, const QString& nomBase,
                         const QString& codeCabinet, const QString& codeDossier) {
    TZuvDAL* m = base.Moteur();
    if (base.Connected() || !m)
        return;
    bool perime = false;
    QString emplacement;
    if (AccesMoteur::SourceJet(m, emplacement))
        perime = !emplacement.isEmpty() && QFileInfo(CheminUnix(emplacement)).absoluteFilePath() !=
                                               QFileInfo(CheminUnix(chemin)).absoluteFilePath();
    else if (AccesMoteur::SchemaMySQL(m, emplacement))
        perime =
            !emplacement.isEmpty() &&
            emplacement.compare(schemaBase(*m, nomBase, codeCabinet, codeDossier), Qt::CaseInsensitive) != 0;
    if (perime)
        base.SetMoteur(nullptr);
}

} // namespace

void DefinirNomSchemaBase(TNomSchemaBase f) {
    nomSchemaBase() = std::move(f);
}
void DecomposerServeurMySQL(const QString& serveur, QString& hote, int& port) {
    const QString s = serveur.section(u'?', 0, 0).trimmed();
    const qsizetype deuxPoints = s.indexOf(u':');
    hote = (deuxPoints < 0 ? s : s.left(deuxPoints)).trimmed();
    port = 0;
    if (deuxPoints >= 0) {
        bool ok = false;
        const int p = s.mid(deuxPoints + 1).trimmed().toInt(&ok);
        if (ok)
            port = p;
    }
}

void DefinirCompteSystemeServeurs(TCompteSystemeServeurs f) {
    compteSysteme() = std::move(f);
}
bool CompteSystemeServeursDefini() {
    return bool(compteSysteme());
}
TCompteSystemeBDD CompteSystemeServeurs() {
    return compteSysteme() ? compteSysteme()() : TCompteSystemeBDD{};
}

QString FichierDescriptionBase(const QString& nomBase) {
    return TrouverFichierSansCasse(
        RepertoireBase(),
        ZuvGestionBdd::NomFichierDescription(ZuvGestionBddSQL::ObtenirNomSchema(nomBase, QString())));
}

QString RepertoireAppDataApplication(bool creer) {
    QString rep = CheminUnix(RepertoireAppData()) + QStringLiteral("/DAREDUDARERA");
    if (AppliEnCours & aCompta)
        rep += QStringLiteral("/ComptabiliteVantor");
    else if (AppliEnCours & aPaie)
        rep += QStringLiteral("/SalaireVantor");
    if (creer)
        QDir().mkpath(rep);
    return rep;
}

QString CheminBaseReference(const QString& chemin) {
    const QString source = fichierSansCasse(chemin);
    const QString nomFichier = QFileInfo(source).fileName();
    const QString repCommunCD = ValeurParametre(QStringLiteral("/REPCOMMUNCD"));
    if (!repCommunCD.isEmpty())
        return TrouverFichierSansCasse(CheminUnix(repCommunCD), nomFichier);

    QString profil = qEnvironmentVariable("USERPROFILE");
    if (profil.isEmpty())
        profil = qEnvironmentVariable("HOME");
    if (ParametrePresent(QStringLiteral("/BASECDLOCALE-")) ||
        (!profil.isEmpty() && CheminUnix(RepCommun).contains(CheminUnix(profil))))
        return source;

    const QString repLocal = RepertoireAppDataApplication(true);
    const QString local = TrouverFichierSansCasse(repLocal, nomFichier);
    bool copieOk = true;
    // A local copy open elsewhere is left as it is.
    if (!TJetStore::baseUtiliseeAilleurs(local)) {
        if (QFileInfo::exists(local) && MD5Fichier(local) == MD5Fichier(source)) {
            Tracer(kLibelleTrace,
                   QStringLiteral("Le fichier %1 existe déjà et les MD5 sont identiques").arg(local));
        } else {
            Tracer(kLibelleTrace, QStringLiteral("Suppression du fichier %1").arg(local));
            QFile::remove(local);
            Tracer(kLibelleTrace,
                   QStringLiteral("Début de la copie du fichier %1 vers %2").arg(source, local));
            copieOk = QFile::copy(source, local);
            if (copieOk)
                Tracer(kLibelleTrace,
                       QStringLiteral("Copie réussi du fichier %1 vers %2").arg(source, local));
            else
                EcrireLigneErreur(
                    QStringLiteral("Erreur lors de la copie du fichier %1 vers %2").arg(source, local));
        }
    }
    // The twin of the other engine left by an earlier version.
    const QString base = QFileInfo(nomFichier).completeBaseName();
    const bool mdb = nomFichier.toUpper().contains(QStringLiteral("CD.MDB"));
    const QString jumeau =
        TrouverFichierSansCasse(repLocal, base + (mdb ? QStringLiteral(".DB") : QStringLiteral(".MDB")));
    if (QFileInfo(jumeau).isFile())
        QFile::remove(jumeau);
    // Without a sound local copy the shipped file is opened.
    return copieOk && QFileInfo(local).isFile() ? local : source;
}

namespace {

// The start of every opening, before where the base lives is looked at.
void debutInitBDD(const TZuvDataBase* DataBase) {
    if (!DataBase)
        throw EGestion(QStringLiteral("Base de données n'est pas assignée !"));
    Tracer(kLibelleTrace, QStringLiteral("Début de l'initialisation de la connexion à la base de donnée %1")
                              .arg(DataBase->DatabaseName()));
}

// The opening of the base where it lives, after debutInitBDD; `fichierTrouve` when its path is the
// exact path of an existing file the caller has just found.
void initBDD(TZuvDataBase* DataBase, const TEmplacementBase& Emplacement, bool VerifierVersion,
             const QString& MotDePasse, bool fichierTrouve) {
    QString chemin = Emplacement.Chemin;
    const QString& nomBase = Emplacement.NomBase;

    libererMoteurPerime(*DataBase, chemin, nomBase, Emplacement.CodeCabinet, Emplacement.CodeDossier);
    // A component that has an engine keeps it: the base is reached where that engine reaches it.
    TEmplacementBase emplacementBase = Emplacement;
    if (DataBase->Moteur()) {
        emplacementBase.Classe = AccesMoteur::Classe(*DataBase->Moteur());
        emplacementBase.Serveur = ServeurBase(nomBase, emplacementBase.Classe);
    }
    const TClasseMoteur* classe = emplacementBase.Classe;
    if (!classe)
        throw EGestion(QStringLiteral("Moteur de base de données non supporté !"));
    const TGenreMoteur genre = classe->genre;

    // The structure file named, else "DB_" + the base name; a component that already names the
    // latter keeps it without a look.
    const QString repertoireBase = RepertoireBase();
    const QString structureRepli =
        (nomBase.contains(QStringLiteral("D_PAIE"), Qt::CaseInsensitive) ? kDPaie
                                                                         : QStringLiteral("DB_") + nomBase) +
        QStringLiteral(".STRUCT");
    if (DataBase->NomFichierStruct() != structureRepli) {
        TGenreEntree structure = TGenreEntree::Absente;
        TrouverEntreeSansCasse(repertoireBase, DataBase->NomFichierStruct(), structure);
        if (structure == TGenreEntree::Absente)
            DataBase->SetNomFichierStruct(structureRepli);
    }

    const bool reference = estFichierReference(chemin);
    if (reference)
        chemin = CheminBaseReference(chemin);

    DataBase->Close();
    DataBase->SetRepertoireStructure(repertoireBase);

    QString emplacement, nomMoteur, utilisateur, motDePasse = MotDePasse;
    TCompteSystemeBDD compte;
    const bool fichier = genre == TGenreMoteur::Jet || genre == TGenreMoteur::SQLite;
    bool estFichier = false;
    if (fichier) {
        const QString complet = avecExtension(chemin, genre == TGenreMoteur::Jet ? QStringLiteral(".MDB")
                                                                                 : QStringLiteral(".DB"));
        if (fichierTrouve && !reference && complet == chemin) {
            chemin = fichierExact(complet);
            estFichier = true;
        } else {
            TGenreEntree trouve = TGenreEntree::Absente;
            chemin = fichierSansCasse(complet, trouve);
            estFichier = trouve == TGenreEntree::Fichier;
        }
        emplacement = chemin;
        if (genre == TGenreMoteur::SQLite)
            nomMoteur = QStringLiteral("DB_") + nomBase;
    } else {
        if (AdrSrvDonnees.trimmed().isEmpty())
            throw EGestion(QStringLiteral("Adresse du serveur de données n'a pas été renseignée !"));
        // (a MySQL server's address ends before its query, the portal's identifiers: no part of
        // its host or port; the data service's takes them)
        emplacement = genre == TGenreMoteur::MySQL ? emplacementBase.Serveur.section(u'?', 0, 0)
                                                   : emplacementBase.Serveur;
        compte = CompteSystemeServeurs();
        utilisateur = compte.Login;
        motDePasse = compte.Password;
    }
    if (!DataBase->Moteur())
        DataBase->CreerMoteur(classe); // an engine not built into this program is refused here
    TZuvDAL& moteur = *DataBase->Moteur();
    if (!fichier)
        nomMoteur = schemaBase(moteur, nomBase, emplacementBase.CodeCabinet, emplacementBase.CodeDossier);
    AccesMoteur::ParametrerCreation(moteur, emplacement, motDePasse, nomMoteur, QString(), utilisateur);

    if (fichier && !estFichier)
        throw EGestion(QStringLiteral("Fichier \"%1\" absent !").arg(chemin));

    // The steps that connect to a server base: a connection that cannot be made is said with what
    // to check, the server's words after it (and not logged bare as it fails).
    const auto connecter = [&](const std::function<void()>& etape) {
        if (genre != TGenreMoteur::MySQL) {
            etape();
            return;
        }
        try {
            const TEchecsConnexionRapportes rapportes;
            etape();
        } catch (const EConnexionServeur& e) {
            throw EGestion(echecConnexionServeur(e, emplacementBase, nomMoteur, compte));
        }
    };

    bool miseAJour = VerifierVersion && genre != TGenreMoteur::WebService;
    int version = 0;
    if (miseAJour) {
        connecter([&] { version = lireVersion(*DataBase, chemin); });
        if (version == 0)
            miseAJour = false;
        if (AccesDastel && DataBase->NumVersionFichierStruct() == -1 &&
            QFileInfo::exists(TrouverFichierSansCasse(repertoireBase, DataBase->NomFichierStruct())))
            DataBase->ChargerStructure(); // the structure's version, before the opening reads it
        verifierVersionAccesClient(DataBase->NomFichierStruct(), DataBase->NumVersionFichierStruct(),
                                   version);
        DataBase->Close();
    }
    if (miseAJour) {
        if (genre == TGenreMoteur::MySQL)
            mettreAJourSchema(nomMoteur, nomBase);
        emplacementBase.Chemin = chemin;
        mettreAJourScript(emplacementBase, version, MotDePasse);
    }

    connecter([&] { DataBase->Open(); });
    Tracer(kLibelleTrace, QStringLiteral("Fin de l'initialisation de la connexion à la base de donnée %1")
                              .arg(DataBase->DatabaseName()));
}

} // namespace

void InitBDD(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion, const QString& MotDePasse,
             const QString& CodeCabinet, const QString& CodeDossier, bool DepuisInitBDDDossier) {
    Q_UNUSED(DepuisInitBDDDossier);
    debutInitBDD(DataBase);
    initBDD(DataBase, EmplacementBase(Chemin, CodeCabinet, CodeDossier), VerifierVersion, MotDePasse, false);
}

void InitBDD(TZuvDataBase* DataBase, const TEmplacementBase& Emplacement, bool VerifierVersion,
             const QString& MotDePasse) {
    debutInitBDD(DataBase);
    initBDD(DataBase, Emplacement, VerifierVersion, MotDePasse, false);
}

void InitBDDFichierTrouve(TZuvDataBase* DataBase, const QString& Fichier, const QString& CodeCabinet,
                          const QString& CodeDossier) {
    debutInitBDD(DataBase);
    initBDD(DataBase, EmplacementBase(Fichier, CodeCabinet, CodeDossier), false, QString(), true);
}

void InitBDDAvecMiseAJour(TZuvDataBase* DataBase, const QString& Chemin) {
    InitBDD(DataBase, Chemin, true);
}

void InitBDDOuQuitter(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion) {
    if (!DataBase)
        return;
    try {
        InitBDD(DataBase, Chemin, VerifierVersion);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        signalerEchecConnexion(Chemin, e);
        _MessageDlg(MessageException(e), mtError, mbOK);
        TerminerApplication();
    }
}

void InitBDDJet(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion) {
    EcrireLigneErreur(QStringLiteral("Connexion JET !"));
    if (DataBase)
        InitBDD(DataBase, Chemin, VerifierVersion);
}

void InitBDDLocale(TZuvDataBase* DataBase, const QString& Chemin, bool VerifierVersion) {
    try {
        InitBDDJet(DataBase, Chemin, VerifierVersion);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        signalerEchecConnexion(Chemin, e);
        int reponse = _MessageDlg(
            QStringLiteral("Erreur de connexion aux bases de données locales\r\n\r\n") + MessageException(e) +
                QStringLiteral(
                    "\r\n\r\nUne fois les manipulations effectuées, vous pouvez relancer le logiciel en "
                    "cliquant sur \"Réessayer\"."),
            mtInformation, mbRetry | mbCancel, 0, mrCancel);
        // "Réessayer" is for a person who mended the base meanwhile; a script mends nothing between
        // two starts. A scheduled run starts again once: the same answer of its script in the run
        // started again is taken as "Annuler", so that the run ends.
        if (reponse == mrRetry && EstExecutionScriptee() && ProgrammeRelance()) {
            EcrireLigneScriptMacro(QStringLiteral(
                " : \"Réessayer\" répondu à nouveau par le script dans le programme qu'il a déjà relancé, "
                "pris comme \"Annuler\" : la base locale ne s'ouvre toujours pas, le traitement "
                "programmé n'a pas été fait !"));
            reponse = mrCancel;
        }
        // The program started again with the arguments it was given, its passwords included
        // (handed over, never on a command line).
        QString cause;
        if (reponse == mrRetry && !RelancerProgramme(&cause)) {
            const QString message = QStringLiteral("Le logiciel n'a pas pu être relancé (%1) !").arg(cause);
            EcrireLigneErreur(message);
            _MessageDlg(message, mtError, mbOK);
        }
        TerminerApplication();
    }
}

void EnregistrerOuvertureInitBDD() {
    DefinirOuvertureBaseMiseAJour(
        [](TZuvDataBase& base, const TEmplacementBase& emplacement, const QString& motDePasse) {
            // A base on a server: the component takes the engine class of where it lives.
            if (emplacement.SurServeur() && !base.Moteur())
                base.CreerMoteur(emplacement.Classe);
            InitBDD(&base, emplacement, false, motDePasse);
        });
}

void ExecuterSQLCommunEtOrigine(const QString& nomBase, const QString& sql, bool dejaExecute) {
    if (!dejaExecute)
        ExecuterSQL(nomBase, sql);
    if (!EstCommunReplique())
        return;
    QString fichier;
    if (nomBase.compare(kCCommun, Qt::CaseInsensitive) == 0)
        fichier = kFichierCCommun;
    else if (nomBase.compare(kCCompta, Qt::CaseInsensitive) == 0)
        fichier = kFichierCCompta;
    else
        return;
    // The source commons: the folder holding "Replicas/RCommun" (two levels up, never a folder
    // made of a cut name).
    QDir origine(CheminUnix(RepCommun));
    if (!origine.cdUp() || !origine.cdUp())
        throw EGestion(QStringLiteral("Communs d'origine introuvables (%1) !").arg(RepCommun));
    QString chemin;
    for (const QString& nom : origine.entryList(QDir::Files))
        if (nom.compare(fichier, Qt::CaseInsensitive) == 0) {
            chemin = origine.filePath(nom);
            break;
        }
    if (chemin.isEmpty())
        throw EGestion(QStringLiteral("Fichier \"%1\" introuvable !").arg(origine.filePath(fichier)));
    TZuvDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_COMMUN_ORIGINE"));
    InitBDD(&base, chemin, false);
    ExecuterSQLDAL(base, sql);
}

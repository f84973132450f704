#include "verification/U_VerificationDossiers.h"

#include "data/U_AccesMoteur.h"
#include "data/U_LigneLue.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/EntreeTrouvee.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetErreur.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <cerrno>
#include <fcntl.h>

namespace {

// How long a run waits for the report files another run holds, at most.
constexpr int kAttenteRapportsMinutes = 60;

// A report file written line by line in Windows-1252 with CR LF. Opened without being emptied:
// the run empties it once it holds the reports (tenirRapports).
class TFichierRapport {
public:
    // `reglage`: what the failure to create it says of the setting that names its folder.
    TFichierRapport(const QString& chemin, const QString& reglage) : f_(chemin) {
        // Each line reaches the file as it is written: a run that ends where it stands (a kill)
        // leaves every line found so far.
        if (!f_.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw Exception(QStringLiteral("Impossible de créer le fichier \"%1\" : %2")
                                .arg(ValeurReglageCitee(chemin), f_.errorString()) +
                            reglage);
    }
    void vider() {
        if (!f_.resize(0) || !f_.seek(0))
            throw Exception(QStringLiteral("Ecriture impossible dans le fichier \"%1\" : %2")
                                .arg(f_.fileName(), f_.errorString()));
    }
    void ecrire(const QString& ligne) {
        const QByteArray octets = UnicodeVersAnsi(ligne) + "\r\n";
        if (f_.write(octets) != octets.size())
            throw Exception(QStringLiteral("Ecriture impossible dans le fichier \"%1\" : %2")
                                .arg(f_.fileName(), f_.errorString()));
    }
    void fermer() { f_.close(); }
    int descripteur() const { return f_.handle(); }

private:
    QFile f_;
};

// The run's hold on its two report files, from the moment it empties them to its count line (the
// files closed): an exclusive lock on the first one's open file. Another run writing the same
// reports (a second workstation, a scheduled run beside a person's) waits for it, so that each
// file is always one run's whole report, as two runs one after the other leave it. The wait is
// said in the log and on the wait window, ends at a stop asked by a signal, and at most after
// kAttenteRapportsMinutes.
void tenirRapports(const TFichierRapport& rapport, const QString& chemin,
                   const std::function<void(const QString&)>& surTexte) {
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    // Taken, or a file system that keeps no lock: the reports are written as they stand.
    const auto prendre = [&] {
        return ::fcntl(rapport.descripteur(), F_OFD_SETLK, &f) == 0 || (errno != EAGAIN && errno != EACCES);
    };
    if (prendre())
        return;
    const QString travail = TravailEnCours();
    DefinirTravailEnCours(
        QStringLiteral("l'attente des fichiers de rapport tenus par une autre vérification"));
    const auto remettre = qScopeGuard([&travail] { DefinirTravailEnCours(travail); });
    EcrireLigneErreur(QStringLiteral("Fichiers de rapport \"%1\" tenus par une autre vérification en cours : "
                                     "celle-ci attend qu'elle les rende pour écrire les siens")
                          .arg(chemin));
    if (surTexte)
        surTexte(QStringLiteral("En attente des fichiers de rapport d'une autre vérification..."));
    QElapsedTimer attente;
    attente.start();
    while (!prendre()) {
        if (!Patienter(100))
            VerifierInterruption();
        if (attente.elapsed() > qint64(kAttenteRapportsMinutes) * 60000)
            throw Exception(
                QStringLiteral("Fichiers de rapport \"%1\" tenus par une autre vérification depuis "
                               "%2 minutes : la vérification n'a pas été faite !")
                    .arg(chemin)
                    .arg(kAttenteRapportsMinutes));
    }
    EcrireLigneErreur(QStringLiteral("Fichiers de rapport \"%1\" rendus par l'autre vérification après %2 s "
                                     "d'attente")
                          .arg(chemin)
                          .arg(attente.elapsed() / 1000));
}

// What a stop names while a dossier is being verified.
QString verificationDuDossier(const QString& code) {
    return QStringLiteral("la vérification du dossier %1").arg(code);
}

// A message on one line: each line break one blank.
QString nettoyer(QString message) {
    return message.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
}

// Ends the run on a failure at a dossier's base: the message shown and logged says where the run
// stopped and what became of the repairs, then gives the failure's own message.
[[noreturn]] void arreter(const QString& codeDossier, const QString& nomBase, const QString& cause,
                          const std::exception& e) {
    const QString message = QStringLiteral("Traitement arrêté au dossier %1, base %2 : %3\r\n%4")
                                .arg(codeDossier, nomBase, cause, MessageException(e));
    EcrireLigneErreur(nettoyer(message));
    throw EErreurJournalisee(message);
}

// Whether the base's catalogue says it has no such table (an older base): a failure to answer is
// no proof of absence.
bool tableAbsente(TZuvDataBase& base, const QString& table) {
    if (!base.Moteur())
        return false;
    try {
        TErreursDALAttendues sonde;
        return !AccesMoteur::TableExiste(*base.Moteur(), table);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// The environment's opening: engine chosen from the name and the servers, no version check, no
// dossier context, no password.
// The firm and dossier codes choose the engine (the dossier's files or its schema on the dossiers
// server) without a loaded dossier; no password is asked, a protected base fails to open.
// The run has just found the file: it is not looked up again.
void ouvrirBaseEnvironnement(TZuvDataBase& base, const QString& chemin, const QString& codeCabinet,
                             const QString& codeDossier) {
    InitBDDFichierTrouve(&base, chemin, codeCabinet, codeDossier);
}

} // namespace

TVerificationDossiers::TVerificationDossiers()
    : OuvrirBase(ouvrirBaseEnvironnement), dCompta_(std::make_unique<TZuvDataBase>()),
      dImmo_(std::make_unique<TZuvDataBase>()), dRevision_(std::make_unique<TZuvDataBase>()) {
    dCompta_->SetDatabaseName(QStringLiteral("D_COMPTA"));
    dImmo_->SetDatabaseName(QStringLiteral("D_IMMO"));
    dRevision_->SetDatabaseName(QStringLiteral("D_REVISION"));
    for (TZuvDataBase* b : {dCompta_.get(), dImmo_.get(), dRevision_.get()})
        b->Name = QStringLiteral("Database") + b->DatabaseName();
}

TVerificationDossiers::~TVerificationDossiers() {
    for (TZuvDataBase* b : {dImmo_.get(), dCompta_.get(), dRevision_.get()}) {
        try {
            b->Close();
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
    }
}

TZuvDataBase& TVerificationDossiers::Base(const QString& nom) {
    if (nom == u"D_IMMO")
        return *dImmo_;
    if (nom == u"D_REVISION")
        return *dRevision_;
    return *dCompta_;
}

void TVerificationDossiers::chargerLignesBase(TZuvDataBase& base, const TColonneReference& colonne,
                                              const QString& codeDossier, TComparaisonDossier& comparaison) {
    const QString table = QString::fromLatin1(colonne.table);
    const QString debutLigneJournal = QStringLiteral("RecupérerLigneTable  Dossier:") + codeDossier +
                                      QStringLiteral(" table:") + table + QStringLiteral(" Champ:") +
                                      QString::fromLatin1(colonne.colonne) + QStringLiteral(" DAA_ID:");
    // The row's key is read with it, to name a row that cannot be read: the key's fields of the
    // structure that the column's query does not read already.
    QStringList cle;
    try {
        for (const QString& champ : base.ObtenirChampsClePrimaire(table).split(u';', Qt::SkipEmptyParts))
            if (champ.compare(QLatin1String(colonne.colonne), Qt::CaseInsensitive) != 0 &&
                (!colonne.compagnon ||
                 champ.compare(QLatin1String(colonne.compagnon), Qt::CaseInsensitive) != 0))
                cle << champ.trimmed();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        cle.clear(); // a table the structure does not describe: its rows are named without key
    }
    const int premiereColonneCle = colonne.compagnon ? 2 : 1;
    // What the log names when the reading stops: the text of the failing row when it was read,
    // else the number of the last row read.
    QString dernierNumero;
    qint64 dernierDAA_ID = 0;
    bool texteLu = false, numeroLu = false;
    try {
        VerifierInterruption();
        if (!base.Moteur())
            throw TZuvDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !")
                                       .arg(base.DatabaseName()));
        // A failure of the reading is logged below with its table and dossier, by the lines the
        // run has always written: the data layer does not log it a first time, bare.
        const TErreursDALAttendues nommeeCiDessous;
        // Rows are read straight from the engine and compared as they come; only those that give a
        // report line, a repair or a log line are made into reference lines.
        AccesMoteur::ParcourirRequete(
            *base.Moteur(), RequeteLectureColonne(colonne, cle), [&](const TLigneLue& ligne) {
                VerifierInterruption();
                qint64 numero = -1;
                const bool entier = colonne.numerique && ligne.Entier(0, numero);
                QByteArrayView octets;
                if (!colonne.numerique && ligne.Utf8(0, octets)) {
                    // the reference read on the engine's bytes: the text is made only for a line
                    numero = NumeroReferenceGED(octets);
                } else if (!entier) {
                    dernierNumero = ligne.Texte(0);
                    texteLu = true;
                    if (!colonne.numerique)
                        numero = NumeroReferenceGED(dernierNumero);
                }
                if ((entier || !colonne.numerique) && comparaison.SansSuite(numero)) {
                    dernierDAA_ID = numero;
                    texteLu = false;
                    numeroLu = true;
                    return;
                }
                if (!texteLu) {
                    dernierNumero = ligne.Texte(0);
                    texteLu = true;
                }
                // A value the column's type cannot hold (a text in a number column of a Jet base) makes
                // no line: the row is named and left aside, and the column's other rows are read.
                TLigneReference l;
                try {
                    l = LigneReference(colonne, codeDossier, dernierNumero,
                                       colonne.compagnon ? ligne.Texte(1) : QString(),
                                       colonne.numerique ? QString() : ligne.TexteStocke(0));
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    QStringList valeursCle;
                    for (qsizetype i = 0; i < cle.size() && premiereColonneCle + i < ligne.NbColonnes(); ++i)
                        valeursCle << cle[i] + u'=' + ligne.Texte(premiereColonneCle + int(i));
                    EcrireLigneErreur(
                        debutLigneJournal + dernierNumero +
                        (valeursCle.isEmpty() ? QString() : QStringLiteral(" Clé:") + valeursCle.join(u',')) +
                        QStringLiteral(" ligne ignorée : ") + nettoyer(MessageException(e)));
                    ++LignesIgnorees;
                    texteLu = false;
                    return;
                }
                dernierDAA_ID = l.DAA_ID;
                texteLu = false;
                numeroLu = true;
                comparaison.Comparer(l);
            });
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // a reading broken by a stop asked by a signal is no fault of the table
        VerifierInterruption();
        if (!texteLu && numeroLu)
            dernierNumero = QString::number(dernierDAA_ID);
        // the log dates the line itself
        EcrireLigneErreur(debutLigneJournal + dernierNumero);
        EcrireLigneErreur(QStringLiteral("RecupereLigneTable ") + MessageException(e));
        // The table is there and its references were not all read: that part of the job is left
        // undone. A table the base does not have holds no reference.
        if (!tableAbsente(base, table)) {
            EcrireLigneErreur(
                QStringLiteral("Table %1 de la base %2 du dossier %3 non lue en entier, ses "
                               "références non lues sont laissées de côté : %4")
                    .arg(table, base.DatabaseName(), codeDossier, nettoyer(MessageException(e))));
            ++PartiesIgnorees;
        }
    }
}

void TVerificationDossiers::faire(const QString& travail) {
    enCours_ = travail;
    DefinirTravailEnCours(travail);
}

void TVerificationDossiers::executerCorrections(const TResultatDossier& r, const QString& codeDossier) {
    for (const QString& nom :
         {QStringLiteral("D_COMPTA"), QStringLiteral("D_IMMO"), QStringLiteral("D_REVISION")}) {
        const QStringList requetes = r.corrections.value(nom);
        if (requetes.isEmpty())
            continue;
        // Stopped by a signal: no block begins; one under way ends whole or rolled back.
        VerifierInterruption();
        faire(QStringLiteral("les corrections de la base %1 du dossier %2 (faites en entier ou pas du tout)")
                  .arg(nom, codeDossier));
        TZuvDataBase& base = Base(nom);
        try {
            // All of a base's repairs apply, or none: a failing statement rolls the block back.
            // A statement's count is known when it runs, or when the server answers its batch.
            // Its failure is logged once, below, with where the run stopped.
            const TErreursDALAttendues nommeeCiDessous;
            TBlocTransactionnel bloc(base, false);
            for (const QString& sql : requetes)
                AccesMoteur::ExecuterSQLCompte(*base.Moteur(), sql, [nom, sql](int lignes) {
                    if (lignes == 0)
                        EcrireLigneErreur(
                            QStringLiteral("Correction sans effet sur la base %1 : %2").arg(nom, sql));
                });
            bloc.Valider();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            VerifierInterruption();
            arreter(
                codeDossier, nom,
                QStringLiteral("une correction a échoué, les corrections de cette base ont été annulées."),
                e);
        }
    }
}

void TVerificationDossiers::lireDossier(const TDossierAVerifier& d, const TParametresVerification& p,
                                        TComparaisonDossier& comparaison) {
    // The folder is found whatever the case of its name, as its bases are. A code that would
    // lead out of the accounting folder is refused; the run goes on.
    // Each name is looked at once: the look-up that finds it also says whether it is a folder
    // or a file.
    QString dossier;
    TGenreEntree genreDossier = TGenreEntree::Absente;
    bool refuse = false;
    try {
        dossier =
            TrouverEntreeSansCasse(p.repCompta, NomRepertoireDossier(p.codeCabinet, d.code), genreDossier);
    } catch (const EGestion& e) {
        EcrireLigneErreur(e.Message());
        refuse = true;
    }
    if (refuse) {
        // nothing of it is read
    } else if (dossier.isEmpty() || ContientMasque(dossier) || genreDossier != TGenreEntree::Dossier) {
        EcrireLigneErreur(QStringLiteral("Dossier ") + d.code + QStringLiteral(" non trouvé"));
    } else {
        for (const QString& nom :
             {QStringLiteral("D_COMPTA"), QStringLiteral("D_IMMO"), QStringLiteral("D_REVISION")}) {
            TGenreEntree genre = TGenreEntree::Absente;
            const QString fichier = TrouverEntreeSansCasse(dossier, nom + QStringLiteral(".MDB"), genre);
            if (genre != TGenreEntree::Fichier) {
                EcrireLigneErreur(QStringLiteral("Base ") + nom +
                                  QStringLiteral(".MDB non trouvée dans le dossier ") + d.code);
                continue;
            }
            VerifierInterruption();
            TZuvDataBase& base = Base(nom);
            base.Close();
            base.SetMoteur(nullptr);
            try {
                OuvrirBase(base, fichier, p.codeCabinet, d.code);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                VerifierInterruption();
                if (nom != u"D_COMPTA")
                    arreter(d.code, nom,
                            QStringLiteral("la base n'a pas pu être ouverte.") +
                                (p.mode.suppressionActivee || p.mode.suppressionFourchette
                                     ? QStringLiteral(" Aucune correction de ce dossier n'a été faite.")
                                     : QString()),
                            e);
                // what really kept it closed: a password, or held by another process, damaged...
                const auto* jet = dynamic_cast<const EJetStore*>(&e);
                if (jet && jet->categorie() == TCategorieJet::MotDePasse)
                    EcrireLigneErreur(QStringLiteral("La base D_COMPTA du dossier ") + d.code +
                                      QStringLiteral(" est protégée par un mot de passe"));
                EcrireLigneErreur(QStringLiteral("La base D_COMPTA du dossier %1 n'a pas pu être ouverte, "
                                                 "elle est laissée de côté : %2")
                                      .arg(d.code, nettoyer(MessageException(e))));
                ++PartiesIgnorees;
                continue;
            }
            ++BasesOuvertes;
            try {
                // the base's columns read under one lock of its file
                AccesMoteur::TLectureGroupee lecture(*base.Moteur());
                for (const TColonneReference& c : ColonnesReference)
                    if (QString::fromLatin1(c.base) == nom)
                        chargerLignesBase(base, c, d.code, comparaison);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                VerifierInterruption();
                EcrireLigneErreur(d.code + u' ' + nettoyer(MessageException(e)));
                EcrireLigneErreur(QStringLiteral("Base %1 du dossier %2 lue en partie, ses colonnes non lues "
                                                 "sont laissées de côté : %3")
                                      .arg(nom, d.code, nettoyer(MessageException(e))));
                ++PartiesIgnorees;
            }
        }
    }
}

void TVerificationDossiers::VerifierDossiers(const QList<TDossierAVerifier>& dossiers,
                                             TInstantaneYav& instantane, const TParametresVerification& p) {
    // A program stopped by a signal starts no run: the last run's reports stay as they are.
    VerifierInterruption();
    EnCours.clear();
    enCours_.clear();
    const QString travailAvant = TravailEnCours();
    const auto direOuArreter = qScopeGuard([this, travailAvant] {
        if (InterruptionDemandee())
            EnCours = enCours_;
        DefinirTravailEnCours(travailAvant);
    });
    ListeRapport = {QStringLiteral("***Liste des enregistrements en anomalie***")};
    ListeLigneAVerif.clear();
    BasesOuvertes = 0;
    LignesIgnorees = 0;
    PartiesIgnorees = 0;
    // Without the root of the dossier folders every dossier would be skipped and the reports come
    // out empty, as if all were sound: the run is refused before they are written.
    if (!dossiers.isEmpty() && !QFileInfo(p.repCompta).isDir())
        throw Exception(
            QStringLiteral(
                "Répertoire des dossiers \"%1\" (RepCompta) introuvable : la vérification des liens "
                "GED est impossible !")
                .arg(ValeurReglageCitee(p.repCompta)) +
            ReglageEnCause(QStringLiteral("RepCompta"), p.repCompta.trimmed().isEmpty()));
    if (SurMaximum)
        SurMaximum(int(dossiers.size()));
    const QString dossierRapports = RepertoireTemporaireEffectif(p.repTemporaire);
    FichierLog = dossierRapports + QStringLiteral("/Vérification lien GED COMPTA.txt");
    FichierLigneAVerif = dossierRapports + QStringLiteral("/Ligne à vérifier lien GED Compta.txt");
    const QString reglageRapports = ReglageEnCause(QStringLiteral("RepTemporaire"));
    TFichierRapport log(FichierLog, reglageRapports);
    TFichierRapport aVerifier(FichierLigneAVerif, reglageRapports);
    tenirRapports(log, FichierLog, SurTexte);
    // From the moment the run empties the reports a stop stops this verification, as at its
    // dossiers: it names the dossier the run begins with, the reports without their count lines.
    if (!dossiers.isEmpty())
        faire(verificationDuDossier(dossiers.first().code));
    log.vider();
    aVerifier.vider();
    log.ecrire(QStringLiteral("***Liste des enregistrements en anomalie***"));
    aVerifier.ecrire(QStringLiteral("***Liste des lignes à vérifier lien GED Compta***"));
    AppelerCrochetArret(TMomentArret::RapportsVides, FichierLog);

    int position = 0;
    for (const TDossierAVerifier& d : dossiers) {
        // The safe points of a stop asked by a signal: each dossier, base, column and row, and each
        // base's repairs. What the dossier found so far is written before the run stops.
        VerifierInterruption();
        faire(verificationDuDossier(d.code));
        if (SurTexte)
            SurTexte(QStringLiteral("Traitement du dossier ") + d.code + QStringLiteral(" en cours..."));
        TComparaisonDossier comparaison(instantane, d.codeGed.isEmpty() ? d.code : d.codeGed, p.mode);
        // What the dossier found is written once its bases are read, or as the run stops there.
        const auto ecrireResultats = [&] {
            const TResultatDossier& r = comparaison.Resultat;
            for (const QString& j : r.journal)
                EcrireLigneErreur(j);
            for (const QString& a : r.anomalies) {
                ListeRapport << a;
                log.ecrire(a);
            }
            for (const QString& v : r.aVerifier) {
                ListeLigneAVerif << v;
                aVerifier.ecrire(v);
            }
        };
        try {
            lireDossier(d, p, comparaison);
        } catch (const EInterruption&) {
            ecrireResultats();
            throw;
        }
        ecrireResultats();
        if (p.mode.suppressionActivee || p.mode.suppressionFourchette)
            executerCorrections(comparaison.Resultat, d.code);
        if (SurPosition)
            SurPosition(++position);
    }
    // Past the last dossier the run goes on to what follows it (its script, its window): that is what
    // a stop names from here on, and it no longer stops the verification, whose reports get their
    // count lines whole. A stop that came before leaves them without (the last dossier named).
    if (!DefinirTravailSaufArret(travailAvant))
        VerifierInterruption();
    enCours_.clear();
    if (!dossiers.isEmpty()) {
        const QString compte = QStringLiteral("***%1 Enregistrement trouvés***").arg(ListeRapport.size() - 1);
        ListeRapport << compte;
        log.ecrire(compte);
        aVerifier.ecrire(
            QStringLiteral("***%1 Lignes à vérifier lien GED Compta***").arg(ListeLigneAVerif.size()));
        AppelerCrochetArret(TMomentArret::RapportsEntiers, FichierLog);
    }
    aVerifier.fermer();
    log.fermer();
    if (LignesIgnorees > 0)
        EcrireLigneErreur(
            QStringLiteral("%1 ligne(s) illisible(s) ignorée(s) par la vérification : chacune est nommée par "
                           "une ligne RecupérerLigneTable de ce journal")
                .arg(LignesIgnorees));
    if (PartiesIgnorees > 0)
        EcrireLigneErreur(
            QStringLiteral("%1 partie(s) de la vérification laissée(s) de côté (table non lue, base "
                           "non ouverte) : chacune est nommée par une ligne de ce journal")
                .arg(PartiesIgnorees));
    if (!ListeLigneAVerif.isEmpty()) {
        ListeRapport << QStringLiteral(" ")
                     << QStringLiteral("***Liste des Lignes à vérifier lien GED Compta***");
        ListeRapport << ListeLigneAVerif;
        ListeRapport
            << QStringLiteral("***%1 Lignes à vérifier lien GED Compta***").arg(ListeLigneAVerif.size());
    }
}

// The accounting benchmarks' firm: generated in a folder of its own with one dossier "0001" (its
// chart, journals and entries of 2025), its commons opened for the accounting as the program
// opens them. The dossier itself is opened by the benchmark (OuvrirDossierBench), once it has
// written what it needs into its base, and closed at the end of the run (ExecuterBancs).
#pragma once
#include "accounting/entries/U_GenEcr.h"
#include "data/U_EnregistrementDonnees.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <valgrind/callgrind.h>

[[noreturn]] inline void echec(const QString& texte) {
    std::fprintf(stderr, "%s\n", qPrintable(texte));
    std::abort();
}

// The measured work alone is counted when the process runs under callgrind (started with
// collection off); the number of measures is written at the end (EcrireNbMesures) for the count
// per measure.
inline int NbMesures = 0;
struct MesureInstructions {
    MesureInstructions() {
        ++NbMesures;
        CALLGRIND_TOGGLE_COLLECT;
    }
    ~MesureInstructions() { CALLGRIND_TOGGLE_COLLECT; }
    MesureInstructions(const MesureInstructions&) = delete;
    MesureInstructions& operator=(const MesureInstructions&) = delete;
};

// "mesures N" on the error output, under valgrind only.
inline void EcrireNbMesures() {
    if (RUNNING_ON_VALGRIND)
        std::fprintf(stderr, "mesures %d\n", NbMesures);
}

struct CabinetBench {
    QTemporaryDir temporaire;
    QString codeCabinet;
    QString base; // the dossier's D_COMPTA.MDB

    // journal: the name of the run's error log in the folder.
    explicit CabinetBench(const QString& journal) {
        const QString racine = temporaire.path();
        EnregistrerCoucheDonnees();
        NbDecimalesMonnaie = 2; // as the program's start-up sets it
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        const QString repBase = racine + QStringLiteral("/Base");
        QDir().mkpath(repBase);
        TJetStore::creer(repBase + QStringLiteral("/TEMP.MDB"))
            .executer(QStringLiteral("CREATE TABLE MODELE (X INTEGER)"));
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        InitialiserFichierErreurs(racine, journal, true);
        RepTemporaire = racine + QStringLiteral("/tmp");
        RepCommun = racine + QStringLiteral("/Commun");
        RepCompta = racine + QStringLiteral("/Compta");
        RepPaie = racine + QStringLiteral("/Paie");
        for (const QString& r : {RepTemporaire, RepCommun, RepCompta, RepPaie})
            QDir().mkpath(r);
        ContexteGestion().EnregCabinet.CAB_CODE = QStringLiteral("1");
        EnregistrerBasesDossier();

        generateur::TOptionsCabinet options;
        options.racine = racine + QStringLiteral("/cabinet");
        options.nbDossiers = 1;
        options.referencesParColonne = 0;
        options.documentsNonReferences = 0;
        options.anomalies = false;
        const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
        codeCabinet = cabinet.codeCabinet;
        ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
        TDataModuleBDDCommun& commun = DataModuleBDDCommun();
        commun.InitialiserCommun();
        {
            TAttente attente;
            commun.OuvrirCommunGeneral(cabinet.codeCabinet, QStringLiteral("ADMIN"), aCompta, &attente);
        }
        base = RepCompta + u'/' + NomRepertoireDossier(cabinet.codeCabinet, QStringLiteral("0001")) +
               QStringLiteral("/D_COMPTA.MDB");
    }

    // The dossier opened in the accounting data module, as the program opens it.
    void OuvrirDossierBench() {
        DataModuleBDDCompta().OuvrirCommun();
        OuvrirDossierGeneral(QStringLiteral("0001"), aCompta);
        if (!DossierOuvert()) {
            std::fprintf(stderr, "Le dossier ne s'est pas ouvert.\n");
            std::abort();
        }
    }
};

// The n-th entry of the OD journal in May 2025 saved through the entry engine: Lignes lines, a
// bank debit (51210000) and a capital credit (10130000) of the same amount in turn. What the
// engine answered (the first refusal).
inline TErreurEcriture EnregistrerEcritureBench(TGenererEcriture& Moteur, int n, int Lignes) {
    TErreurEcriture r = Moteur._InitEcriture(2025, 5, u'E', QStringLiteral("OD"));
    for (int i = 0; r == eeOk && i < Lignes; ++i) {
        const int paire = i / 2;
        const Monnaie montant = Monnaie::depuisDouble(10 + (n * 37 + paire * 11) % 5000 + 0.25 * (paire % 4),
                                                      Arrondi::AuPlusProchePair);
        const bool debit = i % 2 == 0;
        r = Moteur._AjouterLigne(quint8(1 + (n + i) % 28), QStringLiteral("P%1").arg(n), QString(),
                                 QStringLiteral("Apport %1").arg(i), debit ? montant : Monnaie(),
                                 debit ? Monnaie() : montant,
                                 debit ? QStringLiteral("51210000") : QStringLiteral("10130000"));
    }
    return r == eeOk ? Moteur.Valider(true) : r;
}

// A benchmark program's main: the run in an application, its settings in a folder of its own
// (never the user's), SQLite's memory statistics off as the store sets them before any base opens;
// `fin` after the benchmarks while the application still runs (where a dossier closes:
// FermerDossierBench).
inline int ExecuterBancs(int argc, char** argv, const std::function<void()>& fin) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir registre;
    qputenv("OMBRISEL_REGISTRE", QFile::encodeName(registre.path()));
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fin();
    return 0;
}

inline void FermerDossierBench() {
    FermerDossierGeneral(aCompta);
    LibererDataModuleBDDCompta();
    LibererDataModuleBDDCommun();
}

// The main of a benchmark program whose benchmarks open the firm's dossier in Dossier (made on
// first use): the number of measures written at the end, then the dossier closed.
template <class T> int ExecuterBancsDossier(int argc, char** argv, std::unique_ptr<T>& Dossier) {
    return ExecuterBancs(argc, argv, [&Dossier] {
        EcrireNbMesures();
        if (Dossier) {
            FermerDossierBench();
            Dossier.reset();
        }
    });
}

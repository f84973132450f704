/*
 * Compacts Jet base files and builds database objects with their engine already set up.
 * CompacterBaseAvecAttente wraps the CompacterBase that takes a database, which disconnects it,
 * hands its file to the CompacterBase that takes a path, then calls ReduireTableVersion. The work
 * on the file is done on copies, and the base itself is replaced only as the last step, once a
 * compacted file exists. Two local guard objects, one for the ".ldb" lock and one for the working
 * folder, undo their part on success and on error alike. The CreerConnexion functions share
 * NouvelleBase and FichierStruct and connect last, when the parameters and the structure file name
 * are in place.
 */
#include "data/U_ZuvBdd.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvQuery.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include "platform/Verrous.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstdio>

namespace ZuvBdd {

namespace {

// Paths may come with Windows separators, which QFileInfo does not split on other systems; with
// "/" the folder and file name are found everywhere.
QString Normaliser(const QString& chemin) {
    return QString(chemin).replace(u'\\', u'/');
}

// Only the last extension is replaced and the folder stays the same: "D:/x/Stock.v2.mdb" with
// ".AOK" gives "D:/x/Stock.v2.AOK".
QString AvecExtension(const QString& chemin, const QString& extension) {
    const QFileInfo fi(chemin);
    return fi.dir().filePath(fi.completeBaseName() + extension);
}

QString NomSeul(const QString& chemin) {
    return QFileInfo(chemin).fileName();
}

[[noreturn]] void ErreurCopie(const QString& source, const QString& cible) {
    throw EDatabaseError(QStringLiteral("Erreur : copie du fichier \"%1\" en fichier \"%2\" impossible !")
                             .arg(NomSeul(source), NomSeul(cible)));
}

// Copies a file over another (the target replaced).
void Copier(const QString& source, const QString& cible) {
    // QFile::copy refuses to write over an existing file, so the target has to go first. If the
    // copy then fails, the old target is already lost: use Remplacer for the base itself.
    if (QFileInfo::exists(cible) && !QFile::remove(cible))
        ErreurCopie(source, cible);
    if (!QFile::copy(source, cible))
        ErreurCopie(source, cible);
}

// Puts a file in the place of the base without ever leaving a partial base.
void Remplacer(const QString& source, const QString& base) {
    if (!RemplacerFichier(source, base))
        ErreurCopie(source, base);
}

// The base's ".ldb" held exclusively for the whole compaction; it goes at the end (before the
// lock, so that a process opening the base afterwards makes a new one).
class TVerrouCompactage {
public:
    // When the lock is not obtained the constructor throws, so the destructor does not run and the
    // ".ldb" held by someone else is left in place.
    TVerrouCompactage(const QString& ldb, const QString& base) : ldb_(ldb) {
        bool pris = false;
        {
            // a lock file of the run: a forced end removes it (Plateforme.h)
            const TGardeFinForcee garde;
            pris = verrou_.prendre(ldb, TTypeVerrou::Exclusif, false, true);
            if (pris)
                InscrireVerrouFinForcee(ldb);
        }
        if (!pris)
            throw EDatabaseError(
                QStringLiteral("Erreur : compactage impossible : la base %1 est verrouillée !").arg(base));
    }
    ~TVerrouCompactage() {
        QFile::remove(ldb_);
        verrou_.liberer();
        DesinscrireVerrouFinForcee(ldb_);
    }
    TVerrouCompactage(const TVerrouCompactage&) = delete;
    TVerrouCompactage& operator=(const TVerrouCompactage&) = delete;

private:
    QString ldb_;
    VerrouFichier verrou_;
};

// Deletes the working folder when CompacterBase ends, whichever way it ends. The path stays empty
// until the folder has been created, and an empty path deletes nothing. Errors are logged because
// an exception leaving a destructor would end the program.
struct TRepertoireTravail {
    QString chemin;
    ~TRepertoireTravail() {
        try {
            if (chemin.isEmpty() || !QFileInfo::exists(chemin))
                return;
            if (QFileInfo::exists(chemin + QStringLiteral("/source")))
                SupprimerRepertoire(chemin + QStringLiteral("/source"), true);
            SupprimerRepertoire(chemin, true);
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
    }
};

QString Guillemets(const QString& texte) {
    return u'"' + texte + u'"';
}

[[noreturn]] void transtypageIncorrect() {
    throw Exception(QStringLiteral("Transtypage de classe incorrect"));
}

// The file of the base's Jet engine.
QString SourceJet(const TZuvDataBase& base) {
    QString source;
    if (!AccesMoteur::SourceJet(base.Moteur(), source))
        transtypageIncorrect();
    return source;
}

// A name given by the caller wins; otherwise "Stock" gives "DB_Stock.STRUCT".
QString FichierStruct(const QString& nomFicStruct, const QString& nom) {
    return nomFicStruct.isEmpty() ? QStringLiteral("DB_%1.STRUCT").arg(nom) : nomFicStruct;
}

// The engine is created here without a path or password; each caller sets its parameters
// afterwards, before connecting. CreerMoteur raises if the program has registered no factory for
// this kind of engine.
std::unique_ptr<TZuvDataBase> NouvelleBase(TGenreMoteur genre, const QString& repBase) {
    auto base = std::make_unique<TZuvDataBase>();
    base->SetRepertoireStructure(repBase);
    base->CreerMoteur(ClasseMoteur(genre));
    return base;
}

} // namespace

void CompacterBase(const QString& NomFichierBase, const QString& MotDePasse) {
    const QString base = Normaliser(NomFichierBase);
    const QString aer = AvecExtension(base, QStringLiteral(".AER"));
    const QString aok = AvecExtension(base, QStringLiteral(".AOK"));
    // Declared before the working folder's guard, so it is destroyed after it: the lock is still
    // held while the temporary files are removed.
    const TVerrouCompactage verrou(AvecExtension(base, QStringLiteral(".ldb")), base);

    TRepertoireTravail travail;
    const QString dossier = RepertoireTemporairePrive() + QStringLiteral("/CompactageZUV") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz"));
    if (!QDir().mkpath(dossier))
        throw EDatabaseError(
            QStringLiteral(
                "Erreur : compactage impossible ! (Impossible de créer le répertoire temporaire \"%1\")")
                .arg(dossier));
    // Handed to the guard only now, so a folder that could not be created is never deleted.
    travail.chemin = dossier;
    const QString compacte = dossier + u'/' + NomSeul(aok);
    if (QFileInfo::exists(compacte) && !QFile::remove(compacte))
        throw EDatabaseError(
            QStringLiteral("Erreur : compactage impossible ! (suppression fichier \"%1\" impossible)")
                .arg(compacte));
    // At this point ".AOK" is a copy of the base as it was. It is the file kept for the
    // administrator if everything fails.
    Copier(base, aok);
    // The store compacts and repairs a file under the lock of its own ".ldb": the one worked on
    // sits in a folder of its own, so that the base's lock stays held here.
    QDir().mkpath(dossier + QStringLiteral("/source"));
    const QString source = dossier + QStringLiteral("/source/") + NomSeul(aok);
    Copier(aok, source);

    try {
        TJetStore::compacter(source, compacte, MotDePasse);
        EcrireLigneErreur(QStringLiteral("Compactage de la base ") + Guillemets(aok) +
                          QStringLiteral(" réussi"));
    } catch (const Exception&) {
        EcrireLigneErreur(QStringLiteral("Compactage de la base ") + Guillemets(aok) +
                          QStringLiteral(" en échec"));
        // The second chance: the private copy is repaired in place, then compacted again. The base
        // and ".AOK" are not touched by it.
        try {
            TJetStore::reparer(source, MotDePasse);
            // Clears whatever the failed attempt may have written, so that the new compaction
            // starts without an output file.
            QFile::remove(compacte);
            TJetStore::compacter(source, compacte, MotDePasse);
            EcrireLigneErreur(QStringLiteral("Réparation puis compactage de la base ") + Guillemets(aok) +
                              QStringLiteral(" réussi"));
        } catch (const Exception&) {
            EcrireLigneErreur(QStringLiteral("Echec de réparation puis compactage de la base ") +
                              Guillemets(aok));
            // An ".AER" from an earlier failure is kept and the new ".AOK" dropped; without one,
            // ".AOK" becomes ".AER". Either way no ".AOK" is meant to stay after a failure.
            if (QFileInfo::exists(aer))
                QFile::remove(aok);
            else if (!QFile::rename(aok, aer))
                throw EDatabaseError(
                    QStringLiteral("Erreur : renommage du fichier \"%1\" en fichier \"%2\" impossible !")
                        .arg(NomSeul(aok), NomSeul(aer)));
            // Passes on the error of the repair or of the second compaction, not that of the first
            // attempt.
            throw;
        }
    }
    // The compacted file replaces the earlier copy in ".AOK" before the base is changed, so if the
    // next step fails a compacted copy already lies beside the base.
    Copier(compacte, aok);
    Remplacer(compacte, base);
}

void ReduireTableVersion(TZuvDataBase& Base, const QString& MotDePasse) {
    try {
        // With a password the engine is given its file and password again, which needs the
        // database closed first. With an empty one the engine keeps the parameters it has.
        if (!MotDePasse.isEmpty()) {
            Base.Close();
            const QString source = SourceJet(Base);
            Base.Moteur()->ParametrerCreation(source, MotDePasse, QString(), QString(), QString());
        }
        Base.Open();
        const QString table = Base.NomTableVersion;
        // A table with no row or one row is left alone. With rows 3, 7 and 5 the maximum is 7, and
        // a single row holding 7 remains.
        if (Base.Moteur()->TableExiste(table) &&
            NbEnregRequeteDAL(Base, QStringLiteral("SELECT * FROM ") + table) > 1) {
            int max = 0;
            {
                // The inner block frees the query object before the transaction opens and the rows
                // are deleted.
                const auto q = CreerObjetRequeteDAL(
                    Base, QStringLiteral("SELECT MAX(VER_NUM) AS MAX_NUM FROM ") + table);
                max = q->FieldByName(QStringLiteral("MAX_NUM"))->AsInteger();
            }
            // One transaction: a failure leaves the rows as they were.
            TBlocTransactionnel bloc(Base);
            ExecuterSQLDAL(Base, QStringLiteral("DELETE * FROM ") + table);
            ExecuterSQLDAL(Base, QStringLiteral("INSERT INTO %1 (VER_NUM) VALUES (%2)").arg(table).arg(max));
            // Without this call the destructor of the block cancels both statements, so the table
            // is never left empty by a failed insert.
            bloc.Valider();
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        EcrireLigneErreur(MessageException(e));
    }
    try {
        Base.Close();
    } catch (const std::exception& e) {
        EcrireLigneErreur(MessageException(e));
    }
}

void CompacterBase(TZuvDataBase& Base, const QString& MotDePasse) {
    // Read before anything is closed: with an engine other than Jet this raises and the database
    // stays connected.
    const QString source = SourceJet(Base);
    const bool connecte = Base.Connected();
    // The compaction needs the ".ldb" for itself alone, so this database must let go of its file
    // first.
    if (connecte)
        Base.Close();
    try {
        CompacterBase(source, MotDePasse);
        ReduireTableVersion(Base, MotDePasse);
    } catch (...) {
        if (connecte)
            Base.Open();
        throw;
    }
    if (connecte)
        Base.Open();
}

bool CompacterBaseAvecAttente(TZuvDataBase& Base, const QString& MotDePasse) {
    TAttente attente;
    // SourceJet is called outside the handler below, so an engine other than Jet raises to the
    // caller here instead of giving false.
    attente.SetTexte(
        QStringLiteral("Compactage de la base \"%1\"...").arg(NomSeul(Normaliser(SourceJet(Base)))));
    bool reussi = false;
    // The function captures local variables by reference, so it must have finished when Executer
    // returns. The result stays false unless the last line of the try block is reached; EAbort is
    // passed on to the wait window rather than logged.
    attente.SurTraitement = [&](QObject*) {
        try {
            CompacterBase(Base, MotDePasse);
            reussi = true;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireErreur(MessageException(e));
        }
    };
    attente.Executer();
    return reussi;
}

std::unique_ptr<TZuvDataBase> CreerConnexionJET(const QString& SrcConnexion, const QString& MdpConnexion,
                                                const QString& RepBase, const QString& NomFicStruct,
                                                bool Connecter) {
    auto base = NouvelleBase(TGenreMoteur::Jet, RepBase);
    base->Moteur()->ParametrerCreation(SrcConnexion, MdpConnexion, QString(), QString(), QString());
    // "D:\x\Stock.mdb" gives "DB_Stock.STRUCT" when no name is passed. The name must be set before
    // connecting, because Open loads the structure.
    base->SetNomFichierStruct(
        FichierStruct(NomFicStruct, QFileInfo(Normaliser(SrcConnexion)).completeBaseName()));
    // With false nothing happens, as a new database is not connected; the caller can open it
    // later.
    base->SetConnected(Connecter);
    return base;
}

std::unique_ptr<TZuvDataBase> CreerConnexionMariaDB(const QString& NomConnexion, const QString& HostConnexion,
                                                    const QString& PortConnexion,
                                                    const QString& UtilConnexion, const QString& MdpConnexion,
                                                    const QString& RepBase, const QString& NomFicStruct,
                                                    bool Connecter) {
    auto base = NouvelleBase(TGenreMoteur::MySQL, RepBase);
    // Spaces around the port are ignored, so a text of blanks counts as empty and gives 0.
    const int port = PortConnexion.trimmed().isEmpty() ? 0 : TexteEnEntier(PortConnexion.trimmed());
    if (!AccesMoteur::ParametrerConnexionMySQL(base->Moteur(), NomConnexion, HostConnexion, port,
                                               UtilConnexion, MdpConnexion))
        transtypageIncorrect();
    base->SetNomFichierStruct(FichierStruct(NomFicStruct, NomConnexion));
    base->SetConnected(Connecter);
    return base;
}

std::unique_ptr<TZuvDataBase> CreerConnexionWebService(const QString& UrlConnexion,
                                                       const QString& NomConnexion, const QString& RepBase,
                                                       const QString& NomFicStruct, bool Connecter) {
    auto base = NouvelleBase(TGenreMoteur::WebService, RepBase);
    if (!AccesMoteur::ParametrerServiceWeb(base->Moteur(), UrlConnexion, NomConnexion))
        transtypageIncorrect();
    // Sets the waiting time to 60000 ms before the connection is opened, so the opening already
    // has it.
    base->Moteur()->SetTimeOut(tmLong);
    base->SetNomFichierStruct(FichierStruct(NomFicStruct, NomConnexion));
    base->SetConnected(Connecter);
    return base;
}

} // namespace ZuvBdd

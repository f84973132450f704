#include "environment/miseajour/U_Semaphore.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QUrl>

namespace {

// Locks this workstation holds, kept in the user's private folder so that they outlive a crash of
// the program: one line per lock, "dossier<TAB>name<TAB>value", each part percent-encoded.
struct TVerrouTenu {
    QString Dossier, Nom, Valeur;
    bool operator==(const TVerrouTenu&) const = default;
};

QString fichierVerrous() {
    const QString rep = RepertoireTemporairePrive();
    return rep.isEmpty() ? QString() : rep + QStringLiteral("/semaphores.lst");
}

QList<TVerrouTenu> lireVerrous() {
    QList<TVerrouTenu> r;
    QFile f(fichierVerrous());
    if (fichierVerrous().isEmpty() || !f.open(QIODevice::ReadOnly))
        return r;
    while (!f.atEnd()) {
        const QList<QByteArray> p = f.readLine().trimmed().split('\t');
        if (p.size() == 3)
            r.append({QUrl::fromPercentEncoding(p[0]), QUrl::fromPercentEncoding(p[1]),
                      QUrl::fromPercentEncoding(p[2])});
    }
    return r;
}

void ecrireVerrous(const QList<TVerrouTenu>& verrous) {
    if (fichierVerrous().isEmpty())
        return;
    QSaveFile f(fichierVerrous());
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (const TVerrouTenu& v : verrous)
        f.write(QUrl::toPercentEncoding(v.Dossier) + '\t' + QUrl::toPercentEncoding(v.Nom) + '\t' +
                QUrl::toPercentEncoding(v.Valeur) + '\n');
    f.commit();
}

void noterVerrou(const QString& nom, const QString& valeur) {
    QList<TVerrouTenu> v = lireVerrous();
    const TVerrouTenu t{NomRepertoireDossierCourant(), nom, valeur};
    if (!v.contains(t)) {
        v.append(t);
        ecrireVerrous(v);
    }
}

void oublierVerrou(const QString& nom, const QString& valeur) {
    QList<TVerrouTenu> v = lireVerrous();
    if (v.removeAll(TVerrouTenu{NomRepertoireDossierCourant(), nom, valeur}) > 0)
        ecrireVerrous(v);
}

void supprimerLigne(const QString& nom, const QString& valeur) {
    ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM SEMAPHORE WHERE SE_CODE = %1 AND SE_VAL = %2")
                              .arg(LitteralTexteSQL(nom), LitteralTexteSQL(valeur)));
}

} // namespace

TSemaphore& TSemaphore::Create() {
    static TSemaphore instance;
    return instance;
}

bool TSemaphore::ActiverSemaphore(const QString& Nom, const QString& Valeur, int Occurences, int Delai) {
    if (Delai < 0)
        throw ERangeError(QStringLiteral("Délai d'attente négatif (%1) !").arg(Delai));
    const QString sql = QStringLiteral("INSERT INTO SEMAPHORE(SE_CODE, SE_VAL) VALUES(%1, %2)")
                            .arg(LitteralTexteSQL(Nom), LitteralTexteSQL(Valeur));
    for (int i = 0; i < Occurences; ++i) {
        try {
            ExecuterSQL(kDCompta, sql, true);
            noterVerrou(Nom, Valeur);
            return true;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            QThread::msleep(static_cast<unsigned long>(Delai));
            // A row of that name is the expected refusal; anything else is logged as it is.
            bool existe = false;
            try {
                existe = CreerObjetRequete(kDCompta,
                                           QStringLiteral("SELECT SE_CODE FROM SEMAPHORE WHERE SE_CODE = ") +
                                               LitteralTexteSQL(Nom))
                             ->RecordCount() > 0;
            } catch (const std::exception&) {
            }
            EcrireLigneErreur(existe ? QStringLiteral("le semaphore \"%1\" existe déjà !").arg(Nom)
                                     : MessageException(e));
        }
    }
    return false;
}

void TSemaphore::DesactiverSemaphore(const QString& Nom, const QString& Valeur) {
    supprimerLigne(Nom, Valeur);
    oublierVerrou(Nom, Valeur);
}

void TSemaphore::ModifierSemaphore(const QString& Nom, const QString& Valeur) {
    ExecuterSQL(kDCompta, QStringLiteral("UPDATE SEMAPHORE SET SE_VAL = %1 WHERE SE_CODE = %2")
                              .arg(LitteralTexteSQL(Valeur), LitteralTexteSQL(Nom)));
    // The lock follows its new holder in this workstation's list.
    QList<TVerrouTenu> v = lireVerrous();
    bool change = false;
    for (TVerrouTenu& t : v)
        if (t.Dossier == NomRepertoireDossierCourant() && t.Nom == Nom) {
            t.Valeur = Valeur;
            change = true;
        }
    if (change)
        ecrireVerrous(v);
}

QString TSemaphore::ValeurSemaphore(const QString& Nom) {
    auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT SE_VAL FROM SEMAPHORE WHERE SE_CODE = ") +
                                             LitteralTexteSQL(Nom));
    return q && q->RecordCount() > 0 ? q->Fields(0)->AsString() : QString();
}

void TSemaphore::SupprimerSemaphoreCollaborateur() {
    const QString collaborateur = CodeCollaborateurCourant();
    if (collaborateur.isEmpty())
        return;
    const QString dossier = NomRepertoireDossierCourant();
    QList<TVerrouTenu> reste;
    for (const TVerrouTenu& t : lireVerrous()) {
        if (t.Dossier == dossier && t.Valeur == collaborateur)
            supprimerLigne(t.Nom, t.Valeur);
        else
            reste.append(t);
    }
    ecrireVerrous(reste);
}

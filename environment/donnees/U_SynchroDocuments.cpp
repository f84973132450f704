/*
 * Keeps a folder in step with a remote service by comparing MD5 lines. OuvertureDossier sets
 * Repertoire, then tacheOuverture rebuilds SLHash from the disk, sends it, deletes the files the
 * service does not know and writes those it returns. FermetureDossier lists the folder again and
 * tacheFermeture sends only the differences from SLHash. The closing therefore depends on the
 * Repertoire and SLHash that an opening left in the same object. Both tasks run inside a wait
 * window, and names coming from the service are filtered before they touch the disk.
 */
#include "environment/donnees/U_SynchroDocuments.h"

#include "data/U_AccesMoteur.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/fichiers/U_ZuvHachage.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

// Without a separator both searches give -1, so mid(0) returns the whole text; "C:\a/b.txt" gives
// "b.txt".
QString nomSeul(const QString& chemin) {
    const qsizetype i = std::max(chemin.lastIndexOf(u'/'), chemin.lastIndexOf(u'\\'));
    return chemin.mid(i + 1);
}

// The ";"-separated names the service sent that may be used in the folder; the others are logged.
QStringList nomsRecus(const QString& liste) {
    QStringList noms;
    // Empty parts are skipped, so a trailing ";" does not put a refused name in the log.
    for (const QString& nom : liste.split(u';', Qt::SkipEmptyParts)) {
        if (NomFichierSynchroValide(nom))
            noms << nom;
        else
            EcrireLigneErreur(
                QStringLiteral("Synchronisation des fichiers : nom de fichier refusé \"%1\"").arg(nom));
    }
    return noms;
}

QString lireTexteAnsi(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible de lire le fichier \"%1\" !").arg(chemin));
    const QByteArray octets = f.readAll();
    // readAll returns what it could get even when the read breaks off, so only the error state
    // tells a cut text from a complete one.
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Impossible de lire le fichier \"%1\" !").arg(chemin));
    return AnsiVersUnicode(octets);
}

void ecrireTexteAnsi(const QString& chemin, const QString& texte) {
    // A new file put in place of the name: a link of that name is replaced, never followed.
    QSaveFile f(chemin);
    // The content goes to a temporary file that takes the name only at commit; when an earlier
    // step fails, the existing file keeps its content.
    if (!f.open(QIODevice::WriteOnly) || f.write(UnicodeVersAnsi(texte)) < 0 || !f.commit())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(chemin));
}

void executerDansAttente(const QString& texte, const std::function<void(TAttente&)>& tache) {
    TAttente attente;
    attente.SetTexte(texte);
    // The handler holds the task and the window by reference, so it must not run after this
    // function returns.
    attente.SurTraitement = [&](QObject*) { tache(attente); };
    attente.Executer();
}

} // namespace

bool NomFichierSynchroValide(const QString& Nom) {
    // An accepted name is appended to Repertoire and then written or deleted: a separator or ".."
    // would make the path designate something other than an entry of that folder.
    return !Nom.isEmpty() && Nom != u"." && Nom != u".." && !Nom.contains(u'/') && !Nom.contains(u'\\') &&
           !Nom.contains(QChar(0));
}

TSynchroDocuments::TSynchroDocuments(const QStringList& Ext, TZuvDAL* MoteurWebService)
    : ExtensionsARecuperer(Ext), MoteurWS(MoteurWebService) {}

TSynchroDocuments::~TSynchroDocuments() = default;

QStringList TSynchroDocuments::ListerFichiersSynchro() const {
    QStringList fichiers;
    if (ExtensionsARecuperer.isEmpty())
        ListerFichiers(Repertoire, QStringLiteral("*.*"), fichiers);
    else
        for (const QString& ext : ExtensionsARecuperer)
            ListerFichiers(Repertoire, QStringLiteral("*.") + ext, fichiers);
    // An extension given twice lists the same path twice, hence the removal. That removal compares
    // exactly, so paths differing only by case both stay, although the sort ignores case.
    fichiers.sort(Qt::CaseInsensitive);
    fichiers.removeDuplicates();
    return fichiers;
}

int TSynchroDocuments::indexHash(const QString& chemin) const {
    // The "=" closes the path, so that looking for "/d/a.t" does not stop on the line of
    // "/d/a.txt".
    const QString prefixe = chemin + u'=';
    for (int i = 0; i < SLHash.size(); ++i)
        if (SLHash.at(i).startsWith(prefixe))
            return i;
    return -1;
}

void TSynchroDocuments::OuvertureDossier(const QString& Rep) {
    if (!MoteurWS)
        throw EGestion(QStringLiteral("Ouverture dossier: aucun moteur web service n'a été défini pour la "
                                      "synchronisation des fichiers."));
    Repertoire = CheminUnix(Rep);
    // Names are later appended directly to Repertoire, so the separator must be there before the
    // task starts.
    if (!Repertoire.endsWith(u'/'))
        Repertoire += u'/';
    executerDansAttente(QStringLiteral("Synchronisation ouverture dossier..."),
                        [this](TAttente& a) { tacheOuverture(a); });
}

void TSynchroDocuments::tacheOuverture(TAttente& attente) {
    SLHash.clear();
    QStringList tailles;
    // Both lists are filled in the same pass, so line n of the sizes and line n of SLHash describe
    // the same file.
    for (const QString& chemin : ListerFichiersSynchro()) {
        tailles << chemin + u'=' + QString::number(QFileInfo(chemin).size());
        SLHash << chemin + u'=' + MD5Fichier(chemin);
    }
    QString nonTrouves;
    const QString aRecuperer = AccesMoteur::ObtenirFichiersModifies(*MoteurWS, Repertoire, SLHash, tailles,
                                                                    ExtensionsARecuperer, nonTrouves);

    // The service holds the master copy: a file it does not know goes.
    for (const QString& nom : nomsRecus(nonTrouves)) {
        // Only a file announced in SLHash is deleted. Its line goes too, otherwise the closing
        // would find the file missing and name it for deletion.
        const int i = indexHash(Repertoire + nom);
        if (i < 0)
            continue;
        SLHash.removeAt(i);
        QFile::remove(Repertoire + nom);
    }

    attente.SetValeurMax(int(aRecuperer.count(u';')));
    int position = 0;
    for (const QString& nom : nomsRecus(aRecuperer)) {
        attente.SetTexte(QStringLiteral("Synchronisation du fichier ") + nom);
        const QString chemin = Repertoire + nom;
        ecrireTexteAnsi(chemin, AccesMoteur::RecevoirFichier(*MoteurWS, nom));
        // The MD5 is taken from the file as written, not from the received text, because the
        // closing will hash the file on disk.
        const QString ligne = chemin + u'=' + MD5Fichier(chemin);
        // Replacing an existing line keeps one line per path; a second one with the old MD5 would
        // make the closing misjudge the file.
        if (const int i = indexHash(chemin); i >= 0)
            SLHash[i] = ligne;
        else
            SLHash << ligne;
        attente.SetPosition(++position);
    }
}

void TSynchroDocuments::FermetureDossier() {
    if (!MoteurWS)
        throw EGestion(QStringLiteral("Fermeture dossier: aucun moteur web service n'a été défini pour la "
                                      "synchronisation des fichiers."));
    // Without an opening there is no folder: the listing would read the working directory.
    if (Repertoire.isEmpty())
        return;
    executerDansAttente(QStringLiteral("Synchronisation fermeture dossier..."),
                        [this](TAttente& a) { tacheFermeture(a); });
}

void TSynchroDocuments::tacheFermeture(TAttente& attente) {
    // Starts with every listed file and loses the unchanged ones. With a, b and c in SLHash, and
    // on disk a unchanged, b modified and d new, aEnvoyer ends as b and d, and suppressions as
    // "c;".
    QStringList aEnvoyer = ListerFichiersSynchro();
    QString suppressions;
    for (const QString& ligne : SLHash) {
        const qsizetype egal = ligne.indexOf(u'=');
        const QString chemin = ligne.left(egal);
        const qsizetype i = aEnvoyer.indexOf(chemin);
        if (i < 0)
            suppressions += nomSeul(chemin) + u';';
        else if (MD5Fichier(chemin) == ligne.mid(egal + 1))
            aEnvoyer.removeAt(i);
    }
    if (aEnvoyer.isEmpty()) {
        // Deletions normally travel with a file; when none is to be sent they need a call of their
        // own, with empty name and content.
        if (!suppressions.isEmpty())
            AccesMoteur::EnvoyerFichiers(*MoteurWS, Repertoire, suppressions, QString(), QString());
        return;
    }
    // Names and contents travel as a pair: a name holding "=" stays whole.
    attente.SetValeurMax(int(aEnvoyer.size()));
    int position = 0;
    for (const QString& chemin : aEnvoyer) {
        const QString nom = nomSeul(chemin);
        attente.SetTexte(QStringLiteral("Synchronisation du fichier ") + nom);
        AccesMoteur::EnvoyerFichiers(*MoteurWS, Repertoire, suppressions, nom, lireTexteAnsi(chemin));
        // The deletions go with the first file only; cleared here, they are not repeated with the
        // next ones.
        suppressions.clear();
        attente.SetPosition(++position);
    }
}

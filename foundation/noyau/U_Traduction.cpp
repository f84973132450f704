/*
 * Answers label lookups from an in-memory table keyed by context and normalised label, and
 * separately keeps one Qt translator installed on the application. The first lookup that needs the
 * table builds it from the registered provider, which is used up by that load, so registration has
 * to come before it. Later lookups only read the table until it is freed.
 */
#include "foundation/noyau/U_Traduction.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLibraryInfo>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>

namespace {

struct TDictionnaire {
    std::unique_ptr<TChargementLangages> fournisseur;
    // Key: context and normalised label; value: the row.
    std::unique_ptr<QHash<std::pair<QString, QString>, QStringList>> lignes;
};

TDictionnaire& dictionnaire() {
    static TDictionnaire d;
    return d;
}

void ChargerDictionnaire() {
    auto& d = dictionnaire();
    if (!d.fournisseur)
        throw Exception(QStringLiteral("Aucun dictionnaire de défini, traduction impossible !"));
    // The provider is dropped only after DataSet returns, so if that call throws it stays
    // registered and the next lookup tries again.
    const QList<QStringList> lignes = d.fournisseur->DataSet();
    d.fournisseur.reset();
    auto table = std::make_unique<QHash<std::pair<QString, QString>, QStringList>>();
    for (QStringList ligne : lignes) {
        // Pads short rows so that fields 0 and 1 can be read below.
        while (ligne.size() < 2)
            ligne.append(QString());
        ligne[1] = NormaliserLibelle(ligne[1]);
        const std::pair cle{ligne[0], ligne[1]};
        if (table->contains(cle)) {
            // For a duplicate key the first row wins; the later one is logged and ignored.
            EcrireLigneErreur(QStringLiteral("Erreur chargement dictionnaire (%1) : \"%2\"")
                                  .arg(ligne[0], QStringLiteral("Clé en double : ") + ligne[1]));
            continue;
        }
        table->insert(cle, ligne);
    }
    // Published only once complete, so an exception during the build never leaves a partial table
    // for TraduireLibelle.
    d.lignes = std::move(table);
}

QPointer<QTranslator>& traductionQt() {
    // The translator is a child of the application object, which may delete it first; QPointer
    // then turns null and LibererTraductionQt does nothing.
    static QPointer<QTranslator> traduction;
    return traduction;
}

} // namespace

void EnregistrerChargementLangages(std::unique_ptr<TChargementLangages> Fournisseur) {
    dictionnaire().fournisseur = std::move(Fournisseur);
}

QString NormaliserLibelle(const QString& Libelle) {
    QString t = Libelle;
    t.remove(QStringLiteral("\r\n"));
    return t.trimmed().toLower();
}

QString TraduireLibelle(const QString& Contexte, const QString& Libelle, quint8 Langue) {
    if (Langue == 0)
        return Libelle;
    if (Libelle.isEmpty())
        return {};
    if (!dictionnaire().lignes)
        ChargerDictionnaire();
    const auto it = dictionnaire().lignes->constFind({Contexte, NormaliserLibelle(Libelle.left(128))});
    if (it == dictionnaire().lignes->cend())
        return Libelle;
    // Fields 0 and 1 hold the context and label, so language 1 reads field 2 and language 3 field
    // 4. A row too short for the language falls back to the label.
    const qsizetype champ = qsizetype(Langue) + 1;
    if (champ >= it->size() || it->at(champ).isEmpty())
        return Libelle;
    return it->at(champ);
}

void LibererDictionnaire() {
    dictionnaire().fournisseur.reset();
    dictionnaire().lignes.reset();
}

QString ChargerTraductionQt(const QLocale& Langue) {
    LibererTraductionQt();
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return {};
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* traduction = new QTranslator(application);
    if (!traduction->load(Langue, QStringLiteral("qtbase"), QStringLiteral("_"), dossier) &&
        !traduction->load(QStringLiteral("qtbase_fr"), dossier)) {
        delete traduction;
        return {};
    }
    // Read before the translator may be deleted just below.
    const QString fichier = QFileInfo(traduction->filePath()).completeBaseName();
    // English has nothing to translate (Qt's texts are English): its file holds no text.
    if (traduction->isEmpty() || !QCoreApplication::installTranslator(traduction))
        delete traduction;
    else
        traductionQt() = traduction;
    return fichier;
}

void LibererTraductionQt() {
    if (QTranslator* traduction = traductionQt()) {
        QCoreApplication::removeTranslator(traduction);
        delete traduction;
    }
}

/*
 * Copies two payroll tables of a Jet base into memory datasets and saves each as a cache file. The
 * public function opens the base once and hands it to a helper, which creates the fields from the
 * table's own columns, loads the rows with one sorted query and saves them. Nothing is kept
 * between the two copies.
 */
#include "generateur/CachesRubriques.h"

#include "platform/Exception.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDir>

namespace generateur {

namespace {

// Octet widens to the 16-bit field and Compteur becomes a plain integer, so the copied numbers are
// stored as they come. A type with no case of its own becomes a float.
TFieldType typeChamp(const TColonneJet& c) {
    switch (c.type) {
    case TTypeJet::Texte:
        return ftString;
    case TTypeJet::Memo:
        return ftMemo;
    case TTypeJet::Octet:
    case TTypeJet::Entier:
        return ftSmallint;
    case TTypeJet::EntierLong:
    case TTypeJet::Compteur:
        return ftInteger;
    case TTypeJet::GrandEntier:
        return ftLargeint;
    case TTypeJet::Monnaie:
        return ftCurrency;
    case TTypeJet::DateHeure:
        return ftDateTime;
    case TTypeJet::OuiNon:
        return ftBoolean;
    case TTypeJet::Binaire:
        return ftBlob;
    default:
        return ftFloat;
    }
}

// Every column and row of the table, in the order of Tri, written with one index.
void ecrireCache(TJetStore& base, const QString& table, const QString& tri, const QString& nomIndex,
                 TIndexOptions options, const QString& fichier) {
    TMemDataSet ds;
    const QList<TColonneJet> colonnes = base.colonnes(table);
    for (const TColonneJet& c : colonnes)
        ds.CreerChamp(c.nom, typeChamp(c), c.type == TTypeJet::Texte ? c.taille : 0);
    ds.AddIndex(nomIndex, tri, options);
    ds.Open();
    QStringList noms;
    for (const TColonneJet& c : colonnes)
        noms << QStringLiteral("[%1]").arg(c.nom);
    // The columns are named in the order the fields were created, because AppendRecord fills
    // fields by position. The index syntax "RUB_CODE;LR_ORDRE" becomes "ORDER BY RUB_CODE,
    // LR_ORDRE".
    const TJetResultat r = base.requete(
        QStringLiteral("SELECT %1 FROM [%2] ORDER BY %3")
            .arg(noms.join(QStringLiteral(", ")), table, QString(tri).replace(u';', QStringLiteral(", "))));
    for (const QVariantList& ligne : r.lignes)
        ds.AppendRecord(ligne);
    ds.SetIndexName(nomIndex);
    ds.SaveToFile(fichier);
}

} // namespace

void EcrireCachesRubriques(const QString& BaseCPaieCD, const QString& Dossier) {
    if (!QDir().mkpath(Dossier))
        throw Exception(QStringLiteral("Impossible de créer le dossier \"%1\"").arg(Dossier));
    TJetStore base(BaseCPaieCD);
    ecrireCache(base, QStringLiteral("RUBRIQUE"), QStringLiteral("RUB_CODE"), QStringLiteral("PrimaryKey"),
                ixPrimary | ixUnique, Dossier + QStringLiteral("/CacheRUBRIQUE.ZUV"));
    ecrireCache(base, QStringLiteral("LIGNE_RUBRIQUE"), QStringLiteral("RUB_CODE;LR_ORDRE"),
                QStringLiteral("RUB_ORDRE"), 0, Dossier + QStringLiteral("/CacheLIGNE_RUBRIQUE.ZUV"));
}

} // namespace generateur

// Language dictionary: translations of labels by context, loaded once from the provider that the
// environment registers at start-up.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// Provider of the translation table: each row holds the context (field 0), the source label
// (field 1) and the translations, one language per field from field 2 on.
class TChargementLangages {
public:
    virtual ~TChargementLangages() = default;
    virtual QList<QStringList> DataSet() = 0;
};

// Registers the provider (the dictionary loader takes it over at its first use).
void EnregistrerChargementLangages(std::unique_ptr<TChargementLangages> Fournisseur);

// Lower case, trimmed, CR LF pairs removed.
QString NormaliserLibelle(const QString& Libelle);

// Translation of Libelle in language Langue (1 = first translation field); Libelle itself for
// language 0, for a label that is not in the dictionary and for an empty translation. The first
// call with a language loads the dictionary; without a provider it raises Exception
// "Aucun dictionnaire de défini, traduction impossible !".
QString TraduireLibelle(const QString& Contexte, const QString& Libelle, quint8 Langue);

// Frees the dictionary and any provider not yet used (end of the process, tests).
void LibererDictionnaire();

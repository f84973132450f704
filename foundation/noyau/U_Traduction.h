// Language dictionary: translations of labels by context, loaded once from the provider that the
// environment registers at start-up; and Qt's own texts in the user's language.
#pragma once
#include <QtCore/QList>
#include <QtCore/QLocale>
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

// Qt's own texts (its standard dialogs and buttons: print, file, input) in the language of
// Langue, the user's by default: Qt's translation (qtbase) for the first of its languages Qt has
// one for; French, the program's own language, when it has none (the C locale of a service, a
// language Qt does not speak). Installed on the application object in place of the previous one;
// the foundation's start-up does it for every program (English, Qt's own language, needs none).
// The name of the file loaded ("qtbase_fr"), empty when none could be (no application object,
// translations not installed).
QString ChargerTraductionQt(const QLocale& Langue = QLocale::system());
// Removes the translation ChargerTraductionQt installed (end of the process, tests).
void LibererTraductionQt();

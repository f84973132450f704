/*
 * Checks how a label is translated from a dictionary that a registered provider fills. Each row
 * gives a context, a source label and one text per language, and the lookup goes by context and
 * normalised label. The dictionary is shared by the process, so each test frees it on leaving;
 * otherwise the test without a provider would depend on the order of execution.
 */
#include "foundation/noyau/U_Traduction.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {

QStringList L(std::initializer_list<const char*> textes) {
    QStringList l;
    for (const char* t : textes)
        l.append(QString::fromUtf8(t));
    return l;
}

class Fournisseur : public TChargementLangages {
public:
    // The counter belongs to the test, which can still read it once the provider has been handed
    // over.
    explicit Fournisseur(int* appels) : appels_(appels) {}
    QList<QStringList> DataSet() override {
        ++*appels_;
        // Language n is read at index n + 1: for "Fichier", language 1 gives "File" and language 2
        // gives "Datei". The blanks, line end and capitals make the first and third rows the same
        // key.
        return {L({"Menu", "  Fichier\r\n", "File", "Datei"}), L({"Menu", "Edition", "", "Bearbeiten"}),
                L({"Menu", "FICHIER", "Doublon", "Doublon"}), L({"Autre", "Fichier", "Archive", ""})};
    }

private:
    int* appels_;
};

struct SansDictionnaire {
    ~SansDictionnaire() { LibererDictionnaire(); }
};

} // namespace

TEST(Traduction, SansFournisseurLaTraductionEstImpossible) {
    SansDictionnaire sans;
    // Language 0 is the source language: the label comes back without any dictionary.
    EXPECT_EQ(TraduireLibelle(QStringLiteral("Menu"), QStringLiteral("Fichier"), 0),
              QStringLiteral("Fichier"));
    EXPECT_EQ(TraduireLibelle(QStringLiteral("Menu"), QString(), 1), QString());
    try {
        TraduireLibelle(QStringLiteral("Menu"), QStringLiteral("Fichier"), 1);
        FAIL() << "no provider";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aucun dictionnaire de défini, traduction impossible !"));
    }
}

TEST(Traduction, RechercheParContexteEtLibelleNormalise) {
    SansDictionnaire sans;
    int appels = 0;
    EnregistrerChargementLangages(std::make_unique<Fournisseur>(&appels));
    struct Cas {
        const char* contexte;
        const char* libelle;
        quint8 langue;
        const char* attendu;
    };
    const Cas cas[] = {
        {"Menu", "Fichier", 1, "File"},
        {"Menu", " FICHIER ", 2, "Datei"}, // normalised; the duplicate row was dropped
        {"Menu", "Edition", 1, "Edition"}, // empty translation: the label itself
        {"Menu", "Edition", 2, "Bearbeiten"},
        {"Menu", "Edition", 5, "Edition"}, // no such language
        {"Autre", "Fichier", 1, "Archive"},
        {"Inconnu", "Fichier", 1, "Fichier"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TraduireLibelle(QString::fromUtf8(c.contexte), QString::fromUtf8(c.libelle), c.langue),
                  QString::fromUtf8(c.attendu))
            << c.contexte << "/" << c.libelle << "/" << int(c.langue);
    EXPECT_EQ(appels, 1) << "loaded once";
}

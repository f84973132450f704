/*
 * Checks two factories that the rest of the program relies on. The first part registers step
 * classes under a name in a registry and has it build objects from that name. The second part has
 * a form factory create dialogs into pointer variables kept by the caller, then delete them and
 * set those variables back to null. Both exist as a local object, used by most tests here, and as
 * one shared by the whole process, so tests on the shared ones must leave no form behind.
 */
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

namespace {

struct EtapeA : TExecuter {
    // One list serves all EtapeA objects, so a test that reads it has to clear it first.
    static inline QStringList journal;
    void Executer() override { journal.append(QStringLiteral("A:") + Param); }
};
struct EtapeB : TExecuter {
    void Executer() override {}
};

class FicheFabriquee : public QDialog {
public:
    explicit FicheFabriquee(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("FicheTest")); }
};

class FicheQuiEchoue : public QDialog {
public:
    // The throw comes after the QDialog base is built, so the base is destroyed on the way out and
    // no pointer ever reaches the factory.
    explicit FicheQuiEchoue(QWidget* parent) : QDialog(parent) { throw std::runtime_error("constructeur"); }
};

} // namespace

TEST(RegistreClasses, CreationParNomSansCasse) {
    TRegistreClasses<TExecuter> registre;
    EXPECT_TRUE(registre.Enregistrer<EtapeA>(QStringLiteral("TEtapeA")));
    EXPECT_TRUE(registre.Enregistrer<EtapeB>(QStringLiteral("TEtapeB")));
    // Names are compared without case, so "TETAPEA" meets the existing "TEtapeA" and is refused
    // with false.
    EXPECT_FALSE(registre.Enregistrer<EtapeB>(QStringLiteral("TETAPEA"))) << "first registration kept";
    EXPECT_EQ(registre.Noms(), QStringList({QStringLiteral("TEtapeA"), QStringLiteral("TEtapeB")}));

    auto etape = registre.Creer(QStringLiteral("tetapea"));
    ASSERT_TRUE(etape);
    // Getting an EtapeA, not an EtapeB, proves that the refused registration replaced nothing.
    EXPECT_TRUE(dynamic_cast<EtapeA*>(etape.get()));
    EXPECT_TRUE(etape->Param.isEmpty());
    EXPECT_EQ(etape->ParamObject, nullptr);
    EXPECT_EQ(registre.Creer(QStringLiteral("TInconnue")), nullptr);

    registre.Retirer(QStringLiteral("TEtapeA"));
    EXPECT_FALSE(registre.Existe(QStringLiteral("TEtapeA")));
    EXPECT_EQ(registre.Noms(), QStringList({QStringLiteral("TEtapeB")}));
}

TEST(RegistreClasses, RegistreDesEtapesDuProcessus) {
    EnregistrerClasseExecuter<EtapeA>(QStringLiteral("TEtapeProcessus"));
    auto etape = CreerExecuter(QStringLiteral("TETAPEPROCESSUS"));
    ASSERT_TRUE(etape);
    etape->Param = QStringLiteral("x");
    EtapeA::journal.clear();
    etape->Executer();
    EXPECT_EQ(EtapeA::journal, QStringList({QStringLiteral("A:x")}));
}

TEST(CreerFiches, UneSeuleFicheParVariableEtToutLibereALaFin) {
    TCreerFiches fabrique;
    QDialog* fiche = nullptr;
    QDialog* autre = nullptr;
    fabrique.CreerFiche<FicheFabriquee>(fiche);
    ASSERT_NE(fiche, nullptr);
    QDialog* premiere = fiche;
    fabrique.CreerFiche<FicheFabriquee>(fiche);
    EXPECT_EQ(fiche, premiere) << "a variable that holds a form is left alone";
    fabrique.CreerFiche<FicheFabriquee>(autre);
    EXPECT_EQ(fabrique.NombreFiches(), 2);
    // The form has no Qt parent, so no other widget deletes it and its release rests with the
    // factory.
    EXPECT_EQ(fiche->parent(), nullptr);

    // The variables going null would not prove a deletion. QPointer follows the object itself and
    // becomes null when it is destroyed.
    QPointer<QDialog> suivi1(fiche), suivi2(autre);
    fabrique.DetruireFiches();
    EXPECT_EQ(fiche, nullptr);
    EXPECT_EQ(autre, nullptr);
    EXPECT_TRUE(suivi1.isNull());
    EXPECT_TRUE(suivi2.isNull());
    EXPECT_EQ(fabrique.NombreFiches(), 0);
}

TEST(CreerFiches, FicheLibereeAilleursEtRecreee) {
    TCreerFiches fabrique;
    QDialog* fiche = nullptr;
    fabrique.CreerFiche<FicheFabriquee>(fiche);
    delete fiche;
    EXPECT_EQ(fiche, nullptr) << "the variable no longer points to the deleted form";
    fabrique.CreerFiche<FicheFabriquee>(fiche);
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(fabrique.NombreFiches(), 1) << "the variable is remembered once";
    fabrique.DetruireFiches(); // no double free (ASan)
    EXPECT_EQ(fiche, nullptr);
}

TEST(CreerFiches, ErreurDuConstructeurPropageeVariableVide) {
    TCreerFiches fabrique;
    QDialog* fiche = nullptr;
    EXPECT_THROW(fabrique.CreerFiche<FicheQuiEchoue>(fiche), std::runtime_error);
    EXPECT_EQ(fiche, nullptr);
    EXPECT_EQ(fabrique.NombreFiches(), 0);
}

TEST(CreerFiches, FabriqueDuProcessus) {
    // The shared factory keeps track of this variable after the call returns. Being static, it
    // stays valid even if the assertion below leaves the test early.
    static QDialog* fiche = nullptr;
    CreerFiche<FicheFabriquee>(fiche);
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(FabriqueFiches().NombreFiches(), 1);
    LibererFabriqueFiches();
    EXPECT_EQ(fiche, nullptr);
}

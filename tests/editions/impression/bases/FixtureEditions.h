// The editions on a generated firm "A" (tests/environment/securite/FixtureSecurite.h): commons
// open for ALICE (right "TGED"), dossier 0002 in the context with a twelve-month exercise of
// 2024, dossier parameters given by the test (Parametres), fixed text metrics (7 pixels a
// character at 10 points, in proportion to the size; lines of 13 pixels).
#pragma once
#include "tests/environment/securite/FixtureSecurite.h"

#include "editions/impression/U_MasqueDocument.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "ged/U_UtilsGed.h"
#include "platform/DateJour.h"
#include "platform/rendu/Dessin.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QHash>
#include <QtGui/QFont>

namespace test {

// Gives fixed text widths, so that line wrapping and truncation in the editions tests do not
// depend on the fonts of the machine.
class MesureProportionnelle final : public TMesureTexte {
public:
    int LargeurTexte(const QFont& Police, const QString& Texte) const override {
        // pointSize() is -1 for a font sized in pixels; such a font is measured as if it had 10
        // points, which keeps the width positive.
        const int taille = Police.pointSize() > 0 ? Police.pointSize() : 10;
        // The product is made before the division so that only the final result is cut: 5
        // characters at 9 points give 315 / 10 = 31 pixels.
        return int(Texte.size()) * taille * 7 / 10;
    }
    int HauteurTexte(const QFont&) const override { return 13; }
};

// Dossier parameters of the test.
inline QHash<QString, QVariant>& ParametresDossier() {
    // One map for the whole process, handed out by reference so that a test can insert into it;
    // SetUp and TearDown clear it to keep one test's values out of the next.
    static QHash<QString, QVariant> p;
    return p;
}
inline QVariant lireParametreDossier(const QString& colonne) {
    // value() does not insert: a column the test has not given comes back as an invalid QVariant.
    return ParametresDossier().value(colonne);
}
// Firm parameters: the edition date shown.
inline QVariant lireParametreCabinet(const QString& colonne) {
    return colonne == u"CAB_AFF_DATE_EDITION" ? QVariant(QStringLiteral("O")) : QVariant();
}

} // namespace test

class FixtureEditions : public FixtureSecurite {
protected:
    // The base fixture goes first, then each global is saved before it is replaced, and the
    // context is filled last.
    void SetUp() override {
        FixtureSecurite::SetUp();
        U_UtilsGed::OublierCachesGed();
        // The setter returns the measure it replaces, which TearDown hands back.
        mesure = DefinirMesureTexte(std::make_shared<test::MesureProportionnelle>());
        // Must be read before AppliEnCours is set to aCompta below, or TearDown would restore the
        // wrong application.
        appli = AppliEnCours;
        ParametreDossierCrochet = &test::lireParametreDossier;
        test::ParametresDossier().clear();
        test::ParametresDossier().insert(QStringLiteral("PAR_AFF_DATE_EDITION"), QStringLiteral("O"));
        ori = TableORI();
        TAttente attente;
        DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("A"), QStringLiteral("ALICE"), aCompta,
                                                  &attente);
        AppliEnCours = aCompta;
        CrochetsParametresCompta().ParametreCabinet = &test::lireParametreCabinet;
        TContexteGestion& c = ContexteGestion();
        c.Collaborateur = QStringLiteral("ALICE");
        c.EnregCabinet.CAB_RS = QStringLiteral("Lefebvre Martin et Associés SA");
        c.EnregDossier.DOS_CODE = QStringLiteral("0002");
        c.EnregDossier.DOS_RS = QStringLiteral("Boulangerie du Port");
        c.EnregDossier.DOS_TITRE.clear();
        c.EnregDossier.DOS_MORALE = true;
        // The exercise bounds are day numbers; they are the source of the 01/01/2024 and
        // 31/12/2024 expected by the document names.
        c.EnregDossier.DOS_DEB_EX0 = DateEnJour(QDate(2024, 1, 1));
        c.EnregDossier.DOS_FIN_EX0 = DateEnJour(QDate(2024, 12, 31));
    }
    // Puts the saved globals back before the base fixture closes down.
    void TearDown() override {
        TableORI() = ori;
        test::ParametresDossier().clear();
        AppliEnCours = appli;
        DefinirMesureTexte(mesure);
        U_UtilsGed::OublierCachesGed();
        FixtureSecurite::TearDown();
    }
    // A filing-plan row of a function (its label in FONCTION too).
    void plan(const QString& code, const QString& libelle, const QString& masque,
              const QString& chemin = QString()) {
        // Both rows are removed first, so a test can call this again with the same code and
        // another mask, as the loop over the masks does.
        executer(QStringLiteral("DELETE FROM PLAN_CLASSEMENT WHERE FONC_CODE = ?"), {code});
        executer(QStringLiteral("DELETE FROM FONCTION WHERE FONC_CODE = ?"), {code});
        executer(QStringLiteral("INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES (?, ?)"), {code, libelle});
        executer(
            QStringLiteral(
                "INSERT INTO PLAN_CLASSEMENT (FONC_CODE, PC_MASQUE, ARBOGED_CH, ARBOGED_ID, PC_MODE_AUTO) "
                "VALUES (?, ?, ?, 12, 0)"),
            {code, masque, chemin});
    }

    std::shared_ptr<const TMesureTexte> mesure;
    TAppli appli = 0;
    // The guards are members because gtest builds the fixture before SetUp and destroys it after
    // TearDown: they are made from the hooks as they stood before SetUp changed them.
    test::GardeCrochets<TCrochetsBasesDossier> crochetsDossier{CrochetsBasesDossier()};
    test::GardeCrochets<decltype(ParametreDossierCrochet)> crochetParametre{ParametreDossierCrochet};
    test::GardeCrochets<TCrochetsParametresCompta> parametresCompta{CrochetsParametresCompta()};
    test::GardeCrochets<TCrochetsYavClient> crochetsYav{CrochetsYavClient(), test::vides};
    std::vector<TEnregORI> ori;
};

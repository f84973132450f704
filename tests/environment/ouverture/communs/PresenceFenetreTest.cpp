// The presence row follows the active window once the commons ask for it.
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Utilisateur.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/theme/D_Theme.h"
#include "platform/DateJour.h"
#include "tests/environment/ouverture/communs/FixtureOuverture.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/GardeCrochets.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

namespace {

// Checks what the commons record and report about the person at work: the UTILISATEUR row that
// follows the active window, and the display information of the current collaborator. The tests
// call MettreAJourPresenceFenetre directly with windows that are never shown, then read the row
// back with ligne. The application in AppliEnCours decides which row is written, so it is set
// before each group of calls. The last test moves from the local collaborator table to a double of
// the central client.
class PresenceFenetre : public FixtureOuverture {
protected:
    // Returns caption, object name and busy state, in the order of the SELECT. It reads the first
    // record found, so a row for that application must exist; one row per application is enough
    // here.
    QStringList ligne(const QString& appli) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_C_COMMUN"),
            QStringLiteral("SELECT UTI_FICHE, UTI_NOM_FICHE, UTI_TRAIT_EN_COURS FROM UTILISATEUR "
                           "WHERE UTI_APPLI = '%1'")
                .arg(appli));
        return {q->Fields(0)->AsString(), q->Fields(1)->AsString(),
                q->Fields(2)->AsBoolean() ? QStringLiteral("occupé") : QStringLiteral("libre")};
    }
};

// The hook is installed only while PAR_UTILISATION is less than a day old.
TEST_F(PresenceFenetre, CrochetInstalleSelonLaDateDUtilisation) {
    TAttente attente;
    // Dates are numbers of days, so subtracting 2.0 below gives a use two days old, past the
    // one-day limit.
    const double maintenant = DateHeureEnJour(QDateTime::currentDateTime());
    // Fixed notation keeps an exponent out of the SQL text; six decimals of a day are about a
    // tenth of a second.
    executer(QStringLiteral("UPDATE PARAMETRES_APPLICATION SET PAR_UTILISATION = %1")
                 .arg(maintenant - 2.0, 0, 'f', 6));
    DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("C"), QStringLiteral("JD"), aCompta, &attente);
    EXPECT_FALSE(CrochetPresenceInstalle());
    // Releasing the module makes the next opening a fresh one, which reads the date updated just
    // below.
    LibererDataModuleBDDCommun();
    executer(
        QStringLiteral("UPDATE PARAMETRES_APPLICATION SET PAR_UTILISATION = %1").arg(maintenant, 0, 'f', 6));
    DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("C"), QStringLiteral("JD"), aCompta, &attente);
    EXPECT_TRUE(CrochetPresenceInstalle());
}

TEST_F(PresenceFenetre, LigneDuPosteSuitLaFenetreActive) {
    // Initialising is enough here: no firm is opened, and the rows are inserted directly.
    DataModuleBDDCommun().InitialiserCommun();
    // The rows carry the connection name as UTI_CODE, so they stand for the present session.
    const QString nom = TConnexionUtilisateur::NomConnexion();
    for (const char* appli : {"C", "P"})
        ExecuterSQL(
            QStringLiteral("DB_C_COMMUN"),
            QStringLiteral("INSERT INTO UTILISATEUR (UTI_CODE, UTI_APPLI, UTI_FICHE) VALUES (%1, '%2', '')")
                .arg(LitteralTexteJet(nom), QString::fromLatin1(appli)));
    QWidget fenetre;
    fenetre.setObjectName(QStringLiteral("FormSaisie"));
    fenetre.setWindowTitle(QStringLiteral("Saisie d'écritures \"rapide\""));

    // Neither accounting nor payroll, or a window without caption: nothing is written.
    AppliEnCours = aImmo;
    MettreAJourPresenceFenetre(&fenetre);
    QWidget sansTitre;
    AppliEnCours = aCompta;
    MettreAJourPresenceFenetre(&sansTitre);
    MettreAJourPresenceFenetre(nullptr);
    // One read covers the three calls above. UTI_FICHE was inserted empty and the other two
    // columns were left out of the INSERT, so they read as an empty string and false.
    EXPECT_EQ(ligne(QStringLiteral("C")), (QStringList{QString(), QString(), QStringLiteral("libre")}));

    // The caption is written as it is, quotes included.
    MettreAJourPresenceFenetre(&fenetre);
    EXPECT_EQ(ligne(QStringLiteral("C")),
              (QStringList{fenetre.windowTitle(), QStringLiteral("FormSaisie"), QStringLiteral("libre")}));
    // A wait window marks the row busy and keeps the window it came from.
    TAttente attente;
    // This window has a caption too, so it is its type, not a missing title, that keeps
    // "Patientez" out of the row.
    TFormAttente patience(&attente);
    patience.setWindowTitle(QStringLiteral("Patientez"));
    MettreAJourPresenceFenetre(&patience);
    EXPECT_EQ(ligne(QStringLiteral("C")),
              (QStringList{fenetre.windowTitle(), QStringLiteral("FormSaisie"), QStringLiteral("occupé")}));
    // Payroll alone writes the payroll row.
    AppliEnCours = aPaie;
    MettreAJourPresenceFenetre(&fenetre);
    // The payroll caption was still empty after the insert, so its presence now comes from this
    // call alone.
    EXPECT_EQ(ligne(QStringLiteral("P")).first(), fenetre.windowTitle());
}

} // namespace

namespace {

// Display information of the collaborator: initials from the label of the commons, or the
// central client's collaborator for a firm tied to it.
TEST_F(PresenceFenetre, InformationsDuCollaborateur) {
    TAttente attente;
    // The label has 54 characters. The expected text keeps the first 40, up to the "p" of
    // "principal", and adds three dots.
    LibelleEnvironnement = QStringLiteral("Configuration de production du cabinet principal Paris");
    struct Cas {
        const char* collaborateur;
        const char* nom;
        const char* prenom;
    };
    // "Jean Dupont" gives one letter per word, J and D. "Administrateur" is a single word, so its
    // first two letters become the name and the first name stays empty. An empty collaborator code
    // gives empty names without an error.
    for (const Cas& c : {Cas{"JD", "J", "D"}, Cas{"ADMIN", "Ad", ""}, Cas{"", "", ""}}) {
        SCOPED_TRACE(c.collaborateur);
        LibererDataModuleBDDCommun();
        DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("C"), QString::fromLatin1(c.collaborateur),
                                                  aCompta, &attente);
        const TZuvInfosUtilisateur i = TConnexionUtilisateur::RecupererInfosUtilisateur();
        EXPECT_EQ(i.CodeCollaborateur, QString::fromLatin1(c.collaborateur));
        EXPECT_EQ(i.Nom, QString::fromLatin1(c.nom));
        EXPECT_EQ(i.Prenom, QString::fromLatin1(c.prenom));
        EXPECT_EQ(i.LibelleConfigEnCours, QStringLiteral("Configuration de production du cabinet p..."));
    }
    DataModuleBDDCommun().ModeAccesClient = true;
    // In client access mode the name comes from the Windows user, cut to two characters, not from
    // the collaborator table.
    EXPECT_EQ(TConnexionUtilisateur::RecupererInfosUtilisateur().Nom, NomUtilisateurWindows().left(2));
    DataModuleBDDCommun().ModeAccesClient = false;

    // The code is put straight into the context without a new opening. XX has no row in
    // COLLABORATEUR, so the local lookup must fail; the same code is then found through the
    // central client.
    ContexteGestion().Collaborateur = QStringLiteral("XX");
    try {
        TConnexionUtilisateur::RecupererInfosUtilisateur();
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e),
                  QStringLiteral("Le collaborateur XX n'est pas présent dans la base !"));
    }

    // A firm tied to the central client: the collaborator as the client knows him.
    auto yav = std::make_shared<test::DoubleYavClient>();
    yav->AjouterCollaborateur(QStringLiteral("XX"), QStringLiteral("Xavier Xerxès"),
                              QStringLiteral("secret"));
    test::InstallationYavClient garde(yav);
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    // The provider hands over the password in encrypted form; it has to match the "secret"
    // registered for XX in the double.
    DefinirMotDePasseCollaborateurYav(
        [] { return CrypterMotDePasse(QStringLiteral("secret"), CleMotDePasse()); });
    test::GardeCrochets crochets(CrochetsYavClient());
    // The hook answers true for whatever firm it is given, so the lookup goes to the client
    // without depending on the CABINET row.
    crochets->CabinetLieYavClient = [](const QString&) { return true; };
    const TZuvInfosUtilisateur i = TConnexionUtilisateur::RecupererInfosUtilisateur();
    // Cleared right after the call, so that later tests do not inherit this provider.
    DefinirMotDePasseCollaborateurYav({});
    // The client's full name comes back as it is, not reduced to initials as for a local
    // collaborator.
    EXPECT_EQ(i.Nom, QStringLiteral("Xavier Xerxès"));
    EXPECT_EQ(i.CodeCollaborateur, QStringLiteral("XX"));
}

} // namespace

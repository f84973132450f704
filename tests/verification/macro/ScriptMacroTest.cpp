// The verification program run from end to end by a UI macro script, as a firm's unattended job
// runs it: a generated firm (three dossiers, 0002 exited) with its central tables on the private
// MariaDB server, the program's own start-up and firm opening on the command line, then the
// script's section of the main window. Each scenario is a script and what it must leave: the
// states of the window it asked for, the boxes, the script's report, both report files and the
// dossier bases.
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "foundation/U_Executer.h"
#include "foundation/U_LigneCommande.h"
#include "foundation/U_Test.h"
#include "foundation/U_UtilsDivers.h"
#include "foundation/U_UtilsGestionGeneral.h"
#include "generateur/GenerateurCabinet.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/Serveur.h"
#include "verification/F_Ombrisel.h"
#include "verification/U_ProgrammeOmbrisel.h"
#include "verification/U_VerificationLiensGED.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

using namespace generateur;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString enTeteAnomalies = QStringLiteral("***Liste des enregistrements en anomalie***");
const QString enTeteAVerifier = QStringLiteral("***Liste des lignes à vérifier lien GED Compta***");

TFormOmbrisel* fenetre() { return qobject_cast<TFormOmbrisel*>(FenetrePrincipale); }

// States of the window taken by the script's "EXECUTER RELEVER" lines.
QStringList& releves() {
    static QStringList r;
    return r;
}

// "EXECUTER RELEVER": the dossier range and list, the run button and the range-deletion signs.
class TReleve : public TExecuter {
public:
    void Executer() override {
        TFormOmbrisel* f = fenetre();
        QStringList codes;
        for (f->TableDossiers().First(); !f->TableDossiers().Eof(); f->TableDossiers().Next())
            codes << f->TableDossiers().FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        QString r = QStringLiteral("%1..%2 (%3) %4; %5")
                        .arg(f->EditDebut->text(), f->EditFin->text(), f->LabelNbDossier->text(), codes.join(u','),
                             f->BitBtnTraitement->text());
        if (!f->LabelSupprFourchetteDAAID->isHidden())
            r += QStringLiteral("; avertissement");
        if (f->CheckBoxDAAID->isChecked())
            r += f->CheckBoxDAAID->isEnabled() ? QStringLiteral("; DAA_ID") : QStringLiteral("; DAA_ID figé");
        releves() << r;
    }
};

// "EXECUTER CTRLF2" / "EXECUTER CTRLF5": the chord pressed as a person presses it, on the control
// that has the focus (the script's own keys carry no modifier).
template <int Touche>
class TChord : public TExecuter {
public:
    void Executer() override {
        QWidget* cible = QApplication::focusWidget();
        if (!cible)
            cible = fenetre()->DBGridDossier;
        const int touche = Touche == Qt::Key_F2 ? ToucheSuppression : Touche;
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::ControlModifier);
        QCoreApplication::sendEvent(cible, &appui);
    }
};

// A file's lines (Windows-1252, CR LF); empty when there is none.
QStringList lignesFichier(const QString& chemin) {
    if (!QFileInfo::exists(chemin))
        return {};
    QString texte = AnsiVersUnicode(test::lireFichier(chemin));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("\r\n"))) << chemin.toStdString();
    texte.chop(2);
    return texte.split(QStringLiteral("\r\n"));
}

// Every document reference of the firm's dossier bases, "<dossier> <base>.<table>.<column>=<value>",
// sorted; the numbers of those references in Numeros.
QStringList references(const TCabinetGenere& c, QList<qint64>* Numeros = nullptr) {
    QStringList r;
    for (qsizetype i = 0; i < c.codesDossiers.size(); ++i)
        for (const TColonneGeneree& col : ColonnesGenerees()) {
            TJetStore base(c.repertoiresDossiers[i] + u'/' + QLatin1String(col.base) + QStringLiteral(".MDB"));
            for (const QVariantList& l :
                 base.requete(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(col.colonne), QLatin1String(col.table))).lignes) {
                const QString v = l[0].toString();
                const qint64 n = col.numerique ? v.toLongLong() : NumeroReferenceGED(v);
                if (n <= 0)
                    continue;
                r << QStringLiteral("%1 %2.%3.%4=%5").arg(c.codesDossiers[i], QLatin1String(col.base), QLatin1String(col.table),
                                                         QLatin1String(col.colonne), v);
                if (Numeros)
                    Numeros->append(n);
            }
        }
    r.sort();
    return r;
}

// What a scenario's run leaves in the report files and the bases.
enum class TIssue {
    Rien,        // nothing ran: no report file, bases as generated
    Anomalies,   // a plain run: the planted faults reported, bases as generated
    Reparees,    // the repair: the planted faults reported and gone from the bases
    PlageVidee,  // the range deletion: every reference above the smallest one listed and gone
};

struct TScenario {
    const char* nom;
    // The window's section after its first lines; "%MIN%" stands for the firm's smallest
    // document number.
    const char* script;
    QStringList releves;
    QStringList boites;
    // The script's report between its first and last lines: "@anomalies" stands for the report
    // window's lines after a plain run, "@plage" for its lines after the range deletion.
    QStringList rapport;
    TIssue issue;
    // The central base refuses the program's system account.
    bool centraleRefusee = false;
};

std::ostream& operator<<(std::ostream& os, const TScenario& s) { return os << s.nom; }

const QString confirmationReparation =
    QStringLiteral("Attention, vous allez supprimer l'ensemble des liens GED erronés des dossiers sélectionnés !\r\n"
                   "Etes-vous sûr de vouloir continuer ?");
const QString confirmationPlage =
    QStringLiteral("Attention, vous allez supprimer toutes les références GED comprises entre %MIN% et 999999999 "
                   "(bornes exclues) des dossiers sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?");
const QString numerosIncorrects =
    QStringLiteral("Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin");
const QString listeComplete = QStringLiteral("0001..0003 (3) 0001,0002,0003; &Traitement");

const TScenario scenarios[] = {
    {"ListeSortisEtSelecteur",
     "EXECUTER RELEVER\n"
     "RadioGroupDateDeSortie INDEX 0\n"
     "EXECUTER RELEVER\n"
     "RadioGroupDateDeSortie INDEX 1\n"
     "TXPBitBtnDebut CLIQUER\n"
     "#FORMCHOIXENREG\n"
     "EditIdent SAISIR 0002\n"
     "BitBtnOK CLIQUER\n"
     "EXECUTER RELEVER\n",
     {listeComplete, QStringLiteral("0001..0003 (2) 0001,0003; &Traitement"),
      QStringLiteral("0002..0003 (2) 0002,0003; &Traitement")},
     {},
     {},
     TIssue::Rien},
    {"FourchettesRefusees",
     "EditDebut SAISIR 0003\n"
     "EditFin SAISIR 0001\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebut SAISIR 0001\n"
     "EditFin SAISIR 0003\n"
     "CheckBoxDAAID CLIQUER VRAI\n"
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 0\n"
     "EditFinDAAID SAISIR 100\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 200\n"
     "BitBtnTraitement CLIQUER\n"
     "EditDebutDAAID SAISIR 12a\n"
     "BitBtnTraitement CLIQUER\n",
     {listeComplete + QStringLiteral("; DAA_ID")},
     {QStringLiteral("Le dossier de fin est supérieur au dossier de début"), numerosIncorrects, numerosIncorrects,
      numerosIncorrects, QStringLiteral("'12A' n'est pas une valeur entière correcte")},
     {QStringLiteral("Le dossier de fin est supérieur au dossier de début"), numerosIncorrects, numerosIncorrects,
      numerosIncorrects, QStringLiteral("'12A' n'est pas une valeur entière correcte")},
     TIssue::Rien},
    {"TraitementSimple", "BitBtnTraitement CLIQUER\n", {}, {}, {QStringLiteral("@anomalies")}, TIssue::Anomalies},
    // "Non", then a script that does not answer: the safe answer, nothing runs.
    {"ReparationRefusee",
     "EXECUTER CTRLF2\n"
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n"
     "BitBtnTraitement CLIQUER\n",
     {QStringLiteral("0001..0003 (3) 0001,0002,0003; Suppression")},
     {confirmationReparation, confirmationReparation},
     {},
     TIssue::Rien},
    {"ReparationAcceptee",
     "EXECUTER CTRLF2\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationReparation},
     {QStringLiteral("@anomalies")},
     TIssue::Reparees},
    {"SuppressionPlageRefusee",
     "EXECUTER CTRLF5\n"
     "EXECUTER RELEVER\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n",
     {QStringLiteral("0001..0003 (3) 0001,0002,0003; Suppression; avertissement; DAA_ID figé")},
     {confirmationPlage},
     {},
     TIssue::Rien},
    // A range the run refuses is not offered for confirmation.
    {"SuppressionPlageInvalide",
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR 200\n"
     "EditFinDAAID SAISIR 100\n"
     "BitBtnTraitement CLIQUER\n",
     {},
     {numerosIncorrects},
     {numerosIncorrects},
     TIssue::Rien},
    {"SuppressionPlageAcceptee",
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationPlage},
     {QStringLiteral("@plage")},
     TIssue::PlageVidee},
    // Both chords armed: the range deletion runs (and no repair of faulty links), so the only
    // question names the range; "Non" runs nothing.
    {"DeuxModesRefuses",
     "EXECUTER CTRLF2\n"
     "EXECUTER CTRLF5\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION NON\n",
     {},
     {confirmationPlage},
     {},
     TIssue::Rien},
    {"DeuxModesAcceptes",
     "EXECUTER CTRLF5\n"
     "EXECUTER CTRLF2\n"
     "EditDebutDAAID SAISIR %MIN%\n"
     "EditFinDAAID SAISIR 999999999\n"
     "BitBtnTraitement CLIQUER\n"
     "CONFIRMATION OUI\n",
     {},
     {confirmationPlage},
     {QStringLiteral("@plage")},
     TIssue::PlageVidee},
    // The central base's refusal is told at start-up; the window stays, a run is refused.
    {"BaseCentraleInjoignable",
     "EXECUTER RELEVER\n"
     "BitBtnTraitement CLIQUER\n",
     {listeComplete},
     {QStringLiteral("@refus"), QStringLiteral("La base YAV n'a pas pu être lue : la vérification des liens GED est impossible !")},
     // the report starts with the script's replay, after the start-up's box
     {QStringLiteral("La base YAV n'a pas pu être lue : la vérification des liens GED est impossible !")},
     TIssue::Rien,
     true},
};

// What a run of the program leaves in the process, undone for the next test.
void oublierProgramme() {
    ViderReglagesEnvironnement();
    CrochetsOuvrirCabinet() = {};
    ContexteGestion() = {};
    AppliEnCours = 0;
    CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
    AnnulerFinApplication();
}

class ProgrammeParScript : public ::testing::TestWithParam<TScenario> {
protected:
    static void SetUpTestSuite() {
        EnregistrerClasseExecuter<TReleve>(QStringLiteral("RELEVER"));
        EnregistrerClasseExecuter<TChord<Qt::Key_F2>>(QStringLiteral("CTRLF2"));
        EnregistrerClasseExecuter<TChord<Qt::Key_F5>>(QStringLiteral("CTRLF5"));
    }
    static void TearDownTestSuite() {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        if (!s.disponible())
            return;
        try {
            TZuvDataBase admin;
            admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                              s.motDePasse, QStringLiteral("mysql.MDB"), QString(), s.utilisateur);
            admin.Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    static QString schema() { return QStringLiteral("test_macro_%1").arg(QCoreApplication::applicationPid()); }

    void SetUp() override {
        EXIGER_SERVEUR_MARIADB();
        serveur = test::serveurMariaDB();
        TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.referencesParColonne = 1;
        options.serveurCentral = TConnexionMariaDB{serveur.socket, serveur.hote, serveur.utilisateur, serveur.motDePasse,
                                                   serveur.port};
        options.schemaCentral = schema();
        cabinet = GenererCabinet(options);
        TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
            .executer(QStringLiteral("UPDATE DOSSIER SET DOS_DAT_SORTIE = #12/31/2024# WHERE DOS_CODE = \"0002\""));
        releves().clear();
    }
    void TearDown() override { oublierProgramme(); }

    // Runs the program with the script; the script's printed reports are kept.
    void executer(const QString& section, bool centraleRefusee) {
        const QString script = QStringLiteral("#FORMOMBRISEL\nTIMER 0\nDEBUT Scénario\n") + section +
                               QStringLiteral("XPBitBtnFermer CLIQUER\nFINCR Fin\n");
        const QStringList arguments = {QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration,
                                       QStringLiteral("/CABINET=") + cabinet.codeCabinet,
                                       QStringLiteral("/UTIL=ADMIN"),
                                       QStringLiteral("/MDPC=ADMIN"),
                                       QStringLiteral("/UTIL_SQL=") + serveur.utilisateur,
                                       QStringLiteral("/MDPC_SQL=") + (centraleRefusee ? QStringLiteral("faux") : serveur.motDePasse),
                                       QStringLiteral("/MACRO=") + dossier.ecrire(QStringLiteral("script.mac"), script.toUtf8())};
        const TImprimeurTexte precedent =
            DefinirImprimeurTexte([this](const TTexteAImprimer& t) { comptesRendus.append(t.Donnees); });
        test::GardeFouFenetres gardeFou;
        EXPECT_EQ(ExecuterProgrammeOmbrisel(arguments), 0);
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer";
        DefinirImprimeurTexte(precedent);
    }

    test::DossierTemporaire dossier;
    test::ServeurMariaDB serveur;
    TCabinetGenere cabinet;
    QList<QStringList> comptesRendus;
};

TEST_P(ProgrammeParScript, Scenario) {
    const TScenario& s = GetParam();
    QList<qint64> numeros;
    const QStringList avant = references(cabinet, &numeros);
    ASSERT_FALSE(numeros.isEmpty());
    const QString min = QString::number(*std::min_element(numeros.begin(), numeros.end()));
    auto remplacer = [&](QString t) { return t.replace(QStringLiteral("%MIN%"), min); };

    TInterceptionMessages boites;
    executer(remplacer(QString::fromUtf8(s.script)), s.centraleRefusee);

    // "@refus": the server's refusal of the account, as the connection reports it.
    const QString refus = QStringLiteral("Access denied for user '%1'").arg(serveur.utilisateur);
    auto texteAttendu = [&](const QString& attendu, const QString& recu) {
        return attendu == u"@refus" && recu.contains(refus) ? recu : remplacer(attendu);
    };
    // The start-up's warning about the machine's date format depends on the machine's locale.
    QStringList textes = boites.Textes();
    textes.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("ATTENTION : le format de date courte")); });
    QStringList attendues;
    for (qsizetype i = 0; i < s.boites.size(); ++i)
        attendues << texteAttendu(s.boites[i], textes.value(i));
    EXPECT_EQ(textes, attendues);
    EXPECT_EQ(releves(), s.releves);

    // The files and the bases the run leaves.
    const QStringList fichier1 = lignesFichier(cabinet.repTemporaire + QStringLiteral("/Vérification lien GED COMPTA.txt"));
    const QStringList fichier2 = lignesFichier(cabinet.repTemporaire + QStringLiteral("/Ligne à vérifier lien GED Compta.txt"));
    QStringList anomalies;
    for (const TReferenceFautive& f : cabinet.anomalies) {
        const auto colonne = std::find_if(ColonnesReference.begin(), ColonnesReference.end(),
                                          [&](const TColonneReference& r) { return f.table == QLatin1String(r.table); });
        ASSERT_NE(colonne, ColonnesReference.end());
        const TLigneReference l = LigneReference(*colonne, f.dossier, f.valeur, f.compagnon);
        anomalies << (f.autreDossier.isEmpty() ? LigneNonReferencee(l) : LigneAutreDossier(l, f.autreDossier));
    }
    anomalies.prepend(enTeteAnomalies);
    anomalies << QStringLiteral("***%1 Enregistrement trouvés***").arg(cabinet.anomalies.size());
    QStringList apresAttendu = avant;
    QStringList aVerifier; // the lines to verify the report window shows
    switch (s.issue) {
    case TIssue::Rien:
        EXPECT_TRUE(fichier1.isEmpty());
        EXPECT_TRUE(fichier2.isEmpty());
        break;
    case TIssue::Anomalies:
    case TIssue::Reparees:
        EXPECT_EQ(fichier1, anomalies);
        EXPECT_EQ(fichier2, (QStringList{enTeteAVerifier, QStringLiteral("***0 Lignes à vérifier lien GED Compta***")}));
        if (s.issue == TIssue::Reparees) {
            for (const TReferenceFautive& f : cabinet.anomalies)
                EXPECT_EQ(apresAttendu.removeAll(QStringLiteral("%1 %2.%3.%4=%5").arg(f.dossier, f.base, f.table, f.colonne, f.valeur)), 1)
                    << f.valeur.toStdString();
        }
        break;
    case TIssue::PlageVidee: {
        apresAttendu.clear();
        for (const QString& r : avant)
            if (r.endsWith(u'=' + min) || r.endsWith(QStringLiteral("=GED;") + min))
                apresAttendu << r;
        const qsizetype n = avant.size() - apresAttendu.size();
        ASSERT_GT(n, 0);
        EXPECT_EQ(fichier1, (QStringList{enTeteAnomalies, QStringLiteral("***0 Enregistrement trouvés***")}));
        ASSERT_EQ(fichier2.size(), n + 2);
        EXPECT_EQ(fichier2.first(), enTeteAVerifier);
        EXPECT_EQ(fichier2.last(), QStringLiteral("***%1 Lignes à vérifier lien GED Compta***").arg(n));
        for (qsizetype i = 1; i <= n; ++i)
            EXPECT_TRUE(fichier2[i].endsWith(QStringLiteral(" est à vérifier dans la base YAV"))) << fichier2[i].toStdString();
        aVerifier = QStringList{QStringLiteral(" "), QStringLiteral("***Liste des Lignes à vérifier lien GED Compta***")} +
                    fichier2.mid(1);
        break;
    }
    }
    EXPECT_EQ(references(cabinet), apresAttendu);

    // The script's report: its first and last lines around the boxes with only OK and the report
    // window's lines.
    QStringList rapport = {QStringLiteral("Scénario")};
    for (const QString& l : s.rapport) {
        if (l == u"@anomalies")
            rapport << anomalies;
        else if (l == u"@plage")
            rapport << enTeteAnomalies << QStringLiteral("***0 Enregistrement trouvés***") << aVerifier;
        else
            rapport << l;
    }
    rapport << QStringLiteral("FIN"); // a "FINCR" line is upper-cased whole
    ASSERT_EQ(comptesRendus.size(), 1);
    EXPECT_EQ(comptesRendus[0], rapport);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProgrammeParScript, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<TScenario>& i) { return std::string(i.param.nom); });

// Start-up failures of an unattended run: the message reaches the error log with the name of the
// file at fault, the box is shown as before and the program ends with a non-zero status.
class DemarrageEchoue : public ::testing::Test {
protected:
    void SetUp() override {
        TOptionsCabinet options;
        options.racine = dossier.fichier(QStringLiteral("cabinet"));
        options.nbDossiers = 1;
        options.referencesParColonne = 1;
        cabinet = GenererCabinet(options);
    }
    void TearDown() override { oublierProgramme(); }
    static void ecrireAuHasard(const QString& chemin) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray octets;
        quint32 x = 12345;
        for (int i = 0; i < 4000; ++i) {
            x = x * 1103515245u + 12345u;
            octets.append(char(x >> 24));
        }
        f.write(octets);
    }

    test::DossierTemporaire dossier;
    TCabinetGenere cabinet;
};

TEST_F(DemarrageEchoue, FichierFautifNommeDansLeJournal) {
    struct Cas {
        const char* nom;
        QString fichier; // the file filled with random bytes, named by the message
    };
    const Cas cas[] = {
        {"fichier d'environnement", cabinet.fichierConfiguration},
        {"fichier de structure des communs", cabinet.repBase + QStringLiteral("/DB_C_COMMUN.STRUCT")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QByteArray sain = test::lireFichier(c.fichier);
        ecrireAuHasard(c.fichier);
        TInterceptionMessages boites;
        test::GardeFouFenetres gardeFou;
        const int statut = ExecuterProgrammeOmbrisel({QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration,
                                                      QStringLiteral("/CABINET=") + cabinet.codeCabinet,
                                                      QStringLiteral("/UTIL=ADMIN"), QStringLiteral("/MDPC=ADMIN")});
        EXPECT_NE(statut, 0);
        EXPECT_FALSE(gardeFou.Declenche());
        const QString journal = AnsiVersUnicode(test::lireFichier(
            RepertoireTemporairePrive() + QStringLiteral("/erreurs_%1.rpt").arg(NomProgramme().toLower())));
        const QString nomFichier = QFileInfo(c.fichier).fileName();
        EXPECT_TRUE(journal.contains(nomFichier)) << journal.toStdString();
        QStringList textes = boites.Textes();
        textes.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("ATTENTION : le format de date courte")); });
        ASSERT_EQ(textes.size(), 1) << textes.join(u'\n').toStdString();
        EXPECT_TRUE(textes.first().contains(nomFichier)) << textes.first().toStdString();

        QFile f(c.fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sain);
        f.close();
        oublierProgramme();
    }
}

} // namespace

/*
 * Offers a collaborator the firms open to him and turns the chosen entry into a firm code accepted
 * by the central client. SelectionnerCabinetViaYav drives the sequence: it sets the collaborator
 * on the form, Executer fills the combo box, GetCabinet maps the choice to a firm, and the
 * password is then checked for that firm. Entries are plain text made of code, space and name, and
 * the code is read back from that text. The list and the mapping each make their own connection
 * through connecterYav, which relies on the password that RemplirListe has unscrambled.
 */
#include "environment/ouverture/F_SelectionCabinet.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_FenetresCabinet.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Plateforme.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QShowEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

bool modulePaie() {
    return NomProgramme() == QStringLiteral("joxpaie");
}

// The firm code of the running module in a company's environment.
QString cabinetDeLEnvironnement(const TZuvEnvironnement& e) {
    return modulePaie() ? e.CodeCabPaie : e.CodeCabCompta;
}

// The dossier-independent profile of a collaborator per firm code (upper case).
QHash<QString, QString> profilsCollaborateur(const QString& collaborateur) {
    QHash<QString, QString> profils;
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(
        kCCommun,
        QStringLiteral("SELECT CAB_CODE, SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE (COL_CODE = %1) "
                       "AND ((DOS_CODE = \"\") OR (DOS_CODE Is Null))")
            .arg(LitteralTexteJet(collaborateur)));
    // A query that did not open gives an empty map, which RemplirListe treats as no rights on any
    // firm.
    if (!q->Active())
        return profils;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString cabinet = q->FieldByName(QStringLiteral("CAB_CODE"))->AsString().toUpper();
        // The first row read for a firm wins; later rows for the same code, whatever their case,
        // are ignored.
        if (!profils.contains(cabinet))
            profils.insert(cabinet, q->FieldByName(QStringLiteral("SECU_CODE"))->AsString());
    }
    return profils;
}

// The parameter is added and both folders are emptied before the commons are connected again, so
// that the reconnection does not start from the previous configuration's folders. Number 3 gives
// the parameter "/CONFIG:3".
void basculerConfiguration(const QString& numero) {
    AjouterParametre(QStringLiteral("/CONFIG:") + numero);
    RepCommun.clear();
    RepCompta.clear();
    if (const auto& f = CrochetsSelectionCabinet().ReconnecterCommuns)
        f();
    else
        ModuleCommuns().InitialiserCommun();
}

} // namespace

TCrochetsSelectionCabinet& CrochetsSelectionCabinet() {
    static TCrochetsSelectionCabinet c;
    return c;
}

TFormSelectionCabinet::TFormSelectionCabinet(QWidget* Owner) : TFicheBDD(Owner) {
    PreparerFenetreConnexion(this, QStringLiteral("FormSelectionCabinet"), QStringLiteral("Choix cabinet"));

    LabelCabinet = new QLabel(QStringLiteral("Cabinet"), this);
    LabelCabinet->setObjectName(QStringLiteral("LabelCabinet"));
    ComboBoxCabinet = new QComboBox(this);
    ComboBoxCabinet->setObjectName(QStringLiteral("ComboBoxCabinet"));
    ComboBoxCabinet->setFixedWidth(434);

    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelCabinet);
    l->addWidget(ComboBoxCabinet);
    AjouterBoutonsOkAnnuler(this, l, BitBtnOk, BitBtnAnnuler);
    resize(448, 102);

    // The table is only described here; RemplirListe and GetCabinet open it themselves if it is
    // still closed.
    TableCABINET = new TZuvTable(this);
    TableCABINET->setObjectName(QStringLiteral("TableCABINET"));
    TableCABINET->SetDatabaseName(kCCommun);
    TableCABINET->SetTableName(QStringLiteral("CABINET"));
    Cataloguer();

    connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormSelectionCabinet::~TFormSelectionCabinet() = default;

void TFormSelectionCabinet::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not repeat the set-up.
    if (e->spontaneous())
        return;
    AmenerAuPremierPlan(this);
    AppliquerTitreVersion(this);
    // Executer fills the list before showing the window, so this serves a window shown directly.
    if (!listeRemplie_)
        RemplirListe();
}

// Gives a logged-in connection owned by the caller, or nullptr when the client cannot be created,
// its database cannot be reached or the login is refused. A creation error is written to the error
// log. MotDePasseYAV must already be set.
std::unique_ptr<TIConnexion> TFormSelectionCabinet::connecterYav() {
    std::unique_ptr<TIConnexion> connexion;
    try {
        connexion = CreerDialogueYavClient<TIConnexion>(true);
    } catch (const std::exception& e) {
        EcrireLigneErreur(MessageException(e));
        return nullptr;
    }
    if (!connexion || !connexion->MySqlAccessible() ||
        !connexion->Connecter(CodeCollaborateurCourant(), MotDePasseYAV, YavClientSQLServeur,
                              YavClientSqlBase))
        return nullptr;
    return connexion;
}

void TFormSelectionCabinet::RemplirListe() {
    // Set before the work starts, so that showEvent does not fill the list again even when nothing
    // could be offered.
    listeRemplie_ = true;
    ComboBoxCabinet->clear();
    // Has to come before connecterYav, which logs in with this password.
    MotDePasseYAV = DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse());
    if (!TableCABINET->Active())
        TableCABINET->Open();
    if (std::unique_ptr<TIConnexion> connexion = connecterYav()) {
        const QHash<QString, QString> profils = profilsCollaborateur(FCodeCol);
        // A firm with no profile row is refused just like one whose profile is "RIEN" in any case.
        // The code is upper-cased because the keys of the map are.
        auto autorise = [&](const QString& cabinet) {
            const auto p = profils.constFind(cabinet.toUpper());
            return p != profils.constEnd() && p->compare(QStringLiteral("RIEN"), Qt::CaseInsensitive) != 0;
        };
        QSet<QString> dejaProposes;
        const int nb = connexion->RecupererListeSocietesProduction(modulePaie() ? 2 : 1);
        for (int i = 0; i < nb; ++i) {
            const TZuvSociete societe = connexion->RecupererSocieteProduction(i);
            if (societe.Code.isEmpty() || !autorise(societe.Code))
                continue;
            ComboBoxCabinet->addItem(societe.Code + u' ' + societe.Nom);
            // The firm behind each offered company is remembered so that the second loop does not
            // offer it again. If company S1 maps to firm "Cab1", "CAB1" is stored and the commons
            // row "cab1" is skipped. A company without a firm code adds nothing to the set.
            const QString cabinet =
                cabinetDeLEnvironnement(connexion->RecupererEnvironnementParSociete(societe.Code));
            if (!cabinet.isEmpty())
                dejaProposes.insert(cabinet.toUpper());
        }
        for (TableCABINET->First(); !TableCABINET->Eof(); TableCABINET->Next()) {
            const QString code = TableCABINET->FieldByName(QStringLiteral("CAB_CODE"))->AsString();
            if (!dejaProposes.contains(code.toUpper()) && autorise(code))
                ComboBoxCabinet->addItem(code + u' ' +
                                         TableCABINET->FieldByName(QStringLiteral("CAB_RS"))->AsString());
        }
        TableCABINET->First();
    }
    SelectionnerParCodeDeLItem(ComboBoxCabinet, LireDernierChoix(QStringLiteral("CabCode")));
    // An empty list cannot be validated, only cancelled.
    BitBtnOk->setEnabled(ComboBoxCabinet->count() > 0);
}

QString TFormSelectionCabinet::GetCabinet() {
    // Only a firm the list offered: the rights filter is never bypassed.
    if (ComboBoxCabinet->currentIndex() < 0)
        return QString();
    const QString code = CodeDeLItem(ComboBoxCabinet->currentText());
    if (!TableCABINET->Active())
        TableCABINET->Open();
    // A firm marked "O" in the commons is already a usable code and is returned without any
    // connection. Any other code, found or not, is looked up as a company.
    if (TableCABINET->Locate(QStringLiteral("CAB_CODE"), code, loCaseInsensitive) &&
        TableCABINET->FieldByName(QStringLiteral("CAB_YAV_CLIENT"))->AsString() == QStringLiteral("O"))
        return code;
    std::unique_ptr<TIConnexion> connexion = connecterYav();
    if (!connexion)
        return QString();
    const TZuvEnvironnement environnement = connexion->RecupererEnvironnementParSociete(code);
    const QString cabinet = cabinetDeLEnvironnement(environnement);
    // A company whose environment names no firm for the running module keeps its own code, and the
    // configuration is left alone.
    if (cabinet.isEmpty())
        return code;
    // A configuration forced on the command line wins over the one of the environment. A
    // difference between them is only reported, and only in development mode.
    if (!ParametrePresent(QStringLiteral("/CONFIG:"))) {
        basculerConfiguration(environnement.Numero);
    } else {
        const QString force = ValeurParametre(QStringLiteral("/CONFIG:"), u':', u' ');
        if (force != environnement.Numero && EstEnModeDeveloppement())
            MessageDlg(QStringLiteral("Attention la configuration forcée : %1 est différente de celle de "
                                      "l'environnement Yav : %2")
                           .arg(force, environnement.Numero),
                       mtWarning, mbOK, 0);
    }
    return cabinet;
}

int TFormSelectionCabinet::Executer() {
    OuvrirTables();
    RemplirListe();
    // Both counts are needed: a single firm in the commons may be refused by the rights filter, or
    // stand beside companies of the central database. This shortcut does not pass through
    // BitBtnOkClick, so the last choice is not rewritten.
    if (TableCABINET->RecordCount() == 1 && ComboBoxCabinet->count() == 1)
        return mrOk;
    return exec();
}

void TFormSelectionCabinet::BitBtnOkClick() {
    // The code stored is the one of the list entry, not the firm it maps to, because RemplirListe
    // looks for it among the entries next time.
    EcrireDernierChoix(QStringLiteral("CabCode"), CodeDeLItem(ComboBoxCabinet->currentText()));
    done(mrOk);
}

bool SelectionnerCabinetViaYav(const QString& Collaborateur, QString& CodeCabinet) {
    CodeCabinet.clear();
    TFormSelectionCabinet f;
    // Must precede Executer, which filters the list on this collaborator.
    f.FCodeCol = Collaborateur;
    if (f.Executer() != mrOk)
        return false;
    CodeCabinet = f.GetCabinet();
    if (CodeCabinet.isEmpty())
        return false;
    QString crypte = ValeurParametre(QStringLiteral("/PASSCRYPTE="));
    if (crypte.isEmpty())
        crypte = ValeurParametre(QStringLiteral("/MDPC="));
    bool accepte = false;
    try {
        accepte = AuthentifierCollaborateurViaYav(Collaborateur, DecrypterMotDePasse(crypte, CleMotDePasse()),
                                                  CodeCabinet);
    } catch (const EConnexionYav&) {
        accepte = false;
    }
    if (!accepte) {
        _MessageDlg(QStringLiteral("Mot de passe incorrect ou l'utilisateur n'existe pas dans YavClient !"),
                    mtWarning, mbOK, 0);
        // The code was filled in before the check, so it is emptied again to keep a false result
        // paired with an empty code.
        CodeCabinet.clear();
        return false;
    }
    return true;
}

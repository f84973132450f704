/*
 * Asks which firm and which collaborator are starting the program and checks the collaborator's
 * password. ChoisirCabinetEtCollaborateur runs the window through Executer, which opens the tables
 * of the commons and may settle the choice without showing anything. When shown, FormShow fills
 * the firm list, and each choice of a firm reloads its collaborators through
 * ComboBoxCabinetChange. BitBtnOkClick asks the central client first for a linked firm and falls
 * back on the commons if the client cannot be reached. The accepted choice is stored and proposed
 * again the next time.
 */
#include "environment/ouverture/F_OuvrirCabinet.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "environment/ouverture/U_FenetresCabinet.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_Test.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Only prepares a table of the commons: it is still closed on return. The owner given here deletes
// it along with the window.
TZuvTable* tableCommun(QObject* owner, const QString& nom, const QString& table) {
    auto* t = new TZuvTable(owner);
    t->setObjectName(nom);
    t->SetDatabaseName(kCCommun);
    t->SetTableName(table);
    return t;
}

} // namespace

TFormOuvrirCabinet::TFormOuvrirCabinet(QWidget* Owner) : TFicheBDD(Owner) {
    PreparerFenetreConnexion(this, QStringLiteral("FormOuvrirCabinet"),
                             QStringLiteral("Choix cabinet et utilisateur"));

    ImageHaut = new QLabel(this);
    ImageHaut->setObjectName(QStringLiteral("ImageHaut"));
    ImageHaut->setFixedHeight(60);
    ImageHaut->setAutoFillBackground(true);
    QPalette p = ImageHaut->palette();
    p.setColor(QPalette::Window, QColor(0x1F, 0x4E, 0x79));
    ImageHaut->setPalette(p);

    auto label = [this](const char* nom, const char* texte) {
        auto* l = new QLabel(QString::fromUtf8(texte), this);
        l->setObjectName(QString::fromLatin1(nom));
        return l;
    };
    Label1 = label("Label1", "Cabinet");
    Label2 = label("Label2", "Code collaborateur");
    Label3 = label("Label3", "Mot de passe");
    ComboBoxCabinet = new QComboBox(this);
    ComboBoxCabinet->setObjectName(QStringLiteral("ComboBoxCabinet"));
    ComboBoxCabinet->setFixedWidth(434);
    ComboBoxCollaborateur = new QComboBox(this);
    ComboBoxCollaborateur->setObjectName(QStringLiteral("ComboBoxCollaborateur"));
    ComboBoxCollaborateur->setFixedWidth(289);
    // The password keeps the case it is typed in.
    EditMDP = new QLineEdit(this);
    EditMDP->setObjectName(QStringLiteral("EditMDP"));
    EditMDP->setEchoMode(QLineEdit::Password);
    EditMDP->setMaxLength(20);

    auto* grille = new QGridLayout;
    grille->addWidget(Label1, 0, 0);
    grille->addWidget(ComboBoxCabinet, 1, 0, 1, 2);
    grille->addWidget(Label2, 2, 0);
    grille->addWidget(ComboBoxCollaborateur, 3, 0);
    grille->addWidget(Label3, 4, 0);
    grille->addWidget(EditMDP, 5, 0);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ImageHaut);
    l->addLayout(grille);
    AjouterBoutonsOkAnnuler(this, l, BitBtnOk, BitBtnAnnuler);
    resize(448, 244);

    TableCABINET = tableCommun(this, QStringLiteral("TableCABINET"), QStringLiteral("CABINET"));
    TableCOLLABORATEUR =
        tableCommun(this, QStringLiteral("TableCOLLABORATEUR"), QStringLiteral("COLLABORATEUR"));
    Cataloguer();

    // activated is emitted for a choice made by the user, not for a change made by code, so
    // FormShow has to call ComboBoxCabinetChange itself.
    connect(ComboBoxCabinet, &QComboBox::activated, this, [this] { ComboBoxCabinetChange(); });
    connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormOuvrirCabinet::~TFormOuvrirCabinet() = default;

void TFormOuvrirCabinet::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // Restoring a minimized window also sends a show event, a spontaneous one; running FormShow
    // then would lose the selection and reset the count of refusals.
    if (!e->spontaneous())
        FormShow();
}

void TFormOuvrirCabinet::FormShow() {
    AmenerAuPremierPlan(this);
    AppliquerTitreVersion(this);
    ComboBoxCabinet->clear();
    // Executer has normally opened the table already; this covers a window shown by another way.
    if (!TableCABINET->Active())
        TableCABINET->Open();
    TableCABINET->First();
    while (!TableCABINET->Eof()) {
        // The code comes first, followed by a blank, because the code is later cut out of the
        // item's text.
        ComboBoxCabinet->addItem(TableCABINET->FieldByName(QStringLiteral("CAB_CODE"))->AsString() + u' ' +
                                 TableCABINET->FieldByName(QStringLiteral("CAB_RS"))->AsString());
        TableCABINET->Next();
    }
    // The loop ends past the last row. Going back to the first gives GetCabinet a current row to
    // read when the list has no selection.
    TableCABINET->First();
    // The order matters: the firm is restored first, then its collaborators are loaded, and only
    // then can the last collaborator be found in the list.
    SelectionnerParCodeDeLItem(ComboBoxCabinet, LireDernierChoix(QStringLiteral("CabCode")));
    ComboBoxCabinetChange();
    SelectionnerParCodeDeLItem(ComboBoxCollaborateur, LireDernierChoix(QStringLiteral("ColCode")));
    NbEssais = 0;
    ComboBoxCollaborateur->setFocus();
}

// Lists the profiles that are not tied to a dossier (DOS_CODE empty or null), that belong to the
// selected firm or to "*", meaning all firms, and that have a SECU_CODE. The firm code is put in
// through LitteralTexteJet, since it goes into the text of the statement. If the query is not
// active the list stays empty.
void TFormOuvrirCabinet::ComboBoxCabinetChange() {
    ComboBoxCollaborateur->clear();
    const QString sql =
        QStringLiteral(
            "SELECT DOSSIER_COLLABORATEUR_SECURITE.COL_CODE, COLLABORATEUR.COL_LIB FROM COLLABORATEUR "
            "INNER JOIN DOSSIER_COLLABORATEUR_SECURITE ON COLLABORATEUR.COL_CODE = "
            "DOSSIER_COLLABORATEUR_SECURITE.COL_CODE WHERE ((DOS_CODE = \"\") OR (DOS_CODE Is Null)) AND "
            "((DOSSIER_COLLABORATEUR_SECURITE.CAB_CODE = %1) OR "
            "(DOSSIER_COLLABORATEUR_SECURITE.CAB_CODE=\"*\")) AND (SECU_CODE <> \"\") "
            "ORDER BY DOSSIER_COLLABORATEUR_SECURITE.COL_CODE")
            .arg(LitteralTexteJet(GetCabinet()));
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(kCCommun, sql);
    if (q->Active()) {
        q->First();
        while (!q->Eof()) {
            ComboBoxCollaborateur->addItem(q->FieldByName(QStringLiteral("COL_CODE"))->AsString() + u' ' +
                                           q->FieldByName(QStringLiteral("COL_LIB"))->AsString());
            q->Next();
        }
    }
    if (ComboBoxCollaborateur->count() > 0)
        ComboBoxCollaborateur->setCurrentIndex(0);
}

QString TFormOuvrirCabinet::GetCabinet() const {
    // This case serves Executer's shortcut: the window was never shown, so the list is empty and
    // the firm comes from the table's current row. With the table closed or empty the result is an
    // empty string.
    if (ComboBoxCabinet->currentIndex() < 0)
        return TableCABINET->Active() && !TableCABINET->IsEmpty()
                   ? TableCABINET->FieldByName(QStringLiteral("CAB_CODE"))->AsString()
                   : QString();
    return CodeDeLItem(ComboBoxCabinet->currentText());
}

QString TFormOuvrirCabinet::GetCollaborateur() const {
    if (ComboBoxCollaborateur->currentIndex() < 0)
        return QString();
    const QString t = ComboBoxCollaborateur->currentText();
    // "AB Nom" has its first blank at 2 and gives "AB". A text without a blank is returned whole;
    // without that test, indexOf would give -1.
    return t.left(t.indexOf(u' ') < 0 ? t.size() : t.indexOf(u' '));
}

int TFormOuvrirCabinet::Executer() {
    // Must come first, as both record counts are read from the open tables.
    OuvrirTables();
    // One firm and no collaborator leave nothing to choose and no password to check. Two firms, or
    // a single collaborator, are enough to show the window.
    if (TableCABINET->RecordCount() == 1 && TableCOLLABORATEUR->RecordCount() == 0)
        return mrOk;
    return exec();
}

void TFormOuvrirCabinet::BitBtnOkClick() {
    if (ComboBoxCollaborateur->count() > 0) {
        const QString cabinet = GetCabinet(), collaborateur = GetCollaborateur(),
                      motDePasse = EditMDP->text();
        bool accepte = false;
        QString refus = QStringLiteral("Mot de passe incorrect !");
        // Tells "the client refused" from "the client did not answer". It becomes true once
        // AuthentifierCollaborateurViaYav has returned, whatever its answer, so a refusal by the
        // client is final and is not tried again on the commons.
        bool verifie = false;
        if (CabinetLieYavClient(cabinet)) {
            try {
                accepte = AuthentifierCollaborateurViaYav(collaborateur, motDePasse, cabinet);
                verifie = true;
                refus =
                    QStringLiteral("Mot de passe incorrect ou l'utilisateur n'existe pas dans YavClient !");
            } catch (const EConnexionYav&) {
                // the central client cannot be reached: the commons decide
            }
        }
        if (!verifie)
            accepte = VerifierMotDePasseCollaborateur(collaborateur, motDePasse);
        if (!accepte) {
            // The first and second refusals empty the password and keep the window open; the third
            // closes it with mrCancel. FormShow sets the count back to 0.
            ++NbEssais;
            if (NbEssais >= 3) {
                _MessageDlg(QStringLiteral("Mot de passe incorrect ! %1 essais maximum !").arg(3), mtWarning,
                            mbOK, 0);
                EditMDP->clear();
                done(mrCancel);
                return;
            }
            EditMDP->clear();
            EditMDP->setFocus();
            _MessageDlg(refus, mtWarning, mbOK, 0);
            return;
        }
        EditMDP->clear();
    }
    // Reached after an accepted choice only, so a refused or cancelled attempt does not replace
    // the remembered one. FormShow reads both entries back under the same names.
    EcrireDernierChoix(QStringLiteral("CabCode"), CodeDeLItem(ComboBoxCabinet->currentText()));
    EcrireDernierChoix(QStringLiteral("ColCode"), CodeDeLItem(ComboBoxCollaborateur->currentText()));
    done(mrOk);
}

// Both codes are read while the window object still exists, and the caller's variables keep their
// values on a cancel. When the window was not shown, CodeCollaborateur comes back empty.
bool ChoisirCabinetEtCollaborateur(QString& CodeCabinet, QString& CodeCollaborateur) {
    TFormOuvrirCabinet f;
    if (f.Executer() != mrOk)
        return false;
    CodeCabinet = f.GetCabinet();
    CodeCollaborateur = f.GetCollaborateur();
    return true;
}

/*
 * Lays out a fixed-size dialog in code and drives one showing of it, from the opening of the
 * dossier base to its release. AfficherFeuille filters on the vintage, has FormShow open DBDPaie
 * and fill the list and the report headings, then blocks in exec. Printing leaves the window open;
 * recalculating or cancelling ends in done, which closes the connection before the event loop
 * returns. The object outlives a showing, so the connection, the list and erreur_ are renewed at
 * the next one.
 */
#include "upgrade/paie/F_MajVaresk2011.h"

#include "data/U_NomsBases.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/Plateforme.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_MajVaresk2011.h"

#include <QtCore/QFileInfo>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <utility>

// Each widget gets a parent here, so Qt deletes it with the dialog and the pointer fields own
// nothing. The handlers are connected once, in this constructor, and serve every later showing.
TFormMajVaresk2011::TFormMajVaresk2011(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormMajVaresk2011"));
    setWindowTitle(QStringLiteral("Réduction Varesk annualisée 2012"));
    setFixedSize(690, 540);
    const auto nommer = [](QWidget* w, const char* nom) {
        w->setObjectName(QLatin1String(nom));
        return w;
    };

    PanelInfo = new QFrame(this);
    nommer(PanelInfo, "PanelInfo");
    Label4 = new QLabel(
        QStringLiteral("Ce module recalcule les bulletins selon les nouvelles modalités de la réduction "
                       "Varesk 2012"),
        PanelInfo);
    nommer(Label4, "Label4");
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setWordWrap(true);
    QFont titre = Label4->font();
    titre.setPixelSize(16);
    Label4->setFont(titre);

    PanelAvertissement = new QFrame(PanelInfo);
    nommer(PanelAvertissement, "PanelAvertissement");
    PanelAvertissement->setFixedHeight(106);
    Memo1 = new QPlainTextEdit(PanelAvertissement);
    nommer(Memo1, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background-color: #FFFFE1; color: red; font-weight: bold; }"));
    Memo1->setPlainText(
        QStringList({QString(), QStringLiteral("Avertissement !"), QString(),
                     QStringLiteral("Ce module ne vous sera proposé qu'une seule fois par dossier."),
                     QStringLiteral("Si vous choisissez de ne pas recalculer les bulletins automatiquement "
                                    "vous devrez relancer la procédure de "),
                     QStringLiteral("calcul manuellement pour les bulletins concernés.")})
            .join(u'\n'));
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Qt::AlignCenter);
        c.setBlockFormat(f);
    }
    auto* avertissement = new QVBoxLayout(PanelAvertissement);
    avertissement->setContentsMargins(0, 0, 0, 0);
    avertissement->addWidget(Memo1);

    GroupBox2 = new QGroupBox(PanelInfo);
    nommer(GroupBox2, "GroupBox2");
    Label2 = new QLabel(
        QStringLiteral("Les salariés suivants ont une date de début et/ou de fin d'activité depuis le 1er "
                       "janvier 2012 (décembre 2011 en décalage de paie)."),
        GroupBox2);
    nommer(Label2, "Label2");
    Label3 = new QLabel(
        QStringLiteral("Veuillez vérifier la réduction varesk. Assurez-vous d'avoir renseigné pour les "
                       "salariés ci-dessous, dans l'onglet \"Exonérations\" :"),
        GroupBox2);
    nommer(Label3, "Label3");
    Label5 = new QLabel(
        QStringLiteral("- la rémunération qui aurait été versée si le contrat n'avait pas été suspendu"),
        GroupBox2);
    nommer(Label5, "Label5");
    Label6 =
        new QLabel(QStringLiteral("- le nombre d'heures repris pour le calcul du SMIC retenu"), GroupBox2);
    nommer(Label6, "Label6");
    for (QLabel* l : {Label2, Label3})
        l->setWordWrap(true);
    for (QLabel* l : {Label5, Label6})
        l->setIndent(16);
    ListBox = new QListWidget(GroupBox2);
    nommer(ListBox, "ListBox");
    XPBitBtnEdition = new TXPBitBtn(GroupBox2);
    nommer(XPBitBtnEdition, "XPBitBtnEdition");
    XPBitBtnEdition->setText(QStringLiteral("&Edition"));
    XPBitBtnEdition->setAutoDefault(false);
    auto* groupe = new QVBoxLayout(GroupBox2);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label6)})
        groupe->addWidget(w);
    groupe->addWidget(ListBox, 1);
    groupe->addWidget(XPBitBtnEdition, 0, Qt::AlignRight);

    auto* info = new QVBoxLayout(PanelInfo);
    info->setContentsMargins(7, 7, 7, 7);
    info->addWidget(Label4);
    info->addWidget(PanelAvertissement);
    info->addWidget(GroupBox2, 1);

    PanelBouton = new QFrame(this);
    nommer(PanelBouton, "PanelBouton");
    PanelBouton->setFixedHeight(41);
    XPBitBtnrRecal = new TXPBitBtn(PanelBouton);
    nommer(XPBitBtnrRecal, "XPBitBtnrRecal");
    XPBitBtnrRecal->setText(QStringLiteral("Recalculer les bulletins"));
    QFont gras = XPBitBtnrRecal->font();
    gras.setBold(true);
    XPBitBtnrRecal->setFont(gras);
    XPBitBtnRien = new TXPBitBtn(PanelBouton);
    nommer(XPBitBtnRien, "XPBitBtnRien");
    XPBitBtnRien->setText(QStringLiteral("&Annuler"));
    XPBitBtnRien->setFont(gras);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one.
    // With this off on all three, Enter in the list cannot start a recalculation.
    XPBitBtnrRecal->setAutoDefault(false);
    XPBitBtnRien->setAutoDefault(false);
    auto* boutons = new QHBoxLayout(PanelBouton);
    boutons->addWidget(XPBitBtnRien);
    boutons->addStretch(1);
    boutons->addWidget(XPBitBtnrRecal);

    auto* fiche = new QVBoxLayout(this);
    fiche->setContentsMargins(0, 0, 0, 0);
    fiche->setSpacing(0);
    fiche->addWidget(PanelInfo, 1);
    fiche->addWidget(PanelBouton);

    connect(XPBitBtnEdition, &QPushButton::clicked, this, [this] {
        // An exception must not pass through Qt's event loop, so a printing error is shown on the
        // spot and the window stays open for another try.
        try {
            XPBitBtnEditionClick();
        } catch (const EAbort&) {
            // the silent abort ends the click quietly
        } catch (const std::exception& e) {
            _MessageDlg(MessageException(e), mtError, mbOK);
        }
    });
    connect(XPBitBtnrRecal, &QPushButton::clicked, this, [this] {
        // Unlike a printing error, one raised here is kept whatever its type, EAbort included, and
        // AfficherFeuille raises it after exec has returned.
        try {
            XPBitBtnrRecalClick();
        } catch (...) {
            erreur_ = std::current_exception();
        }
        // Reached after success and failure alike: the result is mrOk in both cases and erreur_
        // alone tells them apart.
        done(mrOk);
    });
    // The cancel button: Escape presses it too.
    connect(XPBitBtnRien, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Defaulted here because the header only forward-declares TConnexionEtape, and unique_ptr needs
// the full type to delete it.
TFormMajVaresk2011::~TFormMajVaresk2011() = default;

void TFormMajVaresk2011::AfficherFeuille() {
    // Vintage 2011 or earlier returns before a connection is opened; 2012 is the first to be
    // shown.
    if (MillesimeBaseExige(FCheminBase) <= 2011)
        return;
    // Prepared before the event loop, so that a connection error reaches the caller.
    FormShow();
    erreur_ = nullptr;
    exec();
    // The exchange empties the field before the throw, so the old error does not stay in an object
    // that will be shown again. DBDPaie is already released by then.
    if (erreur_)
        std::rethrow_exception(std::exchange(erreur_, nullptr));
}

// The two closing buttons and reject all come through here. QDialog::done lets exec return, so the
// connection is released first and the caller resumes with it closed.
void TFormMajVaresk2011::done(int r) {
    FormClose();
    QDialog::done(r);
}

void TFormMajVaresk2011::reject() {
    done(mrCancel);
}

void TFormMajVaresk2011::FormShow() {
    // The old connection goes first because make_unique would build the new one under the same
    // name while the other still existed. One can remain when an earlier FormShow threw after
    // creating it, as done is then not reached.
    DBDPaie.reset();
    DBDPaie = std::make_unique<TConnexionEtape>(kMajDPaie);
    DBDPaie->OuvrirBaseDossier(FCheminBase);
    QString cabinet, dossier;
    CabinetDossierBase(FCheminBase, cabinet, dossier);
    QRTexte.Encadre1 = RaisonSocialeCabinetCourant();
    QRTexte.Encadre2 = dossier.left(30) + QStringLiteral(" - ") + NomDossier(cabinet, dossier);
    QRTexte.Titre = QStringLiteral("Salariés ayant une date de début et/ou de fin d'activité.");
    ListBox->clear();
    ListBox->addItems(TListeVaresk2011(kMajDPaie, dossier).Lignes());
}

void TFormMajVaresk2011::FormClose() {
    DBDPaie.reset();
}

void TFormMajVaresk2011::XPBitBtnEditionClick() {
    // The report keeps its lines between clicks, so they are emptied first or a second printing
    // would repeat the employees. The headings are then put in front: with two list rows the five
    // lines are Label2, Label3, a blank and the two rows.
    QRTexte.Donnees.clear();
    for (int i = 0; i < ListBox->count(); ++i)
        QRTexte.Donnees << ListBox->item(i)->text();
    QRTexte.Donnees.insert(0, Label2->text());
    QRTexte.Donnees.insert(1, Label3->text());
    QRTexte.Donnees.insert(2, QString());
    ImprimerTexte(QRTexte);
}

// Works on the connection FormShow opened, so it has to run before done releases it.
void TFormMajVaresk2011::XPBitBtnrRecalClick() {
    TRecalculVaresk2011::Executer(kMajDPaie);
}

// Small windows driven by the macro tests: a client form and the detail window it opens.
#pragma once
#include "foundation/macros/U_FicheMacro.h"
#include "foundation/noyau/U_Test.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace test {

// Detail window with one edit and an OK button. The object names are what script lines use to
// reach the window's section and its controls, so renaming one breaks the scripts.
class FicheDetail : public TFicheMacro {
public:
    explicit FicheDetail(QWidget* Owner = nullptr) : TFicheMacro(Owner) {
        setObjectName(QStringLiteral("FicheDetail"));
        auto* l = new QVBoxLayout(this);
        EditCommentaire = new QLineEdit(this);
        EditCommentaire->setObjectName(QStringLiteral("EditCommentaire"));
        l->addWidget(EditCommentaire);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("BoutonOK"));
        l->addWidget(ok);
        // accept() closes the window with Accepted, which ends exec() in the modal case and emits
        // finished in the other.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* EditCommentaire;
};

// Client form whose handlers leave their traces in public fields, so that a test can compare them
// once the replay has ended.
class FicheClient : public TFicheMacro {
public:
    FicheClient() {
        setObjectName(QStringLiteral("FicheClient"));
        auto* l = new QVBoxLayout(this);
        EditNom = ajouter<QLineEdit>(l, "EditNom");
        EditVille = ajouter<QLineEdit>(l, "EditVille");
        ComboPays = ajouter<QComboBox>(l, "ComboPays");
        ComboPays->addItems({QStringLiteral("France"), QStringLiteral("Belgique"), QStringLiteral("Suisse")});
        // Connected to activated, which a change of index made by code does not emit: an entry
        // here means the choice was announced like a user's.
        connect(ComboPays, &QComboBox::activated, this, [this](int i) { PaysChoisis.append(i); });
        CheckActif = ajouter<QCheckBox>(l, "CheckActif");
        GroupeType = ajouter<QGroupBox>(l, "GroupeType");
        auto* lg = new QVBoxLayout(GroupeType);
        // The radio buttons have no object name: scripts reach them through "GroupeType INDEX", 0
        // for the first and 1 for the second.
        RadioParticulier = new QRadioButton(QStringLiteral("Particulier"), GroupeType);
        RadioSociete = new QRadioButton(QStringLiteral("Société"), GroupeType);
        lg->addWidget(RadioParticulier);
        lg->addWidget(RadioSociete);
        // With the first button checked at the start, "INDEX 1" has to change both buttons.
        RadioParticulier->setChecked(true);
        Pages = ajouter<QTabWidget>(l, "Pages");
        Pages->addTab(new QWidget, QStringLiteral("Général"));
        Pages->addTab(new QWidget, QStringLiteral("Options"));
        ListeOptions = ajouter<QListWidget>(l, "ListeOptions");
        for (const char* o : {"Relances", "Courriels"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(o), ListeOptions);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Giving the item a check state is what makes its tick box appear.
            item->setCheckState(Qt::Unchecked);
        }
        // Opens the detail window modally, as the windows of the program open their dialogs.
        connect(ajouter<QPushButton>(l, "BoutonDetail"), &QPushButton::clicked, this, [this] {
            // exec() returns only when the window closes, so a local object is enough; its text
            // must be read before the end of the handler destroys it.
            FicheDetail detail(this);
            ResultatDetail = detail.exec();
            Commentaire = detail.EditCommentaire->text();
        });
        // Opens the detail window without modality.
        connect(ajouter<QPushButton>(l, "BoutonApercu"), &QPushButton::clicked, this, [this] {
            // show() returns at once, so this window has to outlive the handler and is allocated
            // on the heap.
            Apercu = new FicheDetail(this);
            Apercu->setAttribute(Qt::WA_DeleteOnClose);
            // The text is copied when finished is emitted, while the edit still exists.
            connect(Apercu, &QDialog::finished, this,
                    [this] { Commentaire = Apercu->EditCommentaire->text(); });
            Apercu->show();
        });
        connect(ajouter<QPushButton>(l, "BoutonValider"), &QPushButton::clicked, this, [this] {
            // An answer other than mrYes leaves the form open and skips the information box.
            if (_MessageDlg(QStringLiteral("Enregistrer le client ?"), mtConfirmation, mbYesNo, 0, mrNo) !=
                mrYes)
                return;
            _MessageDlg(QStringLiteral("Client \"%1\" enregistré").arg(EditNom->text()), mtInformation, mbOK);
            accept();
        });
        // Sets the window's result without closing it; the replay closes it once it has ended.
        connect(ajouter<QPushButton>(l, "BoutonResultat"), &QPushButton::clicked, this,
                [this] { setResult(mrYes); });
        BoutonInactif = ajouter<QPushButton>(l, "BoutonInactif");
        BoutonInactif->setEnabled(false);
    }

    QLineEdit* EditNom;
    QLineEdit* EditVille;
    QComboBox* ComboPays;
    // Keeps each announced choice in order, repeats included.
    QList<int> PaysChoisis;
    QCheckBox* CheckActif;
    QGroupBox* GroupeType;
    QRadioButton* RadioParticulier;
    QRadioButton* RadioSociete;
    QTabWidget* Pages;
    QListWidget* ListeOptions;
    QPushButton* BoutonInactif;
    // Null until "BoutonApercu" is clicked.
    FicheDetail* Apercu = nullptr;
    // -1 is neither Rejected (0) nor Accepted (1), so it shows that the modal window has not run.
    int ResultatDetail = -1;
    // Written by both the modal and the non-modal window; the last one to finish wins.
    QString Commentaire;

private:
    // Creates a child of the form, names it for the scripts and puts it at the bottom of the
    // layout, so the order of the calls is the order on screen. The form owns the widget; the name
    // is read as Latin-1.
    template <class T> T* ajouter(QVBoxLayout* l, const char* nom) {
        auto* w = new T(this);
        w->setObjectName(QString::fromLatin1(nom));
        l->addWidget(w);
        return w;
    }
};

} // namespace test

/*
 * Runs a modal one-line prompt that hands a record key back to its caller. SaisirCleAjoutEnreg
 * copies the parameters into the form before exec, showEvent then loads the initial key, and
 * eventFilter rewrites or drops typed characters before the edit handles them. Both buttons end
 * the dialog through done, and the caller's key is written only for mrOk.
 */
#include "data/fenetres/F_AjoutEnreg.h"
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormAjoutEnreg::TFormAjoutEnreg(QWidget* Owner) : TFicheMacro(Owner) {
    setObjectName(QStringLiteral("FormAjoutEnreg"));
    setWindowTitle(QStringLiteral("Ajouter"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    QFont gras = font();
    gras.setBold(true);
    LabelClePrimaire = new QLabel(this);
    LabelClePrimaire->setObjectName(QStringLiteral("LabelClePrimaire"));
    LabelClePrimaire->setFont(gras);
    MaskEditClePrimaire = new QLineEdit(this);
    MaskEditClePrimaire->setObjectName(QStringLiteral("MaskEditClePrimaire"));
    MaskEditClePrimaire->setFont(gras);
    QPalette p = MaskEditClePrimaire->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225)); // light yellow
    MaskEditClePrimaire->setPalette(p);
    MaskEditClePrimaire->installEventFilter(this);
    BitBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnAnnuler = new QPushButton(QStringLiteral("A&nnuler"), this);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(BitBtnOK);
    boutons->addWidget(BitBtnAnnuler);
    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelClePrimaire);
    l->addWidget(MaskEditClePrimaire);
    l->addLayout(boutons);

    connect(BitBtnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(MaskEditClePrimaire, &QLineEdit::textChanged, this,
            [this](const QString& t) { BitBtnOK->setEnabled(!t.trimmed().isEmpty()); });
    // The edit is still empty and has sent no textChanged, so the button's first state is set by
    // hand.
    BitBtnOK->setEnabled(false);
}

// Code is read here rather than in the constructor because the caller fills it after construction.
// The button is set explicitly since setText emits no textChanged when the text stays the same.
void TFormAjoutEnreg::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    MaskEditClePrimaire->setText(Code);
    BitBtnOK->setEnabled(!Code.trimmed().isEmpty());
    MaskEditClePrimaire->setFocus();
    MaskEditClePrimaire->selectAll();
}

bool TFormAjoutEnreg::eventFilter(QObject* o, QEvent* e) {
    if (o == MaskEditClePrimaire && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString texte = k->text();
        // Control keys (moves, deletion, Enter, Escape) keep their role.
        if (texte.size() != 1 || texte.at(0).unicode() < 32 || texte.at(0).unicode() == 127)
            return TFicheMacro::eventFilter(o, e);
        QChar c = texte.at(0);
        if (c == u' ')
            c = u'_';
        else
            FiltrerToucheCode(c, CarDiese, false);
        // A null character means the filter refused the key: returning true swallows it.
        if (c.isNull())
            return true;
        // Runs after the code filter, whose upper-casing it undoes: with 2, a typed "A" ends as
        // "a".
        if (CasseCaracteres == 2)
            c = c.toLower();
        // Only a changed character is inserted by hand, replacing any selection, and its event
        // stopped. An unchanged one goes on to the edit's normal handling.
        if (c != texte.at(0)) {
            MaskEditClePrimaire->insert(QString(c));
            return true;
        }
    }
    return TFicheMacro::eventFilter(o, e);
}

bool SaisirCleAjoutEnreg(const TParametresSaisieCle& Parametres, QString& Cle) {
    TFormAjoutEnreg f;
    f.LabelClePrimaire->setText(Parametres.Libelle);
    f.CarDiese = Parametres.Diese;
    f.Code = Parametres.ValDefaut;
    f.CasseCaracteres = Parametres.CasseCaracteres;
    if (Parametres.LongueurMax > 0)
        f.MaskEditClePrimaire->setMaxLength(Parametres.LongueurMax);
    if (f.exec() != mrOk)
        return false;
    // Cle is left untouched when the dialog is cancelled.
    Cle = f.MaskEditClePrimaire->text();
    return true;
}

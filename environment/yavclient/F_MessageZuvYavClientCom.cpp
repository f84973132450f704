/*
 * Shows an error in two levels: a plain message at once, and the technical text in a second box on
 * request. AfficherFeuille fills the window through Preparer and then blocks until it is closed;
 * the detail button reads the text that Preparer stored.
 */
#include "environment/yavclient/F_MessageZuvYavClientCom.h"

#include "foundation/noyau/U_Test.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

// The child widgets are created with this as parent, so the dialog deletes them.
TFormMessageZuvYavClientCom::TFormMessageZuvYavClientCom(QWidget* Owner) : QDialog(Owner) {
    setObjectName(QStringLiteral("FormMessageZuvYavClientCom"));
    setWindowTitle(QStringLiteral("Erreur"));
    ImageErreur = new QLabel(this);
    ImageErreur->setObjectName(QStringLiteral("ImageErreur"));
    ImageErreur->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    StaticTextMessage = new QLabel(this);
    StaticTextMessage->setObjectName(QStringLiteral("StaticTextMessage"));
    StaticTextMessage->setWordWrap(true);
    BitBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnDetail = new QPushButton(QStringLiteral("&Détail"), this);
    BitBtnDetail->setObjectName(QStringLiteral("BitBtnDetail"));

    auto* haut = new QHBoxLayout;
    haut->addWidget(ImageErreur, 0, Qt::AlignTop);
    haut->addWidget(StaticTextMessage, 1);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnDetail);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addLayout(bas);

    // OK closes through reject, so exec returns Rejected; AfficherFeuille ignores that result.
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnDetail, &QPushButton::clicked, this, [this] { BitBtnDetailClick(); });
}

void TFormMessageZuvYavClientCom::Preparer(const QString& MessageBase, const QString& MessageErreur,
                                           const QString& MessageErreurComplet) {
    msgErreur_ = MessageErreurComplet.trimmed();
    if (msgErreur_.isEmpty())
        msgErreur_ = MessageErreur.trimmed();
    // Set both ways at each call, so a window used again does not keep the previous button state.
    BitBtnDetail->setEnabled(!msgErreur_.isEmpty());
    StaticTextMessage->setText(MessageBase);
}

void TFormMessageZuvYavClientCom::AfficherFeuille(const QString& MessageBase, const QString& MessageErreur,
                                                  const QString& MessageErreurComplet) {
    Preparer(MessageBase, MessageErreur, MessageErreurComplet);
    exec();
}

// Opens on top of the window, which stays open afterwards.
void TFormMessageZuvYavClientCom::BitBtnDetailClick() {
    _MessageDlg(msgErreur_, mtError, mbOK);
}

void TFormMessageZuvYavClientCom::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to OK at each display, so the keyboard dismisses the message rather than opening
    // the detail.
    BitBtnOK->setFocus();
}

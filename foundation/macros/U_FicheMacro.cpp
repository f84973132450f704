#include "foundation/macros/U_FicheMacro.h"

#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/macros/U_Activation.h"
#include "foundation/macros/U_ControlesMacro.h"
#include "foundation/noyau/U_Executer.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Plateforme.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {

// The platform's window message 0x0500: its parameter becomes the modal result.
const QEvent::Type EvenementResultatModal = QEvent::Type(QEvent::User + 0x0500);

class TEvenementResultatModal : public QEvent {
public:
    explicit TEvenementResultatModal(int resultat) : QEvent(EvenementResultatModal), Resultat(resultat) {}
    int Resultat;
};

// Ends the process given to the replay once the script's last line has passed. Only a process
// id can be given (0 and negative values, which would name process groups, are none).
void TerminerProcessusMacro(qint64 Processus) {
    if (Processus > 0 && ScriptMacro && LigneMacro >= ScriptMacro->size()) {
        Tracer(QStringLiteral("TFicheMacro.ExecuterMacro"),
               QStringLiteral("Fin du processus %1").arg(Processus));
        ::kill(static_cast<pid_t>(Processus), SIGTERM);
    }
}

// Text before the first ";" and text after it, both trimmed.
std::pair<QString, QString> DecouperPointVirgule(const QString& Texte) {
    const auto pv = Texte.indexOf(QLatin1Char(';'));
    if (pv < 0)
        return {Texte.trimmed(), QString()};
    return {Texte.left(pv).trimmed(), Texte.mid(pv + 1).trimmed()};
}

// Runs a keyword line (already consumed; Index is its line); false when Mot is not a keyword.
bool ExecuterMotCleMacro(const QString& Mot, const QString& Reste, int Index) {
    if (Mot == QStringLiteral("DEBUT") || Mot == QStringLiteral("FIN") || Mot == QStringLiteral("MESSAGE")) {
        AjouterCompteRendu(Reste);
    } else if (Mot == QStringLiteral("FINCR")) {
        AjouterCompteRendu(Reste);
        ImprimerCompteRendu();
    } else if (Mot == QStringLiteral("TIMER")) {
        DelaiMacro = TexteEnEntier(Reste);
    } else if (Mot == QStringLiteral("SQL")) {
        QString base, sql;
        DecouperLigneMacro(Reste, base, sql);
        if (!ExecuterSQLMacro(base, sql))
            TerminerMacro(QStringLiteral("Macro->Instruction SQL non disponible (base \"%1\") !")
                              .arg(CitationMacro(base)));
    } else if (Mot == QStringLiteral("LANCEPRG")) {
        // File names keep their case: the program is read from the line as typed.
        QString motSaisi, resteSaisi;
        DecouperLigneMacro(LigneMacroSaisie(Index), motSaisi, resteSaisi);
        const auto [programme, parametres] = DecouperPointVirgule(resteSaisi);
        EcrireLigneErreur(QStringLiteral("Macro->Programme : %1 %2").arg(programme, parametres));
        if (programme.isEmpty() || !OuvrirDocument(programme, parametres, false))
            AjouterCompteRendu(QStringLiteral("Macro->Programme \"%1\" non lancé !").arg(programme));
    } else if (Mot == QStringLiteral("EXECUTER")) {
        const QString classe = DecouperPointVirgule(Reste).first;
        std::unique_ptr<TExecuter> etape = CreerExecuter(classe);
        if (!etape) {
            TerminerMacro(QStringLiteral("Macro->Classe \"%1\" non trouvée !").arg(CitationMacro(classe)));
        } else {
            EcrireLigneErreur(QStringLiteral("Macro->Executer : %1").arg(classe));
            etape->Executer();
        }
    } else if (Mot != QStringLiteral("IMPRIMANTE")) { // read by the print dialog
        return false;
    }
    return true;
}

// Control instruction on a component of the window, then the pause between instructions.
void ExecuterInstructionComposant(const QPointer<TFicheMacro>& Fiche, const QString& Nom,
                                  const QString& Reste) {
    QObject* composant = TrouverComposantMacro(Fiche, Nom);
    if (!composant) {
        TerminerMacro(QStringLiteral("Macro->Composant \"%1\" non trouvé !").arg(CitationMacro(Nom)));
        return;
    }
    QString action, texte;
    DecouperLigneMacro(Reste, action, texte);
    if (ExecuterActionMacro(composant, action, texte) == TResultatActionMacro::ActionInconnue)
        TerminerMacro(QStringLiteral("Macro->Instruction \"%1\" non connue !").arg(CitationMacro(action)));
    if (Fiche)
        Fiche->repaint();
    // Events are processed during the pause, so that a window opened by the instruction is
    // activated (and replays its own section) as it would be on screen; user input waits.
    if (DelaiMacro <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QEventLoop boucle;
        QTimer::singleShot(DelaiMacro, &boucle, &QEventLoop::quit);
        boucle.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// "PAUSE" holds the replay, re-reading the file every 500 ms, until it reads "LECTURE" or "STOP"
// (anything else, a file being rewritten or removed included, keeps the pause) or a signal asks
// the program to stop; "STOP" removes the file and ends the replay at the last line.
void AppliquerFichierControleMacro() {
    QString controle = TexteControleMacro();
    if (controle == QStringLiteral("PAUSE")) {
        do {
            QThread::msleep(500);
            controle = TexteControleMacro();
        } while (controle != QStringLiteral("LECTURE") && controle != QStringLiteral("STOP") &&
                 !InterruptionDemandee());
    }
    if (controle == QStringLiteral("STOP")) {
        QFile::remove(FichierControleMacro());
        TerminerMacro(QStringLiteral("Traitement stoppé par l'utilisateur"));
    }
}

void SauterSectionMacro() {
    if (!EstModeMacro())
        return;
    qsizetype i = LigneMacro + 1;
    int niveau = 0;
    bool commence = false;
    while (i < ScriptMacro->size()) {
        QString mot, reste;
        DecouperLigneMacro(ScriptMacro->at(i++), mot, reste);
        if (mot == QStringLiteral("DEBUT")) {
            ++niveau;
            commence = true;
        } else if (mot == QStringLiteral("FIN") && commence) {
            --niveau;
        }
        if (commence && niveau == 0)
            break;
    }
    LigneMacro = static_cast<int>(i);
}

void JouerLigneMacro(const QPointer<TFicheMacro>& Fiche, qint64 HandleJoxMacro) {
    if (!EstModeMacro())
        return;
    const int index = LigneMacro;
    QString mot, reste;
    DecouperLigneMacro(ScriptMacro->at(index), mot, reste);
    ++LigneMacro;
    TerminerProcessusMacro(HandleJoxMacro);
    // A stop names this line, whichever window's replay it happens in.
    const TLigneMacroJouee jouee(index);
    // Script errors never escape the window's activation: the error goes to the report (and the
    // error log) and the replay moves on to the last line, as for an unknown component.
    try {
        if (!ExecuterMotCleMacro(mot, reste, index))
            ExecuterInstructionComposant(Fiche, mot, reste);
    } catch (const std::exception& e) {
        Tracer(QStringLiteral("TFicheMacro.ExecuterMacro"), TexteException(e));
        TerminerMacro(EstAbandonSilencieux(e) ? QString() : TexteException(e));
    } catch (...) {
        TerminerMacro(QStringLiteral("Macro->Erreur inconnue !"));
    }
}

} // namespace

bool CouleurPlateformeValide(int Couleur) {
    return Couleur != 0 && (quint32(Couleur) & 0xFF000000u) == 0;
}

QColor CouleurPlateformeEnQColor(int Couleur) {
    const quint32 c = quint32(Couleur);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void PeindreAvecCouleurFiches(QWidget* Widget) {
    if (!CouleurPlateformeValide(CouleurFiches))
        return;
    QPalette p = Widget->palette();
    p.setColor(QPalette::Window, CouleurPlateformeEnQColor(CouleurFiches));
    Widget->setPalette(p);
    Widget->setAutoFillBackground(true);
}

TFicheMacro::TFicheMacro(QWidget* Owner) : QDialog(Owner) {
    ConnecterActivation(this, [this] { Activer(); });
}

void TFicheMacro::AdapterComposants() {
    if (composantsAdaptes_)
        return;
    composantsAdaptes_ = true;
    if (CouleurPlateformeValide(CouleurFiches)) {
        if (palette().color(QPalette::Window) == QApplication::palette(this).color(QPalette::Window))
            PeindreAvecCouleurFiches(this);
        for (QTabWidget* pages : findChildren<QTabWidget*>())
            if (pages->tabPosition() == QTabWidget::North)
                pages->setDocumentMode(true);
        for (QWidget* w : findChildren<QWidget*>())
            if (w->metaObject() == &QFrame::staticMetaObject || qobject_cast<QGroupBox*>(w))
                PeindreAvecCouleurFiches(w);
    }
    if (ModeNoms) {
        for (QAction* action : findChildren<QAction*>())
            if (!action->isSeparator() && !action->objectName().isEmpty())
                action->setText(QStringLiteral("%1 (%2)").arg(action->text(), action->objectName()));
        for (QWidget* w : findChildren<QWidget*>())
            if (w->toolTip().isEmpty() && !w->objectName().isEmpty())
                w->setToolTip(w->objectName());
    }
}

void GarderDansEcran(QWidget* Fenetre) {
    if (!Fenetre || !Fenetre->isWindow() ||
        (Fenetre->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QScreen* ecran = Fenetre->screen();
    if (!ecran)
        return;
    const QRect zone = ecran->availableGeometry();
    // The window's own area is brought down to the screen's (a window made as large as the screen
    // keeps that size); its frame, once the window has been shown (none without a window manager),
    // only counts when it is placed.
    const QMargins cadre = Fenetre->windowHandle() ? Fenetre->windowHandle()->frameMargins() : QMargins();
    if (Fenetre->width() > zone.width() || Fenetre->height() > zone.height())
        Fenetre->resize(Fenetre->size().boundedTo(zone.size()));
    // A window that has not been placed yet is placed by its showing (a dialog centred on its
    // parent, inside the screen).
    if (!Fenetre->testAttribute(Qt::WA_Moved))
        return;
    const QSize exterieur(Fenetre->width() + cadre.left() + cadre.right(),
                          Fenetre->height() + cadre.top() + cadre.bottom());
    const int x =
        std::max(zone.left(), std::min(Fenetre->x(), zone.left() + zone.width() - exterieur.width()));
    const int y =
        std::max(zone.top(), std::min(Fenetre->y(), zone.top() + zone.height() - exterieur.height()));
    if (QPoint(x, y) != Fenetre->pos())
        Fenetre->move(x, y);
}

int TFicheMacro::exec() {
    if (!SeDerouleSeule() && !FenetreHorsTransaction(objectName().isEmpty() ? windowTitle() : objectName()))
        return mrCancel;
    return QDialog::exec();
}

void TFicheMacro::showEvent(QShowEvent* e) {
    AdapterComposants();
    if (!e->spontaneous())
        GarderDansEcran(this);
    QDialog::showEvent(e);
}

void TFicheMacro::Activer() {
    FormActivate();
    if (GererMacros)
        ExecuterMacro(0);
}

void TFicheMacro::ExecuterMacro(qint64 HandleJoxMacro) {
    const QString nom = objectName();
    Tracer(QStringLiteral("TFicheMacro.ExecuterMacro"), QStringLiteral("(%1) Entrée").arg(nom));
    if (enExecutionMacro_)
        return;
    if (!EstModeMacro() || ScriptMacro->at(LigneMacro) != QLatin1Char('#') + nom.toUpper()) {
        fermerSiNonPilotee();
        return;
    }
    Tracer(QStringLiteral("TFicheMacro.ExecuterMacro"), QStringLiteral("(%1) Execution de macro").arg(nom));
    const QPointer<TFicheMacro> fiche(this);
    const TRejeuMacro rejeu;
    enExecutionMacro_ = true;
    if (LigneMacro == 0 && CompteRenduMacro)
        CompteRenduMacro->Donnees.clear();
    ++LigneMacro;
    setResult(mrNone);
    // A window closed by an instruction (accept, reject, done) ends its replay, whatever its result.
    const bool visible = isVisible();
    const auto ouverte = [&] { return fiche && result() == mrNone && (!visible || isVisible()); };
    const QString libelle = QStringLiteral("TFicheMacro.ExecuterMacro (%1)").arg(nom);
    while (ouverte() && EstModeMacro()) {
        AppliquerFichierControleMacro();
        const QString ligne = ScriptMacro->at(LigneMacro);
        Tracer(libelle, ligne);
        if (ligne.startsWith(QLatin1Char('#'))) {
            SauterSectionMacro();
            continue;
        }
        JouerLigneMacro(fiche, HandleJoxMacro);
    }
    if (!fiche)
        return;
    enExecutionMacro_ = false;
    QString mot, reste;
    if (LigneMacroCourante(mot, reste) && (mot == QStringLiteral("FIN") || mot == QStringLiteral("FINCR")))
        JouerLigneMacro(fiche, HandleJoxMacro);
    if (!fiche)
        return;
    // A result set without closing the window (setResult) closes it once the activation has ended.
    if (result() != mrNone && isVisible()) {
        if (isModal())
            PosterResultatModal(result());
        else
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    } else {
        fermerSiNonPilotee();
    }
}

void TFicheMacro::fermerSiNonPilotee() {
    if (!EstExecutionScriptee() || SeDerouleSeule() || !isModal() || !isVisible() || result() != mrNone)
        return;
    const QString texte =
        QStringLiteral("Macro->Fenêtre \"%1\" non pilotée par le script : fermée !").arg(objectName());
    AjouterCompteRendu(texte);
    EcrireLigneErreur(texte);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && result() == mrNone)
                done(mrCancel);
        },
        Qt::QueuedConnection);
}

void TFicheMacro::PosterResultatModal(int Resultat) {
    QCoreApplication::postEvent(this, new TEvenementResultatModal(Resultat));
}

bool TFicheMacro::event(QEvent* e) {
    if (e->type() == EvenementResultatModal) {
        done(static_cast<TEvenementResultatModal*>(e)->Resultat);
        return true;
    }
    return QDialog::event(e);
}

void TFicheMacro::keyPressEvent(QKeyEvent* e) {
    if (ModeNoms && e->key() == Qt::Key_F10) {
        _MessageDlg(objectName(), mtInformation, mbOK);
        QGuiApplication::clipboard()->setText(objectName());
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

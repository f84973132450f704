/*
 * Finds a window's component by name and carries out one scripted action on it: a key, a text
 * entry, a click, a focus change or a choice by index. The dispatcher checks the action word,
 * offers the action to controls that implement their own handling, then passes it to the helper
 * for that word. Each helper tries the Qt classes it knows and reports no effect for the others,
 * which the dispatcher logs. The helpers act on the controls directly and synchronously, so an
 * action's handlers have run when the call returns.
 */
#include "foundation/macros/U_ControlesMacro.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

namespace {

using R = TResultatActionMacro;

// ---- TOUCHE

struct TTouche {
    int Code = 0;
    QString Texte;
};

// The key a script word stands for: arrows and function keys as key-downs, "ESPACE", "ENTRER"
// and single characters as typed characters. Code 0: nothing to send.
TTouche ToucheDuTexte(const QString& Texte) {
    static const struct {
        const char16_t* Mot;
        int Code;
    } fleches[] = {
        {u"BAS", Qt::Key_Down}, {u"HAUT", Qt::Key_Up}, {u"DROITE", Qt::Key_Right}, {u"GAUCHE", Qt::Key_Left}};
    for (const auto& f : fleches)
        if (Texte == QStringView(f.Mot))
            return {f.Code, {}};
    // The function key codes follow one another, so "F5" gives Key_F1 + 4, which is Key_F5.
    for (int n = 1; n <= 12; ++n)
        if (Texte == QStringLiteral("F%1").arg(n))
            return {Qt::Key_F1 + n - 1, {}};
    if (Texte == QStringLiteral("ESPACE"))
        return {Qt::Key_Space, QStringLiteral(" ")};
    if (Texte == QStringLiteral("ENTRER"))
        return {Qt::Key_Return, QStringLiteral("\r")};
    // Qt's codes for Latin letters are those of the capitals: "a" is sent with the code of "A"
    // while its text stays "a".
    if (Texte.size() == 1)
        return {int(Texte.at(0).toUpper().unicode()), Texte};
    return {};
}

R Touche(QWidget* w, const QString& Texte) {
    const TTouche t = ToucheDuTexte(Texte);
    if (t.Code == 0)
        return R::SansEffet;
    // Key events go to the control; one it leaves goes on to its parents up to the window.
    QKeyEvent appui(QEvent::KeyPress, t.Code, Qt::NoModifier, t.Texte);
    // sendEvent delivers at once, so the press is fully handled before the release is built, and
    // both events can live on the stack.
    QCoreApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, t.Code, Qt::NoModifier, t.Texte);
    QCoreApplication::sendEvent(w, &relache);
    return R::Executee;
}

// ---- SAISIR

QString TexteSaisi(const QString& Actuel, const QString& Texte) {
    // A leading "+" appends: "+cd" on "ab" gives "abcd", and "+" alone changes nothing. The limit
    // of 255 applies to the added part only, not to the whole text or to a replacement.
    if (Texte.startsWith(u'+'))
        return Actuel + Texte.mid(1).left(255);
    return Texte;
}

R Saisir(QObject* o, const QString& Texte) {
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        e->setText(TexteSaisi(e->text(), Texte));
        return R::Executee;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(o)) {
        e->setPlainText(TexteSaisi(e->toPlainText(), Texte));
        return R::Executee;
    }
    if (auto* e = qobject_cast<QTextEdit*>(o)) {
        e->setPlainText(TexteSaisi(e->toPlainText(), Texte));
        return R::Executee;
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(o)) {
        // A spin box holds its text in an inner line edit. interpretText then makes the box take
        // its value from the text just entered.
        if (auto* e = s->findChild<QLineEdit*>()) {
            e->setText(TexteSaisi(e->text(), Texte));
            s->interpretText();
            return R::Executee;
        }
    }
    return R::SansEffet;
}

// ---- Check states

bool EtatAtteint(QAbstractButton* b, bool Coche) {
    // isChecked is also true for a partially checked box, so the three-valued state is compared to
    // tell it from a checked one.
    if (auto* c = qobject_cast<QCheckBox*>(b))
        return c->checkState() == (Coche ? Qt::Checked : Qt::Unchecked);
    return b->isChecked() == Coche;
}

// Brings a check box or radio button to the state wanted as a person would (a click, so that the
// window's click handlers run); a state that a click cannot give (unchecking a radio button, a
// disabled control, a three-state box) is assigned.
void Cocher(QAbstractButton* b, bool Coche) {
    if (EtatAtteint(b, Coche))
        return;
    if (b->isEnabled())
        b->click();
    // The state is read again because a click may have missed it: a click on a checked radio
    // button leaves it checked.
    if (EtatAtteint(b, Coche))
        return;
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        c->setCheckState(Coche ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // An exclusive group, or automatic exclusivity among sibling buttons, refuses to uncheck its
    // checked button. Both are lifted for the assignment and then put back to the values saved
    // here, so the group behaves as before afterwards.
    QButtonGroup* groupe = b->group();
    const bool groupeExclusif = groupe && groupe->exclusive();
    const bool autoExclusif = b->autoExclusive();
    if (groupe)
        groupe->setExclusive(false);
    b->setAutoExclusive(false);
    b->setChecked(Coche);
    b->setAutoExclusive(autoExclusif);
    if (groupe)
        groupe->setExclusive(groupeExclusif);
}

// ---- CLIQUER

R Cliquer(QObject* o, const QString& Texte) {
    // A check list box toggles its selected item whatever the text.
    if (auto* liste = qobject_cast<QListView*>(o)) {
        const QModelIndex i = liste->currentIndex();
        // Without a current item, or with one that has no check box, there is nothing to toggle.
        if (!i.isValid() || !(liste->model()->flags(i) & Qt::ItemIsUserCheckable))
            return R::SansEffet;
        const bool coche = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        liste->model()->setData(i, coche ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return R::Executee;
    }
    const bool texteAdmis = Texte.isEmpty() || Texte == QStringLiteral("GAUCHE") ||
                            Texte == QStringLiteral("VRAI") || Texte == QStringLiteral("FAUX");
    if (!texteAdmis)
        return R::SansEffet;
    // These classes derive from QAbstractButton, so they must be caught before the general branch,
    // which would toggle them blindly. Only "VRAI" asks for the checked state; an empty text,
    // "GAUCHE" and "FAUX" ask for unchecked.
    if (qobject_cast<QCheckBox*>(o) || qobject_cast<QRadioButton*>(o)) {
        Cocher(static_cast<QAbstractButton*>(o), Texte == QStringLiteral("VRAI"));
        return R::Executee;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->click();
        return R::Executee;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->trigger();
        return R::Executee;
    }
    return R::SansEffet;
}

// ---- FOCALISER

R Focaliser(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* liste = qobject_cast<QListView*>(w)) {
        QAbstractItemModel* m = liste->model();
        // The first row becomes the current one, which gives a following CLIQUER on a check list
        // an item to toggle. An empty list only receives the focus.
        if (m && m->rowCount(liste->rootIndex()) > 0)
            liste->setCurrentIndex(m->index(0, liste->modelColumn(), liste->rootIndex()));
    }
    return R::Executee;
}

// ---- INDEX

// Buttons of a radio group, in order.
QList<QAbstractButton*> BoutonsGroupe(QObject* o) {
    QList<QAbstractButton*> boutons;
    if (auto* g = qobject_cast<QButtonGroup*>(o)) {
        boutons = g->buttons();
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        // findChildren searches all levels, so radio buttons inside nested panels of the box are
        // included.
        for (QRadioButton* r : g->findChildren<QRadioButton*>())
            boutons.append(r);
    }
    return boutons;
}

R Index(QObject* o, const QString& Texte) {
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        c->setCurrentIndex(TexteEnEntier(Texte));
        // The choice is announced as a person's choice is.
        emit c->activated(c->currentIndex());
        emit c->textActivated(c->currentText());
        return R::Executee;
    }
    if (auto* t = qobject_cast<QTabWidget*>(o)) {
        t->setCurrentIndex(TexteEnEntier(Texte));
        return R::Executee;
    }
    if (auto* t = qobject_cast<QTabBar*>(o)) {
        t->setCurrentIndex(TexteEnEntier(Texte));
        return R::Executee;
    }
    const QList<QAbstractButton*> boutons = BoutonsGroupe(o);
    if (boutons.isEmpty())
        return R::SansEffet;
    // Past the last item is the last item; below 0 none is checked.
    const int index = static_cast<int>(std::min<qsizetype>(TexteEnEntier(Texte), boutons.size() - 1));
    if (index < 0) {
        for (QAbstractButton* b : boutons)
            Cocher(b, false);
    } else {
        Cocher(boutons.at(index), true);
    }
    return R::Executee;
}

} // namespace

QObject* TrouverComposantMacro(QWidget* Fenetre, const QString& Nom) {
    if (!Fenetre || Nom.isEmpty())
        return nullptr;
    // The search goes level by level: children are appended to the list while it is being read, so
    // a component nearer the window wins over a deeper one of the same name. The loop uses an
    // index because appending may move the list's storage.
    QObjectList file = Fenetre->children();
    for (qsizetype i = 0; i < file.size(); ++i) {
        QObject* o = file.at(i);
        // A menu is a window for Qt but is still searched, so that the actions it owns can be
        // found. Skipping any other window also skips everything below it.
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMenu*>(w))
            continue; // another window, with components of its own
        if (o->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return o;
        file.append(o->children());
    }
    return nullptr;
}

TResultatActionMacro ExecuterActionMacro(QObject* Composant, const QString& Action, const QString& Texte) {
    // The dispatch below refers to these words by position, so the order of this list must match
    // the chain of tests.
    static const QStringList actions{QStringLiteral("TOUCHE"), QStringLiteral("SAISIR"),
                                     QStringLiteral("CLIQUER"), QStringLiteral("FOCALISER"),
                                     QStringLiteral("INDEX")};
    // The word is checked before the component, so an unknown action is reported as such even when
    // no component was found.
    if (!actions.contains(Action))
        return R::ActionInconnue;
    if (!Composant)
        return R::SansEffet;
    // A control's own handling comes first; when it returns false, the standard handling for its
    // Qt class is tried.
    if (auto* propre = dynamic_cast<TControleMacro*>(Composant);
        propre && propre->ExecuterActionMacro(Action, Texte))
        return R::Executee;
    // The component may be an action or a button group, which are not widgets. The pointer is then
    // null, and TOUCHE and FOCALISER have no effect.
    auto* w = qobject_cast<QWidget*>(Composant);
    R r = R::SansEffet;
    if (Action == actions[0])
        r = w ? Touche(w, Texte) : R::SansEffet;
    else if (Action == actions[1])
        r = Saisir(Composant, Texte);
    else if (Action == actions[2])
        r = Cliquer(Composant, Texte);
    else if (Action == actions[3])
        r = w ? Focaliser(w) : R::SansEffet;
    else
        r = Index(Composant, Texte);
    if (r == R::SansEffet)
        Tracer(QStringLiteral("ExecuterActionMacro"),
               QStringLiteral("%1 %2 %3 : sans effet sur %4")
                   .arg(Composant->objectName(), Action, Texte,
                        QString::fromLatin1(Composant->metaObject()->className())));
    return r;
}

/*
 * Provides the account-number edits: a base edit that filters typed characters through account
 * rules, and a derived one that searches the dossier's accounts while the user types. A typed
 * character restarts a short timer; when it fires, the matching accounts fill a drop-down list
 * and, for a number search, the first match can complete the text, with the added tail selected.
 * Edit and list count as one control for the focus, so the exit handler waits until the focus
 * leaves both. Incremental search is the master option: the list, the label search and the display
 * of forbidden accounts depend on it.
 */
#include "accounting/accounts/U_EditCompte.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/U_UtilsDiversFenetres.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/Exception.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

// Caret of a line edit as the rules see it: the start of the selection when there is one.
int curseur(const QLineEdit& e) {
    return e.hasSelectedText() ? e.selectionStart() : e.cursorPosition();
}

// The keypad modifier is not tested, so Enter or an arrow on the numeric keypad still counts as a
// plain key.
bool sansModificateur(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

// Focus changes that do not leave the control (another window or a menu took it for a while).

} // namespace

// ---- TEditRacine

TEditRacine::TEditRacine(QWidget* Owner) : QLineEdit(Owner) {
    resize(90, height());
    valCpt0_ = ModeCpt09Cabinet();
    construirePremiersCaracteres();
}

void TEditRacine::SetLongueurCompte(int Valeur) {
    longueurCompte_ = Valeur;
    // The working length is what the rules use: a length of 0 or less means 12 characters.
    longueurTravail_ = Valeur > 0 ? Valeur : 12;
}

void TEditRacine::SetListeRacines(const QStringList& Racines) {
    racines_ = Racines;
    construirePremiersCaracteres();
}

void TEditRacine::SetCategorieComptes(TCategorieComptes Categories) {
    categories_ = Categories;
    construirePremiersCaracteres();
}

void TEditRacine::construirePremiersCaracteres() {
    // Cached result of the roots and the categories, so a setter that changes either must call
    // this again.
    premiers_ = PremiersCaracteresAutorises(racines_, categories_);
}

TReglesRacine TEditRacine::regles() const {
    // Built afresh for each key, so a change to an option applies from the next character typed.
    TReglesRacine r;
    r.LongueurTravail = longueurTravail_;
    r.Gestion09 = Gestion09;
    r.RechercheParLib = rechercheParLib_;
    r.ValCpt0 = valCpt0_;
    r.Racines = NormaliserRacines(racines_);
    r.PremiersCaracteres = premiers_;
    return r;
}

int TEditRacine::PosiCarIntitule() const {
    return ::PosiCarIntitule(text());
}

bool TEditRacine::TraiterCaractere(QChar Touche) {
    const TResultatTouche r =
        FiltrerToucheRacine(regles(), {text(), curseur(*this), int(selectedText().size())}, Touche);
    switch (r.Issue) {
    case TIssueTouche::Refusee:
        return false;
    case TIssueTouche::Consommee:
        // The rules have already worked out the whole text. The caret is set afterwards because
        // setText moves it to the end.
        setText(r.Saisie.Texte);
        setCursorPosition(r.Saisie.Curseur);
        return true;
    case TIssueTouche::Acceptee:
        // Inserts the character returned by the rules, not the one typed, and replaces the
        // selection if there is one.
        insert(QString(r.Touche));
        return true;
    }
    return false;
}

void TEditRacine::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint() && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        // The event is accepted even when the character is refused; otherwise the key would go on
        // to the parent widget.
        TraiterCaractere(t[0]);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TEditRacine::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (SortieFocusReelle(e))
        DoExit();
}

void TEditRacine::DoExit() {
    if (OnExit)
        OnExit(this);
}

// ---- TEditCompte

TEditCompte::TEditCompte(QWidget* Owner) : TEditRacine(Owner) {
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerRecherche"));
    timer_->setSingleShot(true);
    // Each DemarrerTimer call restarts this delay in milliseconds, so fast typing runs one query
    // after the pause instead of one per key.
    timer_->setInterval(175);
    connect(timer_, &QTimer::timeout, this, &TEditCompte::timerEcoule);
    if (DossierOuvert()) {
        // The order of these setters matters: the label search and the list ignore calls while the
        // incremental search is off, and the forbidden accounts further down need the list to be
        // on. Without an open dossier the list is off, so SetAffCptInterdit(true) leaves that
        // option false.
        SetRechercheInc(RechAutoCpt());
        if (rechercheInc_) {
            SetRechercheParLib(true);
            SetAffListeDeroulante(true);
        }
    } else {
        SetRechercheInc(true);
        SetAffListeDeroulante(false);
    }
    SetAffCptInterdit(true);
    SetCptExistant(false);
    SetLongueurCompte(LongueurCompte());
}

void TEditCompte::SetLongueurCompte(int Valeur) {
    TEditRacine::SetLongueurCompte(Valeur);
    // A fixed length stays as given. With 0 the length comes from ObtenirLongueurCompte, where -1
    // means no terminal zeros and a working length of 12.
    if (LongueurCompte() != 0)
        return;
    const int longueur = ObtenirLongueurCompte();
    zeros_ = longueur != -1;
    longueurTravail_ = zeros_ ? longueur : 12;
}

void TEditCompte::SetRechercheInc(bool Valeur) {
    rechercheInc_ = Valeur;
    // Turning the search off also turns off what depends on it; turning it on again does not bring
    // those options back. The base setter is called by name because this class's own returns at
    // once when the search is off.
    if (!Valeur) {
        TEditRacine::SetRechercheParLib(false);
        affListe_ = false;
        affCptInterdit_ = false;
    }
}

void TEditCompte::SetRechercheParLib(bool Valeur) {
    if (!rechercheInc_)
        return;
    TEditRacine::SetRechercheParLib(Valeur);
    // The label search needs the list, so it switches it on; switching the label search off leaves
    // the list as it was.
    if (Valeur)
        affListe_ = true;
}

void TEditCompte::SetAffListeDeroulante(bool Valeur) {
    if (!rechercheInc_)
        return;
    affListe_ = Valeur;
    if (!Valeur) {
        TEditRacine::SetRechercheParLib(false);
        affCptInterdit_ = false;
    }
}

void TEditCompte::SetAffCptInterdit(bool Valeur) {
    // Depends on the list at the time of the call: true is lost when the list is off and must be
    // set again once it is on.
    affCptInterdit_ = affListe_ && Valeur;
}

void TEditCompte::SetCptExistant(bool Valeur) {
    cptExistant_ = Valeur;
    // Requiring an existing account forces the incremental search on; dropping the requirement
    // leaves the search as it is.
    if (Valeur)
        SetRechercheInc(true);
}

bool TEditCompte::RechAutoCpt() const {
    return ParametreDossier(QStringLiteral("PAR_RECH_CPT")).toBool();
}

bool TEditCompte::NumeroCorrect() const {
    return EstNumeroCompte(text());
}

void TEditCompte::AjouterZerosTerminaux() {
    setText(AjouterZerosTexte(text(), longueurTravail_, zeros_, cptExistant_));
}

bool TEditCompte::ControlerCompte(TZuvTable& TableCompte, const QString& CodeJournal, bool FocusSiErreur,
                                  bool CreationAutorisee, QWidget* CentrerSurForm, double DateEcr) {
    TParamsControleCompte p;
    p.LongueurTravail = longueurTravail_;
    p.ZerosTerminaux = zeros_;
    p.CptExistant = cptExistant_;
    p.ValCpt0 = ValCpt0();
    QString texte = text();
    const bool r =
        ControlerNumeroCompte(texte, p, TableCompte, CodeJournal, CreationAutorisee, CentrerSurForm, DateEcr);
    // Written back whether the check passed or not, so the edit shows the text as the check left
    // it.
    setText(texte);
    if (!r && FocusSiErreur)
        setFocus();
    return r;
}

// ---- Search

void TEditCompte::DemarrerTimer(const QString& Racine, int SS, bool CompleterCompte) {
    // Replaces any pending search. With CompleterCompte the root is not used: the completion reads
    // the edit's text when the timer fires.
    timer_->stop();
    racineAttente_ = Racine;
    ssAttente_ = SS;
    completerAttente_ = CompleterCompte;
    timer_->start();
}

void TEditCompte::annulerRecherche() {
    timer_->stop();
    racineAttente_.clear();
    ssAttente_ = 0;
    completerAttente_ = false;
}

void TEditCompte::timerEcoule() {
    timer_->stop();
    if (completerAttente_)
        completer(ssAttente_);
    else
        ChargerListe(racineAttente_);
}

QString TEditCompte::ChargerListe(const QString& Racine) {
    // Without the incremental search there is neither search nor list.
    if (!rechercheInc_)
        return QString();
    QTreeWidget* liste = ListeDeroulante();
    const QString sql =
        InstructionRechercheComptes(Racine, WhereQueryCompte, affCptInterdit_, CategorieComptes());
    liste->hide();
    if (sql.isEmpty())
        return QString();
    // Created without being opened, so that the caller's filter is in place before the first row
    // is read.
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(kDCompta, sql, false);
    if (OnFilterRecordQueryCompte) {
        q->OnFilterRecord = OnFilterRecordQueryCompte;
        q->SetFiltered(true);
    }
    q->Open();
    // A list left from an earlier search is never offered for a search that found nothing.
    liste->clear();
    if (q->IsEmpty())
        return QString();
    // The first account found is the return value, which the completion uses as its proposal.
    QString premier;
    int largeurCode = 0, largeurLibelle = 0;
    const QFontMetrics mesure(liste->font());
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        const QString libelle = q->FieldByName(QStringLiteral("CPT_LIB"))->AsString();
        if (premier.isEmpty())
            premier = code;
        auto* element = new QTreeWidgetItem(liste, {code, libelle});
        element->setSizeHint(0, QSize(0, HauteurElementListe));
        largeurCode = std::max(largeurCode, mesure.horizontalAdvance(code));
        largeurLibelle = std::max(largeurLibelle, mesure.horizontalAdvance(libelle));
    }
    // The first row becomes current even when the list is not displayed, so the arrow keys can
    // walk the results without it.
    liste->setCurrentItem(liste->topLevelItem(0));
    if (affListe_) {
        const TLargeursListe l = LargeursListe(largeurCode, largeurLibelle);
        liste->setColumnWidth(0, l.Code);
        liste->setColumnWidth(1, l.Libelle);
        liste->resize(l.Totale, liste->height());
        montrerListe();
    }
    return premier;
}

// SS is the caret before the typed key, so the completed part starts at SS + 1. With "41" typed,
// SS = 1 and "411000" found and kept by the padding, the selection starts at 2 and covers "1000":
// the next key replaces it.
void TEditCompte::completer(int SS) {
    const QString texte = text();
    const QString trouve = ChargerListe(texte);
    if (!rechercheInc_)
        return;
    QString r = texte;
    // With no account to find, the text is cleared if an existing account is required, else kept
    // and padded.
    if (tableCompteVide_) {
        // A single character is not completed. Otherwise the account found replaces the text if it
        // begins with it, or in any case when an existing account is required.
        if (cptExistant_)
            r.clear();
    } else if (!trouve.isEmpty() && texte.size() != 1 && (cptExistant_ || trouve.startsWith(texte))) {
        r = trouve;
    }
    r = AjouterZerosTexte(r, longueurTravail_, zeros_, cptExistant_);
    setText(r);
    // Bounded by the text's length, since the final text can be shorter than the caret position
    // expected.
    const int debut = std::min(SS + 1, int(r.size()));
    setSelection(debut, int(r.size()) - debut);
}

// ---- Drop-down list

QTreeWidget* TEditCompte::ListeDeroulante() {
    if (!rechercheInc_)
        throw Exception(QStringLiteral("Impossible de créer la liste déroulante (TEditCompte) !"));
    if (!liste_) {
        // The list is a child of the edit's parent, not of the edit, so it can extend beyond the
        // edit's own rectangle; that parent also owns it.
        QWidget* proprietaire = parentWidget();
        if (!proprietaire)
            throw Exception(QStringLiteral("Le parent doit être un \"TWinControl\" !"));
        auto* l = new QTreeWidget(proprietaire);
        l->setObjectName(QStringLiteral("ListeDeroulante"));
        l->setColumnCount(2);
        l->setHeaderHidden(true);
        l->setRootIsDecorated(false);
        l->setUniformRowHeights(true);
        l->setTextElideMode(Qt::ElideNone);
        l->setColumnWidth(0, 100);
        l->setColumnWidth(1, 220);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // Reached by a click, never by Tab.
        l->setFocusPolicy(Qt::ClickFocus);
        l->resize(300, HauteurElementListe + 2);
        l->hide();
        connect(l, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* element) {
            cacherListe();
            setText(element->text(0));
            selectAll();
            setFocus(Qt::MouseFocusReason);
        });
        // Lets eventFilter see the focus leave the list, which is when a delayed exit has to run.
        l->installEventFilter(this);
        liste_ = l;
    }
    return liste_;
}

int TEditCompte::nbElementsListe() const {
    return liste_ ? liste_->topLevelItemCount() : 0;
}

bool TEditCompte::listeVisible() const {
    return liste_ && liste_->isVisible();
}

void TEditCompte::cacherListe() {
    if (liste_)
        liste_->hide();
}

void TEditCompte::montrerListe() {
    // Placed again at each display because the number of rows changes with the search; raise then
    // puts the list above its sibling widgets.
    placerListe();
    liste_->show();
    liste_->raise();
}

void TEditCompte::placerListe() {
    if (!liste_)
        return;
    QWidget* parent = liste_->parentWidget();
    // The edit's rectangle in the coordinates of the list's parent. mapTo requires that parent to
    // be an ancestor of the edit.
    const QRect edit(mapTo(parent, QPoint(0, 0)), size());
    liste_->setGeometry(
        PlacerListe(edit, parent->width(), parent->height(), nbElementsListe(), liste_->width()));
}

void TEditCompte::moveEvent(QMoveEvent* e) {
    TEditRacine::moveEvent(e);
    if (liste_ && affListe_)
        placerListe();
}

void TEditCompte::resizeEvent(QResizeEvent* e) {
    TEditRacine::resizeEvent(e);
    if (liste_ && affListe_)
        placerListe();
}

void TEditCompte::Valider() {
    if (!listeVisible() || !liste_->currentItem())
        return;
    cacherListe();
    // For a label search, or "C" or "F" alone, the text is not an account number, so the current
    // row replaces it. In other cases the text left by the completion stands.
    if (PosiCarIntitule() != 0 || text() == u"C" || text() == u"F") {
        setText(liste_->currentItem()->text(0));
        selectAll();
    }
}

void TEditCompte::prendreElement(QTreeWidgetItem* Element) {
    // The part before the caret stays unselected and the rest is selected. curseur returns the
    // start of that selection, so repeated arrows keep the same split. After a "+" search the
    // split is placed after the first character.
    int ss = curseur(*this);
    if (text().startsWith(u'+'))
        ss = 1;
    liste_->setCurrentItem(Element);
    const QString code = Element->text(0);
    setText(code);
    ss = std::min(ss, int(code.size()));
    setSelection(ss, int(code.size()) - ss);
}

// ---- Keys

bool TEditCompte::traiterToucheListe(QKeyEvent* e) {
    const bool simple = sansModificateur(e);
    const int ss = curseur(*this);
    // Searches on the text before the caret, or on its first character when the caret is at 0, and
    // only fills the list.
    auto rechercherDebut = [&] { DemarrerTimer(text().left(std::max(ss, 1)), ss, false); };
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        valideParEntree_ = true;
        // Completes at once instead of waiting for the timer. Passing the size minus 1 puts the
        // selection start at the end of the typed text.
        completer(int(text().size()) - 1);
        Valider();
        return false;
    case Qt::Key_Escape:
        // Consumed only when it closes the list; otherwise Escape remains available to the window.
        if (simple && listeVisible()) {
            cacherListe();
            return true;
        }
        return false;
    case Qt::Key_Up: {
        if (!simple || nbElementsListe() == 0)
            return false;
        const int ligne = liste_->indexOfTopLevelItem(liste_->currentItem());
        // On the first row, or with no current row, Up closes the list and leaves the text alone.
        if (ligne > 0) {
            prendreElement(liste_->topLevelItem(ligne - 1));
            if (affListe_)
                montrerListe();
        } else {
            cacherListe();
        }
        return true;
    }
    case Qt::Key_Down: {
        if (!simple)
            return false;
        if (nbElementsListe() == 0) {
            rechercherDebut();
            return true;
        }
        const int ligne = liste_->indexOfTopLevelItem(liste_->currentItem());
        bool cachee = false;
        if (ligne < nbElementsListe() - 1) {
            // A single character was not completed, so row 0 is current without being in the edit:
            // the first Down takes it instead of skipping to row 1.
            if (text().size() == 1 && ligne == 0)
                prendreElement(liste_->topLevelItem(0));
            else
                prendreElement(liste_->topLevelItem(ligne + 1));
        } else if (listeVisible() && hasFrame()) {
            cacherListe();
            cachee = true;
        }
        if (!cachee && affListe_)
            montrerListe();
        return true;
    }
    case Qt::Key_F4:
        if (!simple)
            return false;
        if (nbElementsListe() == 0) {
            rechercherDebut();
        } else if (affListe_ && !listeVisible()) {
            montrerListe();
        } else {
            cacherListe();
        }
        return true;
    case Qt::Key_Delete: {
        // The edit deletes only after this method returns, so the text to search is worked out in
        // advance. No completion is asked for, as it could put back what was just deleted.
        QString apres = text();
        if (hasSelectedText())
            apres.remove(selectionStart(), selectedText().size());
        else
            apres.remove(ss, 1);
        DemarrerTimer(apres, ss, false);
        return false;
    }
    default:
        return false;
    }
}

void TEditCompte::traiterCaractereCompte(QKeyEvent* e) {
    const QChar touche = e->text()[0];
    // Taken before the insertion, because the completion counts from the caret before the key.
    const int ss = curseur(*this);
    const int posi = PosiCarIntitule();
    // These characters open a search other than by number prefix, so the list is filled but the
    // text is not completed.
    if ((touche == u'+' && RechercheParLib() && posi == 0) || (touche == u'*' && text().isEmpty())) {
        TraiterCaractere(touche);
        DemarrerTimer(text(), ss, false);
        return;
    }
    // In the label part of a label search the key is typed as it is.
    if (posi != 0 && ss >= posi) {
        insert(QString(touche));
        if (rechercheInc_)
            DemarrerTimer(text(), ss, false);
        return;
    }
    if (!TraiterCaractere(touche) || !rechercheInc_)
        return;
    // Completion applies only to a number search; while a label is being searched the text must
    // stay as typed.
    DemarrerTimer(text(), ss, posi == 0);
}

void TEditCompte::keyPressEvent(QKeyEvent* e) {
    if (rechercheInc_) {
        // Any key drops the pending search, so an old request cannot change the text after a newer
        // key.
        annulerRecherche();
        valideParEntree_ = false;
        if (traiterToucheListe(e)) {
            e->accept();
            return;
        }
    }
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint() && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        traiterCaractereCompte(e);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace && rechercheInc_ && sansModificateur(e) && curseur(*this) > 0) {
        // Removes the character before the caret and everything after it. With "411000" and "1000"
        // selected, the text becomes "4"; the standard Backspace would remove only the selected
        // tail and leave "41".
        const QString coupe = text().left(curseur(*this) - 1);
        setText(coupe);
        DemarrerTimer(coupe, curseur(*this), false);
        setCursorPosition(int(coupe.size()));
        e->accept();
        return;
    }
    TEditRacine::keyPressEvent(e);
}

// ---- Entering and leaving

void TEditCompte::focusInEvent(QFocusEvent* e) {
    TEditRacine::focusInEvent(e);
    valideParEntree_ = false;
    // Read once on entry: an account created while the edit has the focus is taken into account at
    // the next entry.
    tableCompteVide_ = rechercheInc_ && DataModuleBDDCompta().NbCompteSansCol() == 0;
    // On return from the list the exit is still parked, so the list is left as it is.
    if (rechercheInc_ && parentWidget() && !exitParque_)
        ListeDeroulante()->hide();
    exitParque_ = false;
}

void TEditCompte::focusOutEvent(QFocusEvent* e) {
    // Skips TEditRacine's version on purpose: that one would call DoExit at once, even when the
    // focus goes to the list.
    QLineEdit::focusOutEvent(e);
    if (!SortieFocusReelle(e))
        return;
    // Towards the list the edit is not left: its exit waits until the focus leaves both.
    if (liste_ && QApplication::focusWidget() == liste_) {
        exitParque_ = true;
        return;
    }
    quitterEditEtListe();
}

bool TEditCompte::eventFilter(QObject* o, QEvent* e) {
    // Going back from the list to the edit is not an exit. The event itself still reaches the list
    // through the base call.
    if (o == liste_ && e->type() == QEvent::FocusOut && SortieFocusReelle(static_cast<QFocusEvent*>(e)) &&
        QApplication::focusWidget() != this)
        quitterEditEtListe();
    return TEditRacine::eventFilter(o, e);
}

void TEditCompte::quitterEditEtListe() {
    exitParque_ = false;
    if (liste_) {
        liste_->hide();
        liste_->clear();
    }
    DoExit();
}

void TEditCompte::DoExit() {
    // Stops the timer first, so that no search can change the text or reopen the list during the
    // message or after the exit.
    annulerRecherche();
    const QString texte = text();
    // On a forbidden character the focus comes back and OnExit is not called. An empty text passes
    // this test.
    if (!std::all_of(texte.cbegin(), texte.cend(), EstCaractereNumeroCompte)) {
        _MessageDlg(QStringLiteral("Caractère interdit dans le numéro de compte !"), mtWarning, mbOK);
        setFocus();
        return;
    }
    // Padding and trimming come before the base call, so the OnExit handler reads the final
    // number.
    AjouterZerosTerminaux();
    setText(text().trimmed());
    TEditRacine::DoExit();
}

/*
 * Shows the firm's dossiers between two codes, runs a verification over the listed ones and
 * presents its report. At the first display FormShow opens the firm, sets the two ends of the
 * range and loads the snapshot of the central base; ChargerDossiers then rebuilds the list
 * whenever an end or the "dossier sorti" choice changes. Two Ctrl key strokes arm the deletion
 * modes. The button checks and confirms the choices, then starts the wait window, which calls back
 * AttenteTraitementSurTraitement; that method hands the list, the snapshot and the mode to
 * verification_. The report window is shown only after the wait window has closed.
 */
#include "verification/F_Ombrisel.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/fenetres/F_ChoixEnreg.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/TModeleDataSet.h"
#include "verification/U_OmbriselRegles.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>
#include <algorithm>

namespace {

// The parent owns the widget, so Qt deletes it with the window and no caller frees it. The object
// name lets a script or a style sheet find the widget by name.
template <class W> W* creer(QWidget* parent, const char* nom) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

// The height is fixed at 16 pixels and the width defaults to 60; a longer text needs its own width
// or a later adjustSize.
QLabel* etiquette(QWidget* parent, const char* nom, const QString& texte, int x, int y, int l = 60) {
    auto* l_ = creer<QLabel>(parent, nom);
    l_->setText(texte);
    l_->setGeometry(x, y, l, 16);
    return l_;
}

} // namespace

// The constructor only builds and wires: no base is read before the first showEvent. Positions are
// in pixels and tied to the fixed size, the two panels sharing the height as 440 + 47 = 487, so a
// change to one figure calls for the others.
TFormOmbrisel::TFormOmbrisel(QWidget* owner) : TFicheMacro(owner) {
    setObjectName(QStringLiteral("FormOmbrisel"));
    setWindowTitle(QStringLiteral("ZuvOmbrisel"));
    setFixedSize(571, 487);
    // The window's font, 11 pixels high; where it is missing, a sans-serif of close metrics.
    QFont police;
    police.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")});
    // A size in pixels rather than points keeps the text in step with the fixed coordinates
    // whatever the screen's resolution.
    police.setPixelSize(11);
    setFont(police);

    PanelCorp = creer<QWidget>(this, "PanelCorp");
    PanelCorp->setGeometry(0, 0, 571, 440);
    PanelAction = creer<QWidget>(this, "PanelAction");
    PanelAction->setGeometry(0, 440, 571, 47);

    DBGridDossier = creer<QTableView>(PanelCorp, "DBGridDossier");
    DBGridDossier->setGeometry(10, 8, 329, 393);
    DBGridDossier->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridDossier->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDossier->verticalHeader()->hide();

    GroupBoxDossier = creer<QGroupBox>(PanelCorp, "GroupBoxDossier");
    GroupBoxDossier->setTitle(QStringLiteral("Dossiers"));
    GroupBoxDossier->setGeometry(350, 36, 208, 114);
    LabelDebut = etiquette(GroupBoxDossier, "LabelDebut", QStringLiteral("Début"), 10, 30);
    LabelFin = etiquette(GroupBoxDossier, "LabelFin", QStringLiteral("Fin"), 10, 70);
    EditDebut = creer<QLineEdit>(GroupBoxDossier, "EditDebut");
    // Both ends are read-only: a code comes in only from FormShow or the picker, and each of these
    // reloads the list afterwards.
    EditDebut->setReadOnly(true);
    EditDebut->setGeometry(70, 26, 100, 21);
    EditFin = creer<QLineEdit>(GroupBoxDossier, "EditFin");
    EditFin->setReadOnly(true);
    EditFin->setGeometry(70, 66, 100, 21);
    TXPBitBtnDebut = creer<QPushButton>(GroupBoxDossier, "TXPBitBtnDebut");
    TXPBitBtnDebut->setText(QStringLiteral("..."));
    TXPBitBtnDebut->setGeometry(176, 26, 21, 21);
    TXPBitBtnFin = creer<QPushButton>(GroupBoxDossier, "TXPBitBtnFin");
    TXPBitBtnFin->setText(QStringLiteral("..."));
    TXPBitBtnFin->setGeometry(176, 66, 21, 21);

    GroupBoxDAAID = creer<QGroupBox>(PanelCorp, "GroupBoxDAAID");
    GroupBoxDAAID->setGeometry(350, 160, 208, 114);
    CheckBoxDAAID = creer<QCheckBox>(GroupBoxDAAID, "CheckBoxDAAID");
    CheckBoxDAAID->setText(QStringLiteral("Référence GED"));
    CheckBoxDAAID->setGeometry(10, 8, 150, 17);
    LabelDebutDAAID = etiquette(GroupBoxDAAID, "LabelDebutDAAID", QStringLiteral("Début"), 10, 40);
    LabelFinDAAID = etiquette(GroupBoxDAAID, "LabelFinDAAID", QStringLiteral("Fin"), 10, 76);
    EditDebutDAAID = creer<QLineEdit>(GroupBoxDAAID, "EditDebutDAAID");
    EditDebutDAAID->setGeometry(60, 36, 129, 21);
    EditFinDAAID = creer<QLineEdit>(GroupBoxDAAID, "EditFinDAAID");
    EditFinDAAID->setGeometry(60, 72, 129, 21);

    RadioGroupDateDeSortie = creer<QGroupBox>(PanelCorp, "RadioGroupDateDeSortie");
    RadioGroupDateDeSortie->setTitle(QStringLiteral("Vérifier dossier sorti"));
    RadioGroupDateDeSortie->setGeometry(350, 290, 208, 50);
    RadioOui = creer<QRadioButton>(RadioGroupDateDeSortie, "RadioOui");
    RadioOui->setText(QStringLiteral("  &Oui"));
    RadioOui->setGeometry(10, 22, 90, 20);
    RadioNon = creer<QRadioButton>(RadioGroupDateDeSortie, "RadioNon");
    RadioNon->setText(QStringLiteral("  &Non"));
    RadioNon->setGeometry(110, 22, 90, 20);
    RadioNon->setChecked(true);

    LabelDossier =
        etiquette(PanelCorp, "LabelDossier", QStringLiteral("Nombre de Dossiers à traiter:"), 8, 408, 144);
    // The caption takes its real width before the count is placed. At x = 8 with a width of 130,
    // its right edge is 137, so max(152, 141) gives 152; with a width of 160 the edge is 167 and
    // the count moves to 171.
    LabelDossier->adjustSize();
    // The count follows the caption even where the font is wider than the window's own.
    LabelNbDossier = etiquette(PanelCorp, "LabelNbDossier", QStringLiteral("0"),
                               std::max(152, LabelDossier->geometry().right() + 4), 408, 60);
    QFont gras = LabelNbDossier->font();
    gras.setBold(true);
    LabelNbDossier->setFont(gras);
    LabelSupprFourchetteDAAID = etiquette(
        PanelCorp, "LabelSupprFourchetteDAAID",
        QStringLiteral(
            "ATTENTION vous allez supprimer les DAA_ID présents dans les bases qui sont compris dans la "
            "fourchette Début/Fin"),
        8, 424, 563);
    LabelSupprFourchetteDAAID->setStyleSheet(QStringLiteral("color: red"));
    // Stays hidden until Ctrl+F5 arms the deletion by range in TraiterTouche.
    LabelSupprFourchetteDAAID->hide();

    BitBtnTraitement = creer<QPushButton>(PanelAction, "BitBtnTraitement");
    BitBtnTraitement->setText(QStringLiteral("&Traitement"));
    BitBtnTraitement->setGeometry(370, 10, 90, 27);
    XPBitBtnFermer = creer<QPushButton>(PanelAction, "XPBitBtnFermer");
    XPBitBtnFermer->setText(QStringLiteral("&Fermer"));
    XPBitBtnFermer->setGeometry(470, 10, 90, 27);
    setTabOrder(BitBtnTraitement, XPBitBtnFermer);

    // Non-visual components.
    tableDossiers_ = std::make_unique<TMemDataSet>();
    tableDossiers_->setObjectName(QStringLiteral("kbmMemTableDossier"));
    // The order of creation counts: AppendRecord in ChargerDossiers gives its values by position,
    // the code and then the name, and the grid's column widths are set by the same positions.
    tableDossiers_->CreerChamp(QStringLiteral("DOS_CODE"), ftString, 50)
        ->SetDisplayLabel(QStringLiteral("Code Dossier"));
    tableDossiers_->CreerChamp(QStringLiteral("NomDossier"), ftString, 50)
        ->SetDisplayLabel(QStringLiteral("Nom du Dossier"));
    tableDossiers_->IndexDefs = {{QStringLiteral("DOS_CODE"), QStringLiteral("DOS_CODE"), 0, {}}};
    modele_ = new TModeleDataSet(tableDossiers_.get(), this);
    DBGridDossier->setModel(modele_);
    modele_->AttacherVue(DBGridDossier);
    // Rows as high as the font needs; the columns' widths again after each refill of the list.
    DBGridDossier->verticalHeader()->setDefaultSectionSize(DBGridDossier->fontMetrics().height() + 4);
    auto largeurs = [this] {
        DBGridDossier->setColumnWidth(0, 100);
        DBGridDossier->setColumnWidth(1, 190);
    };
    largeurs();
    connect(modele_, &QAbstractItemModel::modelReset, this, largeurs);
    instantane_ = std::make_unique<TInstantaneYav>();
    verification_ = std::make_unique<TVerificationDossiers>();
    // The wait window is a child of this one and goes with it, unlike the report window created
    // below without a parent, which fermerTout must delete.
    attenteTraitement_ = new TAttente(this);
    attenteTraitement_->setObjectName(QStringLiteral("AttenteTraitement"));
    attenteTraitement_->SetTitre(QStringLiteral("Patientez"));
    attenteTraitement_->SetTexte(QStringLiteral("Traitement en cours..."));
    // Executer on the wait window leads here, so the work runs while that window is displayed.
    attenteTraitement_->SurTraitement = [this](QObject*) { AttenteTraitementSurTraitement(); };

    // FormCreate: both modes unarmed; the report window.
    formIntErreurs_ = new TFormIntErreurs(nullptr);
    formIntErreurs_->setWindowTitle(QStringLiteral("Compte-rendu de traitement"));

    // The record picker over the firm's dossiers (ChoixEnregDossier).
    ChoisirDossier = [](TMemDataSet& dossiers, const QString&) -> QString {
        // The default picker sits in a replaceable function, so a script can supply the code
        // without a dialog. An empty string means cancelled, and choisir then changes nothing.
        TChoixEnreg choix;
        choix.setObjectName(QStringLiteral("ChoixEnregDossier"));
        choix.DataSource = &dossiers;
        choix.ChampRech = QStringLiteral("DOS_CODE");
        choix.Titre = QStringLiteral("Sélection");
        choix.Majuscule = ecUpperCase;
        choix.TitreGrille = true;
        choix.PremierCar = u' ';
        choix.Dimensionnable = false;
        if (!choix.Executer())
            return QString();
        // The chosen code is read from the dataset's current record, which the picker leaves on
        // the chosen row; the caller's dataset therefore does not come back at its former
        // position.
        return dossiers.FieldByName(QStringLiteral("DOS_CODE"))->AsString();
    };
    connect(TXPBitBtnDebut, &QPushButton::clicked, this, [this] { choisir(EditDebut); });
    connect(TXPBitBtnFin, &QPushButton::clicked, this, [this] { choisir(EditFin); });
    // The two radio buttons exclude each other, so RadioOui toggles once for each switch in either
    // direction. Listening to RadioNon as well would load the list twice.
    connect(RadioOui, &QRadioButton::toggled, this, [this](bool) { ChargerDossiers(); });
    connect(CheckBoxDAAID, &QCheckBox::toggled, this, [this](bool) { CheckBoxDAAIDClick(); });
    connect(BitBtnTraitement, &QPushButton::clicked, this, [this] { BitBtnTraitementClick(); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { reject(); });
    // The filter is set on the application because a key goes to the widget that has the focus;
    // from there the window sees Ctrl strokes whichever field is active.
    if (qApp)
        qApp->installEventFilter(this);
}

TFormOmbrisel::~TFormOmbrisel() {
    // The filter goes first, so that events sent while the report window is being deleted no
    // longer pass through this half-closed window.
    if (qApp)
        qApp->removeEventFilter(this);
    fermerTout();
}

void TFormOmbrisel::fermerTout() {
    // The report window has no parent, so it is deleted here; the pointer is then cleared so that
    // a second call deletes nothing.
    delete formIntErreurs_;
    formIntErreurs_ = nullptr;
    // The queries exist only if FormShow got that far: a refused opening of the firm or a failed
    // display leaves them null.
    if (queryDossier_)
        queryDossier_->Close();
    if (queryDossierAffichage_)
        queryDossierAffichage_->Close();
    tableDossiers_->Close();
}

void TFormOmbrisel::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    if (!montre_) {
        // Set before FormShow, so that a failure or a later hide and show does not run the opening
        // again. An EAbort ends it silently, without setting echec_.
        montre_ = true;
        try {
            FormShow();
        } catch (const EAbort&) {
        } catch (const std::exception& ex) {
            // The system's box: a script's run is told and goes on instead of waiting for a person;
            // the log keeps the cause.
            echec_ = true;
            JournaliserErreur(ex);
            _MessageDlg(TexteException(ex), mtError, mbOK);
        }
    }
}

void TFormOmbrisel::closeEvent(QCloseEvent* e) {
    TFicheMacro::closeEvent(e);
}

void TFormOmbrisel::FormShow() {
    // When the opening is refused, the end of the application is requested and nothing else is
    // prepared: queryDossier_ stays null and the table closed, which choisir and ChargerDossiers
    // test before working.
    if (OuvrirCabinet && !OuvrirCabinet()) {
        DemanderFinApplication();
        return;
    }
    queryDossier_ = CreerObjetRequete(kCCommun, RequeteDossiersCabinet(CodeCabinetCourant()));
    queryDossier_->setObjectName(QStringLiteral("QueryDossier"));
    // Fields as the picker shows them: the firm code hidden, the code first.
    queryDossier_->FieldByName(QStringLiteral("CAB_CODE"))->Visible = false;
    queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->SetDisplayLabel(QStringLiteral("Code"));
    queryDossier_->FieldByName(QStringLiteral("DOS_RS"))->SetDisplayLabel(QStringLiteral("Raison sociale"));
    // Must come before ChargerDossiers, which returns at once on a closed table.
    tableDossiers_->Open();
    // The range starts at the first row's code and ends at the last one's, so it spans the whole
    // firm as long as the query returns the rows in code order. With no dossier both ends stay
    // blank.
    if (!queryDossier_->IsEmpty()) {
        queryDossier_->First();
        EditDebut->setText(queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->AsString());
        queryDossier_->Last();
        EditFin->setText(queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->AsString());
        queryDossier_->First();
    }
    // Called directly, since filling the two edits by code is connected to nothing that would load
    // the list.
    ChargerDossiers();
    for (QWidget* w : {static_cast<QWidget*>(EditDebutDAAID), static_cast<QWidget*>(EditFinDAAID),
                       static_cast<QWidget*>(LabelDebutDAAID), static_cast<QWidget*>(LabelFinDAAID)})
        w->setEnabled(false);
    // Comes last, so that a failure of the central base, raised to showEvent, leaves a window
    // whose list and fields are already in place.
    chargerInstantane();
}

int TFormOmbrisel::LignesIgnorees() const {
    return verification_->LignesIgnorees + verification_->PartiesIgnorees;
}

// Called at the first display, then by a run when InstantaneARecharger asks for it. Without a
// BaseCentrale function it does nothing and the snapshot stays as it was.
void TFormOmbrisel::chargerInstantane() {
    if (!BaseCentrale)
        return;
    try {
        instantane_->Charger(BaseCentrale());
    } catch (const EAbort&) {
        // An abort passes through unchanged; the handler below would turn it into an error message
        // about the settings.
        throw;
    } catch (const std::exception& e) {
        // The failure names the settings of the central base: it is what a person can mend.
        echecInstantane_ = RefusBaseYav(false, MessageException(e));
        // The text is also kept in echecInstantane_, because a later run must tell a load that
        // failed from one that was not attempted.
        throw Exception(echecInstantane_);
    }
}

void TFormOmbrisel::ViderTables() {
    // The rows and the count are reset together, so that a query failing just afterwards leaves an
    // empty list marked 0 and not the former figure.
    tableDossiers_->EmptyTable();
    LabelNbDossier->setText(QStringLiteral("0"));
}

// Rebuilds the list from the two ends and the "dossier sorti" choice. A run takes its dossiers
// from these rows and not from the edits, so each change of a criterion must come through here.
void TFormOmbrisel::ChargerDossiers() {
    if (!tableDossiers_->Active())
        return;
    // The grid is frozen during the refill. The local object below thaws it in its destructor,
    // hence also when the query raises an exception; without that the grid would stay frozen.
    tableDossiers_->DisableControls();
    struct Reactiver {
        TMemDataSet* t;
        ~Reactiver() { t->EnableControls(); }
    } reactiver{tableDossiers_.get()};
    ViderTables();
    queryDossierAffichage_ =
        CreerObjetRequete(kCCommun, RequeteDossiersAVerifier(CodeCabinetCourant(), EditDebut->text(),
                                                             EditFin->text(), RadioOui->isChecked()));
    queryDossierAffichage_->setObjectName(QStringLiteral("QueryDossierAffichage"));
    // Emptied with the list, so that no code from a former selection remains.
    codesGed_.clear();
    for (queryDossierAffichage_->First(); !queryDossierAffichage_->Eof(); queryDossierAffichage_->Next()) {
        const QString code = queryDossierAffichage_->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        tableDossiers_->AppendRecord(
            {code, queryDossierAffichage_->FieldByName(QStringLiteral("DOS_RS"))->AsString()});
        // The GED code is worked out now because it needs ADR_CODE, which the table does not keep;
        // the run looks it up later by dossier code.
        codesGed_.insert(
            code,
            CodeDossierGedPour(queryDossierAffichage_->FieldByName(QStringLiteral("ADR_CODE"))->AsString(),
                               CodeCabinetCourant(), code));
    }
    tableDossiers_->First();
    LabelNbDossier->setText(QString::number(tableDossiers_->RecordCount()));
}

void TFormOmbrisel::choisir(QLineEdit* edit) {
    if (!ChoisirDossier || !queryDossier_)
        return;
    // The picker works on queryDossier_, which holds the firm's dossiers and not just the range
    // displayed, so a range can be widened again after being narrowed.
    const QString code = ChoisirDossier(*queryDossier_, edit->text());
    if (code.isEmpty())
        return;
    edit->setText(code);
    ChargerDossiers();
}

void TFormOmbrisel::CheckBoxDAAIDClick() {
    const bool coche = CheckBoxDAAID->isChecked();
    // Unticking erases both bounds, so that disabled fields keep no value that choixTraitement
    // would still read.
    if (!coche) {
        EditDebutDAAID->clear();
        EditFinDAAID->clear();
    }
    for (QWidget* w : {static_cast<QWidget*>(EditDebutDAAID), static_cast<QWidget*>(EditFinDAAID),
                       static_cast<QWidget*>(LabelDebutDAAID), static_cast<QWidget*>(LabelFinDAAID)})
        w->setEnabled(coche);
}

// Arms a deletion mode and returns true when the key was one of its own. Neither branch takes a
// flag back, so pressing the key again does not disarm, and both modes can be armed together;
// choixTraitement passes on both flags.
bool TFormOmbrisel::TraiterTouche(int touche, Qt::KeyboardModifiers modificateurs) {
    if (!(modificateurs & Qt::ControlModifier))
        return false;
    if (touche == ToucheSuppression) {
        SuppressionActivee = true;
        BitBtnTraitement->setText(QStringLiteral("Suppression"));
        return true;
    }
    if (touche == Qt::Key_F5) {
        SuppressionFourchetteDAAID = true;
        LabelSupprFourchetteDAAID->show();
        CheckBoxDAAID->setChecked(true);
        // Called explicitly because setChecked emits toggled only on a change: with the box
        // already ticked, nothing would run. When the signal does fire, the second pass merely
        // enables the same fields again.
        CheckBoxDAAIDClick();
        // Locks the box so that the range cannot be unticked, and its bounds erased, once its
        // deletion is armed.
        CheckBoxDAAID->setEnabled(false);
        BitBtnTraitement->setText(QStringLiteral("Suppression"));
        return true;
    }
    return false;
}

bool TFormOmbrisel::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::KeyPress && isVisible()) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeats are dropped, and keys meant for other windows are left out, since
        // isAncestorOf accepts only widgets of this same window. An object that is not a widget
        // casts to null and is refused. A key that a child ignores can pass here again for its
        // parent, which is harmless because arming twice changes nothing.
        if (!k->isAutoRepeat() && (objet == this || isAncestorOf(qobject_cast<QWidget*>(objet))))
            TraiterTouche(k->key(), k->modifiers()); // the key is not consumed
    }
    return TFicheMacro::eventFilter(objet, e);
}

// Reads the window's state at the moment of the call. The click uses it to check and ask, and the
// run reads it again to settle its mode.
TChoixTraitement TFormOmbrisel::choixTraitement() const {
    TChoixTraitement c;
    c.debutDossier = EditDebut->text();
    c.finDossier = EditFin->text();
    c.suppressionActivee = SuppressionActivee;
    c.suppressionFourchette = SuppressionFourchetteDAAID;
    c.fourchetteActive = CheckBoxDAAID->isChecked();
    c.debutDAA_ID = EditDebutDAAID->text();
    c.finDAA_ID = EditFinDAAID->text();
    return c;
}

// Three gates come before the work: the choices must be accepted, the question (if there is one)
// must be answered Yes, and the run must not abort. A No leaves echec_ as it was, while a refusal
// or an abort sets it.
void TFormOmbrisel::BitBtnTraitementClick() {
    const TChoixTraitement choix = choixTraitement();
    if (const QString refus = RefusChoixDossiers(choix); !refus.isEmpty()) {
        // Through the system's box, so that a script meets it as it meets the others.
        echec_ = true;
        _MessageDlg(refus, mtError, mbOK);
        return;
    }
    const QString question = QuestionAvantTraitement(choix);
    if (!question.isEmpty() &&
        _MessageDlg(question, mtWarning, TMsgDlgButtons(mbYes | mbNo), 0, mrNo) != mrYes)
        return;
    // Lowered before each run, so that one which stops early does not bring up a report on the
    // strength of the previous run.
    rapportAAfficher_ = false;
    try {
        attenteTraitement_->Executer();
    } catch (const EAbort&) {
        // the failure was shown (and logged) by the wait window
        echec_ = true;
        return;
    }
    // The report comes once the wait window has closed: the run's work is over.
    if (rapportAAfficher_)
        formIntErreurs_->AfficherFeuille();
}

void TFormOmbrisel::AttenteTraitementSurTraitement() {
    TParametresVerification p;
    p.codeCabinet = CodeCabinetCourant();
    p.repCompta = RepCompta;
    p.repTemporaire = RepTemporaire;
    // A refused mode ends the run before anything is verified; rapportAAfficher_ is still false,
    // so no report follows.
    if (QString refus; !ModeTraitement(choixTraitement(), p.mode, refus)) {
        echec_ = true;
        _MessageDlg(refus, mtError, mbOK);
        return;
    }
    if (InstantaneARecharger(p.mode)) {
        try {
            // A failed reload is logged and does not stop the run by itself: the next step,
            // RefuserSansInstantane, is told both whether a snapshot is loaded and whether a load
            // has failed.
            chargerInstantane();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            JournaliserErreur(e);
        }
    }
    RefuserSansInstantane(p.mode, instantane_->Charge(), !echecInstantane_.isEmpty());
    attenteTraitement_->SetPosition(0);
    QList<TDossierAVerifier> dossiers;
    for (tableDossiers_->First(); !tableDossiers_->Eof(); tableDossiers_->Next()) {
        const QString code = tableDossiers_->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        // The CodeDossierGed function wins when it is set; otherwise the code noted by
        // ChargerDossiers is used and, failing that, the dossier's own code. A dossier "D1" absent
        // from codesGed_ is thus passed as {"D1", "D1"}.
        dossiers.append({code, CodeDossierGed ? CodeDossierGed(code) : codesGed_.value(code, code)});
    }
    // The loop has moved the table's cursor to the end; this puts it back on the first row.
    tableDossiers_->First();
    verification_->SurTexte = [this](const QString& t) {
        attenteTraitement_->SetTexte(t);
        attenteTraitement_->Rafraichir();
    };
    verification_->SurMaximum = [this](int m) { attenteTraitement_->SetValeurMax(m); };
    verification_->SurPosition = [this](int n) { attenteTraitement_->SetPosition(n); };
    // Replaced only when this window was given a function; otherwise verification_ keeps the one
    // it has.
    if (OuvrirBase)
        verification_->OuvrirBase = OuvrirBase;
    // The same report window serves each run, so the former lines must go before the new ones are
    // added.
    formIntErreurs_->ListBoxErreurs->clear();
    try {
        verification_->VerifierDossiers(dossiers, *instantane_, p);
    } catch (...) {
        // The lines gathered before the failure are still copied into the report window, then the
        // exception goes on to the wait window. rapportAAfficher_ stays false, so the click does
        // not open that report.
        formIntErreurs_->AjouterLignes(verification_->ListeRapport);
        throw;
    }
    formIntErreurs_->AjouterLignes(verification_->ListeRapport);
    // Reached only when VerifierDossiers returns normally, so it stays untouched by a refused or
    // interrupted run.
    verificationTerminee_ = true;
    const QString rienVerifie =
        EchecAucuneBaseOuverte(int(dossiers.size()), verification_->BasesOuvertes, p.repCompta);
    // A completed run decides echec_ afresh, replacing whatever an earlier refusal or failure left
    // there. Completing is not enough to succeed: a text from EchecAucuneBaseOuverte, which weighs
    // the dossiers listed against the bases opened, makes it a failure and is written out as an
    // error.
    echec_ = !rienVerifie.isEmpty();
    if (echec_)
        EcrireLigneErreur(rienVerifie);
    // The report opens only if it has at least one line; the click reads this once the wait window
    // has closed.
    rapportAAfficher_ = formIntErreurs_->ListBoxErreurs->count() > 0;
}

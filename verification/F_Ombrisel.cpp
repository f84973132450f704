#include "verification/F_Ombrisel.h"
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

// A text as a Jet literal between double quotes (inner double quotes doubled).
QString litteral(const QString& texte) { return u'"' + QString(texte).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

template <class W>
W* creer(QWidget* parent, const char* nom) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

QLabel* etiquette(QWidget* parent, const char* nom, const QString& texte, int x, int y, int l = 60) {
    auto* l_ = creer<QLabel>(parent, nom);
    l_->setText(texte);
    l_->setGeometry(x, y, l, 16);
    return l_;
}

// The document-number range as typed: false when a bound is missing, not positive or the range is
// reversed; `fautive` names a bound that is not a whole number.
bool lireFourchette(const QString& debut, const QString& fin, qint64& d, qint64& f, QString& fautive) {
    if (debut.isEmpty() || fin.isEmpty())
        return false;
    bool okD = false, okF = false;
    d = debut.trimmed().toLongLong(&okD);
    f = fin.trimmed().toLongLong(&okF);
    if (!okD || !okF) {
        fautive = okD ? fin : debut;
        return false;
    }
    return d > 0 && f >= d;
}

// A run refused for want of the central snapshot: the settings that name the central base, and
// where they come from; `cause` (when known) after the refusal.
QString baseYavIllisible(const QString& suite, const QString& cause = QString()) {
    return QStringLiteral("La base YAV \"%1\" (YavClientSqlBase) du serveur \"%2\" (YavClientSQLServeur) n'a pas pu être "
                          "lue : ")
               .arg(ValeurReglageCitee(YavClientSqlBase), ValeurReglageCitee(YavClientSQLServeur)) +
           suite + (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause) +
           ReglagesEnCause({QStringLiteral("YavClientSqlBase"), QStringLiteral("YavClientSQLServeur")});
}

} // namespace

TFormOmbrisel::TFormOmbrisel(QWidget* owner) : TFicheMacro(owner) {
    setObjectName(QStringLiteral("FormOmbrisel"));
    setWindowTitle(QStringLiteral("ZuvOmbrisel"));
    setFixedSize(571, 487);
    // The window's font, 11 pixels high; where it is missing, a sans-serif of close metrics.
    QFont police;
    police.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                        QStringLiteral("Nimbus Sans")});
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

    LabelDossier = etiquette(PanelCorp, "LabelDossier", QStringLiteral("Nombre de Dossiers à traiter:"), 8, 408, 144);
    LabelDossier->adjustSize();
    // The count follows the caption even where the font is wider than the window's own.
    LabelNbDossier = etiquette(PanelCorp, "LabelNbDossier", QStringLiteral("0"),
                               std::max(152, LabelDossier->geometry().right() + 4), 408, 60);
    QFont gras = LabelNbDossier->font();
    gras.setBold(true);
    LabelNbDossier->setFont(gras);
    LabelSupprFourchetteDAAID = etiquette(
        PanelCorp, "LabelSupprFourchetteDAAID",
        QStringLiteral("ATTENTION vous allez supprimer les DAA_ID présents dans les bases qui sont compris dans la "
                       "fourchette Début/Fin"),
        8, 424, 563);
    LabelSupprFourchetteDAAID->setStyleSheet(QStringLiteral("color: red"));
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
    tableDossiers_->CreerChamp(QStringLiteral("DOS_CODE"), ftString, 50)->SetDisplayLabel(QStringLiteral("Code Dossier"));
    tableDossiers_->CreerChamp(QStringLiteral("NomDossier"), ftString, 50)->SetDisplayLabel(QStringLiteral("Nom du Dossier"));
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
    attenteTraitement_ = new TAttente(this);
    attenteTraitement_->setObjectName(QStringLiteral("AttenteTraitement"));
    attenteTraitement_->SetTitre(QStringLiteral("Patientez"));
    attenteTraitement_->SetTexte(QStringLiteral("Traitement en cours..."));
    attenteTraitement_->SurTraitement = [this](QObject*) { AttenteTraitementSurTraitement(); };

    // FormCreate: both modes unarmed; the report window.
    formIntErreurs_ = new TFormIntErreurs(nullptr);
    formIntErreurs_->setWindowTitle(QStringLiteral("Compte-rendu de traitement"));

    // The record picker over the firm's dossiers (ChoixEnregDossier).
    ChoisirDossier = [](TMemDataSet& dossiers, const QString&) -> QString {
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
        return dossiers.FieldByName(QStringLiteral("DOS_CODE"))->AsString();
    };
    connect(TXPBitBtnDebut, &QPushButton::clicked, this, [this] { choisir(EditDebut); });
    connect(TXPBitBtnFin, &QPushButton::clicked, this, [this] { choisir(EditFin); });
    connect(RadioOui, &QRadioButton::toggled, this, [this](bool) { ChargerDossiers(); });
    connect(CheckBoxDAAID, &QCheckBox::toggled, this, [this](bool) { CheckBoxDAAIDClick(); });
    connect(BitBtnTraitement, &QPushButton::clicked, this, [this] { BitBtnTraitementClick(); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { reject(); });
    if (qApp)
        qApp->installEventFilter(this);
}

TFormOmbrisel::~TFormOmbrisel() {
    if (qApp)
        qApp->removeEventFilter(this);
    fermerTout();
}

void TFormOmbrisel::fermerTout() {
    delete formIntErreurs_;
    formIntErreurs_ = nullptr;
    if (queryDossier_)
        queryDossier_->Close();
    if (queryDossierAffichage_)
        queryDossierAffichage_->Close();
    tableDossiers_->Close();
}

void TFormOmbrisel::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    if (!montre_) {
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
    if (OuvrirCabinet && !OuvrirCabinet()) {
        DemanderFinApplication();
        return;
    }
    queryDossier_ = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                                      QStringLiteral("SELECT CAB_CODE, DOS_CODE, DOS_RS FROM DOSSIER WHERE CAB_CODE = %1 "
                                                     "ORDER BY DOS_CODE")
                                          .arg(litteral(CodeCabinetCourant())));
    queryDossier_->setObjectName(QStringLiteral("QueryDossier"));
    // Fields as the picker shows them: the firm code hidden, the code first.
    queryDossier_->FieldByName(QStringLiteral("CAB_CODE"))->Visible = false;
    queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->SetDisplayLabel(QStringLiteral("Code"));
    queryDossier_->FieldByName(QStringLiteral("DOS_RS"))->SetDisplayLabel(QStringLiteral("Raison sociale"));
    tableDossiers_->Open();
    if (!queryDossier_->IsEmpty()) {
        queryDossier_->First();
        EditDebut->setText(queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->AsString());
        queryDossier_->Last();
        EditFin->setText(queryDossier_->FieldByName(QStringLiteral("DOS_CODE"))->AsString());
        queryDossier_->First();
    }
    ChargerDossiers();
    for (QWidget* w : {static_cast<QWidget*>(EditDebutDAAID), static_cast<QWidget*>(EditFinDAAID),
                       static_cast<QWidget*>(LabelDebutDAAID), static_cast<QWidget*>(LabelFinDAAID)})
        w->setEnabled(false);
    chargerInstantane();
}

int TFormOmbrisel::LignesIgnorees() const { return verification_->LignesIgnorees; }

void TFormOmbrisel::chargerInstantane() {
    if (!BaseCentrale)
        return;
    try {
        instantane_->Charger(BaseCentrale());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure names the settings of the central base: it is what a person can mend.
        echecInstantane_ =
            baseYavIllisible(QStringLiteral("la vérification des liens GED est impossible !"), MessageException(e));
        throw Exception(echecInstantane_);
    }
}

void TFormOmbrisel::ViderTables() {
    tableDossiers_->EmptyTable();
    LabelNbDossier->setText(QStringLiteral("0"));
}

void TFormOmbrisel::ChargerDossiers() {
    if (!tableDossiers_->Active())
        return;
    tableDossiers_->DisableControls();
    struct Reactiver {
        TMemDataSet* t;
        ~Reactiver() { t->EnableControls(); }
    } reactiver{tableDossiers_.get()};
    ViderTables();
    QString sql = QStringLiteral("SELECT CAB_CODE, DOS_CODE, DOS_RS, ADR_CODE FROM DOSSIER WHERE CAB_CODE = %1 AND DOS_CODE >= %2 "
                                 "AND DOS_CODE <= %3")
                      .arg(litteral(CodeCabinetCourant()), litteral(EditDebut->text()), litteral(EditFin->text()));
    if (RadioOui->isChecked())
        sql += QStringLiteral(" AND (DOS_DAT_SORTIE = 0 OR DOS_DAT_SORTIE Is Null)");
    sql += QStringLiteral(" ORDER BY DOS_CODE");
    queryDossierAffichage_ = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), sql);
    queryDossierAffichage_->setObjectName(QStringLiteral("QueryDossierAffichage"));
    codesGed_.clear();
    for (queryDossierAffichage_->First(); !queryDossierAffichage_->Eof(); queryDossierAffichage_->Next()) {
        const QString code = queryDossierAffichage_->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        tableDossiers_->AppendRecord({code, queryDossierAffichage_->FieldByName(QStringLiteral("DOS_RS"))->AsString()});
        codesGed_.insert(code, CodeDossierGedPour(queryDossierAffichage_->FieldByName(QStringLiteral("ADR_CODE"))->AsString(),
                                                  CodeCabinetCourant(), code));
    }
    tableDossiers_->First();
    LabelNbDossier->setText(QString::number(tableDossiers_->RecordCount()));
}

void TFormOmbrisel::choisir(QLineEdit* edit) {
    if (!ChoisirDossier || !queryDossier_)
        return;
    const QString code = ChoisirDossier(*queryDossier_, edit->text());
    if (code.isEmpty())
        return;
    edit->setText(code);
    ChargerDossiers();
}

void TFormOmbrisel::CheckBoxDAAIDClick() {
    const bool coche = CheckBoxDAAID->isChecked();
    if (!coche) {
        EditDebutDAAID->clear();
        EditFinDAAID->clear();
    }
    for (QWidget* w : {static_cast<QWidget*>(EditDebutDAAID), static_cast<QWidget*>(EditFinDAAID),
                       static_cast<QWidget*>(LabelDebutDAAID), static_cast<QWidget*>(LabelFinDAAID)})
        w->setEnabled(coche);
}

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
        CheckBoxDAAIDClick();
        CheckBoxDAAID->setEnabled(false);
        BitBtnTraitement->setText(QStringLiteral("Suppression"));
        return true;
    }
    return false;
}

bool TFormOmbrisel::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::KeyPress && isVisible()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat() && (objet == this || isAncestorOf(qobject_cast<QWidget*>(objet))))
            TraiterTouche(k->key(), k->modifiers()); // the key is not consumed
    }
    return TFicheMacro::eventFilter(objet, e);
}

void TFormOmbrisel::BitBtnTraitementClick() {
    if (EditDebut->text() > EditFin->text()) {
        // Through the system's box, so that a script meets it as it meets the others.
        echec_ = true;
        _MessageDlg(QStringLiteral("Le dossier de fin est supérieur au dossier de début"), mtError, mbOK);
        return;
    }
    // The range deletion, when armed, runs instead of the repair of faulty links: whenever it will
    // run, the question names the range, whatever else is armed. A range that the run will refuse
    // is not confirmed first.
    qint64 debut = 0, fin = 0;
    QString fautive;
    const bool suppressionPlage =
        SuppressionFourchetteDAAID && lireFourchette(EditDebutDAAID->text(), EditFinDAAID->text(), debut, fin, fautive);
    QString question;
    if (suppressionPlage)
        question = QStringLiteral("Attention, vous allez supprimer toutes les références GED comprises entre %1 et %2 "
                                  "(bornes exclues) des dossiers sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?")
                       .arg(EditDebutDAAID->text(), EditFinDAAID->text());
    else if (SuppressionActivee && !SuppressionFourchetteDAAID)
        question = QStringLiteral("Attention, vous allez supprimer l'ensemble des liens GED erronés des dossiers "
                                  "sélectionnés !\r\nEtes-vous sûr de vouloir continuer ?");
    if (!question.isEmpty() && _MessageDlg(question, mtWarning, TMsgDlgButtons(mbYes | mbNo), 0, mrNo) != mrYes)
        return;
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
    p.mode.suppressionActivee = SuppressionActivee;
    p.mode.suppressionFourchette = SuppressionFourchetteDAAID;
    p.mode.fourchetteActive = CheckBoxDAAID->isChecked();
    if (p.mode.fourchetteActive) {
        QString fautive;
        const bool ok = lireFourchette(EditDebutDAAID->text(), EditFinDAAID->text(), p.mode.debut, p.mode.fin, fautive);
        if (!fautive.isNull())
            throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(fautive));
        if (!ok) {
            echec_ = true;
            _MessageDlg(QStringLiteral("Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin"),
                        mtError, mbOK);
            return;
        }
    }
    if (p.mode.suppressionActivee) {
        // Repairs rely on the central database: taken again now, so documents filed since
        // start-up are not deleted; refused when it cannot be read.
        try {
            chargerInstantane();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            JournaliserErreur(e);
        }
        if (!instantane_->Charge())
            throw Exception(baseYavIllisible(QStringLiteral("la correction des liens GED est impossible !")));
    } else if (!p.mode.suppressionFourchette && !instantane_->Charge()) {
        // Without the central snapshot every reference would fail its lookup and the report
        // would come out empty, as if all were sound. The start-up's failure is in the log already.
        const QString refus = baseYavIllisible(QStringLiteral("la vérification des liens GED est impossible !"));
        if (!echecInstantane_.isEmpty())
            throw EErreurJournalisee(refus);
        throw Exception(refus);
    }
    attenteTraitement_->SetPosition(0);
    QList<TDossierAVerifier> dossiers;
    for (tableDossiers_->First(); !tableDossiers_->Eof(); tableDossiers_->Next()) {
        const QString code = tableDossiers_->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        dossiers.append({code, CodeDossierGed ? CodeDossierGed(code) : codesGed_.value(code, code)});
    }
    tableDossiers_->First();
    verification_->SurTexte = [this](const QString& t) {
        attenteTraitement_->SetTexte(t);
        attenteTraitement_->Rafraichir();
    };
    verification_->SurMaximum = [this](int m) { attenteTraitement_->SetValeurMax(m); };
    verification_->SurPosition = [this](int n) { attenteTraitement_->SetPosition(n); };
    if (OuvrirBase)
        verification_->OuvrirBase = OuvrirBase;
    formIntErreurs_->ListBoxErreurs->clear();
    try {
        verification_->VerifierDossiers(dossiers, *instantane_, p);
    } catch (...) {
        for (const QString& l : verification_->ListeRapport)
            formIntErreurs_->AjouterLigne(l);
        throw;
    }
    for (const QString& l : verification_->ListeRapport)
        formIntErreurs_->AjouterLigne(l);
    // Dossiers to treat and not one base opened: nothing was verified (each dossier has its line).
    echec_ = !dossiers.isEmpty() && verification_->BasesOuvertes == 0;
    if (echec_)
        EcrireLigneErreur(QStringLiteral("Aucune base des %1 dossiers traités n'a pu être ouverte dans \"%2\" (RepCompta) : "
                                         "aucun lien GED n'a été vérifié !")
                              .arg(dossiers.size())
                              .arg(ValeurReglageCitee(p.repCompta)) +
                          ReglageEnCause(QStringLiteral("RepCompta")));
    rapportAAfficher_ = !formIntErreurs_->Lignes().isEmpty();
}

/*
 * Lists the users recorded in UTILISATEUR of the firm commons, either for information or to show
 * who blocks a database upgrade. Showing the window reads the load-balancing flag, sets up the
 * upgrade notice and opens the query; hiding it closes the query again. The SQL text is rebuilt
 * from the sort column, the flag and the upgrade mode, and the user count runs with the same
 * filter. Clicking a title moves the sort marker and reopens the query. The registration function
 * at the end links the window to the upgrade code.
 */
#include "environment/miseajour/F_AProposDetailsConnexions.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Formats.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace {

// The two arrays run in parallel, and the position is also the grid column and the sort number in
// TexteRequete. A change of order must be made in both, in the field creation and in that switch.
const char* const kTitres[] = {"Login Windows", "Poste", "Date connexion", "Application"};
const char* const kChamps[] = {"COLLABORATEUR", "POSTE", "DATE_HEURE", "APPLI"};

} // namespace

// The grid's model: the title of the sorted column in bold.
class TModeleDetailsConnexions : public TModeleDataSet {
public:
    using TModeleDataSet::TModeleDataSet;
    // Column whose title is bold. The owner sets it and then calls TitresChanges, because the
    // header view asks for the font again only after that signal.
    int Gras = 0;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::FontRole && orientation == Qt::Horizontal) {
            QFont f;
            f.setBold(section == Gras);
            return f;
        }
        return TModeleDataSet::headerData(section, orientation, role);
    }
    void TitresChanges() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
};

namespace {
// The commons' load-balancing flag, as the environment's start-up registered its reader.
std::function<bool()>& lectureModeLoadBalancing() {
    // Held in a function so that it exists before its first use. The window copies it in its
    // constructor, so a reader registered later does not reach a window already built.
    static std::function<bool()> lecture;
    return lecture;
}
} // namespace

TFormAProposDetailsConnexions::TFormAProposDetailsConnexions(QWidget* Owner) : TFicheBDD(Owner) {
    setObjectName(QStringLiteral("FormAProposDetailsConnexions"));
    setWindowTitle(QStringLiteral("Détail connexions"));
    setModal(true);
    LireModeLoadBalancing = lectureModeLoadBalancing();

    auto* vertical = new QVBoxLayout(this);
    PanelHaut = new QFrame(this);
    PanelHaut->setObjectName(QStringLiteral("PanelHaut"));
    auto* haut = new QVBoxLayout(PanelHaut);
    LabelMaj1 = new QLabel(PanelHaut);
    LabelMaj1->setObjectName(QStringLiteral("LabelMaj1"));
    LabelMaj2 =
        new QLabel(QStringLiteral("L'actualisation de la base se fera au prochain lancement après avoir fait "
                                  "sortir tous les utilisateurs de "),
                   PanelHaut);
    LabelMaj2->setObjectName(QStringLiteral("LabelMaj2"));
    LabelMaj3 = new QLabel(PanelHaut);
    LabelMaj3->setObjectName(QStringLiteral("LabelMaj3"));
    haut->addWidget(LabelMaj1);
    haut->addWidget(LabelMaj2);
    haut->addWidget(LabelMaj3);
    // Hidden at first; showEvent reveals it when the window was opened for an upgrade.
    PanelHaut->setVisible(false);
    vertical->addWidget(PanelHaut);

    QueryUTILISATEUR = new TZuvQuery(this);
    QueryUTILISATEUR->setObjectName(QStringLiteral("QueryUTILISATEUR"));
    QueryUTILISATEUR->SetDatabaseName(kCCommun);
    // Shown columns first, in the grid's order.
    QueryUTILISATEUR->CreerChamp(QStringLiteral("COLLABORATEUR"), ftString, 15);
    QueryUTILISATEUR->CreerChamp(QStringLiteral("POSTE"), ftString, 15);
    // DATE_HEURE and APPLI are not in the SELECT. CalculerChamps fills them for each record from
    // the two hidden fields below, which must therefore stay in the query.
    QueryUTILISATEUR->CreerChamp(QStringLiteral("DATE_HEURE"), ftString, 22, fkCalculated);
    QueryUTILISATEUR->CreerChamp(QStringLiteral("APPLI"), ftString, 30, fkCalculated);
    QueryUTILISATEUR->CreerChamp(QStringLiteral("UTI_APPLI"), ftString, 1)->Visible = false;
    QueryUTILISATEUR->CreerChamp(QStringLiteral("UTI_DATE_HEURE"), ftDateTime)->Visible = false;
    QueryUTILISATEUR->OnCalcFields = [this](TMemDataSet*) { CalculerChamps(); };

    DBGridDetailsConnexions = new TDBGrid(this);
    DBGridDetailsConnexions->setObjectName(QStringLiteral("DBGridDetailsConnexions"));
    DBGridDetailsConnexions->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDetailsConnexions->GestionIconeTrieAuto = true;
    modele_ = new TModeleDetailsConnexions(QueryUTILISATEUR, this);
    modele_->setObjectName(QStringLiteral("DataSourceUTILISATEUR"));
    modele_->AttacherVue(DBGridDetailsConnexions);
    // The clicked section number is passed on as the sort column, which holds because the four
    // shown fields were created first, in title order.
    connect(DBGridDetailsConnexions->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int colonne) { TitreClick(colonne); });
    vertical->addWidget(DBGridDetailsConnexions);

    auto* ligneNombre = new QHBoxLayout;
    ligneNombre->addWidget(new QLabel(QStringLiteral("Nombre d'utilisateurs :"), this));
    StaticTextNbrUtilisateurs = new QLabel(this);
    StaticTextNbrUtilisateurs->setObjectName(QStringLiteral("StaticTextNbrUtilisateurs"));
    ligneNombre->addWidget(StaticTextNbrUtilisateurs);
    ligneNombre->addStretch();
    vertical->addLayout(ligneNombre);

    auto* boutons = new QHBoxLayout;
    LabelGestionLB = new QLabel(QStringLiteral("Mode Load Balancing activé"), this);
    LabelGestionLB->setObjectName(QStringLiteral("LabelGestionLB"));
    LabelGestionLB->setVisible(false);
    boutons->addWidget(LabelGestionLB);
    boutons->addStretch();
    BitBtnRafraichir = new QPushButton(QStringLiteral("&Rafraichir"), this);
    BitBtnRafraichir->setObjectName(QStringLiteral("BitBtnRafraichir"));
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    connect(BitBtnRafraichir, &QPushButton::clicked, this, [this] { Rafraichir(); });
    connect(BitBtnFermer, &QPushButton::clicked, this, [this] { close(); });
    boutons->addWidget(BitBtnRafraichir);
    boutons->addWidget(BitBtnFermer);
    vertical->addLayout(boutons);

    // The first title carries the marker.
    QueryUTILISATEUR->Fields(0)->SetDisplayLabel(QString::fromUtf8(kTitres[0]) + QStringLiteral(" >"));
    for (int i = 1; i < 4; ++i)
        QueryUTILISATEUR->Fields(i)->SetDisplayLabel(QString::fromUtf8(kTitres[i]));
}

TFormAProposDetailsConnexions::~TFormAProposDetailsConnexions() = default;

// Chooses the programs by base name, whatever its case: the firm commons concern both products, a
// name beginning with C_PAIE payroll only, any other name accounting only. The Excel link is added
// in each case. FiltreRequete makes the same split for the rows.
QString TFormAProposDetailsConnexions::ProgrammesAQuitter(const QString& NomBase) {
    const QString nom = NomBase.toUpper();
    QString programmes;
    if (nom == u"C_COMMUN")
        programmes = QStringLiteral("Comptabilité Vantor - Salaire Vantor");
    else if (nom.startsWith(QStringLiteral("C_PAIE")))
        programmes = QStringLiteral("Salaire Vantor");
    else
        programmes = QStringLiteral("Comptabilité Vantor");
    return programmes + QStringLiteral(" - Liaison Excel");
}

QString TFormAProposDetailsConnexions::FiltreRequete() const {
    const QString nom = NomBase.toUpper();
    // No filter for plain information, nor for the firm commons, whose upgrade concerns the users
    // of both products.
    if (!ModeMajBase || nom == u"C_COMMUN")
        return QString();
    return nom.startsWith(QStringLiteral("C_PAIE")) ? QStringLiteral("WHERE (UTI_APPLI = \"P\")")
                                                    : QStringLiteral("WHERE (UTI_APPLI = \"C\")");
}

// Builds the SELECT with the ORDER BY of the column. UTI_CODE holds the workstation, "@" and the
// login: in "PC01@ABC" the "@" is at 5, so LEFT takes 4 characters, "PC01", and RIGHT takes 8 - 5
// = 3, "ABC". Under load balancing the "-1" is left out, so POSTE keeps its "@", and the
// workstation sort uses the whole code. A column other than 1 to 3 sorts by login.
QString TFormAProposDetailsConnexions::TexteRequete(int Colonne) const {
    QString ordre;
    switch (Colonne) {
    case 1:
        ordre = GestionLB ? QStringLiteral("ORDER BY UTI_CODE")
                          : QStringLiteral("ORDER BY LEFT(UTI_CODE, (INSTR(UTI_CODE, \"@\")-1))");
        break;
    case 2:
        ordre = QStringLiteral("ORDER BY UTI_DATE_HEURE");
        break;
    case 3:
        ordre = QStringLiteral("ORDER BY UTI_APPLI");
        break;
    default:
        ordre = QStringLiteral("ORDER BY RIGHT(UTI_CODE, (LEN(UTI_CODE)-INSTR(UTI_CODE, \"@\")))");
    }
    return QStringLiteral(
               "SELECT LEFT(UTI_CODE, (INSTR(UTI_CODE, \"@\")%1)) AS POSTE, RIGHT(UTI_CODE, "
               "(LEN(UTI_CODE)-INSTR(UTI_CODE, \"@\"))) AS COLLABORATEUR, UTI_DATE_HEURE, UTI_APPLI FROM "
               "UTILISATEUR %2 ")
               .arg(GestionLB ? QString() : QStringLiteral("-1"), FiltreRequete()) +
           ordre;
}

// Runs for each record through OnCalcFields. Any application code other than "P" is shown as
// accounting, and a null connection date gives an empty text.
void TFormAProposDetailsConnexions::CalculerChamps() {
    TZuvQuery& q = *QueryUTILISATEUR;
    q.FieldByName(QStringLiteral("APPLI"))
        ->SetAsString(q.FieldByName(QStringLiteral("UTI_APPLI"))->AsString() == u"P"
                          ? QStringLiteral("Salaire Vantor")
                          : QStringLiteral("Comptabilité Vantor"));
    const TField* date = q.FieldByName(QStringLiteral("UTI_DATE_HEURE"));
    QString texte;
    if (!date->IsNull()) {
        const double jour = date->AsDateTime();
        const TFormatSettings& fs = FormatSettings();
        // As the default date-time text: the time is left out at midnight.
        texte = FormaterDateHeure(jour == std::floor(jour) ? fs.ShortDateFormat
                                                           : fs.ShortDateFormat + u' ' + fs.LongTimeFormat,
                                  jour);
    }
    // Each blank becomes " - ", so "15/03/2023 12:00:00" is shown as "15/03/2023 - 12:00:00".
    q.FieldByName(QStringLiteral("DATE_HEURE"))->SetAsString(texte.replace(u' ', QStringLiteral(" - ")));
}

// The query is closed before its text is replaced, then opened and counted, so that the number
// shown belongs to the new reading.
void TFormAProposDetailsConnexions::Ouvrir(int Colonne) {
    QueryUTILISATEUR->Close();
    QueryUTILISATEUR->SetSQL(TexteRequete(Colonne));
    QueryUTILISATEUR->Open();
    MettreAJourNombre();
}

// Counts in the database with the filter of the list, not by walking the grid's rows. The list and
// the count are two separate readings, so a user who connects between them can make them differ.
void TFormAProposDetailsConnexions::MettreAJourNombre() {
    const auto q = CreerObjetRequete(
        kCCommun,
        QStringLiteral("SELECT COUNT(UTI_CODE) AS NB_ENREG FROM UTILISATEUR %1").arg(FiltreRequete()));
    StaticTextNbrUtilisateurs->setText(q->FieldByName(QStringLiteral("NB_ENREG"))->AsString());
}

// The SQL text is left alone, which keeps the current sort and filter; the count is read again
// because users may have come or gone.
void TFormAProposDetailsConnexions::Rafraichir() {
    RafraichirRequete(*QueryUTILISATEUR);
    MettreAJourNombre();
}

// Gives the titles as displayed, so the sorted column's one ends with " >".
QStringList TFormAProposDetailsConnexions::Titres() const {
    QStringList t;
    for (const char* nom : kChamps)
        t << QueryUTILISATEUR->FieldByName(QString::fromLatin1(nom))->DisplayLabel();
    return t;
}

// Each label is rebuilt from its plain title, which removes the old marker without having to know
// where it was. With column 2 clicked, only "Date connexion >" carries it.
void TFormAProposDetailsConnexions::TitreClick(int Colonne) {
    if (Colonne < 0 || Colonne > 3)
        return;
    for (int i = 0; i < 4; ++i)
        QueryUTILISATEUR->FieldByName(QString::fromLatin1(kChamps[i]))
            ->SetDisplayLabel(QString::fromUtf8(kTitres[i]) +
                              (i == Colonne ? QStringLiteral(" >") : QString()));
    // Remembered so that the next showing of the window opens with the same sort.
    colonneTriee_ = Colonne;
    // Must be set before the signal below, which makes the header read the bold column again.
    modele_->Gras = Colonne;
    modele_->TitresChanges();
    // Display updates are suspended while the query closes and reopens. Both ways out enable them
    // again, the failing one before passing the exception on, since otherwise the grid would stay
    // frozen.
    QueryUTILISATEUR->DisableControls();
    try {
        Ouvrir(Colonne);
    } catch (...) {
        QueryUTILISATEUR->EnableControls();
        throw;
    }
    QueryUTILISATEUR->EnableControls();
}

void TFormAProposDetailsConnexions::showEvent(QShowEvent* e) {
    // An empty reader counts as no load balancing. The flag must be known before Ouvrir, because
    // TexteRequete builds the POSTE column and its sort from it.
    GestionLB = LireModeLoadBalancing && LireModeLoadBalancing();
    LabelGestionLB->setVisible(GestionLB);
    PanelHaut->setVisible(ModeMajBase);
    if (ModeMajBase) {
        LabelMaj1->setText(
            QStringLiteral("Mise à jour de la base de données (%1) impossible !").arg(NomBase));
        LabelMaj3->setText(ProgrammesAQuitter(NomBase));
    }
    // Opened before the base class handles the event and at every showing, as hideEvent closes the
    // query; the list is thus read afresh each time.
    Ouvrir(colonneTriee_);
    TFicheBDD::showEvent(e);
}

void TFormAProposDetailsConnexions::hideEvent(QHideEvent* e) {
    TFicheBDD::hideEvent(e);
    QueryUTILISATEUR->Close();
}

// Stores the flag's reader, then installs the function that the upgrade code calls with the name
// of the base in use. The window itself is created only when that function first needs it.
void EnregistrerFenetreDetailsConnexions(std::function<bool()> ModeLoadBalancing) {
    lectureModeLoadBalancing() = std::move(ModeLoadBalancing);
    DefinirFenetreConnexionsMiseAJour([](const QString& nomBase) {
        // A window only in the user's thread of a program with windows; the upgrade's answer
        // (base in use) stands whatever happens here.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        try {
            // One pointer serves all the calls, so CreerFiche receives the same variable at each
            // of them.
            static TFormAProposDetailsConnexions* fenetre = nullptr;
            CreerFiche<TFormAProposDetailsConnexions>(fenetre);
            // Mode and base name are set before exec, since showEvent reads them for the notice
            // and the filter. exec then holds the upgrade code until the user closes the window.
            fenetre->ModeMajBase = true;
            fenetre->NomBase = nomBase;
            fenetre->exec();
        } catch (const std::exception& e) {
            // The failure is only logged, so no standard exception from the window reaches the
            // upgrade code.
            EcrireLigneErreur(MessageException(e));
        }
    });
}

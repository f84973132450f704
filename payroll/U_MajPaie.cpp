/*
 * Carries payroll settings updates between fixed-width TILGO files, a semicolon-separated update
 * file, the MAJ_PAIE table and the C_PAIE base. TImportationSeqRub converts a TILGO file to the
 * update file, imports that file into MAJ_PAIE, or exports the records above a given version.
 * TMajPaie compares the highest version of MAJ_PAIE with the one in VERSION_SOCIALE, has the
 * difference exported, applies it line by line and then stores the new version. Conversion, import
 * and export share one filter, EnregistrementValide, which also feeds the counters of the reports.
 * The long steps run as tasks of a wait window and exchange their data through member fields.
 */
#include "payroll/U_MajPaie.h"
#include "data/U_NomsBases.h"
#include "payroll/U_ConstantesPaie.h"

#include "payroll/U_Paie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/fichiers/U_ZuvFichier.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetCopie.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtWidgets/QListWidget>
#include <algorithm>
#include <optional>

namespace {
// The wait window is refreshed once every this many lines or records.
constexpr int kPasRafraichissement = 100;

struct TDomaineLettre {
    const char* domaine;
    char lettre;
};
// Read in both directions with the first match winning, so domains and letters must each stay
// unique. The letter is not always the initial: LIB has L and LOD has B, PLP has P and POD has O.
constexpr TDomaineLettre kDomaines[] = {
    {"RUB", 'R'}, {"PLP", 'P'}, {"POD", 'O'}, {"LIB", 'L'}, {"LOD", 'B'},
    {"VAR", 'V'}, {"FIC", 'F'}, {"SRU", 'S'}, {"CAI", 'C'},
};
// Letters that turn back into their domain (a file letter F has no domain of its own).
constexpr QLatin1StringView kLettresAvecDomaine("BCLOPRSV");

// One matching name, source or receiving, is enough. Such a field is only left out of the output:
// it must stay in its layout, because its width still shifts the fields after it.
bool champIgnore(const TChamp& c) {
    for (QLatin1StringView nom : {c.Src.trimmed(), c.Dest.trimmed()})
        if (nom == QLatin1StringView("TYPE_LIGNE") || nom == QLatin1StringView("FILLER"))
            return true;
    return false;
}

// Lines of a file as bytes, each without its line end; a final line end adds no line.
QList<QByteArray> lignesOctets(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible de lire le fichier \"%1\" : %2").arg(fichier, f.errorString()));
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the piece is dropped and the CRs
    // are cut below. An empty file gives one empty piece, hence no line at all. The bytes are
    // returned undecoded because the callers use different code pages, ANSI for the update file
    // and OEM for a TILGO file.
    QList<QByteArray> lignes = f.readAll().split('\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    for (QByteArray& l : lignes)
        if (l.endsWith('\r'))
            l.chop(1);
    return lignes;
}

// The line of a record in the update file: its six text fields, then its version. ";" and line
// breaks inside a field become blanks, so that the fields of the line never shift; the record
// (Origine) is then named in the error log.
QString ligneFichierMJP(const TypeMajPaie& e, const QString& Fichier, const QString& Origine) {
    static const char* const noms[] = {"MAJ_DOMAINE", "MAJ_COMMANDE", "MAJ_CLE",
                                       "MAJ_OPTIONS", "MAJ_VALEUR",   "MAJ_LIB"};
    // This order is the format of the file: LireLigneMJP takes the fields back in the same
    // sequence, and the names above are matched to it by index. Change the three together.
    QStringList champs{e.Domaine, e.Commande, e.Cle, e.Options, e.Valeur, e.Lib};
    QStringList changes;
    for (qsizetype i = 0; i < champs.size(); ++i) {
        bool change = false;
        for (QChar& ch : champs[i])
            if (ch == u';' || ch == u'\r' || ch == u'\n') {
                ch = u' ';
                change = true;
            }
        if (change)
            changes << QString::fromLatin1(noms[i]);
    }
    if (!changes.isEmpty())
        EcrireErreur(
            QStringLiteral("Fichier \"%1\" : \";\" ou saut de ligne remplacé par un blanc dans %2 de %3.")
                .arg(Fichier, changes.join(QStringLiteral(", ")), Origine));
    // Added after the cleaning loop, since a number holds no separator. It is the seventh field,
    // the one LireLigneMJP reads when it is called with version 0.
    champs << QString::number(e.Version);
    return champs.join(u';');
}

// The update file being written: Windows-1252 lines ended by CR LF.
class TFichierMJP {
public:
    explicit TFichierMJP(const QString& nom) : f_(nom) {
        if (nom.isEmpty())
            throw EInOutError(
                QStringLiteral("Le fichier \"SeqRub.mjp\" ne peut pas être créé : aucun dossier "
                               "temporaire n'est disponible."));
        // Truncate empties an existing file as soon as it is opened, so anything to be read from
        // that path must be read before this object is built.
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(
                QStringLiteral("Impossible de créer le fichier \"%1\" : %2").arg(nom, f_.errorString()));
    }
    void Ecrire(const QString& Ligne) {
        // The file is not opened in text mode, so the CR LF is written explicitly and reaches the
        // disk unchanged on every platform.
        const QByteArray octets = UnicodeVersAnsi(Ligne) + "\r\n";
        if (f_.write(octets) != octets.size())
            echec();
    }
    void Fermer() {
        // QFile buffers its writes, so a full disk may show up only at the flush. Without this
        // call the destructor would close the file and the error would go unnoticed.
        if (!f_.flush())
            echec();
        f_.close();
    }

private:
    [[noreturn]] void echec() {
        throw EInOutError(QStringLiteral("Impossible d'écrire dans le fichier \"%1\" : %2")
                              .arg(f_.fileName(), f_.errorString()));
    }
    QFile f_;
};

// A number that cannot be read stops the reading of the file with an exception instead of passing
// for 0, because 0 has a meaning of its own in the rubrique lines, both as an order and as
// "nothing announced".
int entierDeLigne(const QString& Ligne, const char* Nom, TChamps Champs) {
    QString t;
    ExtraireChampParNom(Ligne, QString::fromLatin1(Nom), Champs, t, false);
    int n = 0;
    if (!EssayerTexteEnEntier(t, n))
        throw EConvertError(QStringLiteral("Le champ %1 de la ligne \"%2\" n'est pas un nombre entier.")
                                .arg(QString::fromLatin1(Nom), Ligne));
    return n;
}

// Counts what the table holds for exactly this version, including records that were there before
// an import.
int compterVersionDomaine(int version, const char* domaine) {
    auto q = CreerObjetRequete(
        kCPaieCD,
        QStringLiteral("SELECT Count(MAJ_CODE) as NBENREG FROM MAJ_PAIE WHERE ((MAJ_VERSION = %1) AND "
                       "(MAJ_DOMAINE = %2))")
            .arg(version)
            .arg(LitteralTexteJet(QLatin1StringView(domaine))));
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NBENREG"))->AsInteger();
}

} // namespace

// Gives two layouts for a line type: the first cuts the whole line, the second cuts the text of
// its MAJ_VALEUR field again. A letter without layouts, such as C, F or S, gives false and leaves
// both outputs untouched.
bool DispositionsTILGO(QChar Lettre, TChamps& Enregistrement, TChamps& Valeur) {
    switch (Lettre.unicode()) {
    case u'B':
        Enregistrement = ChampsEnregTILGO_B;
        Valeur = ChampsValeurTILGO_B;
        return true;
    case u'L':
        Enregistrement = ChampsEnregTILGO_L;
        Valeur = ChampsValeurTILGO_L;
        return true;
    case u'O':
        Enregistrement = ChampsEnregTILGO_O;
        Valeur = ChampsValeurTILGO_O;
        return true;
    case u'P':
        Enregistrement = ChampsEnregTILGO_P;
        Valeur = ChampsValeurTILGO_P;
        return true;
    case u'R':
        Enregistrement = ChampsEnregTILGO_R;
        Valeur = ChampsValeurTILGO_R;
        return true;
    case u'V':
        Enregistrement = ChampsEnregTILGO_V;
        Valeur = ChampsValeurTILGO_V;
        return true;
    default:
        return false;
    }
}

// Takes the fields off the front of a copy of the line, one call per field, so the order of the
// calls is the order of the file.
void LireLigneMJP(const QString& Ligne, int Version, TypeMajPaie& Enreg) {
    QString reste = Ligne;
    Enreg.Domaine = ExtraireElement(reste, u';');
    Enreg.Commande = ExtraireElement(reste, u';');
    Enreg.Cle = ExtraireElement(reste, u';');
    Enreg.Options = ExtraireElement(reste, u';');
    Enreg.Valeur = ExtraireElement(reste, u';');
    Enreg.Lib = ExtraireElement(reste, u';');
    // A non-zero Version replaces the one written in the line: importing as version 90 a line that
    // ends with ";88" stores 90. With 0 the line must carry a readable version, otherwise an
    // exception is raised.
    if (Version != 0) {
        Enreg.Version = Version;
        return;
    }
    int v = 0;
    if (!EssayerTexteEnEntier(ExtraireElement(reste, u';'), v))
        throw EConvertError(
            QStringLiteral("Numéro de version absent ou incorrect dans la ligne \"%1\".").arg(Ligne));
    Enreg.Version = v;
}

QString FichierMJPParDefaut() {
    // The empty result is not an error yet: TFichierMJP turns it into one when a file has to be
    // created, and the import simply finds no file.
    const QString dossier = RepertoireTemporaireEffectif();
    return dossier.isEmpty() ? QString() : dossier + QStringLiteral("/SeqRub.mjp");
}

// ---- TImportationSeqRub

TImportationSeqRub::TImportationSeqRub() : attente_(std::make_unique<TAttente>(nullptr)) {
    attente_->SurTraitement = {};
    FFichierMJP = FichierMJPParDefaut();
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    // TMajPaie uses the same window, so building either object empties the list it holds.
    FormIntErreurs->ListBoxErreurs->clear();
}

TImportationSeqRub::~TImportationSeqRub() = default;

// The comparison is exact. An unknown domain gives a null character, which CompterVu does not
// count and EnregistrementValide refuses.
QChar TImportationSeqRub::DomaineEnLettre(const QString& Domaine) {
    for (const TDomaineLettre& d : kDomaines)
        if (Domaine == QLatin1StringView(d.domaine))
            return QLatin1Char(d.lettre);
    return {};
}

QString TImportationSeqRub::LettreEnDomaine(QChar Lettre) {
    if (Lettre.isNull() || !kLettresAvecDomaine.contains(Lettre))
        return {};
    for (const TDomaineLettre& d : kDomaines)
        if (Lettre == QLatin1Char(d.lettre))
            return QString::fromLatin1(d.domaine);
    return {};
}

// More than a test: it counts the accepted record and, for TILGO rubriques, remembers the
// announced number. Call it once per record and in file order. Ligne is read only for TILGO
// rubriques, and Options only for the letter P.
bool TImportationSeqRub::EnregistrementValide(QChar Lettre, const QString& Commande, bool DepuisTILGO,
                                              const QString& Ligne, const QString& Options) {
    const bool ajout = Commande == kAjout, modification = Commande == kModification,
               suppression = Commande == kSuppression;
    // Counts an accepted record and hands the answer back unchanged, so that each case can decide
    // and count in one expression.
    const auto compter = [](bool pris, int& compteur) {
        if (pris)
            ++compteur;
        return pris;
    };
    switch (Lettre.unicode()) {
    case u'B':
        return compter(ajout || suppression, NbEnregLODOK);
    // Accepted without a counter, so these records do not appear in the totals of RapportComptes.
    case u'C':
        return ajout || suppression || modification;
    // Accepted whatever the command is.
    case u'F':
        return compter(true, NbEnregFicOK);
    case u'L':
        return compter(ajout || modification || suppression, NbEnregLIBOK);
    case u'O':
        return compter(ajout || modification || suppression, NbEnregPODOK);
    case u'V':
        return compter(ajout || modification || suppression, NbEnregVAROK);
    // Only additions are taken, and Options must hold a whole number: "12" passes, a blank text
    // does not.
    case u'P': {
        int n = 0;
        return compter(ajout && !Options.trimmed().isEmpty() && EssayerTexteEnEntier(Options, n),
                       NbEnregPLPOk);
    }
    // Rubrique removals are taken without being counted among the variables.
    case u'S':
        return suppression;
    case u'R': {
        if (!DepuisTILGO)
            return compter(ajout || suppression, NbEnregRUBOK);
        // A line of order 0 announces a complete rubrique: its other lines are not taken. The
        // first rubrique of the file counts as announced.
        const int numero = entierDeLigne(Ligne, "SRUB-NUM", ChampsEnregTILGO_R);
        const int ordre = entierDeLigne(Ligne, "SRUB-ORD", ChampsEnregTILGO_R);
        // Zero means that nothing is announced yet, which is why both readings of a TILGO file
        // reset it. The first rubrique line sets it whatever its command, a removal included.
        if (RubCodeComplette == 0)
            RubCodeComplette = numero;
        // Take additions in this order: (100, order 0) announces 100 and is not taken itself;
        // (100, order 1) is refused because 100 is announced; (200, order 0) announces 200; (300,
        // order 2) is taken, since 300 was not announced. Only the latest announcement is
        // remembered. Removals are always taken, and any other command is refused.
        bool pris = false;
        if (suppression)
            pris = true;
        else if (ajout && ordre != 0)
            pris = numero != RubCodeComplette;
        else if (ajout)
            RubCodeComplette = numero;
        return compter(pris, NbEnregRUBOK);
    }
    default:
        return false;
    }
}

// The bound is excluded: with FVersionMAJ at 85, records of versions 86 and 87 count and those of
// 85 do not. Records that EnregistrementValide will refuse are included, so the number is an upper
// limit for the lines written.
int TImportationSeqRub::NbEnregistrementsVersion() {
    auto q = CreerObjetRequete(
        kCPaieCD, QStringLiteral("SELECT COUNT(MAJ_CODE) as NBENREG FROM MAJ_PAIE WHERE (MAJ_VERSION > %1)")
                      .arg(FVersionMAJ));
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NBENREG"))->AsInteger();
}

// Clears the seen and the accepted counters together, so that a report never mixes two readings.
// RubCodeComplette is not a counter and is reset separately by the TILGO readings.
void TImportationSeqRub::RemettreCompteursAZero() {
    for (int* c : {&NbEnregRUB, &NbEnregPLP, &NbEnregPOD, &NbEnregLIB, &NbEnregLOD, &NbEnregVAR, &NbEnregFic,
                   &NbEnregRUBOK, &NbEnregPLPOk, &NbEnregPODOK, &NbEnregLIBOK, &NbEnregLODOK, &NbEnregVAROK,
                   &NbEnregFicOK})
        *c = 0;
}

// Counts a line as seen, whether or not it is accepted later. C and S have no counter here. A new
// counted domain needs a case here and one in EnregistrementValide, its two counters in
// RemettreCompteursAZero, and a line and both totals in RapportComptes.
void TImportationSeqRub::CompterVu(QChar Lettre) {
    switch (Lettre.unicode()) {
    case u'R':
        ++NbEnregRUB;
        break;
    case u'P':
        ++NbEnregPLP;
        break;
    case u'O':
        ++NbEnregPOD;
        break;
    case u'L':
        ++NbEnregLIB;
        break;
    case u'B':
        ++NbEnregLOD;
        break;
    case u'V':
        ++NbEnregVAR;
        break;
    case u'F':
        ++NbEnregFic;
        break;
    default:
        break;
    }
}

// The task takes no argument and returns nothing: what it needs (file names, version,
// effacerVersion_) must be in the fields before this call, and what it produces, such as the
// counters, is read from the fields afterwards.
void TImportationSeqRub::Lancer(int Maximum, const QString& Texte, void (TImportationSeqRub::*Tache)()) {
    TAttente& a = *attente_;
    a.SetPosition(0);
    a.SetValeurMax(Maximum);
    a.SetTexte(Texte);
    // Set before Executer, which runs it; the task captures this object, so the object has to
    // outlive the run.
    a.SurTraitement = [this, Tache](QObject*) { (this->*Tache)(); };
    a.Executer();
}

void TImportationSeqRub::AvancerAttente(int Position) {
    attente_->SetPosition(Position);
    if (Position % kPasRafraichissement == 0)
        attente_->Rafraichir();
}

void TImportationSeqRub::AfficherRapport(const QString& Titre, const QStringList& Lignes) {
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->setWindowTitle(Titre);
    FormIntErreurs->ListBoxErreurs->clear();
    for (const QString& l : Lignes)
        FormIntErreurs->AjouterLigne(l);
    FormIntErreurs->AfficherFeuille();
}

// ---- Export

bool TImportationSeqRub::ExporterFichierMJP(int Version) {
    // During an export this field is the lower bound, excluded, and not the version of the
    // records. Both the count and EcrireLignes read it from here.
    FVersionMAJ = Version;
    const int nombre = NbEnregistrementsVersion();
    // Returns before any file is touched, so a file left by an earlier export may still be there:
    // on false the caller must not read it.
    if (nombre == 0)
        return false;
    // An export goes to the default file even if another name was set before. MettreAJour asks for
    // the name afterwards with FichierMJP().
    FFichierMJP = FichierMJPParDefaut();
    Lancer(nombre, QStringLiteral("Creation du fichier..."), &TImportationSeqRub::EcrireLignes);
    return true;
}

void TImportationSeqRub::EcrireLignes() {
    TFichierMJP fichier(FFichierMJP);
    // TMajPaie applies the lines in file order, so this sort decides which change comes last:
    // older versions first, then MAJ_ORDRE, with MAJ_CODE settling ties.
    auto q = CreerObjetRequete(
        kCPaieCD,
        QStringLiteral(
            "SELECT MAJ_CODE, MAJ_DOMAINE, MAJ_COMMANDE, MAJ_CLE, MAJ_OPTIONS, MAJ_VALEUR, MAJ_LIB, "
            "MAJ_VERSION FROM MAJ_PAIE WHERE (MAJ_VERSION > %1) ORDER BY MAJ_VERSION, MAJ_ORDRE, "
            "MAJ_CODE")
            .arg(FVersionMAJ));
    int position = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        AvancerAttente(++position);
        TypeMajPaie e;
        e.Code = q->FieldByName(QStringLiteral("MAJ_CODE"))->AsInteger();
        e.Domaine = q->FieldByName(QStringLiteral("MAJ_DOMAINE"))->AsString();
        e.Commande = q->FieldByName(QStringLiteral("MAJ_COMMANDE"))->AsString();
        e.Cle = q->FieldByName(QStringLiteral("MAJ_CLE"))->AsString();
        e.Options = q->FieldByName(QStringLiteral("MAJ_OPTIONS"))->AsString();
        e.Valeur = q->FieldByName(QStringLiteral("MAJ_VALEUR"))->AsString();
        e.Lib = q->FieldByName(QStringLiteral("MAJ_LIB"))->AsString();
        // Each record keeps its own version, since one export may span several and
        // TraiterFichierMJP reads it back from the line.
        e.Version = q->FieldByName(QStringLiteral("MAJ_VERSION"))->AsInteger();
        // A refused record has already advanced the wait window, so the position follows the
        // records read and not the lines written.
        if (!EnregistrementValide(DomaineEnLettre(e.Domaine), e.Commande, false, QString(), e.Options))
            continue;
        fichier.Ecrire(
            ligneFichierMJP(e, FFichierMJP,
                            QStringLiteral("l'enregistrement %1 de MAJ_PAIE (%2 %3 %4, version %5)")
                                .arg(e.Code)
                                .arg(e.Domaine, e.Commande, e.Cle)
                                .arg(e.Version)));
    }
    fichier.Fermer();
}

// ---- Import

void TImportationSeqRub::ImporterFichierMJP() {
    if (FFichierMJP.isEmpty())
        FFichierMJP = FichierMJPParDefaut();
    if (!QFileInfo(FFichierMJP).isFile())
        return;
    // Unlike the export, the import looks at this exact version only.
    const int existants = NbEnregRequete(
        kCPaieCD, QStringLiteral("SELECT MAJ_CODE FROM MAJ_PAIE WHERE (MAJ_VERSION = %1)").arg(FVersionMAJ));
    bool effacer = false;
    if (existants > 0) {
        const int reponse = _MessageDlg(
            QStringLiteral(
                "Des données ont été trouvées pour cette version.\rVoulez vous les écraser ? \rOUI: "
                "Effacer les données.\rNON: Continuer sans effacer les données.\rANNULER: Abandonner "
                "l'importation."),
            mtConfirmation, mbYesNoCancel, 0, mrCancel);
        // Any answer other than yes or no, including closing the box, abandons the import before
        // anything has changed.
        if (reponse != mrYes && reponse != mrNo)
            return;
        effacer = reponse == mrYes;
    }
    // Checked before the wait window opens; ImporterLignes looks the base up again because it
    // needs it for the transaction.
    if (!TrouverDataBase(kCPaieCD))
        throw Exception(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(kCPaieCD));
    // The answer is only noted here. The deletion itself belongs to the task, inside the same
    // transaction as the insertions.
    effacerVersion_ = effacer;
    Lancer(NbLignesFichier(FFichierMJP), QStringLiteral("Importation en cours..."),
           &TImportationSeqRub::ImporterLignes);
    // This report must be built before the next one, which overwrites the seen counters with
    // counts from the table. If the file has 10 rubriques of which 8 are taken, and 5 older ones
    // were kept, the first report says 10 and 8, the second 13.
    RapportImportation();
    RapportVersionMAJ();
    AfficherRapport(QStringLiteral("Rapport d'importation du fichier %1.").arg(FFichierMJP),
                    rapportMJP_ + rapportVersion_);
}

void TImportationSeqRub::ImporterLignes() {
    // The replaced records and the imported ones go together: an import that fails leaves the
    // table as it was, rolled back before the wait window shows why.
    TZuvDataBase* base = TrouverDataBase(kCPaieCD);
    if (!base)
        throw Exception(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(kCPaieCD));
    TBlocTransactionnel bloc(*base);
    if (effacerVersion_)
        ExecuterSQL(kCPaieCD,
                    QStringLiteral("DELETE * FROM MAJ_PAIE WHERE MAJ_VERSION = %1").arg(FVersionMAJ));
    RemettreCompteursAZero();
    int position = 0;
    for (const QByteArray& octets : lignesOctets(FFichierMJP)) {
        AvancerAttente(++position);
        const QString ligne = AnsiVersUnicode(octets);
        TypeMajPaie e;
        LireLigneMJP(ligne, FVersionMAJ, e);
        const QChar lettre = DomaineEnLettre(e.Domaine);
        CompterVu(lettre);
        // The line stays counted as seen, which is how the report can show more elements read than
        // taken.
        if (!EnregistrementValide(lettre, e.Commande, false, ligne, e.Options))
            continue;
        // MAJ_CODE and MAJ_ORDRE are not listed, so the table itself supplies them; the export
        // sorts on both.
        ExecuterSQL(kCPaieCD,
                    QStringLiteral("INSERT INTO MAJ_PAIE (MAJ_DOMAINE, MAJ_COMMANDE, MAJ_CLE, MAJ_OPTIONS, "
                                   "MAJ_VALEUR, MAJ_LIB, MAJ_VERSION) VALUES (%1, %2, %3, %4, %5, %6, %7 )")
                        .arg(LitteralTexteJet(e.Domaine), LitteralTexteJet(e.Commande),
                             LitteralTexteJet(e.Cle), LitteralTexteJet(e.Options), LitteralTexteJet(e.Valeur),
                             LitteralTexteJet(e.Lib))
                        .arg(e.Version));
    }
    // Reached only when every line has been read and inserted; an unreadable line or a failed
    // statement leaves the block before this point.
    bloc.Valider();
}

// Serves both the import and the TILGO analysis: Reprise ends the sentences, so the same counters
// can be worded as done or as still to come.
QStringList TImportationSeqRub::RapportComptes(const QString& Entete, const QString& Reprise) const {
    // The four markers are filled one after the other, the label first, so a label must not
    // contain a marker such as %2 itself.
    const auto ligne = [&Reprise](const char* libelle, int vus, int pris) {
        return QStringLiteral("  - %1 %2 éléments dont %3 %4.")
            .arg(QString::fromUtf8(libelle))
            .arg(vus)
            .arg(pris)
            .arg(Reprise);
    };
    return {
        Entete,
        ligne("Rubriques:", NbEnregRUB, NbEnregRUBOK),
        ligne("Plans de paie :", NbEnregPLP, NbEnregPLPOk),
        ligne("Paramètrage OD-DUCS :", NbEnregPOD, NbEnregPODOK),
        ligne("Libellés:", NbEnregLIB, NbEnregLIBOK),
        ligne("Libellés DUCS:", NbEnregLOD, NbEnregLODOK),
        ligne("Variables:", NbEnregVAR, NbEnregVAROK),
        QStringLiteral("  - Fichiers: %1 fichiers dont %2 seront repris.").arg(NbEnregFic).arg(NbEnregFicOK),
        QStringLiteral("  - TOTAL des enregistrements : %1")
            .arg(NbEnregRUB + NbEnregPLP + NbEnregPOD + NbEnregLIB + NbEnregLOD + NbEnregVAR + NbEnregFic),
        QStringLiteral("  - TOTAL des enregistrements qui seront repris : %1")
            .arg(NbEnregRUBOK + NbEnregPLPOk + NbEnregPODOK + NbEnregLIBOK + NbEnregLODOK + NbEnregVAROK +
                 NbEnregFicOK),
        QString()};
}

void TImportationSeqRub::RapportImportation() {
    // The text is fixed at this moment, so later changes to the counters do not affect it.
    rapportMJP_ =
        RapportComptes(QStringLiteral("Détail des éléments qui ont été importés à partir du fichier %1 :")
                           .arg(QFileInfo(FFichierMJP).fileName()),
                       QStringLiteral("ont été repris"));
}

void TImportationSeqRub::RapportVersionMAJ() {
    // From here on the seen counters hold the records of this version in the table, no longer the
    // lines of the file. Only these six domains are counted, and the total below covers them
    // alone.
    NbEnregRUB = compterVersionDomaine(FVersionMAJ, "RUB");
    NbEnregPLP = compterVersionDomaine(FVersionMAJ, "PLP");
    NbEnregPOD = compterVersionDomaine(FVersionMAJ, "POD");
    NbEnregLIB = compterVersionDomaine(FVersionMAJ, "LIB");
    NbEnregLOD = compterVersionDomaine(FVersionMAJ, "LOD");
    NbEnregVAR = compterVersionDomaine(FVersionMAJ, "VAR");
    rapportVersion_.clear();
    rapportVersion_ << QStringLiteral("Total des éléments de la version %1 contenus dans la table MAJ_PAIE :")
                           .arg(FVersionMAJ)
                    << QStringLiteral("  - Rubriques : %1 éléments.").arg(NbEnregRUB)
                    << QStringLiteral("  - Plans de paie : %1 éléments.").arg(NbEnregPLP)
                    << QStringLiteral("  - Paramètrage OD-DUCS : %1 éléments.").arg(NbEnregPOD)
                    << QStringLiteral("  - Libellés: %1 éléments.").arg(NbEnregLIB)
                    << QStringLiteral("  - Libellé DUCS: %1 éléments.").arg(NbEnregLOD)
                    << QStringLiteral("  - Variables: %1 éléments.").arg(NbEnregVAR)
                    << QStringLiteral("  - TOTAL : %1 éléments.")
                           .arg(NbEnregRUB + NbEnregPLP + NbEnregPOD + NbEnregLIB + NbEnregLOD + NbEnregVAR)
                    << QString();
}

// ---- Conversion of a TILGO file

void TImportationSeqRub::ConvertirTILGOtoMJP() {
    // The version must be positive because it is written on every line of the file, and because
    // LireLigneMJP gives 0 the special meaning of "use the version of the line".
    if (!QFileInfo(FFichierTILGO).isFile() || FVersionMAJ <= 0) {
        _MessageDlg(QStringLiteral(
                        "Convertion impossible !\rLe fichier à convertir n'existe pas: %1\rOu le numéro de "
                        "version n'est pas valide (doit être > 0).")
                        .arg(FFichierTILGO),
                    mtWarning, mbOK);
        return;
    }
    // The file is read twice. This first pass only counts, for the report, and sets
    // NbLigneFichierTILGO, which the conversion needs as the maximum of its wait window.
    AnalyserFichierTILGO();
    AfficherRapport(QStringLiteral("Contenue du fichier %1.").arg(FFichierTILGO), rapportTILGO_);
    Lancer(NbLigneFichierTILGO, QStringLiteral("Conversion en cours..."),
           &TImportationSeqRub::ConvertirLignes);
}

// Also counts the line as seen, so it is called once per line in each pass. A blank type gives a
// null character, because ExtraireChamp removes the blanks.
QChar TImportationSeqRub::TypeLigneTILGO(const QString& Ligne) {
    QString t;
    ExtraireChampParNom(Ligne, QStringLiteral("SEQ-TYPE"), ChampsEnteteTILGO, t, false);
    const QChar lettre = t.isEmpty() ? QChar() : t[0];
    // A TILGO file carries no data files.
    if (lettre != u'F')
        CompterVu(lettre);
    return lettre;
}

// Type and command sit at the same place in every kind of line, hence the header layout.
// SPLA-EXIST is read for P alone, the one type whose Options the filter examines.
bool TImportationSeqRub::LigneTILGOValide(const QString& Ligne) {
    QString lettre, commande, options;
    ExtraireChampParNom(Ligne, QStringLiteral("SEQ-TYPE"), ChampsEnteteTILGO, lettre, false);
    ExtraireChampParNom(Ligne, QStringLiteral("SEQ-QUOI"), ChampsEnteteTILGO, commande, false);
    if (lettre == u'P')
        ExtraireChampParNom(Ligne, QStringLiteral("SPLA-EXIST"), ChampsEnregTILGO_P, options, false);
    return EnregistrementValide(lettre.isEmpty() ? QChar() : lettre[0], commande, true, Ligne, options);
}

void TImportationSeqRub::AnalyserFichierTILGO() {
    RemettreCompteursAZero();
    // The announced rubrique starts again with each reading of the file, as in the conversion.
    RubCodeComplette = 0;
    const QList<QByteArray> lignes = lignesOctets(FFichierTILGO);
    NbLigneFichierTILGO = int(lignes.size());
    for (const QByteArray& octets : lignes) {
        // The OEM bytes are decoded here once for the whole line; this is why the field readers
        // are called with ConvertirOEM false, as a second conversion would spoil the accents.
        const QString ligne = OemVersUnicode(octets);
        TypeLigneTILGO(ligne);
        // The answer is ignored on purpose: the call is made for the counters it updates.
        LigneTILGOValide(ligne);
    }
    rapportTILGO_ = RapportComptes(
        QStringLiteral("Détail des enregistrements contenus dans le fichier %1 :").arg(FFichierTILGO),
        QStringLiteral("seront repris"));
}

void TImportationSeqRub::ConvertirLignes() {
    // Starting again from zero makes this pass take the same decisions as the analysis. The
    // counters are not reset and simply run on, the report having been built already.
    RubCodeComplette = 0;
    if (FFichierMJP.isEmpty())
        FFichierMJP = FichierMJPParDefaut();
    // The source is read completely before the output is opened: a source that cannot be read
    // leaves the previous update file intact.
    const QList<QByteArray> lignes = lignesOctets(FFichierTILGO);
    TFichierMJP fichier(FFichierMJP);
    int position = 0;
    for (const QByteArray& octets : lignes) {
        AvancerAttente(++position);
        const QString ligne = OemVersUnicode(octets);
        const QChar lettre = TypeLigneTILGO(ligne);
        if (!LigneTILGOValide(ligne))
            continue;
        TChamps enregistrement, valeur;
        // The filter can accept types C, F and S, which have no layout; their lines are not
        // written.
        if (!DispositionsTILGO(lettre, enregistrement, valeur))
            continue;
        fichier.Ecrire(ConstruireLigneMJP(ligne, enregistrement, valeur, position));
    }
    fichier.Fermer();
}

// Cuts the line in two stages, first into the fields of the record, then the MAJ_VALEUR text into
// its own subfields. The label and the version come from the object and are the same on all lines
// of the file. NumeroLigne, counted from 1, serves only to name the line in the error log.
QString TImportationSeqRub::ConstruireLigneMJP(const QString& Ligne, TChamps Enregistrement, TChamps Valeur,
                                               int NumeroLigne) {
    TypeMajPaie e;
    e.Lib = FLibelleMaj;
    e.Version = FVersionMAJ;
    for (const TChamp& c : Enregistrement) {
        if (champIgnore(c))
            continue;
        QString texte;
        // The search is by name and stops at the first match, so each name must occur once in a
        // layout; a repeated one would give the first field's text twice.
        ExtraireChampParNom(Ligne, c.Src.toString(), Enregistrement, texte, false);
        // The TILGO line carries a single letter where the update file wants the three-letter
        // domain: R becomes RUB.
        if (c.Dest == QLatin1StringView("MAJ_DOMAINE"))
            e.Domaine = LettreEnDomaine(texte.isEmpty() ? QChar() : texte[0]);
        else if (c.Dest == QLatin1StringView("MAJ_COMMANDE"))
            e.Commande = texte;
        else if (c.Dest == QLatin1StringView("MAJ_CLE"))
            e.Cle = texte;
        else if (c.Dest == QLatin1StringView("MAJ_OPTIONS"))
            e.Options = texte;
        else if (c.Dest == QLatin1StringView("MAJ_VALEUR"))
            for (size_t i = 0; i < Valeur.size(); ++i) {
                if (champIgnore(Valeur[i]))
                    continue;
                QString v;
                ExtraireChamp(texte, int(i), Valeur, v, false);
                // Each subfield is closed by "!", the last one and empty ones too, so a value
                // keeps its rank. With widths 5 and 2, "AB   12" gives "AB!12!". If the text ends
                // after "AB", its trailing blanks having been cut, the second subfield is empty
                // and the result is "AB!!".
                e.Valeur += v + u'!';
            }
    }
    return ligneFichierMJP(
        e, FFichierMJP, QStringLiteral("la ligne %1 du fichier \"%2\"").arg(NumeroLigne).arg(FFichierTILGO));
}

// ---- TMajPaie

namespace {

// A query's rows whole, each as the texts of its fields (read before the statements that change
// the same table).
QList<QMap<QString, QVariant>> lignesRequete(const QString& base, const QString& sql) {
    QList<QMap<QString, QVariant>> lignes;
    auto q = CreerObjetRequete(base, sql);
    for (q->First(); !q->Eof(); q->Next()) {
        // Column names are stored in capitals, so the readers must ask for them in capitals: any
        // other spelling finds nothing and gives an empty value without an error.
        QMap<QString, QVariant> l;
        for (int i = 0; i < q->FieldCount(); ++i)
            l.insert(q->Fields(i)->FieldName().toUpper(), q->Fields(i)->Value());
        lignes << l;
    }
    return lignes;
}

// A column missing from the row gives an empty text, so a misspelt name shows up as missing data
// and not as a failure.
QString texteDe(const QMap<QString, QVariant>& ligne, const char* champ) {
    return ligne.value(QString::fromLatin1(champ)).toString();
}

// "(PODC_CODE_INST = "a") OR (PODC_CODE_INST = "b")..."
QString conditionInstitutions(const QStringList& institutions) {
    // The list must not be empty, since the result would then be an empty condition and the
    // statement around it invalid. No outer parentheses are added: a caller that combines it with
    // AND has to supply them.
    QStringList c;
    for (const QString& i : institutions)
        c << QStringLiteral("(PODC_CODE_INST = %1)").arg(LitteralTexteJet(i));
    return c.join(QStringLiteral(" OR "));
}

} // namespace

TMajPaie::TMajPaie()
    : seqRub_(std::make_unique<TImportationSeqRub>()), attente_(std::make_unique<TAttente>(nullptr)) {
    attente_->SurTraitement = {};
    FFichierMJP = FichierMJPParDefaut();
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->ListBoxErreurs->clear();
}

TMajPaie::~TMajPaie() = default;

QList<QStringList*> TMajPaie::rapports() {
    // The order is tied to the headings in AfficherRapportMaj, which are matched by index; a new
    // list needs its heading at the same rank. The pointers refer to members and are valid only as
    // long as this object.
    return {&RapportRubrique,    &RapportPlanPaie,     &RapportLibelle,
            &RapportLibelleDucs, &RapportParamODDucs,  &RapportVariable,
            &RapportFicDonnees,  &RapportSuppRubrique, &RapportLigneCaisse};
}

int TMajPaie::VersionReference() {
    auto q =
        CreerObjetRequete(kCPaieCD, QStringLiteral("SELECT MAX(MAJ_VERSION) as VERSION_MAXI FROM MAJ_PAIE "));
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("VERSION_MAXI"))->AsInteger();
}

int TMajPaie::VersionSociale() {
    auto q = CreerObjetRequete(kCPaie, QStringLiteral("SELECT VER_NUM FROM VERSION_SOCIALE "));
    // A base without this row counts as version 0: it receives all records of a higher version and
    // both sets of corrections.
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("VER_NUM"))->AsInteger();
}

void TMajPaie::EcrireVersionSociale(int Version) {
    // The table is never seen without its row.
    TZuvDataBase* base = TrouverDataBase(kCPaie);
    if (!base)
        throw Exception(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(kCPaie));
    // Deleting and inserting, rather than updating, leaves exactly one row whatever the table held
    // before; the transaction keeps the two statements together.
    TBlocTransactionnel bloc(*base);
    ExecuterSQL(kCPaie, QStringLiteral("DELETE * FROM VERSION_SOCIALE"));
    ExecuterSQL(kCPaie, QStringLiteral("INSERT INTO VERSION_SOCIALE (VER_NUM) VALUES (%1)").arg(Version));
    bloc.Valider();
}

void TMajPaie::SauvegarderCommuns() {
    const QString repertoire = CheminUnix(RepCommun);
    QString source = TrouverFichierSansCasse(repertoire, kFichierCPaie);
    // The search that ignores case found nothing; the usual name is used so that the copy attempt
    // and its log message still have a path.
    if (source.isEmpty())
        source = repertoire + QStringLiteral("/C_PAIE.MDB");
    const QString cible = repertoire + QStringLiteral("/C_PAIE.SAV");
    // The update goes on without its copy.
    try {
        CopierBaseJet(source, cible);
    } catch (const std::exception& e) {
        EcrireErreur(QStringLiteral("Copie de \"%1\" vers \"%2\" non effectuée : %3")
                         .arg(source, cible, MessageException(e)));
    }
}

void TMajPaie::MettreAJour(bool AfficherCompteRendu) {
    const int reference = VersionReference();
    // Read once and kept: the corrections further down are chosen by the version the base had on
    // entry, not by the one written in between. From 35 with a reference of 90, the base is set to
    // 90 and both corrections still run; from 50, only the second does.
    const int version = VersionSociale();
    // An abort leaves the method altogether, so the corrections are skipped too. VERSION_SOCIALE
    // then keeps its old number, and the next call exports the same records again.
    try {
        if (version < reference && seqRub_->ExporterFichierMJP(version)) {
            // The copy must be taken before the first line is applied, or it would no longer hold
            // the earlier settings. It comes after the export, so nothing is copied when there is
            // nothing to apply.
            SauvegarderCommuns();
            FFichierMJP = seqRub_->FichierMJP();
            AfficherRapport = AfficherCompteRendu;
            LancerTraitementMJP();
            // Written last, once every line has been applied; storing it earlier would make an
            // interrupted update look complete.
            EcrireVersionSociale(reference);
        }
    } catch (const EAbort&) {
        // The wait window has shown the failure.
        return;
    }
    if (version < 40)
        CorrectionsAvantVersion40();
    if (version < 87)
        CorrectionsAvantVersion87();
}

void TMajPaie::LancerTraitementMJP() {
    TAttente& a = *attente_;
    a.SurTraitement = [this](QObject*) { TraiterFichierMJP(); };
    a.SetPosition(0);
    a.SetValeurMax(NbLignesFichier(FFichierMJP));
    a.Executer();
    // The report comes once the wait window has closed.
    if (AfficherRapport)
        AfficherRapportMaj();
}

void TMajPaie::TraiterFichierMJP() {
    if (!ZuvFichier::Existe(FFichierMJP))
        return;
    // The lists belong to the object and survive a run, so they are emptied for the report to
    // cover this one alone.
    for (QStringList* r : rapports())
        r->clear();
    FormIntErreurs->ListBoxErreurs->clear();
    int position = 0;
    for (const QByteArray& octets : lignesOctets(FFichierMJP)) {
        attente_->SetPosition(++position);
        TypeMajPaie e;
        // Version 0 makes the seventh field compulsory, which suits a file that may mix several
        // versions.
        LireLigneMJP(AnsiVersUnicode(octets), 0, e);
        attente_->SetTexte(TexteAttenteDomaine(e.Domaine));
        if (position % kPasRafraichissement == 0)
            attente_->Rafraichir();
        // The lines take effect one by one in file order, and this method opens no transaction
        // around them: when one raises, those before it have already been handed over.
        AppliquerEnregistrementMaj(*this, e);
    }
}

void TMajPaie::AfficherRapportMaj() {
    static const char* const entetes[] = {
        "RUBRIQUES :",
        "PLANS DE PAIE :",
        "LIBELLES :",
        "LIBELLES DUCS :",
        "PARAMETRAGE OD DUCS :",
        "VARIABLES :",
        "FICHIERS DE DONNEES :",
        "SUPPRESSIONS DE RUBRIQUES EN BASE STANDARD UTILISÉES DANS LES PLANS DE PAIE PERSO:",
        "LIGNES DE CAISSE :",
    };
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->setWindowTitle(QStringLiteral("Rapport de mise à jour du paramétrage de paie"));
    FormIntErreurs->ListBoxErreurs->clear();
    const QList<QStringList*> listes = rapports();
    for (qsizetype i = 0; i < listes.size(); ++i) {
        // A section without lines gets no heading, and if all nine are empty the window is not
        // shown at all.
        if (listes[i]->isEmpty())
            continue;
        FormIntErreurs->AjouterLigne(QString::fromUtf8(entetes[i]));
        for (const QString& l : *listes[i])
            FormIntErreurs->AjouterLigne(l);
        FormIntErreurs->AjouterLigne(QString());
    }
    if (!FormIntErreurs->Lignes().isEmpty())
        FormIntErreurs->AfficherFeuille();
}

// The pair (TB_CODE, RUB_CODE) is treated as the key of the table; DeplacerLignesCaisse relies on
// this both to avoid duplicates and to delete.
bool TMajPaie::LigneCaisseAbsente(const QString& TbCode, int RubCode) {
    return CreerObjetRequete(
               kCPaie, QStringLiteral("SELECT * FROM LIGNE_CAISSE WHERE ((TB_CODE = %1) and (RUB_CODE = %2))")
                           .arg(LitteralTexteJet(TbCode), QString::number(RubCode)))
        ->IsEmpty();
}

// Moves to CaisseCible the lines of the given institutions, but only from a TB_CODE that also has
// a line of one of the Voisines. If one TB_CODE has A020 and 0579, its A020 line moves; another
// with A020 alone keeps it.
void TMajPaie::DeplacerLignesCaisse(const QStringList& Institutions, const QStringList& Voisines,
                                    const QString& CaisseCible) {
    // The rows are read completely first: each deletion below changes what the subquery would
    // find, and a live cursor could miss rows.
    const auto lignes = lignesRequete(
        kCPaie, QStringLiteral(
                    "SELECT * FROM LIGNE_CAISSE WHERE (%1) AND (TB_CODE IN (SELECT TB_CODE FROM LIGNE_CAISSE "
                    "WHERE (%2))) ORDER BY TB_CODE")
                    .arg(conditionInstitutions(Institutions), conditionInstitutions(Voisines)));
    for (const auto& l : lignes) {
        const int rubrique = l.value(QStringLiteral("RUB_CODE")).toInt();
        // Tested at each turn because the loop itself fills the target. When two TB_CODE hold the
        // same rubrique, the first in TB_CODE order is copied and the other is only deleted.
        if (LigneCaisseAbsente(CaisseCible, rubrique)) {
            // The values follow the column list of the INSERT, 13 in all: two keys, four accounts
            // columns, the exclusion flag and six codes. Any change has to be made in both places.
            QStringList valeurs{LitteralTexteJet(CaisseCible), QString::number(rubrique)};
            for (const char* c : {"PODC_SAL_DEB", "PODC_SAL_CRE", "PODC_CHG_DEB", "PODC_CHG_CRE"})
                valeurs << LitteralTexteJet(texteDe(l, c));
            // Written without quotes, since Jet expects the keyword True or False for a Yes/No
            // column and not a text.
            valeurs << BooleenEnTexteAnglais(l.value(QStringLiteral("PODC_EXCLURE")).toBool());
            for (const char* c : {"PODC_NAT_ASS", "PODC_CODE_ORG", "PODC_CODE_INST", "LD_CODE",
                                  "PODC_CODE_SPEC", "PODC_CODE_QUAL"})
                valeurs << LitteralTexteJet(texteDe(l, c));
            ExecuterSQL(
                kCPaie,
                QStringLiteral("INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_SAL_DEB, PODC_SAL_CRE, "
                               "PODC_CHG_DEB, PODC_CHG_CRE, PODC_EXCLURE, PODC_NAT_ASS, PODC_CODE_ORG, "
                               "PODC_CODE_INST, LD_CODE, PODC_CODE_SPEC, PODC_CODE_QUAL) VALUES (%1)")
                    .arg(valeurs.join(QStringLiteral(", "))));
        }
        ExecuterSQL(kCPaie,
                    QStringLiteral("DELETE FROM LIGNE_CAISSE WHERE (TB_CODE = %1) and (RUB_CODE = %2)")
                        .arg(LitteralTexteJet(texteDe(l, "TB_CODE")), QString::number(rubrique)));
    }
}

void TMajPaie::CorrectionsAvantVersion40() {
    const QStringList mornay{QStringLiteral("0579"), QStringLiteral("0959"), QStringLiteral("0993")};
    DeplacerLignesCaisse({QStringLiteral("A020"), QStringLiteral("C067")}, mornay,
                         QStringLiteral("#MORNAY_RT"));
    // Grouping returns each TB_CODE once, however many of its lines belong to these institutions.
    for (const auto& l :
         lignesRequete(kCPaie, QStringLiteral("SELECT TB_CODE FROM LIGNE_CAISSE WHERE %1 GROUP BY TB_CODE")
                                   .arg(conditionInstitutions(mornay))))
        ExecuterSQL(kCPaie, QStringLiteral("UPDATE TYPE_BORDEREAU SET TB_OPS = \"I\" WHERE (TB_CODE = %1)")
                                .arg(LitteralTexteJet(texteDe(l, "TB_CODE"))));
    const QStringList prevoyance{QStringLiteral("C017"), QStringLiteral("A150"), QStringLiteral("A510")};
    DeplacerLignesCaisse({QStringLiteral("0971")}, prevoyance, QStringLiteral("#DO_PREV"));
    // Same target as the call above, so the order matters: a rubrique already placed there by 0971
    // keeps that line, and its 0954 line is deleted without being copied.
    DeplacerLignesCaisse({QStringLiteral("0954")}, prevoyance, QStringLiteral("#DO_PREV"));

    // H023 and H025 exist only after the steps below or where they were entered before. Their
    // presence ends the method, so that nothing is duplicated twice and the label prefix is not
    // added again.
    if (NbEnregRequete(kCPaie,
                       QStringLiteral("SELECT BDX_CODE FROM BORDEREAUX WHERE ((BDX_NUM_AGR = \"H023\") OR "
                                      "(BDX_NUM_AGR = \"H025\"))")) > 0)
        return;
    // An optional separates "no such statement" from a statement whose code is empty.
    const auto premierBordereau = [](const char* agrement) {
        const auto l =
            lignesRequete(kCPaie, QStringLiteral("SELECT BDX_CODE FROM BORDEREAUX WHERE (BDX_NUM_AGR = %1)")
                                      .arg(LitteralTexteJet(QLatin1String(agrement))));
        return l.isEmpty() ? std::optional<QString>()
                           : std::optional<QString>(texteDe(l.first(), "BDX_CODE"));
    };
    // The code is read before the UPDATE, because afterwards no record has G023 any more. The
    // original becomes H023 and the copy takes over G023.
    if (const auto g023 = premierBordereau("G023")) {
        ExecuterSQL(
            kCPaie,
            QStringLiteral("UPDATE BORDEREAUX SET BDX_NUM_AGR = \"H023\" WHERE (BDX_NUM_AGR = \"G023\")"));
        DupliquerBordereau(QStringLiteral("MORNAY_RT"), QStringLiteral("G023"), QStringLiteral("#MORNAY_RT"),
                           QStringLiteral("MORNAY retraite"), *g023);
    }
    // Here it is the other way round: the original keeps G025 and the copy receives H025.
    if (const auto g025 = premierBordereau("G025"))
        DupliquerBordereau(QStringLiteral("DO_PREV"), QStringLiteral("H025"), QStringLiteral("#DO_PREV"),
                           QStringLiteral("D&O IPRIAC/CARCEPT prévoyance"), *g025);
    // This reaches the renamed original of G023 and the new copy of G025 alike, which is why it
    // comes after both. The prefix is put before the label the record has by now, so the copy's
    // label is the one given just above.
    for (const auto& b :
         lignesRequete(kCPaie, QStringLiteral("SELECT * FROM BORDEREAUX WHERE ((BDX_NUM_AGR = \"H023\") "
                                              "OR (BDX_NUM_AGR = \"H025\"))")))
        ExecuterSQL(kCPaie, QStringLiteral(
                                "UPDATE BORDEREAUX SET BDX_TYPE = \"I\", BDX_LIB = %1 WHERE (BDX_CODE = %2)")
                                .arg(LitteralTexteJet(QStringLiteral("Prevoyance ") + texteDe(b, "BDX_LIB")),
                                     LitteralTexteJet(texteDe(b, "BDX_CODE"))));
}

void TMajPaie::DupliquerBordereau(const QString& NouveauCode, const QString& NumAgr,
                                  const QString& CodeCaisse, const QString& Libelle,
                                  const QString& CodeSource) {
    // Two objects on the same table: one stays on the record being copied while the other is
    // adding the new one.
    auto source = CreerObjetTable(kCPaie, QStringLiteral("BORDEREAUX"), QString(), mcComplet);
    auto cible = CreerObjetTable(kCPaie, QStringLiteral("BORDEREAUX"), QString(), mcComplet);
    // Without a source nothing is added and nothing is logged.
    if (!LocaliserValeur(*source, QStringLiteral("BDX_CODE"), CodeSource))
        return;
    // An existing record of that code is never overwritten; the refusal goes to the log and the
    // correction carries on.
    if (LocaliserValeur(*cible, QStringLiteral("BDX_CODE"), NouveauCode)) {
        EcrireErreur(QStringLiteral("Le bordereau \"%1\" existe déjà dans le  C_Paie").arg(NouveauCode));
        return;
    }
    cible->Append();
    // All fields are copied first and the four that differ are set afterwards; the other way
    // round, the copy would overwrite the new code, number, TB_CODE and label.
    for (int i = 0; i < source->FieldCount(); ++i) {
        TField* f = source->Fields(i);
        cible->FieldByName(f->FieldName())->SetValue(f->Value());
    }
    cible->FieldByName(QStringLiteral("BDX_CODE"))->SetAsString(NouveauCode.trimmed());
    cible->FieldByName(QStringLiteral("BDX_NUM_AGR"))->SetAsString(NumAgr.trimmed());
    cible->FieldByName(QStringLiteral("TB_CODE"))->SetAsString(CodeCaisse.trimmed());
    cible->FieldByName(QStringLiteral("BDX_LIB"))->SetAsString(Libelle.trimmed());
    cible->Post();
}

void TMajPaie::CorrectionsAvantVersion87() {
    // Each pair holds the former number and then the one that replaces it.
    const QList<std::pair<QString, QString>> anciens = AnciensSiretURSSAF();
    for (const auto& b :
         lignesRequete(kCPaie, QStringLiteral("SELECT * FROM BORDEREAUX WHERE (BDX_TYPE = \"U\")"))) {
        // A SIRET is the 9 digits of the SIREN followed by the 5 of the NIC. The table stores the
        // two parts apart, so they are joined here for the search and split again with left(9) and
        // mid(9, 5) for the update.
        const QString ancien = texteDe(b, "BDX_SIREN") + texteDe(b, "BDX_NIC");
        const auto it =
            std::find_if(anciens.cbegin(), anciens.cend(), [&](const auto& p) { return p.first == ancien; });
        if (it == anciens.cend())
            continue;
        // The pair gives only the new number; the name and address come from the standard list of
        // offices.
        const auto offices =
            lignesRequete(kCPaieCD, QStringLiteral("SELECT * FROM LISTE_URSSAF WHERE (LU_SIRET = %1)")
                                        .arg(LitteralTexteJet(it->second)));
        // The office the pair came from; were it gone, the statement keeps what it has.
        if (offices.isEmpty())
            continue;
        const QMap<QString, QVariant>& office = offices.first();
        const QString nouveau = it->second;
        // The condition is the old number, not the BDX_CODE, so all statements bearing it change
        // at once, of whatever type. A later row of the loop with the same old number then finds
        // nothing left to update.
        ExecuterSQL(
            kCPaie,
            QStringLiteral("UPDATE BORDEREAUX SET BDX_LIB = %1, BDX_ADR1 = %2, BDX_ADR2 = %3, BDX_CP = %4, "
                           "BDX_VILLE = %5, BDX_SIREN = %6, BDX_NIC = %7 WHERE (BDX_SIREN = %8) AND "
                           "(BDX_NIC = %9)")
                .arg(LitteralTexteJet(texteDe(office, "LU_LIB")),
                     LitteralTexteJet(texteDe(office, "LU_ADRESSE_1")),
                     LitteralTexteJet(texteDe(office, "LU_ADRESSE_2")),
                     LitteralTexteJet(texteDe(office, "LU_CP")),
                     LitteralTexteJet(texteDe(office, "LU_VILLE")), LitteralTexteJet(nouveau.left(9)),
                     LitteralTexteJet(nouveau.mid(9, 5)), LitteralTexteJet(ancien.left(9)),
                     LitteralTexteJet(ancien.mid(9, 5))));
    }
}

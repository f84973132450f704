/*
 * Opens, fills and saves the note windows, one for each pair of recipient code and year.
 * AppelerEditeurRTF finds or creates the window under a name built from that pair, loads the saved
 * note or the template, and installs the tools and callbacks. When the window closes,
 * FermetureFiche decodes the same name to know which row and column to write, so the name is the
 * only link between a window and its record. listeFiches_ owns the windows and keeps closed ones
 * for reuse. The bracketed codes of a text are resolved here too, into a field's value or a table
 * of account balances. The process-wide instance exists only between CreerAppelEditeurDestNote and
 * LibererAppelEditeurDestNote.
 */
#include "editions/rtf/U_AppelEditeurDestNote.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "editions/cde/F_SelectionChampDyna.h"
#include "editions/cde/U_ChampDynamique.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/CodecRTF.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QTextEdit>
#include <algorithm>

namespace {

// NomFicheNote writes these three pieces and LireNomFicheNote takes them apart; a change here
// changes both sides together.
const QString PrefixeFiche = QStringLiteral("FormEditeurRTFEtendu");
const QString SeparateurExercice = QStringLiteral("_SEPW_");
const QString Espace = QStringLiteral("_ESPW_");
const QString kTable = QStringLiteral("DESTINATAIRE_NOTE");
const QString kIndex = QStringLiteral("PrimaryKey");
// Upper account bounds shorter than this are filled up with "Z" in RequeteBalanceNote.
constexpr int LongueurCompte = 12;

// The order here is the order handed to the selection dialog. Code and label are later joined by
// ";", so a code must not contain one.
const struct {
    const char* Code;
    const char* Libelle;
} ChampsDynamiques[] = {
    {"NEANT", "Code technique EDI-TDFC"},
    {"CODE_DOSSIER", "Code du dossier"},
    {"NOM_DOSSIER", "Nom du dossier"},
    {"CODE_NOM_DOSSIER", "Code et nom du dossier"},
    {"TITRE_DOSSIER", "Titre du dossier"},
    {"DATE_DEX_N", "Début exercice N"},
    {"DATE_FEX_N", "Fin exercice N"},
    {"DATE_DEX_N1", "Début exercice N-1"},
    {"DATE_FEX_N1", "Fin exercice N-1"},
    {"DATE_DEX_N2", "Début exercice N-2"},
    {"DATE_FEX_N2", "Fin exercice N-2"},
    {"DATE_DEX_N3", "Début exercice N-3"},
    {"DATE_FEX_N3", "Fin exercice N-3"},
    {"DATE_DEX_N4", "Début exercice N-4"},
    {"DATE_FEX_N4", "Fin exercice N-4"},
    {"DATE_DEX_N5", "Début exercice N-5"},
    {"DATE_FEX_N5", "Fin exercice N-5"},
    {"DATE_DEB_N", "Plaquette: Début période 1"},
    {"DATE_FIN_N", "Plaquette: Fin période 1"},
    {"DATE_DEB_N1", "Plaquette: Début période 2"},
    {"DATE_FIN_N1", "Plaquette: Fin période 2"},
    {"DATE_DEB_N2", "Plaquette: Début période 3"},
    {"DATE_FIN_N2", "Plaquette: Fin période 3"},
    {"DATE_DEB_N3", "Plaquette: Début période 4"},
    {"DATE_FIN_N3", "Plaquette: Fin période 4"},
    {"DATE_DEB_N4", "Plaquette: Début période 5"},
    {"DATE_FIN_N4", "Plaquette: Fin période 5"},
    {"DATE_DEB_N_12", "Début exercice N (si 12 mois)"},
    {"DATE_FIN_N_12", "Fin exercice N (si 12 mois)"},
    {"DATE_DEB_N_PAS_12", "Début exercice N (si <> 12 mois)"},
    {"DATE_FIN_N_PAS_12", "Fin exercice N (si <> 12 mois)"},
    {"NB_MOIS_EX_N", "Nombre de mois de l'exercice N"},
    {"NB_MOIS_EX_N1", "Nombre de mois de l'exercice N-1"},
    {"NB_MOIS_EX_N2", "Nombre de mois de l'exercice N-2"},
    {"NB_MOIS_EX_N3", "Nombre de mois de l'exercice N-3"},
    {"NB_MOIS_EX_N4", "Nombre de mois de l'exercice N-4"},
    {"NB_MOIS_N", "Plaquette: Nombre de mois de la période 1"},
    {"NB_MOIS_N1", "Plaquette: Nombre de mois de la période 2"},
    {"NB_MOIS_N2", "Plaquette: Nombre de mois de la période 3"},
    {"NB_MOIS_N3", "Plaquette: Nombre de mois de la période 4"},
    {"NB_MOIS_N4", "Plaquette: Nombre de mois de la période 5"},
    {"SIRET", "N° SIRET du dossier"},
    {"SIREN", "N° SIREN du dossier"},
    {"NIC", "N° NIC du dossier"},
    {"FRP", "N° FRP du dossier"},
    {"FRP_REC", "FRP: recette"},
    {"FRP_NUM_DOS", "FRP: numéro de dossier"},
    {"FRP_CLE", "FRP: clé"},
    {"INSEE", "Code INSEE"},
    {"DATE_INTERV", "Date d'intervention"},
    {"ASSO_SIGN", "Associé signataire"},
    {"REG_FIS", "Régime fiscal"},
    {"IMPOSITION", "Imposition"},
    {"NB_SAL", "Nombre de salariés"},
    {"STATUT", "Statut (abrégé)"},
    {"STATUT_RS", "Statut et raison sociale"},
    {"TYPE_DOS", "Type de dossier"},
    {"CDI", "Centre des impôts"},
    {"INSP", "Inspection"},
    {"REGIME", "Régime de TVA"},
    {"PROFESSION", "Profession"},
    {"NUM_TEL", "N° de téléphone du dossier"},
    {"NUM_FAX", "N° de fax du dossier"},
    {"ADR_EMAIL", "Adresse e-mail du dossier"},
    {"ADR_EMAIL_CAB", "Adresse e-mail du cabinet"},
    {"ADRESSE_1", "Adresse ligne 1 (numéro et voie)"},
    {"ADRESSE_2", "Adresse ligne 2 (hameau)"},
    {"ADRESSE_3", "Adresse ligne 3 (complément)"},
    {"ADRESSE_4", "Adresse ligne 4 (code postal et ville)"},
    {"APE", "Code APE"},
    {"REG_RN", "Coche X si régime normal"},
    {"REG_RS", "Coche X si régime simplifié"},
    {"REG_SS", "Coche X si régime super simplifié"},
    {"DOS_CEE", "N° de TVA intracommunautaire"},
    {"CODE_POSTAL", "Code postal du dossier"},
    {"BUREAU_DISTRI", "Ville du dossier"},
    {"CEE1", "1er caractère du n° de TVA intracommunautaire"},
    {"CEE2", "2ème caractère du n° de TVA intracommunautaire"},
    {"LIB_STATUT", "Libellé du statut"},
    {"NUM_VOIE", "N° de voie"},
    {"NATURE_NOM_VOIE", "Nature et nom de la voie"},
    {"CAB_NOM", "Nom du cabinet"},
    {"CAB_NUM_AGR_OGA", "N° d'agrément OGA du cabinet"},
    {"CAB_DATE_AGR_OGA", "Date d'agrément OGA du cabinet"},
    {"CAB_L1", "Cabinet: ligne 1 (raison sociale)"},
    {"CAB_L2", "Cabinet: ligne 2 (numéro et voie)"},
    {"CAB_L3", "Cabinet: ligne 3 (complément)"},
    {"CAB_L4", "Cabinet: ligne 4 (hameau)"},
    {"CAB_L5", "Cabinet: ligne 5 (code postal et ville)"},
    {"CAB_L6", "Cabinet: ligne 6 (téléphone)"},
    {"CAB_L7", "Cabinet: ligne 7 (fax)"},
    {"CAB_SIREN", "N° SIREN du cabinet"},
    {"CAB_NIC", "N° NIC du cabinet"},
    {"CAB_SIRET", "N° SIRET du cabinet"},
    {"CAB_EXPERT", "Expert-comptable (associé du dossier ou du cabinet)"},
    {"CAB_VILLE", "Ville du cabinet"},
    {"CAB_CP", "Code postal du cabinet"},
    {"TENUE_FRANCS", "Dossier tenu en francs ?"},
    {"TENUE_EUROS", "Dossier tenu en euros ?"},
    {"TAUX_CONV", "Taux de conversion"},
    {"MONNAIE_CONV", "Monnaie de conversion"},
    {"MONNAIE", "Monnaie du dossier"},
    {"SOCIETE_MERE", "Coche X si société mère d'un groupe intégré"},
    {"SOCIETE_FILLE", "Coche X si société fille d'un groupe intégré"},
    {"REG_CA3", "Valeur 1 si TVA CA3"},
    {"REG_CA12", "Valeur 1 si TVA CA12"},
    {"OGA_NUM_ADHERENT", "N° d'adhérent OGA"},
    {"OGA_DATE", "Année d'adhésion OGA"},
    {"OGA_NUM_AGREMENT", "N° d'agrément de l'OGA"},
    {"NB_PARTS_ACTIONS", "Nombre de parts ou d'actions"},
    {"SITUATION", "Exercice/Situation"},
    {"NOM_DOSSIER_PP", "Nom complet du dossier"},
    {"CHAMP_LIBRE_1", "Champ libre 1"},
    {"CHAMP_LIBRE_2", "Champ libre 2"},
    {"CHAMP_LIBRE_3", "Champ libre 3"},
    {"APE1", "1er caractère du code APE"},
    {"APE2", "2ème caractère du code APE"},
    {"APE3", "3ème caractère du code APE"},
    {"APE4", "4ème caractère du code APE"},
    {"APE5", "5ème caractère du code APE"},
    {"SIRET1", "1er caractère du SIRET"},
    {"SIRET10", "10ème caractère du SIRET"},
    {"SIRET11", "11ème caractère du SIRET"},
    {"SIRET12", "12ème caractère du SIRET"},
    {"SIRET13", "13ème caractère du SIRET"},
    {"SIRET14", "14ème caractère du SIRET"},
    {"SIRET2", "2ème caractère du SIRET"},
    {"SIRET3", "3ème caractère du SIRET"},
    {"SIRET4", "4ème caractère du SIRET"},
    {"SIRET5", "5ème caractère du SIRET"},
    {"SIRET6", "6ème caractère du SIRET"},
    {"SIRET7", "7ème caractère du SIRET"},
    {"SIRET8", "8ème caractère du SIRET"},
    {"SIRET9", "9ème caractère du SIRET"},
    {"CAB_NOM_EXPERT", "Nom de l'expert-comptable du cabinet"},
    {"RESULTAT_EX", "Bénéficiaire/Déficitaire"},
};

// An account bound of a "BALANCE" code: ASCII letters and digits only.
bool estBorneCompte(const QString& Borne) {
    // The test on 127 is needed because isLetterOrNumber also accepts accented letters and foreign
    // digits. "401000" passes; "40-1", "é1" and an empty bound do not.
    if (Borne.isEmpty())
        return false;
    for (QChar c : Borne)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

// The recipient's row, current after the call; false when there is none.
bool chercher(TZuvTable& Table, const QString& DnCode) {
    return Table.FindKey({QVariant(DnCode)});
}

// The whole text of a template file, read as Windows-1252 lines, its final NUL removed.
QString lireModele(const QString& Fichier) {
    // A file that cannot be opened gives an empty text, the same as an empty file.
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return RetirerZeroTerminal(AnsiVersUnicode(f.readAll()));
}

// Every shown note window in front, in the order of the list.
void devantFichesVisibles(const QList<TFormEditeurRTFEtendu*>& Fiches) {
    // Each raise goes above the previous one, so the last visible window of the list ends on top;
    // callers raise the window they want after this.
    for (TFormEditeurRTFEtendu* f : Fiches)
        if (f->isVisible())
            f->raise();
}

// Built on first use and empty until CreerAppelEditeurDestNote fills it.
std::unique_ptr<TAppelEditeurDestNote>& instance() {
    static std::unique_ptr<TAppelEditeurDestNote> appel;
    return appel;
}

} // namespace

// ---- Names

QString ColonneNote(int Exercice) {
    // Apart from the two named years, the number goes straight into the column name: 3 gives
    // "DN_NM3". The caller must pass a year whose column exists.
    if (Exercice == ExerciceNoteN)
        return QStringLiteral("DN_N");
    if (Exercice == ExerciceNoteNP1)
        return QStringLiteral("DN_NP1");
    return QStringLiteral("DN_NM%1").arg(Exercice);
}

// Code "AB 1" with year 3 becomes "FormEditeurRTFEtenduAB_ESPW_1_SEPW_3". Blanks are replaced so
// that the object name holds none.
QString NomFicheNote(const QString& DnCode, int Exercice) {
    QString nom = PrefixeFiche + DnCode + SeparateurExercice + QString::number(Exercice);
    nom.replace(u' ', Espace);
    return nom;
}

// Undoes NomFicheNote: "FormEditeurRTFEtenduAB_ESPW_1_SEPW_3" gives back "AB 1" and "3". The year
// stays text and is not checked; on false both outputs keep what they held.
bool LireNomFicheNote(const QString& Nom, QString& DnCode, QString& Exercice) {
    if (!Nom.startsWith(PrefixeFiche))
        return false;
    const QString reste = Nom.mid(PrefixeFiche.size());
    // The year never holds the separator: the last one ends the code.
    const qsizetype separateur = reste.lastIndexOf(SeparateurExercice);
    if (separateur < 0)
        return false;
    DnCode = reste.left(separateur);
    DnCode.replace(Espace, QStringLiteral(" "));
    Exercice = reste.mid(separateur + SeparateurExercice.size());
    return true;
}

// Built once, at the first call, then shared by reference. An entry reads "SIREN;N° SIREN du
// dossier"; fromUtf8 keeps the accents of the labels.
const QStringList& ListeChampsDynamiques() {
    static const QStringList liste = [] {
        QStringList r;
        for (const auto& c : ChampsDynamiques)
            r.append(QString::fromUtf8(c.Code) + u';' + QString::fromUtf8(c.Libelle));
        return r;
    }();
    return liste;
}

// ---- Tools

void TOutilsEditeurRTFGR::Executer(TFormEditeurRTFEtendu* Sender) {
    if (!Sender)
        return;
    if (_MessageDlg(QStringLiteral("Voulez-vous insérer le modèle \"%1\" au début de ce document ?")
                        .arg(FichierModele),
                    mtConfirmation, mbYesNo) != mrYes)
        return;
    QTextEdit* texte = Sender->RichText();
    QTextCursor c(texte->document());
    // Grouping the new paragraph and the template makes one undo remove both.
    c.beginEditBlock();
    c.movePosition(QTextCursor::Start);
    // Opens an empty paragraph at the top to receive the template; without it the template's last
    // line would run into the document's first.
    c.insertBlock();
    c.movePosition(QTextCursor::Start);
    QTextDocument modele;
    // LireRTF works on bytes, so the text goes back to the ANSI code page it was read from. A
    // template that is not readable as RTF goes in as plain text.
    if (!LireRTF(UnicodeVersAnsi(TexteModele), modele))
        modele.setPlainText(TexteModele);
    c.insertFragment(QTextDocumentFragment(&modele));
    c.endEditBlock();
    // The caret ends just after the inserted template.
    texte->setTextCursor(c);
}

// An empty result means that the bounds cannot be used, and TraiterCommentaire then shows "#REF".
// Bounds "401" and "401.." give "401" to "401ZZZZZZZZZ": the dots go, then nine "Z" bring the
// upper bound to twelve characters, so accounts starting with 401 fall inside. The lower bound is
// used as it is.
QString RequeteBalanceNote(const QString& Premier, QString Dernier) {
    Dernier.remove(QStringLiteral(".."));
    if (Premier.isEmpty() || Dernier.isEmpty())
        return QString();
    if (Dernier.size() < LongueurCompte)
        Dernier += QString(LongueurCompte - Dernier.size(), u'Z');
    // The bounds come from the text: only account codes reach the statement.
    if (!estBorneCompte(Premier) || !estBorneCompte(Dernier))
        return QString();
    return QStringLiteral(
               "SELECT BALANCE.CPT_CODE As Compte, COMPTE.CPT_LIB As Intitulé, BALANCE.BAL_DEB_N As Débit, "
               "BALANCE.BAL_CRE_N As Crédit, BALANCE.BAL_DEB_NP1 As [Débit N+1], BALANCE.BAL_CRE_NP1 As "
               "[Crédit "
               "N+1] FROM COMPTE INNER JOIN BALANCE ON COMPTE.CPT_CODE = BALANCE.CPT_CODE WHERE "
               "((BALANCE.CPT_CODE >= %1) AND (BALANCE.CPT_CODE <= %2)) ORDER BY BALANCE.CPT_CODE ")
        .arg(LitteralTexteJet(Premier), LitteralTexteJet(Dernier));
}

// Returns the text to show for a code, or an empty one when a table has been put into the document
// instead. "BALANCE;401:411.." asks for a table of accounts; a code whose part before ";" is not
// exactly BALANCE goes whole to ValeurChampDynamique.
QString TOutilsEditeurRTFTraiterCommentaire::TraiterCommentaire(QTextEdit* RichText, int Position,
                                                                const QString& Code) {
    const qsizetype pointVirgule = Code.indexOf(u';');
    if ((pointVirgule < 0 ? Code : Code.left(pointVirgule)) != u"BALANCE")
        return ValeurChampDynamique(Code);
    // A missing ";" or ":" leaves a bound empty, so a bare "BALANCE" ends as "#REF" rather than as
    // a query on the whole table.
    const QString reste = pointVirgule < 0 ? QString() : Code.mid(pointVirgule + 1);
    const qsizetype deuxPoints = reste.indexOf(u':');
    const QString sql = RequeteBalanceNote(deuxPoints < 0 ? reste : reste.left(deuxPoints),
                                           deuxPoints < 0 ? QString() : reste.mid(deuxPoints + 1));
    if (sql.isEmpty())
        return QStringLiteral("#REF");
    auto requete = CreerObjetRequete(kDCompta, sql);
    if (RichText) {
        QTextCursor c = RichText->textCursor();
        // The last valid position is one less than the character count, which includes the final
        // paragraph mark: an empty document counts 1 and allows only 0. InsererTableauRequete
        // receives the editor and no position, so the caret is moved there first.
        c.setPosition(std::clamp(Position, 0, RichText->document()->characterCount() - 1));
        RichText->setTextCursor(c);
        InsererTableauRequete(RichText, requete.get(), false);
    }
    return QString();
}

TOutilSelectionChampDyna::TOutilSelectionChampDyna() {
    SetLibelle(QStringLiteral("Ajout de champs dynamiques..."));
    SetPersistant(false);
}

TOutilSelectionChampDyna::~TOutilSelectionChampDyna() {
    // The pointer reads as null if the dialog has already been destroyed elsewhere, and deleting
    // null does nothing.
    delete selection_.data();
}

void TOutilSelectionChampDyna::Executer(TFormEditeurRTFEtendu* Sender) {
    // Created at the first use and kept for the next ones; the test also creates it anew if it has
    // been destroyed in between.
    if (!selection_)
        selection_ = new TFormSelectionChampDyna(Sender);
    selection_->LstChamp = ListeChampsDynamiques();
    // OK without a chosen row types nothing.
    if (!selection_->AfficherFeuille() || !Sender || selection_->EnregCodeLibelle().Code.isEmpty())
        return;
    QTextCursor c = Sender->RichText()->textCursor();
    // Typed as a bracketed code such as "[SIREN]", not as its value. Selected text is replaced by
    // it.
    c.insertText(u'[' + selection_->EnregCodeLibelle().Code + u']');
    Sender->RichText()->setTextCursor(c);
}

// ---- Note windows

TAppelEditeurDestNote::TAppelEditeurDestNote()
    : outilCommentaire_(std::make_unique<TOutilsEditeurRTFTraiterCommentaire>()) {}

TAppelEditeurDestNote::~TAppelEditeurDestNote() {
    // Deletes the windows without going through FermetureFiches. LiberationFiches must come first
    // if open notes are to be closed, and so saved, beforehand.
    qDeleteAll(listeFiches_);
    listeFiches_.clear();
}

// Hidden windows are found too, which lets a closed note reuse its window; null when the name is
// not in the list.
TFormEditeurRTFEtendu* TAppelEditeurDestNote::Fiche(const QString& Nom) const {
    for (TFormEditeurRTFEtendu* f : listeFiches_)
        if (f->objectName() == Nom)
            return f;
    return nullptr;
}

// A window already on screen is only brought forward: Texte and CopierClipBoard are then ignored.
// Otherwise the content is loaded afresh from the tables, also for a hidden window, then Texte and
// the clipboard are added at the end, in that order.
void TAppelEditeurDestNote::AppelerEditeurRTF(const QString& DnCode, const QString& Texte, int Exercice,
                                              bool CopierClipBoard) {
    const QString nom = NomFicheNote(DnCode, Exercice);
    TFormEditeurRTFEtendu* fiche = Fiche(nom);
    if (!fiche) {
        fiche = new TFormEditeurRTFEtendu(nullptr);
        // The callback holds the window it is stored in, so the pointer lives as long as the
        // callback. It is set once, at creation, and serves each later closing.
        fiche->SurFermetureFenetre = [fiche](QObject*) { FermetureFiche(*fiche); };
        fiche->setObjectName(nom);
        listeFiches_.append(fiche);
    }
    // Leaving before the load keeps what the user has typed and not yet saved.
    if (fiche->isVisible()) {
        devantFichesVisibles(listeFiches_);
        fiche->raise();
        fiche->activateWindow();
        return;
    }

    // The same table name in two databases: kCCompta gives the title and the template's path,
    // kDCompta the notes themselves.
    auto definitions = CreerObjetTable(kCCompta, kTable, kIndex, mcPartiel);
    auto notes = CreerObjetTable(kDCompta, kTable, kIndex, mcPartiel);
    // Both tools stay owned here until release hands them to the window, so an early return or an
    // unused template tool frees them.
    auto modele = std::make_unique<TOutilsEditeurRTFGR>();
    auto champs = std::make_unique<TOutilSelectionChampDyna>();

    QString titre;
    if (chercher(*definitions, DnCode)) {
        titre = definitions->FieldByName(QStringLiteral("DN_LIB"))->AsString();
        modele->FichierModele = definitions->FieldByName(QStringLiteral("DN_MODEL"))->AsString();
    }
    // The converted path serves only to reach the file; messages and the menu label show the path
    // as recorded. isFile refuses a directory.
    const QString fichierModele = CheminUnix(modele->FichierModele);
    const bool modeleExiste = !modele->FichierModele.isEmpty() && QFileInfo(fichierModele).isFile();
    if (modeleExiste)
        modele->TexteModele = lireModele(fichierModele);
    QString note;
    if (chercher(*notes, DnCode))
        note = RetirerZeroTerminal(notes->FieldByName(ColonneNote(Exercice))->AsString());

    // These are the two years that FermetureFiche writes back; the others open for viewing only. A
    // title "Stocks" with year 2 is captioned "Stocks. Note N-2.".
    const bool editable = Exercice == ExerciceNoteN || Exercice == ExerciceNoteNP1;
    QString libelle;
    if (!editable) {
        libelle = QStringLiteral("%1. Note N-%2.").arg(titre).arg(Exercice);
        fiche->SetModeUtilisation(tmuVisuSeul);
        fiche->SetTexteRTF(note);
    } else {
        libelle = Exercice == ExerciceNoteN ? titre : QStringLiteral("%1. Note N+1.").arg(titre);
        fiche->SetModeUtilisation(tmuSansFichier);
        // A saved note wins over the template, which serves only for an empty one. With neither,
        // the window starts empty, and the question comes only when a template is recorded but its
        // file is missing.
        if (!note.isEmpty()) {
            fiche->SetTexteRTF(note);
        } else if (modeleExiste) {
            fiche->SetTexteRTF(modele->TexteModele);
        } else {
            fiche->SetTexteRTF(QString());
            if (!modele->FichierModele.isEmpty() &&
                _MessageDlg(
                    QStringLiteral(
                        "Le fichier de modèle de note \"%1\" n'existe pas. \r\nVoulez-vous continuer ?")
                        .arg(modele->FichierModele),
                    mtConfirmation, mbYesNo) != mrYes)
                return;
        }
        if (modeleExiste) {
            modele->SetLibelle(QStringLiteral("Insérer le modèle \"%1\"").arg(modele->FichierModele));
            fiche->AjouterOutil(modele.release());
        }
    }
    fiche->setWindowTitle(libelle);

    QTextEdit* texte = fiche->RichText();
    if (!Texte.isEmpty()) {
        QString ajout = Texte;
        // The pairs go first: replacing lone returns before them would turn each "\r\n" into two
        // line breaks. "a\r\nb\rc" becomes "a\nb\nc".
        ajout.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        ajout.replace(u'\r', u'\n');
        QTextCursor c(texte->document());
        c.movePosition(QTextCursor::End);
        c.insertText(u'\n' + ajout);
        texte->setTextCursor(c);
    }
    if (CopierClipBoard) {
        QTextCursor c(texte->document());
        c.movePosition(QTextCursor::End);
        // paste works at the editor's own caret, so it is moved to the end, behind Texte when
        // there is one.
        texte->setTextCursor(c);
        texte->paste();
    }

    // The callback keeps a bare pointer to a tool owned by this object. That holds because the
    // destructor deletes the windows in its body, before its members go.
    TOutilsEditeurRTFTraiterCommentaire* commentaire = outilCommentaire_.get();
    fiche->SurCodeCommentaire = [commentaire](QTextEdit* RichText, int Position, const QString& Code) {
        return commentaire->TraiterCommentaire(RichText, Position, Code);
    };
    fiche->AjouterOutil(champs.release());
    // The other windows come forward first and this one is shown and raised after them, so it ends
    // on top.
    devantFichesVisibles(listeFiches_);
    fiche->show();
    // Showing captions a read-only window as a viewer: the note's caption stands.
    fiche->setWindowTitle(libelle);
    fiche->raise();
}

// Saves a closing window's note. A name that does not decode, or a year other than the two
// editable ones, returns before a table is opened, so a viewed note is not written.
void TAppelEditeurDestNote::FermetureFiche(TFormEditeurRTFEtendu& Fiche) {
    QString code, exercice;
    if (!LireNomFicheNote(Fiche.objectName(), code, exercice))
        return;
    QString colonne;
    // These texts must match the numbers that NomFicheNote writes for ExerciceNoteN and
    // ExerciceNoteNP1; a change of either constant has to be carried here.
    if (exercice == u"0")
        colonne = ColonneNote(ExerciceNoteN);
    else if (exercice == u"10")
        colonne = ColonneNote(ExerciceNoteNP1);
    else
        return;
    auto notes = CreerObjetTable(kDCompta, kTable, kIndex, mcPartiel);
    // The first note for a recipient creates the row and so must set its code; later ones edit the
    // same row, and the columns of the other years are left alone.
    if (chercher(*notes, code)) {
        notes->Edit();
    } else {
        notes->Insert();
        notes->FieldByName(QStringLiteral("DN_CODE"))->SetAsString(code);
    }
    // An emptied note clears its column instead of storing the RTF of an empty document. When
    // TexteRTFCorrecte refuses the text, the column is not assigned and keeps its former content.
    if (Fiche.EstVide())
        notes->FieldByName(colonne)->SetAsString(QString());
    else if (Fiche.TexteRTFCorrecte())
        notes->FieldByName(colonne)->SetAsString(Fiche.TexteRTF());
    notes->Post();
}

// Hidden windows have already been closed or were not shown, so they are passed over. The closed
// ones stay in the list for Fiche to find.
void TAppelEditeurDestNote::FermetureFiches() {
    for (TFormEditeurRTFEtendu* f : listeFiches_)
        if (f->isVisible())
            f->close();
}

// Closing comes before deleting so that the closing callback still has a live window to read. The
// list is then emptied, as Fiche would otherwise follow deleted pointers.
void TAppelEditeurDestNote::LiberationFiches() {
    FermetureFiches();
    qDeleteAll(listeFiches_);
    listeFiches_.clear();
}

// ---- The process's instance

TAppelEditeurDestNote* AppelEditeurDestNote() {
    // Null before CreerAppelEditeurDestNote and after LibererAppelEditeurDestNote; it does not
    // create the instance itself.
    return instance().get();
}

void CreerAppelEditeurDestNote() {
    // A second call keeps the existing instance, and with it the windows it owns.
    if (!instance())
        instance() = std::make_unique<TAppelEditeurDestNote>();
}

void LibererAppelEditeurDestNote() {
    // Destroys the instance and its windows, so pointers obtained from AppelEditeurDestNote are no
    // longer valid. Without an instance it does nothing.
    instance().reset();
}

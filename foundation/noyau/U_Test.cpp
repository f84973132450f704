#include "foundation/noyau/U_Test.h"

#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

std::unique_ptr<QStringList> ScriptMacro;
int LigneMacro = 0;
int DelaiMacro = 100;
bool ModeNoms = false;
std::unique_ptr<TTexteAImprimer> CompteRenduMacro;

namespace {

// The script's lines as typed, line for line with ScriptMacro, and their numbers in the file.
QStringList& lignesSaisies() {
    static QStringList lignes;
    return lignes;
}
QList<int>& numerosLignes() {
    static QList<int> numeros;
    return numeros;
}

// The script's file as given, why it could not be read, whether it stopped before its end, and the
// line being played.
struct TEtatScript {
    QString Fichier;
    QString Erreur;
    bool Scripte = false;
    bool Arrete = false;
    int LigneJouee = -1;
};
TEtatScript& etatScript() {
    static TEtatScript etat;
    return etat;
}

TExecuteurSQLMacro& executeurSQL() {
    static TExecuteurSQLMacro courant;
    return courant;
}

const TSaisieEnCours*& saisieEnCours() {
    static const TSaisieEnCours* courante = nullptr;
    return courante;
}

TGestionnaireMessages& gestionnaire() {
    static TGestionnaireMessages courant;
    return courant;
}

struct TBouton {
    TMsgDlgBtn Bouton;
    QMessageBox::StandardButton Standard;
    int Resultat;
    const char16_t* Libelle;
};

// In the order the platform lays the buttons out.
constexpr std::array<TBouton, 12> Boutons{{
    {mbYes, QMessageBox::Yes, mrYes, u"&Oui"},
    {mbNo, QMessageBox::No, mrNo, u"&Non"},
    {mbOK, QMessageBox::Ok, mrOk, u"OK"},
    {mbCancel, QMessageBox::Cancel, mrCancel, u"Annuler"},
    {mbAbort, QMessageBox::Abort, mrAbort, u"&Abandonner"},
    {mbRetry, QMessageBox::Retry, mrRetry, u"&Réessayer"},
    {mbIgnore, QMessageBox::Ignore, mrIgnore, u"&Ignorer"},
    {mbAll, QMessageBox::YesAll, mrAll, u"&Tous"},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll, u"N&on à tout"},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll, u"Oui à &tout"},
    {mbHelp, QMessageBox::Help, mrNone, u"&Aide"},
    {mbClose, QMessageBox::Close, mrClose, u"&Fermer"},
}};

QString TitreBoite(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return QStringLiteral("Avertissement");
    case mtError:
        return QStringLiteral("Erreur");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirmation");
    case mtCustom:
        break;
    }
    return QCoreApplication::applicationName();
}

QMessageBox::Icon IconeBoite(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

std::unique_ptr<QMessageBox> CreerBoite(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    auto boite = std::make_unique<QMessageBox>(IconeBoite(Type), TitreBoite(Type), Msg);
    boite->setObjectName(QStringLiteral("MessageDlg"));
    QMessageBox::StandardButtons standards;
    for (const auto& b : Boutons)
        if (Buttons.testFlag(b.Bouton))
            standards |= b.Standard;
    if (standards == QMessageBox::NoButton)
        standards = QMessageBox::Ok;
    boite->setStandardButtons(standards);
    for (const auto& b : Boutons)
        if (QAbstractButton* bouton = boite->button(b.Standard))
            bouton->setText(QString::fromUtf16(b.Libelle));
    const int defaut = ReponseParDefaut(Buttons);
    for (const auto& b : Boutons)
        if (b.Resultat == defaut && Buttons.testFlag(b.Bouton))
            boite->setDefaultButton(b.Standard);
    return boite;
}

int ResultatBouton(int Standard) {
    for (const auto& b : Boutons)
        if (b.Standard == Standard)
            return b.Resultat;
    return mrCancel; // closed without a button
}

// The answer's button as the box labels it, without its accelerator.
QString LibelleReponse(int Reponse) {
    for (const auto& b : Boutons)
        if (b.Resultat == Reponse)
            return QString::fromUtf16(b.Libelle).remove(QLatin1Char('&'));
    return QString::number(Reponse);
}

// A box of a scripted run answered without a person: the installed handler is told, otherwise the
// box is left on screen a moment, so that whoever watches the script sees it.
void MontrerSansAttendre(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    if (gestionnaire()) {
        const TGestionnaireMessages g = gestionnaire();
        g(Msg, Type, Buttons);
        return;
    }
    auto boite = CreerBoite(Msg, Type, Buttons);
    boite->setModal(false);
    boite->show();
    boite->repaint();
    QCoreApplication::processEvents();
    QThread::msleep(800);
}

// A box of a scripted run that the script does not answer: the answer nobody's presence gives,
// written to the log with the box's text (an unattended run leaves no one to read the box).
int RepondreSansPersonne(const QString& Msg, TMsgDlgButtons Buttons) {
    const int reponse = ReponseSansPersonne(Buttons);
    EcrireLigneErreur(QStringLiteral("Macro->Message sans réponse du script, réponse \"%1\" : %2")
                          .arg(LibelleReponse(reponse), Msg));
    return reponse;
}

// The command line's script, before the macro state is prepared; false once it is.
bool g_macrosPreparees = false;

int g_rejeuxEnCours = 0;

// A box shown modally on screen, or handed to the installed handler.
int BoiteModale(const QString& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    if (gestionnaire()) {
        const TGestionnaireMessages g = gestionnaire();
        return g(Msg, Type, Buttons);
    }
    auto boite = CreerBoite(Msg, Type, Buttons);
    return ResultatBouton(boite->exec());
}

// Answer of a box from the script in macro mode; mrNone when the script gives none.
int ReponseScript(const QString& Msg, TMsgDlgButtons Buttons, int ReponseMacro) {
    QString mot, reste;
    LigneMacroCourante(mot, reste);
    if (Buttons == TMsgDlgButtons(mbOK)) {
        AjouterCompteRendu(Msg);
        return mrOk;
    }
    if (mot != QStringLiteral("CONFIRMATION"))
        return ReponseMacro;
    ++LigneMacro;
    const QString r = reste.trimmed();
    static const std::array<std::pair<const char16_t*, int>, 6> reponses{{{u"OK", mrOk},
                                                                          {u"ANNULER", mrCancel},
                                                                          {u"OUI", mrYes},
                                                                          {u"NON", mrNo},
                                                                          {u"IGNORER", mrIgnore},
                                                                          {u"RECOMMENCER", mrRetry}}};
    for (const auto& [texte, resultat] : reponses)
        if (r == QStringView(texte))
            return resultat;
    return mrNone;
}

// Lines of a text file as a string list loads them: CR LF, LF or CR end a line; a text ending
// with a line end has no empty last line. UTF-8 with its mark or when the bytes are valid UTF-8
// (scripts written on Linux), else Windows-1252.
QStringList LireLignesFichier(const QString& Fichier, QString* Erreur = nullptr) {
    // Only a plain file is read: a folder has no lines, and a pipe or a device could keep the
    // reading waiting for ever.
    QFile f(Fichier);
    QString raison;
    struct stat st {};
    if (::stat(QFile::encodeName(Fichier).constData(), &st) != 0) {
        // A folder on the way that the user may not enter hides the file: that is a refusal, not
        // an absence.
        if (errno == ENOENT || errno == ENOTDIR)
            raison = QStringLiteral("fichier introuvable");
        else if (errno == EACCES || errno == EPERM)
            raison = QStringLiteral("accès refusé à son répertoire");
        else
            raison = QString::fromLocal8Bit(std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
        raison = QStringLiteral("c'est un répertoire");
    } else if (!S_ISREG(st.st_mode)) {
        raison = QStringLiteral("ce n'est pas un fichier");
    } else if (!f.open(QIODevice::ReadOnly)) {
        raison = QStringLiteral("lecture refusée");
    }
    if (!raison.isEmpty()) {
        if (Erreur)
            *Erreur = raison;
        return {};
    }
    QByteArray octets = f.readAll();
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(octets);
    if (utf8.hasError())
        texte = AnsiVersUnicode(octets);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texte.endsWith(QLatin1Char('\n')))
        texte.chop(1);
    return texte.isEmpty() ? QStringList() : texte.split(QLatin1Char('\n'));
}

// A script line as the log shows it: control characters as \xNN, the C1 ones included (a script
// read as Windows-1252 brings the five bytes that code page leaves undefined as such).
QString LigneLisible(const QString& Ligne) {
    QString lisible;
    lisible.reserve(Ligne.size());
    for (const QChar c : Ligne) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            lisible +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            lisible += c;
    }
    return lisible;
}

// The collected command line's arguments, blanks inside values restored.
QStringList argumentsCollectes() {
    QStringList arguments = LigneDeCommande.split(u' ', Qt::SkipEmptyParts);
    for (QString& a : arguments)
        a = ArgumentLigneDeCommande(a);
    return arguments;
}

// "Macro->Script "<file>"": how each line of the log about the script begins.
QString enTeteScript() {
    return QStringLiteral("Macro->Script \"%1\"").arg(LigneLisible(etatScript().Fichier));
}

} // namespace

// ---- Message boxes

int ReponseParDefaut(TMsgDlgButtons Buttons) {
    if (Buttons.testFlag(mbOK))
        return mrOk;
    if (Buttons.testFlag(mbYes))
        return mrYes;
    if (Buttons.testFlag(mbRetry))
        return mrRetry;
    for (const auto& b : Boutons)
        if (Buttons.testFlag(b.Bouton))
            return b.Resultat;
    return mrOk;
}

int ReponseSansPersonne(TMsgDlgButtons Buttons) {
    static const std::array<std::pair<TMsgDlgBtn, int>, 5> ordre{
        {{mbCancel, mrCancel}, {mbNo, mrNo}, {mbAbort, mrAbort}, {mbClose, mrClose}, {mbOK, mrOk}}};
    for (const auto& [bouton, reponse] : ordre)
        if (Buttons.testFlag(bouton))
            return reponse;
    return ReponseParDefaut(Buttons);
}

QString TexteAffiche(const QString& Msg) {
    return TexteBorne(Msg, 2000, 25);
}

TGestionnaireMessages DefinirGestionnaireMessages(TGestionnaireMessages Gestionnaire) {
    TGestionnaireMessages precedent = std::move(gestionnaire());
    gestionnaire() = std::move(Gestionnaire);
    return precedent;
}

int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    if (!FenetreHorsTransaction(Msg))
        return ReponseSansPersonne(Buttons);
    const QString texte = TexteAffiche(Msg);
    // A test's handler stands for the person; without one, a scripted run does not wait.
    if (!gestionnaire() && EstExecutionScriptee()) {
        const int reponse = RepondreSansPersonne(Msg, Buttons);
        MontrerSansAttendre(texte, DlgType, Buttons);
        return reponse;
    }
    return BoiteModale(texte, DlgType, Buttons);
}

void MessageAvertissement(const QString& Msg) {
    _MessageDlg(Msg, mtWarning, mbOK);
}

int _MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int, int ReponseMacro,
                bool) {
    Tracer(QStringLiteral("_MessageDlg"), Msg);
    if (!FenetreHorsTransaction(Msg))
        return ReponseSansPersonne(Buttons);
    const QString texte = TexteAffiche(Msg);
    int reponse = mrNone;
    if (EstModeMacro()) {
        reponse = ReponseScript(texte, Buttons, ReponseMacro);
    } else if (EstExecutionScriptee() && !gestionnaire()) {
        // the script has played to its end: what it would have done with the box, without it (a
        // test's handler stands for the person)
        if (Buttons == TMsgDlgButtons(mbOK)) {
            AjouterCompteRendu(texte);
            reponse = mrOk;
        } else {
            reponse = ReponseMacro;
        }
    }
    // A test's handler stands for the person; without one, a scripted run does not wait.
    if (reponse == mrNone && !gestionnaire() && EstExecutionScriptee())
        reponse = RepondreSansPersonne(Msg, Buttons);
    if (reponse != mrNone) {
        MontrerSansAttendre(texte, DlgType, Buttons);
        return reponse;
    }
    return BoiteModale(texte, DlgType, Buttons);
}

const TSaisieEnCours* SaisieEnCours() {
    return saisieEnCours();
}

bool _InputQuery(const QString& Titre, const QString& Invite, QString& Valeur) {
    Tracer(QStringLiteral("_InputQuery"), Titre + QStringLiteral(" : ") + Invite);
    if (!FenetreHorsTransaction(Titre + QStringLiteral(" : ") + Invite))
        return false;
    const TSaisieEnCours saisie{Titre, &Valeur};
    struct TGarde {
        const TSaisieEnCours* precedente = saisieEnCours();
        ~TGarde() { saisieEnCours() = precedente; }
    } garde;
    saisieEnCours() = &saisie;
    const auto prevenir = [&] {
        if (gestionnaire()) {
            const TGestionnaireMessages g = gestionnaire();
            g(Invite, mtConfirmation, mbOKCancel);
        }
    };
    if (EstModeMacro()) {
        QString mot, reste;
        LigneMacroCourante(mot, reste);
        if (mot == QStringLiteral("SAISIE")) {
            QString motSaisi, texte;
            DecouperLigneMacro(LigneMacroSaisie(LigneMacro), motSaisi, texte);
            ++LigneMacro;
            prevenir();
            Valeur = texte.trimmed();
            return true;
        }
        if (mot == QStringLiteral("CONFIRMATION")) {
            const int reponse = ReponseScript(Invite, mbOKCancel, mrNone);
            if (reponse == mrOk || reponse == mrCancel) {
                const QString avant = Valeur;
                prevenir();
                Valeur = avant;
                return reponse == mrOk;
            }
        }
    }
    if (gestionnaire()) {
        const TGestionnaireMessages g = gestionnaire();
        return g(Invite, mtConfirmation, mbOKCancel) == mrOk;
    }
    if (EstExecutionScriptee()) {
        EcrireLigneErreur(
            QStringLiteral("Macro->Saisie sans réponse du script, réponse \"Annuler\" : %1 : %2")
                .arg(Titre, Invite));
        return false;
    }
    bool ok = false;
    const QString texte =
        QInputDialog::getText(QApplication::activeWindow(), Titre, Invite, QLineEdit::Normal, Valeur, &ok);
    if (ok)
        Valeur = texte;
    return ok;
}

TInterceptionMessages::TInterceptionMessages(int ReponseFixe) : reponseFixe_(ReponseFixe) {
    precedent_ = DefinirGestionnaireMessages([this](const QString& t, TMsgDlgType type, TMsgDlgButtons b) {
        int reponse = reponseFixe_ != mrNone ? reponseFixe_ : ReponseParDefaut(b);
        if (!reponses_.isEmpty())
            reponse = reponses_.takeFirst();
        TMessageIntercepte m{t, type, b, reponse, QString(), QString()};
        if (const TSaisieEnCours* s = saisieEnCours()) {
            m.Titre = s->Titre;
            m.Saisie = *s->Valeur;
            if (reponse == mrOk && !saisies_.isEmpty())
                *s->Valeur = saisies_.takeFirst();
        }
        messages_.append(m);
        return reponse;
    });
}

TInterceptionMessages::~TInterceptionMessages() {
    DefinirGestionnaireMessages(std::move(precedent_));
}

void TInterceptionMessages::AjouterReponse(int Reponse) {
    reponses_.append(Reponse);
}

void TInterceptionMessages::AjouterSaisie(const QString& Texte) {
    saisies_.append(Texte);
}

QStringList TInterceptionMessages::Textes() const {
    QStringList textes;
    for (const auto& m : messages_)
        textes.append(m.Texte);
    return textes;
}

QString TexteException(const std::exception& e) {
    return MessageException(e);
}

bool EstAbandonSilencieux(const std::exception& e) {
    return dynamic_cast<const EAbort*>(&e) != nullptr;
}

bool ExecuterTacheFenetre(const std::function<void()>& Tache, const std::function<void()>& AvantMessage,
                          std::exception_ptr& Etrangere) {
    try {
        Tache();
        return true;
    } catch (const std::exception& e) {
        if (AvantMessage)
            AvantMessage();
        // The error log keeps what the box shows (once): an unattended run leaves no one to read it.
        if (!EstAbandonSilencieux(e)) {
            JournaliserErreur(e);
            _MessageDlg(TexteException(e), mtError, mbOK);
        }
    } catch (...) {
        Etrangere = std::current_exception();
    }
    return false;
}

// ---- Macro state

QString FichierControleMacro() {
    const QString dossier = RepertoireTemporairePrive();
    return dossier.isEmpty() ? QString() : QDir(dossier).filePath(QStringLiteral("MACRO.LPS"));
}

QStringList NormaliserScriptMacro(const QStringList& Lignes, QStringList* Saisies, QList<int>* Numeros) {
    QStringList resultat;
    if (Saisies)
        Saisies->clear();
    if (Numeros)
        Numeros->clear();
    for (qsizetype n = 0; n < Lignes.size(); ++n) {
        const QString ligne = Lignes.at(n).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char(';')))
            continue;
        if (Saisies)
            Saisies->append(ligne);
        if (Numeros)
            Numeros->append(int(n + 1));
        const auto blanc = ligne.indexOf(QLatin1Char(' '));
        const QString mot = (blanc < 0 ? ligne : ligne.left(blanc)).toUpper();
        if (mot == QStringLiteral("DEBUT") || mot == QStringLiteral("FIN") ||
            mot == QStringLiteral("MESSAGE")) {
            QString texte = mot;
            if (blanc >= 0)
                texte += QLatin1Char(' ') + ligne.mid(blanc + 1).left(255);
            resultat.append(texte);
        } else {
            resultat.append(ligne.toUpper());
        }
    }
    return resultat;
}

void InitialiserMacros(const QString& Fichier) {
    g_macrosPreparees = true;
    ModeNoms = ParametrePresent(QStringLiteral("/NOMS"));
    const QString controle = FichierControleMacro();
    if (!controle.isEmpty())
        QFile::remove(controle);
    LigneMacro = 0;
    TEtatScript& etat = etatScript();
    etat = TEtatScript();
    etat.Fichier = Fichier;
    const bool demande = !Fichier.isEmpty() || ArgumentMacro(argumentsCollectes(), &etat.Fichier);
    if (!demande) {
        ScriptMacro.reset();
        lignesSaisies().clear();
        numerosLignes().clear();
        return;
    }
    // Whatever becomes of the file, the run was started to be played by it: nobody attends it.
    etat.Scripte = true;
    QString raison;
    QStringList lignes;
    // "/MACRO" without a file (a scheduler's variable left unset) names no script to read.
    if (etat.Fichier.trimmed().isEmpty())
        raison = QStringLiteral("aucun fichier indiqué après /MACRO=");
    else
        lignes = LireLignesFichier(CheminUnix(etat.Fichier), &raison);
    if (!raison.isEmpty()) {
        etat.Erreur =
            enTeteScript() +
            QStringLiteral(" illisible (%1) : le traitement programmé n'a pas été joué !").arg(raison);
        EcrireLigneErreur(etat.Erreur);
        ScriptMacro.reset();
        lignesSaisies().clear();
        numerosLignes().clear();
        return;
    }
    if (!ScriptMacro)
        ScriptMacro = std::make_unique<QStringList>();
    *ScriptMacro = NormaliserScriptMacro(lignes, &lignesSaisies(), &numerosLignes());
    if (!CompteRenduMacro) {
        CompteRenduMacro = std::make_unique<TTexteAImprimer>();
        CompteRenduMacro->Titre = QStringLiteral("Compte-rendu multi-traitement");
    }
}

QString ErreurScriptMacro() {
    return etatScript().Erreur;
}

void LibererMacros() {
    g_macrosPreparees = false;
    ScriptMacro.reset();
    lignesSaisies().clear();
    numerosLignes().clear();
    etatScript() = TEtatScript();
    CompteRenduMacro.reset();
    LigneMacro = 0;
    DelaiMacro = 100;
    ModeNoms = false;
}

bool EstModeMacro() {
    // A program asked to stop by a signal plays no more of its script.
    return ScriptMacro && LigneMacro >= 0 && LigneMacro < ScriptMacro->size() && !InterruptionDemandee();
}

bool EstExecutionScriptee() {
    if (ScriptMacro || etatScript().Scripte)
        return true;
    if (g_macrosPreparees)
        return false;
    return ArgumentMacro(argumentsCollectes());
}

bool ArgumentMacro(const QStringList& Arguments, QString* Script) {
    for (const QString& a : Arguments) {
        const qsizetype egal = a.indexOf(u'=');
        if (QStringView(a).left(egal < 0 ? a.size() : egal).compare(u"/MACRO", Qt::CaseInsensitive) != 0)
            continue;
        if (Script)
            *Script = egal < 0 ? QString() : a.mid(egal + 1);
        return true;
    }
    return false;
}

QString FichierScriptMacro() {
    return etatScript().Fichier;
}

void EcrireLigneScriptMacro(const QString& Suite) {
    EcrireLigneErreur(enTeteScript() + Suite);
}

bool ScriptMacroArrete() {
    return etatScript().Arrete;
}

QString CitationMacro(const QString& Texte) {
    return TexteBorne(Texte, 200);
}

void SignalerArretMacro(int Index, const QString& Cause) {
    if (!ScriptMacro)
        return;
    TEtatScript& etat = etatScript();
    etat.Arrete = true;
    QString cause = Cause;
    cause.remove(QLatin1Char('"')); // as the report has it
    cause.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The line is quoted within bounds: a line of megabytes must not push its cause out of the
    // log's line.
    EcrireLigneScriptMacro(
        QStringLiteral(" arrêté à la ligne %1 (%2) : %3")
            .arg(QString::number(NumeroLigneFichierMacro(Index)),
                 LigneLisible(CitationMacro(LigneMacroSaisie(Index))),
                 cause.isEmpty() ? QStringLiteral("traitement abandonné") : LigneLisible(cause)));
}

TLigneMacroJouee::TLigneMacroJouee(int Index) : precedente_(etatScript().LigneJouee) {
    etatScript().LigneJouee = Index;
}

TLigneMacroJouee::~TLigneMacroJouee() {
    etatScript().LigneJouee = precedente_;
}

TRejeuMacro::TRejeuMacro() {
    ++g_rejeuxEnCours;
}
TRejeuMacro::~TRejeuMacro() {
    --g_rejeuxEnCours;
}
int TRejeuMacro::EnCours() {
    return g_rejeuxEnCours;
}

bool LigneMacroCourante(QString& PremierMot, QString& Reste) {
    PremierMot.clear();
    Reste.clear();
    if (!EstModeMacro())
        return false;
    DecouperLigneMacro(ScriptMacro->at(LigneMacro), PremierMot, Reste);
    return true;
}

void DecouperLigneMacro(const QString& Ligne, QString& PremierMot, QString& Reste) {
    const auto blanc = Ligne.indexOf(QLatin1Char(' '));
    PremierMot = blanc < 0 ? Ligne : Ligne.left(blanc);
    Reste = blanc < 0 ? QString() : Ligne.mid(blanc + 1);
}

bool LireParametreMacro(const QString& MotCle, QString& Valeur) {
    Valeur.clear();
    QString mot, reste;
    if (!LigneMacroCourante(mot, reste) || mot != MotCle)
        return false;
    const auto pointVirgule = reste.indexOf(QLatin1Char(';'));
    Valeur = (pointVirgule < 0 ? reste : reste.left(pointVirgule)).trimmed();
    ++LigneMacro;
    return true;
}

void AjouterCompteRendu(const QString& Texte) {
    if (Texte.isEmpty() || !CompteRenduMacro)
        return;
    QString t = Texte;
    t.remove(QLatin1Char('"'));
    CompteRenduMacro->Donnees.append(t);
}

void ImprimerCompteRendu() {
    if (CompteRenduMacro)
        ImprimerTexte(*CompteRenduMacro);
}

void TerminerMacro(const QString& Texte) {
    AjouterCompteRendu(Texte);
    const int jouee = etatScript().LigneJouee;
    SignalerArretMacro(jouee >= 0 ? jouee : LigneMacro, Texte);
    // Once the last line has been taken, the script stays ended: a failing last line is not
    // played again (and again).
    if (ScriptMacro)
        LigneMacro = std::max(LigneMacro, static_cast<int>(ScriptMacro->size()) - 1);
}

QString LigneMacroSaisie(int Index) {
    const QStringList& lignes = lignesSaisies();
    return ScriptMacro && Index >= 0 && Index < lignes.size() ? lignes.at(Index) : QString();
}

int NumeroLigneFichierMacro(int Index) {
    const QList<int>& numeros = numerosLignes();
    return ScriptMacro && Index >= 0 && Index < numeros.size() ? numeros.at(Index) : Index + 1;
}

QString TexteControleMacro() {
    const QString controle = FichierControleMacro();
    if (controle.isEmpty())
        return {};
    return LireLignesFichier(controle).join(QStringLiteral("\r\n"));
}

TExecuteurSQLMacro DefinirExecuteurSQLMacro(TExecuteurSQLMacro Executeur) {
    TExecuteurSQLMacro precedent = std::move(executeurSQL());
    executeurSQL() = std::move(Executeur);
    return precedent;
}

bool ExecuterSQLMacro(const QString& Base, const QString& SQL) {
    EcrireLigneErreur(QStringLiteral("Macro->SQL sur la base %1 : %2").arg(Base, SQL));
    if (!executeurSQL())
        return false;
    const TExecuteurSQLMacro executeur = executeurSQL();
    executeur(Base, SQL);
    return true;
}

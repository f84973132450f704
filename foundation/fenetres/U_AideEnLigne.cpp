/*
 * Serves help from two text files read by the constructors. TAideEnLigne looks up key=value lines
 * and opens a web page whose address joins the site root, a folder chosen by the executable and
 * the entry's page. TAideContextuelle collects the blocks introduced by # lines and shows the one
 * matching a control's name in a hint window. TContexte is an icon whose left click asks the
 * global TAideContextuelle for that text. When the SansAide parameter is present, neither file is
 * read.
 */
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/theme/D_Theme.h"
#include "platform/CodePages.h"
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

// Must be set before a TAideEnLigne is built, because the constructor copies it into FURLAide.
QString RacineSiteAide;
TAideEnLigne* AideEnLigneGlobale = nullptr;
TAideContextuelle* AideContextuelleGlobale = nullptr;

namespace {

const QString SansAide = QStringLiteral("/AIDE-");
// Stands for a line break inside the stored help texts and is turned into a real one only for
// display.
constexpr QChar SautAide = u'¤';

// The lines of a text file: UTF-8 when the file is valid UTF-8, else Windows-1252 (files written
// on the original platform). Raises EInOutError when the file cannot be read.
QStringList LireLignes(const QString& Fichier) {
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible de lire le fichier ") + Fichier + QStringLiteral(" : ") +
                          f.errorString());
    const QByteArray octets = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texte = utf8(octets);
    if (utf8.hasError())
        texte = AnsiVersUnicode(octets);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one final line break is dropped, so "a\n\n" gives "a" and an empty line. An empty file
    // gives an empty list, where split alone would return one empty string.
    if (texte.endsWith(u'\n'))
        texte.chop(1);
    return texte.isEmpty() ? QStringList() : texte.split(u'\n');
}

// Its destructor frees the global help objects at program exit if nothing did so earlier.
struct TFinAides {
    ~TFinAides() { LibererAidesGlobales(); }
} finAides;

} // namespace

// The pointers are reset after each delete, so a second call, such as the one made at exit by
// finAides, does nothing.
void LibererAidesGlobales() {
    delete AideEnLigneGlobale;
    AideEnLigneGlobale = nullptr;
    delete AideContextuelleGlobale;
    AideContextuelleGlobale = nullptr;
}

// ---- TAideEnLigne

TAideEnLigne::TAideEnLigne(const QString& FichierAide) : TAideEnLigne(FichierAide, NomExecutable()) {}

TAideEnLigne::TAideEnLigne(const QString& FichierAide, const QString& Executable) : FFichier(FichierAide) {
    if (!ParametrePresent(SansAide)) {
        HtmlHelp = true;
        // An unreadable file raises EInOutError here, and the object is then not built.
        Refs = LireLignes(FFichier);
    }
    const QString dossier = DossierAide(Executable);
    // An executable missing from the table leaves FURLAide empty, and AppelAide then refuses the
    // addresses it builds.
    if (!dossier.isEmpty()) {
        FURLAide = RacineSiteAide +
                   (EstVersionPreliminaire() ? QStringLiteral("/AideAlpha/") : QStringLiteral("/AideProd/")) +
                   dossier + u'/';
        if (MemeNomExecutable(Executable, QStringLiteral("dazadoroz.exe")) &&
            LigneDeCommande.contains(QStringLiteral("UUID")))
            FParamURL = QStringLiteral("?version=dastel");
    }
}

// The help windows of the original platform have no equivalent here: nothing to close.
TAideEnLigne::~TAideEnLigne() = default;

QString TAideEnLigne::DossierAide(const QString& Executable) {
    static const struct {
        const char16_t* Executable;
        const char16_t* Dossier;
    } table[] = {
        {u"joxpaie.exe", u"SalaireVantor"},        {u"_zuvbanque.exe", u"ComptabiliteVantor"},
        {u"dazadoroz.exe", u"ComptabiliteVantor"}, {u"joxediteur.exe", u"EditeurEtats"},
        {u"joxsecurite.exe", u"Securites"},        {u"joxenvoimail.exe", u"JOXEnvoiMail"},
    };
    for (const auto& ligne : table)
        if (MemeNomExecutable(Executable, QString::fromUtf16(ligne.Executable)))
            return QString::fromUtf16(ligne.Dossier);
    return QString();
}

// Returns the text of the first line whose key matches, ignoring case. Lines without '=' or with
// nothing before it are skipped, and only the first '=' separates: "a=b=c" gives "b=c" for "a".
QString TAideEnLigne::Valeur(const QString& Cle) const {
    for (const QString& ligne : Refs) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal > 0 && ligne.left(egal).compare(Cle, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

int TAideEnLigne::AppelAide(const QString& Reference, const QString& ForcerParam) {
    if (!HtmlHelp)
        return 0;
    // A reference containing ".htm" is used directly as the entry; any other is a key to look up.
    const QString valeur = Reference.contains(QStringLiteral(".htm")) ? Reference : Valeur(Reference);
    if (valeur.isEmpty()) {
        _MessageDlg(QStringLiteral("Aucune rubrique d'aide n'est associée à cette fenêtre !"), mtInformation,
                    mbOK);
        return 0;
    }
    // What precedes the first semicolon is not used. From "x;page.htm#s1" the page is "page.htm"
    // and the anchor "#s1"; they are split because the parameters must go between them, a query
    // coming before the fragment in a web address.
    const qsizetype pointVirgule = valeur.indexOf(u';');
    const QString suite = pointVirgule >= 0 ? valeur.mid(pointVirgule + 1) : QString();
    const qsizetype diese = suite.indexOf(u'#');
    const QString page = diese >= 0 ? suite.left(diese) : suite;
    const QString ancre = diese >= 0 ? suite.mid(diese) : QString();
    const QString adresse = FURLAide + page + (ForcerParam.isEmpty() ? FParamURL : ForcerParam) + ancre;
    // Only an absolute web address built on the help site's root is opened.
    const QUrl url(adresse, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // FURLAide is tested as well because, when it is empty, an entry holding a full address of its
    // own could pass the other checks.
    if (FURLAide.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (schema != u"http" && schema != u"https"))
        return ResultatAideAdresseRefusee;
    return OuvrirDocument(adresse, QString(), false) ? ResultatAideOuverte : ResultatAideEchecOuverture;
}

// ---- TAideContextuelle

TAideContextuelle::TAideContextuelle(const QString& FichierAide) : FFichier(FichierAide) {
    if (ParametrePresent(SansAide))
        return;
    QString cle;
    QStringList texte;
    bool enEntree = false;
    // Stores the block collected so far, its lines joined by SautAide. A block ended by the next #
    // line loses one trailing separator, so a blank line before that key does not count: "a" and
    // "" give "a". The last block of the file is kept as it is.
    auto fermer = [&](bool parCle) {
        if (!enEntree)
            return;
        QString t = texte.join(SautAide);
        if (parCle && t.endsWith(SautAide))
            t.chop(1);
        Refs.emplace(cle, t); // a repeated key keeps its first text
    };
    for (const QString& ligne : LireLignes(FFichier)) {
        if (ligne.startsWith(u'#')) {
            fermer(true);
            // Keys are stored in upper case because AppelAide converts control names the same way
            // before searching.
            cle = ligne.mid(1, 254).trimmed().toUpper();
            texte.clear();
            enEntree = true;
        } else if (enEntree) {
            // Lines placed before the first # line belong to no key and are ignored.
            texte.append(ligne);
        }
    }
    fermer(false);
}

// Cle is not converted here, although the keys are stored in upper case. The result still holds
// SautAide in place of line breaks, and is empty for an unknown key.
QString TAideContextuelle::Texte(const QString& Cle) const {
    const auto it = Refs.find(Cle);
    return it != Refs.end() ? it->second : QString();
}

// Tries the most specific text first: for EditNom in the window FormClient, the key
// FORMCLIENT.EDITNOM, then EDITNOM, then the control's tooltip. Returns false when all are empty
// or when the control has no parent, and nothing is shown.
bool TAideContextuelle::AppelAide(QWidget* Control) {
    if (!Control || !Control->parentWidget())
        return false;
    const QString nom = Control->objectName().toUpper();
    auto it = Refs.find(Control->window()->objectName().toUpper() + u'.' + nom);
    if (it == Refs.end())
        it = Refs.find(nom);
    QString texte = it != Refs.end() ? it->second : Control->toolTip();
    if (texte.isEmpty())
        return false;
    texte.replace(SautAide, u'\n');
    AfficherFenetreInformation(Control, texte, QStringLiteral("Information"));
    return true;
}

// ---- TContexte

TContexte::TContexte(QWidget* AOwner) : QWidget(AOwner) {
    // The widget, the icon and the disc drawn in paintEvent share this 16-pixel size and must
    // change together.
    resize(16, 16);
    const TCollectionSVG& icones = TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection;
    BitMap = icones.Bitmap(QStringLiteral("Commun\\Infobulle"), 16, 16);
}

void TContexte::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    if (!BitMap.isNull()) {
        peintre.drawPixmap(0, 0, BitMap);
        return;
    }
    // Without the icon: a small question mark in a disc.
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(QColor(0x1E, 0x6F, 0xC8));
    // The half-pixel inset centres the disc, which spans 0.5 to 15.5 of the 16 pixels.
    peintre.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    peintre.setPen(Qt::white);
    QFont police = font();
    police.setPixelSize(11);
    police.setBold(true);
    peintre.setFont(police);
    peintre.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}

void TContexte::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Without a linked control the icon stands for itself, so its own name and tooltip are used
    // for the search.
    QWidget* controle = control_ ? control_.data() : this;
    // With no context help loaded, the icon's own tooltip is shown beside the control instead.
    if (!AideContextuelleGlobale) {
        AfficherFenetreInformation(controle, QString(toolTip()).replace(SautAide, u'\n'),
                                   QStringLiteral("Information"));
        return;
    }
    if (!AideContextuelleGlobale->AppelAide(controle))
        _MessageDlg(QStringLiteral("Aide contextuelle non trouvée !"), mtWarning, mbOK);
}

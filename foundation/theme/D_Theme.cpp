/*
 * Keeps the application's theme: it loads a light and a dark set of SVG icons from the embedded
 * resources, switches the active style and redraws the bitmaps that depend on it. One module
 * object, created on first request, holds the icon set in force, the style and the dark flag. A
 * switch names the style after the application, records the dark choice in the registry, swaps the
 * icon set, then rebuilds the caption and sort glyphs from that set and refreshes the colours. The
 * logo and the user pictures are drawn on demand. While no style is enabled, a switch changes
 * nothing.
 */
#include "foundation/theme/D_Theme.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/theme/U_CrochetsStyle.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "foundation/theme/mdBUTTONS.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>

QString TitreTheme;

// Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; this
// wrapper therefore stays at file scope, outside the anonymous namespace below.
static void initialiserRessourcesTheme() {
    Q_INIT_RESOURCE(theme);
}

namespace {

TDataModuleTheme* g_instance = nullptr;

const QString kCleTheme = QStringLiteral("Software\\TILGO-DREMU\\Theme");

// Loading and lookup both build their key here, which is what makes "Commun\Ajouter" and
// "commun/ajouter" meet on the same entry. A lookup that skipped this step would miss.
QString cleIcone(const QString& nom) {
    QString c = nom.toLower();
    c.replace(u'\\', u'/');
    return c;
}

// The platform's true/false text rules: "true"/"false" in any case, or a number (0 false).
bool texteEnBooleen(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // A text that is not a number leaves ok false and counts as false. So "-1", the value
    // AppliquerTheme writes for dark, gives true, while "0", "False" and an empty text give false.
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

} // namespace

void TCollectionSVG::Charger(const QString& dossierRessource) {
    // Emptied first, so loading another folder replaces the set instead of mixing the two.
    icones_.clear();
    QDirIterator it(dossierRessource, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        QFile f(chemin);
        // An unreadable file is skipped and the remaining icons still load.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The extra 1 skips the "/" after the folder, so dossierRessource must be given without a
        // trailing slash. ":/theme/icones/clair/Commun/Ajouter.svg" becomes "Commun/Ajouter.svg",
        // then "Commun/Ajouter" once the extension is cut.
        QString nom = chemin.mid(dossierRessource.size() + 1);
        nom.chop(4); // ".svg"
        icones_.insert(cleIcone(nom), f.readAll());
    }
}

bool TCollectionSVG::Contient(const QString& Nom) const {
    return icones_.contains(cleIcone(Nom));
}

QByteArray TCollectionSVG::Svg(const QString& Nom) const {
    return icones_.value(cleIcone(Nom));
}

void TCollectionSVG::Dessiner(QPainter& Peintre, const QString& Nom, const QRectF& Rect) const {
    const QByteArray svg = Svg(Nom);
    if (svg.isEmpty())
        return;
    QSvgRenderer rendu(svg);
    if (rendu.isValid())
        rendu.render(&Peintre, Rect);
}

QPixmap TCollectionSVG::Bitmap(const QString& Nom, int Largeur, int Hauteur) const {
    // Unknown names and empty sizes are turned away here, so callers can test isNull(). A known
    // icon whose SVG does not parse still gives a pixmap, fully transparent, because Dessiner then
    // draws nothing.
    if (!Contient(Nom) || Largeur <= 0 || Hauteur <= 0)
        return QPixmap();
    QImage image(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter, ending the drawing before the image is converted
        // to a pixmap.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Dessiner(p, Nom, QRectF(0, 0, Largeur, Hauteur));
    }
    return QPixmap::fromImage(image);
}

const std::vector<TLibelleIcone>& TableLibellesIcones() {
    // Built once, at the first call; later calls return the same vector, so references to it stay
    // valid until the program ends.
    static const std::vector<TLibelleIcone> table = [] {
        // Captions are in lower case, and some appear both with and without accents ("rafraîchir"
        // and "rafraichir", "visu écr" and "visu ecr"). Several captions may share one icon.
        const char* lignes[][2] = {{"activer", "Commun\\Activer"},
                                   {"actualiser", "Commun\\Rafraichir"},
                                   {"ajout", "Commun\\Ajouter"},
                                   {"ajouter", "Commun\\Ajouter"},
                                   {"annuler", "Commun\\Annuler"},
                                   {"aperçu", "Commun\\Apercu"},
                                   {"chercher", "Commun\\Chercher"},
                                   {"coller", "Commun\\Coller"},
                                   {"copier", "Commun\\Copier"},
                                   {"continuer", "Commun\\Continuer"},
                                   {"couper", "Commun\\Couper"},
                                   {"déplier", "Commun\\Deplier"},
                                   {"détail", "Commun\\Detail"},
                                   {"désactiver", "Commun\\Desactiver"},
                                   {"désélection", "Compta\\Retirer_Tout"},
                                   {"dossier", "Commun\\Informations_du_dossier"},
                                   {"ecriture", "Compta\\Ecriture"},
                                   {"ecritures", "Compta\\Ecriture"},
                                   {"edition", "Commun\\Imprimer"},
                                   {"editions", "Commun\\Imprimer"},
                                   {"effacer", "Commun\\Supprimer"},
                                   {"exporter", "Commun\\Exporter"},
                                   {"fermer", "Commun\\Sortir"},
                                   {"filtrer", "Commun\\Filtrer"},
                                   {"ged", "Commun\\GED"},
                                   {"générer", "Commun\\Generer"},
                                   {"importer", "Commun\\Importer"},
                                   {"impression", "Commun\\Imprimer"},
                                   {"imprimer", "Commun\\Imprimer"},
                                   {"insérer", "Commun\\Inserer_champ"},
                                   {"ok", "Commun\\Ok_Selectionner"},
                                   {"oui", "Commun\\Ok_Selectionner"},
                                   {"paramètres", "Commun\\Parametres"},
                                   {"plier", "Commun\\Replier"},
                                   {"modifier", "Commun\\Modifier"},
                                   {"non", "Commun\\Annuler"},
                                   {"notes", "Compta\\Note"},
                                   {"quitter", "Commun\\Sortir"},
                                   {"rafraîchir", "Commun\\Rafraichir"},
                                   {"rafraichir", "Commun\\Rafraichir"},
                                   {"rechercher", "Commun\\Chercher"},
                                   {"replier", "Commun\\Replier"},
                                   {"saisir", "Commun\\Saisie"},
                                   {"saisie", "Commun\\Saisie"},
                                   {"sélection", "Commun\\Ok_Selectionner"},
                                   {"suppr écr", "Compta\\Supprimer_ecriture"},
                                   {"supprimer", "Commun\\Supprimer"},
                                   {"transférer", "Commun\\Transferer"},
                                   {"visu écr", "Commun\\Apercu"},
                                   {"visualiser", "Commun\\Apercu"},
                                   {"valider", "Commun\\Ok_Selectionner"},
                                   {"visu ecr", "Commun\\Apercu"},
                                   {"suppr ecr", "Compta\\Supprimer_ecriture"}};
        std::vector<TLibelleIcone> t;
        // The literals hold accented letters, so they are decoded explicitly as UTF-8.
        for (const auto& l : lignes)
            t.push_back({QString::fromUtf8(l[0]), QString::fromUtf8(l[1])});
        return t;
    }();
    return table;
}

TDataModuleTheme* TDataModuleTheme::ObtenirInstance() {
    if (!g_instance)
        g_instance = new TDataModuleTheme();
    return g_instance;
}

void TDataModuleTheme::LibererInstance() {
    // Pointers obtained earlier from ObtenirInstance dangle after this. Resetting the variable
    // lets the next request build a fresh module, which starts again without an applied style.
    delete g_instance;
    g_instance = nullptr;
}

TDataModuleTheme* ObtenirDataModuleTheme() {
    return TDataModuleTheme::ObtenirInstance();
}

void TDataModuleTheme::InitialiserSKIA() {}

TDataModuleTheme::TDataModuleTheme() {
    InitialiserSKIA();
    // The resources have to be registered before the two Charger calls, which read from ":/theme".
    initialiserRessourcesTheme();
    SVGIconImageCollection.Charger(QStringLiteral(":/theme/icones/clair"));
    SVGIconImageCollectionSombre.Charger(QStringLiteral(":/theme/icones/sombre"));
    // AppliquerTheme overwrites SVGIconImageCollection, so the light set is kept apart to be
    // restored when leaving a dark theme. The copy is cheap because QHash shares its data until
    // one side changes.
    SVGIconImageCollectionClair = SVGIconImageCollection;
    StyleHookApplique = false;
}

bool TDataModuleTheme::EstThemeActif() const {
    // Both tests are needed: a style may be enabled before AppliquerTheme has recorded one in
    // styleEnCours_.
    return StyleActif() != nullptr && styleEnCours_ != nullptr;
}

QString TDataModuleTheme::ObtenirNomThemeApplication() const {
    // The name serves twice, as the base of the style name and as the logo's icon name, so
    // changing one of these texts affects both lookups.
    switch (AppStyleEnCours) {
    case tasCompta:
        return QStringLiteral("COMPTA");
    case tasPaie:
        return QStringLiteral("PAIE");
    default:
        return QStringLiteral("DAREDUDARERA");
    }
}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle, bool Sombre) {
    if (!StyleActif())
        return;
    // Dialogs are not styled (steps of the style manager without equivalent here).
    AppStyleEnCours = AppStyle;
    // AppStyleEnCours must already be set, since ObtenirNomThemeApplication reads it. For tasPaie
    // the result is "PAIE" in light and "PAIE_SOMBRE" in dark.
    const QString nom = ObtenirNomThemeApplication() + (Sombre ? QStringLiteral("_SOMBRE") : QString());
    // An unknown style name is only logged; the switch goes on with whatever StyleActif returns
    // afterwards.
    if (!DefinirStyleActif(nom))
        EcrireLigneErreur(QStringLiteral("Style introuvable : ") + nom);
    EcrireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre"),
                      Sombre ? QStringLiteral("-1") : QStringLiteral("0"));
    styleEnCours_ = StyleActif();
    estThemeSombre_ = Sombre;
    // The set is swapped before the glyphs below are rendered, because they are taken from it.
    SVGIconImageCollection = Sombre ? SVGIconImageCollectionSombre : SVGIconImageCollectionClair;

    TReferentielImage& referentiel = ReferentielImageGlobal();
    // Glyphs of the previous theme are dropped before the new ones are added. The row's caption is
    // the key and the bitmap is 20 x 20.
    referentiel.Vider();
    for (const TLibelleIcone& l : TableLibellesIcones())
        referentiel.Ajouter(l.Libelle, SVGIconImageCollection.Bitmap(l.Icone, 20, 20));

    DefinirImagesTri(
        {SVGIconImageCollection.Bitmap(QStringLiteral("Commun\\Tri_par_ordre_alphabetique"), 16, 16),
         SVGIconImageCollection.Bitmap(QStringLiteral("Commun\\Tri_par_ordre_alphabetique_inverse"), 16,
                                       16)});
    TGestionCouleur::AffecterCouleur();
    // One request per module is enough; InstallerCrochetFiches also refuses a second filter on its
    // own, which covers a module freed and created again.
    if (!StyleHookApplique) {
        InstallerCrochetFiches();
        StyleHookApplique = true;
    }
}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle) {
    QString valeur = LireRegistreIni(HKEY_CURRENT_USER, kCleTheme, QStringLiteral("Sombre"));
    // With nothing stored the light variant is chosen. When a style is enabled, the call below
    // writes the choice back, so a missing value becomes "0".
    if (valeur.isEmpty())
        valeur = QStringLiteral("False");
    AppliquerTheme(AppStyle, texteEnBooleen(valeur));
}

void TDataModuleTheme::DessinerLogoApp(QPainter& ACanvas, const QRect& ClientRect, bool,
                                       TCouleur CouleurFond) const {
    const QString nom = QStringLiteral("LogoApp\\") + ObtenirNomThemeApplication();
    const QPixmap logo = SVGIconImageCollection.Bitmap(nom, ClientRect.width(), ClientRect.height());
    if (logo.isNull())
        return;
    QImage blanc = logo.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&blanc);
        // SourceIn keeps the alpha of the pixels already there and replaces their colour. A
        // half-transparent edge pixel becomes half-transparent white, so the smooth outline of the
        // logo survives.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(blanc.rect(), Qt::white);
    }
    // The ground goes on the canvas and not into the logo image; with clNone, what was already
    // drawn there shows through.
    if (CouleurFond != clNone)
        ACanvas.fillRect(QRect(ClientRect.topLeft(), blanc.size()), CouleurEnQColor(CouleurFond));
    ACanvas.drawImage(ClientRect.topLeft(), blanc);
}

QString InitialesUtilisateur(const TZuvInfosUtilisateur& InfosUtil) {
    const QString prenom = InfosUtil.Prenom.trimmed(), nom = InfosUtil.Nom.trimmed();
    // left() accepts short texts: a first name without a name gives one letter, and two blank
    // fields give an empty string. "ana" with "lopez" gives "AL"; "lopez" alone gives "LO".
    const QString initiales = prenom.isEmpty() ? nom.left(2) : prenom.left(1) + nom.left(1);
    return initiales.toUpper();
}

QImage TDataModuleTheme::ObtenirImageUtilisateur(const TZuvInfosUtilisateur& InfosUtil, int W, int H,
                                                 TCouleur CouleurRond, TCouleur CouleurTexte,
                                                 TCouleur CouleurFond, int TailleText) const {
    // At least one pixel each way, because a painter cannot start on a null image.
    QImage image(qMax(1, W), qMax(1, H), QImage::Format_ARGB32_Premultiplied);
    image.fill(CouleurFond == clNone ? QColor(Qt::transparent) : CouleurEnQColor(CouleurFond));
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF disque(0, 0, W, H);
    // Decides between photo and initials. It is raised again below if the file cannot be loaded,
    // so both cases end in the same drawing code.
    bool initiales = InfosUtil.CheminImage.isEmpty();
    if (!initiales) {
        const QImage photo(InfosUtil.CheminImage);
        if (photo.isNull()) {
            EcrireLigneErreur(
                QStringLiteral("Une erreur est survenue lors du chargement de l'image de l'utilisateur : ") +
                InfosUtil.CheminImage);
            initiales = true;
        } else {
            p.setPen(Qt::NoPen);
            // The photo is used as a texture brush, so filling the disc clips it with a smooth
            // edge. It is scaled to the image size because the texture starts at the origin and
            // would otherwise repeat or be cut; a photo of other proportions is stretched.
            p.setBrush(QBrush(
                photo.scaled(qMax(1, W), qMax(1, H), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            p.drawEllipse(disque);
        }
    }
    if (initiales) {
        p.setPen(Qt::NoPen);
        p.setBrush(CouleurEnQColor(CouleurRond));
        p.drawEllipse(disque);
        QFont police = p.font();
        police.setBold(true);
        // setPixelSize needs a value above zero, so the sign is dropped and 0 becomes 1: -12 gives
        // 12 pixels.
        police.setPixelSize(qMax(1, qAbs(TailleText)));
        p.setFont(police);
        p.setPen(CouleurEnQColor(CouleurTexte));
        p.drawText(disque, Qt::AlignCenter | Qt::TextSingleLine, InitialesUtilisateur(InfosUtil));
    }
    return image;
}

QString ObtenirRepertoireSkia() {
    const QString dll = QStringLiteral("sk4d.dll");
    // The folder and the arguments are only available once an application object exists; without
    // one, the search goes straight to the registry.
    const QString module = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!module.isEmpty() && QFileInfo::exists(module + u'/' + dll))
        return module;
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    if (!args.isEmpty()) {
        // The path the program was started with can lead to another folder than
        // applicationDirPath, for example through a link, so it is tried too.
        const QString programme = QFileInfo(args.first()).absolutePath();
        if (QFileInfo::exists(programme + u'/' + dll))
            return programme;
    }
    // The registry folders are returned without looking for the file in them, and the result is
    // empty when neither value is set.
    const QString repExe = LireRegistreIni(
        HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DareduDarera\\Production"), QStringLiteral("RepExe"));
    if (!repExe.isEmpty())
        return repExe;
    return LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                           QStringLiteral("WinProgramme"));
}

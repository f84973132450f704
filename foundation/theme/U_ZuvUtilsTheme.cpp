/*
 * Chooses the colours of grids, amounts, texts and backgrounds from the current style, and applies
 * them to widgets. Most choices start with styleEnCours, whose null result leads to fixed colours
 * or to the caller's own. AdapterComposantsAuTheme handles one component at a time: it reads the
 * present colour from the widget's palette, maps it through the colour functions and writes it
 * back. File dialogs take another path, where the filter text is rebuilt and then turned into Qt
 * name filters.
 */
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>

namespace {

// Null when the theme is not active, even if the module could still name a style; callers need
// only this one test.
const TStyleTheme* styleEnCours() {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    return m->EstThemeActif() ? m->StyleEnCours() : nullptr;
}

// Works on a copy of the widget's palette so that its other roles are kept. A system colour is
// resolved at this moment and does not follow later palette changes.
void definirCouleur(QWidget* w, QPalette::ColorRole role, TCouleur c) {
    QPalette p = w->palette();
    p.setColor(role, CouleurEnQColor(c));
    w->setPalette(p);
}

TCouleur couleurWidget(const QWidget* w, QPalette::ColorRole role) {
    return QColorEnCouleur(w->palette().color(role));
}

} // namespace

void ZuvUtilsTheme::InitialiserGrille(QAbstractItemView* Grille) {
    if (!Grille)
        return;
    QPalette p = Grille->palette();
    // clNone as the default asks for the theme's own colour; another value would be returned as it
    // is.
    const TCouleur texte = ObtenirCouleurTexteGrille(atcNormal, clNone);
    p.setColor(QPalette::Text, CouleurEnQColor(texte));
    const TStyleTheme* s = styleEnCours();
    // Without a style the grid keeps its own base colour, and the banding is derived from that.
    const TCouleur fond = s ? s->Couleur(QPalette::Base) : QColorEnCouleur(p.color(QPalette::Base));
    p.setColor(QPalette::Base, CouleurEnQColor(fond));
    p.setColor(QPalette::AlternateBase, CouleurEnQColor(ZuvUtilsStyle::DeterminerCouleurAlternative(fond)));
    Grille->setPalette(p);
    Grille->setAlternatingRowColors(true);
}

TCouleur ZuvUtilsTheme::ObtenirCouleurTexteGrille(TZuvTypeCellule TypeCellule, TCouleur CouleurDefaut) {
    TCouleur r = clNone;
    if (const TStyleTheme* s = styleEnCours()) {
        switch (TypeCellule) {
        case atcNormal:
            r = s->Couleur(QPalette::Text);
            break;
        case atcFixe:
            r = s->Couleur(QPalette::ButtonText);
            break;
        case atcSelection:
            r = s->Couleur(QPalette::HighlightedText);
            break;
        case atcAlternatif:
            r = clNone;
            break;
        }
    } else {
        switch (TypeCellule) {
        case atcNormal:
        case atcFixe:
            r = clBlack;
            break;
        case atcSelection:
            r = clWhite;
            break;
        case atcAlternatif:
            r = clNone;
            break;
        }
    }
    // The caller's colour wins over the theme. For atcAlternatif there is no theme colour, so
    // clNone comes back unless the caller supplied one.
    return CouleurDefaut != clNone ? CouleurDefaut : r;
}

TCouleur ZuvUtilsTheme::ObtenirCouleurFondCellule(TZuvTypeCellule TypeCellule, TCouleur CouleurDefaut,
                                                  TZuvTypeTheme Theme) {
    const TStyleTheme* s = styleEnCours();
    if (!s)
        return CouleurDefaut;
    if (Theme != attDefaut) {
        const QString nom = ObtenirDataModuleTheme()->ObtenirNomThemeApplication();
        // The suffix is upper case while the registered names end in "_Sombre"; the lookup works
        // because TrouverStyleTheme ignores case.
        s = TrouverStyleTheme(Theme == attSombre ? nom + QStringLiteral("_SOMBRE") : nom);
        if (!s)
            return CouleurDefaut;
    }
    switch (TypeCellule) {
    case atcNormal:
        return s->Couleur(QPalette::Base);
    case atcAlternatif:
        return ZuvUtilsStyle::DeterminerCouleurAlternative(s->Couleur(QPalette::Base));
    case atcFixe:
        return s->Couleur(QPalette::Button);
    case atcSelection:
        // A system colour, resolved only when it is drawn, and then from the application's
        // palette, whichever theme was asked for.
        return clHighlight;
    }
    return CouleurDefaut;
}

// Plain blue is 0xFF0000 in this byte order. The lighter blue is used only when the theme is both
// active and dark.
TCouleur ZuvUtilsTheme::ObtenirCouleurMontantPositif() {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    return m->EstThemeActif() && m->EstThemeSombre() ? ZuvUtilsStyle::ObtenirCouleurBleuClair() : 0xFF0000;
}

TCouleur ZuvUtilsTheme::ObtenirCouleurMontantNegatif() {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    return m->EstThemeActif() && m->EstThemeSombre() ? ZuvUtilsStyle::ObtenirCouleurRougeClair() : 0x0000FF;
}

TCouleur ZuvUtilsTheme::ObtenirCouleurTexteAuto(TCouleur CouleurDuFond, TCouleur CouleurDuTexte) {
    const TStyleTheme* s = styleEnCours();
    if (!s)
        return CouleurDuTexte;
    TCouleur texte = CouleurDuTexte == clNone ? s->Couleur(QPalette::WindowText) : CouleurDuTexte;
    // One light and one dark colour already contrast, so the text is kept. Otherwise red, blue and
    // green keep their hue in a lighter shade and the rest is inverted: on 0x262626, 0x0000FF
    // becomes 0x4646FF and black becomes white.
    if (ZuvUtilsStyle::EstCouleurClaire(CouleurDuFond) != ZuvUtilsStyle::EstCouleurClaire(texte))
        return texte;
    if (ZuvUtilsStyle::EstCouleurRouge(texte))
        return ZuvUtilsStyle::ObtenirCouleurRougeClair();
    if (ZuvUtilsStyle::EstCouleurBleu(texte))
        return ZuvUtilsStyle::ObtenirCouleurBleuClair();
    if (ZuvUtilsStyle::EstCouleurVert(texte))
        return ZuvUtilsStyle::ObtenirCouleurVertClair();
    return ZuvUtilsStyle::ObtenirNegatifCouleur(texte);
}

TCouleur ZuvUtilsTheme::ObtenirCouleurFond(TCouleur Couleur, TZuvFondComposant ComposantFond) {
    const TStyleTheme* s = styleEnCours();
    // Colours of the column in force in the theme's table are deliberate backgrounds and are kept;
    // others give way to the style's panel or edit background.
    if (!s || TGestionCouleur::EstCouleurCD(Couleur))
        return Couleur;
    return s->Couleur(ComposantFond == afcPanel ? QPalette::Window : QPalette::Base);
}

TCouleur ZuvUtilsTheme::ObtenirCouleurPourAcrylic(TCouleur Couleur) {
    return ZuvUtilsStyle::AssombrirCouleur(Couleur, ObtenirDataModuleTheme()->EstThemeSombre() ? 35 : 60);
}

void ZuvUtilsTheme::DessinerElementAcrylic(QPainter& Peintre, TCouleur Couleur, const QRect& Rectangle) {
    // Only the rectangle's size is used. The fill starts at the painter's origin, so the painter
    // has to be set up in the element's own coordinates.
    Peintre.fillRect(QRect(QPoint(0, 0), Rectangle.size()),
                     CouleurEnQColor(ObtenirCouleurPourAcrylic(Couleur)));
}

QString ZuvUtilsTheme::ReconstruireFiltre(const QString& Filtre) {
    if (Filtre.contains(u'('))
        return Filtre;
    QString reste = Filtre;
    QString resultat = ExtraireElement(reste, u'|');
    // The first description is taken before the loop, hence the count from 2: even places are
    // masks, odd ones descriptions. For "Texte|*.txt|Tous|*.*", place 2 adds " (*.txt)|*.txt" and
    // place 3 adds "|Tous".
    for (int place = 2; !reste.isEmpty(); ++place) {
        const QString piece = ExtraireElement(reste, u'|');
        if (place % 2 == 0)
            resultat += QStringLiteral(" (") + piece + QStringLiteral(")|") + piece;
        else
            resultat += u'|' + piece;
    }
    return resultat;
}

QStringList ZuvUtilsTheme::FiltreEnNomsQt(const QString& Filtre) {
    const QStringList pieces = Filtre.split(u'|');
    QStringList noms;
    // Pieces are read in pairs, so a last description without a mask is dropped and an empty
    // filter gives an empty list.
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        const QString& masque = pieces[i + 1];
        QString description = pieces[i];
        const QString suffixe = u'(' + masque + u')';
        if (description.endsWith(suffixe)) // "Texte (*.txt)": the masks are already shown
            description = description.left(description.size() - suffixe.size()).trimmed();
        QString masques = masque;
        // Qt separates masks with spaces: "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
        masques.replace(u';', u' ');
        noms << description + QStringLiteral(" (") + masques + u')';
    }
    return noms;
}

void ZuvUtilsTheme::AdapterComposantsAuTheme(QObject* Components) {
    if (!Components)
        return;
    // TLabelMonnaie is kept out of this branch, which returns early, so that it reaches its own
    // background handling at the end.
    if (auto* label = qobject_cast<QLabel*>(Components); label && !Components->inherits("TLabelMonnaie")) {
        const TCouleur police = couleurWidget(label, QPalette::WindowText);
        const TCouleur systeme =
            qobject_cast<QApplication*>(QCoreApplication::instance())
                ? QColorEnCouleur(QApplication::palette(label).color(QPalette::WindowText))
                : clBlack;
        // A label in the standard colour or in black carries no amount colour and is left alone.
        if (police == systeme || police == clBlack)
            return;
        // The lighter red and blue are recognised too, so a label coloured under a dark theme
        // returns to the plain shade when adapted again under a light one.
        if (ZuvUtilsStyle::EstCouleurRouge(police))
            definirCouleur(label, QPalette::WindowText, ObtenirCouleurMontantNegatif());
        else if (ZuvUtilsStyle::EstCouleurBleu(police))
            definirCouleur(label, QPalette::WindowText, ObtenirCouleurMontantPositif());
        return;
    }
    if (auto* dialogue = qobject_cast<QFileDialog*>(Components)) {
        // The filter in the product line's form ("Texte|*.txt") is the dynamic property "Filter".
        const QString filtre = dialogue->property("Filter").toString();
        // A rebuilt filter contains "(", so adapting the same dialog twice does not repeat the
        // masks.
        if (filtre.isEmpty() || filtre.contains(u'('))
            return;
        const QString nouveau = ReconstruireFiltre(filtre);
        dialogue->setProperty("Filter", nouveau);
        dialogue->setNameFilters(FiltreEnNomsQt(nouveau));
        return;
    }
    auto* widget = qobject_cast<QWidget*>(Components);
    if (!widget)
        return;
    if (Components->inherits("TEditMonnaie")) {
        definirCouleur(widget, QPalette::Base,
                       ObtenirCouleurFond(couleurWidget(widget, QPalette::Base), afcEdit));
        const QVariant montant = Components->property("Montant");
        // Zero counts as positive, and so does a control without a "Montant" property.
        const bool positif = !montant.isValid() || montant.toDouble() >= 0;
        definirCouleur(widget, QPalette::Text,
                       positif ? ObtenirCouleurMontantPositif() : ObtenirCouleurMontantNegatif());
        return;
    }
    if (Components->inherits("TLabelMonnaie")) {
        definirCouleur(widget, QPalette::Window,
                       ObtenirCouleurFond(couleurWidget(widget, QPalette::Window), afcEdit));
        return;
    }
}

/*
 * Colours the widgets of a themed application and draws the cells of its grids. An event filter on
 * the application catches widgets as they are shown, enabled or disabled, works out a background
 * and text pair from the active style, and writes it into the widget's palette; shown windows may
 * also receive the logo as icon. The colour rules take all they need as arguments and do not touch
 * the widget. The grid delegate works separately: it paints indicator and data cells itself, with
 * the style's colours if there is one.
 */
#include "foundation/theme/U_CrochetsStyle.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "foundation/theme/U_ZuvUtilsTheme.h"
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>
#include <cmath>

namespace {

// Null means that no theme has been applied; callers then leave the widget alone or fall back on
// the palette.
const TStyleTheme* styleActifTheme() {
    TDataModuleTheme* m = ObtenirDataModuleTheme();
    return m->EstThemeActif() ? m->StyleEnCours() : nullptr;
}

TCouleursCrochet saisieParEtat(const TStyleTheme& s, bool active) {
    return active ? TCouleursCrochet{s.Couleur(QPalette::Base), s.Couleur(QPalette::Text)}
                  : TCouleursCrochet{s.Couleur(QPalette::Base, QPalette::Disabled),
                                     s.Couleur(QPalette::Text, QPalette::Disabled)};
}

// Only the groups matching the widget's present state are written, so the rule must run again when
// the widget is enabled or disabled; the filter does this on EnabledChange.
void appliquer(QWidget* w, QPalette::ColorRole fond, QPalette::ColorRole texte, const TCouleursCrochet& c) {
    QPalette p = w->palette();
    const QPalette::ColorGroup g = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
    p.setColor(g, fond, CouleurEnQColor(c.Fond));
    p.setColor(g, texte, CouleurEnQColor(c.Texte));
    // Qt uses the Inactive group when the window loses the focus. Without the same colours there,
    // an enabled control would change its look each time the user moved to another window.
    if (g == QPalette::Active) {
        p.setColor(QPalette::Inactive, fond, CouleurEnQColor(c.Fond));
        p.setColor(QPalette::Inactive, texte, CouleurEnQColor(c.Texte));
    }
    w->setPalette(p);
}

class FiltreCrochets : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        // The colours depend on the enabled state, hence the second event. The isWidgetType test
        // is what makes the static_cast below valid, since an application filter also receives
        // events of objects that are not widgets.
        if ((e->type() == QEvent::Show || e->type() == QEvent::EnabledChange) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && e->type() == QEvent::Show)
                AppliquerCrochetFiche(w);
            AppliquerCrochetsStyle(w);
        }
        // The event is only observed; returning true would stop it from reaching the widget.
        return false;
    }
};

} // namespace

bool EstControleCouleurSysteme(TCouleur Couleur) {
    return EstCouleurSysteme(Couleur) && ColorToRGB(Couleur) != clBlack;
}

TCouleursCrochet CouleursCrochetEdit(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                     TCouleur CouleurPolice, bool Active, const QString& NomClasse) {
    if (!Systeme)
        return {Couleur, CouleurPolice};
    // An amount box takes the style's background but keeps its own font colour, even when
    // disabled, so a colour that carries meaning is not lost.
    if (NomClasse == QStringLiteral("TDBEditMonnaie") || NomClasse == QStringLiteral("TDBEditMonnaieCalc"))
        return {saisieParEtat(Style, Active).Fond, CouleurPolice};
    return saisieParEtat(Style, Active);
}

TCouleursCrochet CouleursCrochetMemo(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                     TCouleur CouleurPolice, bool Active) {
    return Systeme ? saisieParEtat(Style, Active) : TCouleursCrochet{Couleur, CouleurPolice};
}

TCouleursCrochet CouleursCrochetListView(const TStyleTheme& Style, bool Systeme, TCouleur Couleur,
                                         TCouleur CouleurPolice, bool Active) {
    // Only a disabled control with default colours takes the style's disabled pair. In the other
    // cases the text is fitted to the background actually used, so a control with its own
    // background keeps it even when disabled.
    if (Systeme && !Active)
        return saisieParEtat(Style, false);
    const TCouleur fond = Systeme ? Style.Couleur(QPalette::Base) : Couleur;
    return {fond, ZuvUtilsTheme::ObtenirCouleurTexteAuto(fond, CouleurPolice)};
}

TCouleursCrochet CouleursCrochetStaticText(const TStyleTheme& Style, TCouleur Couleur, TCouleur CouleurPolice,
                                           bool Transparent) {
    // A transparent text paints no background of its own, so the style's window colour stands in
    // for it when a readable text colour is chosen.
    const TCouleur fond =
        Transparent ? Style.Couleur(QPalette::Window) : TGestionCouleur::AdapterCouleurTheme(Couleur);
    TCouleur texte;
    // The test uses the original font colour and comes before the readability rule, which could
    // otherwise replace the blue or red that marks an amount.
    if (ZuvUtilsStyle::EstCouleurBleu(CouleurPolice))
        texte = ZuvUtilsTheme::ObtenirCouleurMontantPositif();
    else if (ZuvUtilsStyle::EstCouleurRouge(CouleurPolice))
        texte = ZuvUtilsTheme::ObtenirCouleurMontantNegatif();
    else
        texte = ZuvUtilsTheme::ObtenirCouleurTexteAuto(fond, CouleurPolice);
    return {fond, texte};
}

void AppliquerCrochetsStyle(QWidget* Controle) {
    const TStyleTheme* s = Controle ? styleActifTheme() : nullptr;
    if (!s)
        return;
    const QPalette& p = Controle->palette();
    // Whether the control kept the default colours is decided once, before the rule colours it.
    const QVariant memorise = Controle->property("zuvCouleurSysteme");
    // Once a rule has run, Base is set in the palette and this test would take the style's colour
    // for the control's own. An edit box first shown with default colours is remembered as true,
    // so disabling it later still gives it the style's disabled colours.
    const bool systeme =
        memorise.isValid() ? memorise.toBool() : !p.isBrushSet(QPalette::Active, QPalette::Base);
    Controle->setProperty("zuvCouleurSysteme", systeme);
    // The Active group is read even for a disabled control, to get the colours it has in its
    // normal state.
    const TCouleur fond = QColorEnCouleur(p.color(QPalette::Active, QPalette::Base));
    const TCouleur texte = QColorEnCouleur(p.color(QPalette::Active, QPalette::Text));
    const bool active = Controle->isEnabled();
    if (qobject_cast<QLineEdit*>(Controle)) {
        // className() gives the most derived class that declares Q_OBJECT, so an amount box is
        // recognised by CouleursCrochetEdit only if its class has that macro.
        appliquer(Controle, QPalette::Base, QPalette::Text,
                  CouleursCrochetEdit(*s, systeme, fond, texte, active,
                                      QString::fromLatin1(Controle->metaObject()->className())));
    } else if (qobject_cast<QPlainTextEdit*>(Controle) || qobject_cast<QTextEdit*>(Controle)) {
        appliquer(Controle, QPalette::Base, QPalette::Text,
                  CouleursCrochetMemo(*s, systeme, fond, texte, active));
    } else if (qobject_cast<QListView*>(Controle) || qobject_cast<QTreeView*>(Controle)) {
        appliquer(Controle, QPalette::Base, QPalette::Text,
                  CouleursCrochetListView(*s, systeme, fond, texte, active));
    } else if (auto* l = qobject_cast<QLabel*>(Controle); l && l->autoFillBackground()) {
        // a static text: an opaque label
        const TCouleur couleur = QColorEnCouleur(p.color(QPalette::Window));
        const TCouleur police = QColorEnCouleur(p.color(QPalette::WindowText));
        appliquer(Controle, QPalette::Window, QPalette::WindowText,
                  CouleursCrochetStaticText(*s, couleur, police, false));
    }
}

void AppliquerCrochetFiche(QWidget* Fiche) {
    TDataModuleTheme* m = Fiche ? ObtenirDataModuleTheme() : nullptr;
    if (!m || !m->EstThemeActif() || !Fiche->isWindow())
        return;
    // windowIcon() falls back on the application's icon when the window has none, so a non-null
    // icon proves nothing. Comparing cache keys tells an inherited icon from one set on the
    // window, which is kept.
    if (!Fiche->windowIcon().isNull() &&
        Fiche->windowIcon().cacheKey() != QApplication::windowIcon().cacheKey())
        return;
    QPixmap logo(32, 32);
    {
        // The painter must be gone before the pixmap is turned into an icon, hence the inner
        // block. The window's colour is passed as the ground under the white shapes of the logo.
        QPainter p(&logo);
        m->DessinerLogoApp(p, QRect(0, 0, 32, 32), false,
                           QColorEnCouleur(Fiche->palette().color(QPalette::Window)));
    }
    Fiche->setWindowIcon(CreerIconeDepuisBitmap(logo, 32, 32));
}

void InstallerCrochetFiches() {
    static QPointer<FiltreCrochets> filtre; // one per application object
    QCoreApplication* app = QCoreApplication::instance();
    // The filter is a child of the application and dies with it, which clears the QPointer. A
    // second call for the same application does nothing, while a new application object gets its
    // own filter.
    if (!app || filtre)
        return;
    filtre = new FiltreCrochets(app);
    app->installEventFilter(filtre);
}

QPoint PositionTexteCellule(const QRect& Cellule, int LargeurTexte, Qt::Alignment Alignement,
                            bool DroiteAGauche) {
    // Vertical flags are dropped, since the text always starts 2 pixels below the top. Centred
    // text is not affected by the right-to-left swap, and an alignment that is neither right nor
    // centred is placed as left.
    Qt::Alignment h = Alignement & Qt::AlignHorizontal_Mask;
    if (DroiteAGauche && (h & (Qt::AlignLeft | Qt::AlignRight)))
        h = (h & Qt::AlignRight) ? Qt::AlignLeft : Qt::AlignRight;
    int x;
    // QRect::right() is the last column inside the cell, hence the + 1. For a cell at x = 10, 100
    // wide, with a text of 40: right gives 109 + 1 - 40 - 3 = 67, centred gives 10 + 30 = 40, left
    // gives 13.
    if (h & Qt::AlignRight)
        x = Cellule.right() + 1 - LargeurTexte - 3;
    else if (h & Qt::AlignHCenter)
        x = Cellule.left() + (Cellule.width() - LargeurTexte) / 2;
    else
        x = Cellule.left() + 3;
    return {x, Cellule.top() + 2};
}

void TDelegueGrilleBDD::dessinerIndicateur(QPainter* p, const QStyleOptionViewItem& o,
                                           const QModelIndex& i) const {
    const TCouleur fixe =
        ZuvUtilsTheme::ObtenirCouleurFondCellule(atcFixe, QColorEnCouleur(o.palette.color(QPalette::Button)));
    p->fillRect(o.rect, CouleurEnQColor(fixe));
    const auto* vue = qobject_cast<const QAbstractItemView*>(o.widget);
    const int ligne = i.row();
    const bool courante = vue && vue->currentIndex().row() == ligne;
    // Marks are shown only in MultiSelection mode and only for rows selected over their whole
    // width; in other modes the current row alone gets a sign.
    const bool marquee = vue && vue->selectionModel() &&
                         vue->selectionModel()->isRowSelected(ligne, i.parent()) &&
                         vue->selectionMode() == QAbstractItemView::MultiSelection;
    if (!courante && !marquee)
        return;
    // Painting is const, so the member is mutable. It keeps its value until another current row is
    // painted and is -1 before the first.
    if (courante)
        ligneSelectionnee_ = ligne;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor encre = o.palette.color(QPalette::ButtonText);
    p->setPen(QPen(encre, 1.5));
    p->setBrush(encre);
    const QPointF c = QRectF(o.rect).center();
    const TEtatGrille etat = Etat ? Etat() : egConsultation;
    // The state of the dataset concerns the current row only, and its edit and insert signs take
    // precedence over the mark of a selected row.
    if (courante && etat == egModification) {
        p->drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5)); // text cursor
        p->drawLine(QPointF(c.x() - 2, c.y() - 5), QPointF(c.x() + 2, c.y() - 5));
        p->drawLine(QPointF(c.x() - 2, c.y() + 5), QPointF(c.x() + 2, c.y() + 5));
    } else if (courante && etat == egInsertion) {
        for (int a = 0; a < 3; ++a) { // asterisk
            // Three diameters of radius 4, at 0, 60 and 120 degrees, make the six arms. For a = 1
            // the offset is about (2, 3.5), drawn on both sides of the centre.
            const double r = a * 3.14159265 / 3;
            p->drawLine(c + QPointF(4 * std::cos(r), 4 * std::sin(r)),
                        c - QPointF(4 * std::cos(r), 4 * std::sin(r)));
        }
    } else if (courante) {
        // The shift makes room for the dot: the arrow then runs from -1 to 5 around the centre,
        // and the dot from -6.5 to -3.5.
        const double dx = marquee ? 2 : 0; // multi-arrow: arrow and dot
        p->drawPolygon(
            QPolygonF({c + QPointF(-3 + dx, -5), c + QPointF(3 + dx, 0), c + QPointF(-3 + dx, 5)}));
        if (marquee)
            p->drawEllipse(c + QPointF(-5, 0), 1.5, 1.5);
    } else {
        p->drawEllipse(c, 2, 2); // multi-dot
    }
    p->restore();
}

// The base class is not called, so a cell shows only its background, text and focus frame; icons,
// check boxes or other roles of the model would have to be drawn here.
void TDelegueGrilleBDD::paint(QPainter* Peintre, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const {
    if (ColonneIndicateur && Index.column() == 0) {
        dessinerIndicateur(Peintre, Option, Index);
        return;
    }
    const TStyleTheme* s = styleActifTheme();
    const QVariant fondModele = Index.data(Qt::BackgroundRole);
    const QVariant texteModele = Index.data(Qt::ForegroundRole);
    // A brush from the model wins over the palette; a missing role gives an invalid variant, which
    // does not convert.
    TCouleur fond = fondModele.canConvert<QBrush>() ? QColorEnCouleur(fondModele.value<QBrush>().color())
                                                    : QColorEnCouleur(Option.palette.color(QPalette::Base));
    TCouleur texte = texteModele.canConvert<QBrush>() ? QColorEnCouleur(texteModele.value<QBrush>().color())
                                                      : QColorEnCouleur(Option.palette.color(QPalette::Text));
    // Compared before AdapterCouleurTheme, which may change the background. On the style's plain
    // background its text colour replaces even one given by the model.
    if (s && fond == s->Couleur(QPalette::Base))
        texte = s->Couleur(QPalette::Text);
    fond = TGestionCouleur::AdapterCouleurTheme(fond);
    // Selection comes after the model's colours and overrides both; the disabled test follows it,
    // so a disabled cell has grey text even when selected.
    if (Option.state & QStyle::State_Selected) {
        fond = QColorEnCouleur(Option.palette.color(QPalette::Active, QPalette::Highlight));
        texte = s ? s->Couleur(QPalette::HighlightedText)
                  : QColorEnCouleur(Option.palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    if (!(Option.state & QStyle::State_Enabled))
        texte = ColorToRGB(clGrayText);
    Peintre->save();
    Peintre->fillRect(Option.rect, CouleurEnQColor(fond));
    const QString affiche = Index.data(Qt::DisplayRole).toString();
    const QFont police =
        Index.data(Qt::FontRole).canConvert<QFont>() ? Index.data(Qt::FontRole).value<QFont>() : Option.font;
    const QFontMetrics mesure(police);
    const QVariant alignement = Index.data(Qt::TextAlignmentRole);
    const Qt::Alignment a = alignement.isValid() ? Qt::Alignment(alignement.toInt()) : Qt::AlignLeft;
    const QPoint pos = PositionTexteCellule(Option.rect, mesure.horizontalAdvance(affiche), a,
                                            Option.direction == Qt::RightToLeft);
    // The text is not shortened, so the clip keeps a long one from running into the next cell. The
    // clip, font and pen are undone by restore(), as the view uses the same painter for other
    // cells.
    Peintre->setClipRect(Option.rect);
    Peintre->setFont(police);
    Peintre->setPen(CouleurEnQColor(texte));
    // drawText expects the baseline while pos is the top of the text. With a cell top of 40 and an
    // ascent of 12, the baseline is 40 + 2 + 12 = 54.
    Peintre->drawText(pos + QPoint(0, mesure.ascent()), affiche);
    if (Option.state & QStyle::State_HasFocus) {
        QPen pointille(CouleurEnQColor(texte), 1, Qt::DotLine);
        Peintre->setPen(pointille);
        Peintre->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
        // are reduced by 1 to keep the frame inside the cell.
        Peintre->drawRect(Option.rect.adjusted(0, 0, -1, -1));
    }
    Peintre->restore();
}

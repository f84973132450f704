/*
 * Holds the application styles, tracks which one is active and converts between 24-bit colour
 * values and QColor. One registry, built on first use, owns the styles, and TrouverStyleTheme and
 * StyleActif hand out pointers into it. DefinirStyleActif saves the application's palette,
 * replaces it and records the style; RetirerStyleActif puts the saved palette back. System colours
 * go through ColorToRGB, which reads the application's palette, so their values follow the style
 * that was applied.
 */
#include "foundation/theme/U_StylesTheme.h"
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <array>
#include <memory>

namespace {

// Windows' default system colours by index, for a process without a graphical application and
// for indexes the palette does not cover ($BBGGRR).
constexpr std::array<TCouleur, 31> kSystemeDefaut = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

// Translates a system colour index into a palette role. The result is -1 without a graphical
// application or when the index has no role here; real colours are not negative, so ColorToRGB can
// test the sign.
TCouleur depuisPalette(int index) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case 5:
        return QColorEnCouleur(p.color(QPalette::Base));
    case 8:
        return QColorEnCouleur(p.color(QPalette::Text));
    case 13:
        return QColorEnCouleur(p.color(QPalette::Highlight));
    case 14:
        return QColorEnCouleur(p.color(QPalette::HighlightedText));
    case 15:
        return QColorEnCouleur(p.color(QPalette::Button));
    case 16:
        return QColorEnCouleur(p.color(QPalette::Dark));
    case 17:
        return QColorEnCouleur(p.color(QPalette::Disabled, QPalette::Text));
    case 18:
        return QColorEnCouleur(p.color(QPalette::ButtonText));
    case 20:
        return QColorEnCouleur(p.color(QPalette::Light));
    case 23:
        return QColorEnCouleur(p.color(QPalette::ToolTipText));
    case 24:
        return QColorEnCouleur(p.color(QPalette::ToolTipBase));
    default:
        return -1;
    }
}

// The low byte is red: 0x1E78E6 gives red 230, green 120 and blue 30, an orange.
QColor rvb(quint32 bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A palette from a few base colours ($BBGGRR).
QPalette palette(quint32 fenetre, quint32 texte, quint32 saisie, quint32 bouton, quint32 accent,
                 bool sombre) {
    QPalette p;
    const QColor f = rvb(fenetre), t = rvb(texte), s = rvb(saisie), b = rvb(bouton), a = rvb(accent);
    // Active and Inactive get identical colours, so a window keeps its look when it loses the
    // focus.
    for (auto g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, f);
        p.setColor(g, QPalette::WindowText, t);
        p.setColor(g, QPalette::Base, s);
        // Alternate rows move in the direction that has room. White stays white under lighter(),
        // so a light style darkens 255 to about 245, while a dark style raises 0x262626 from 38 to
        // about 43.
        p.setColor(g, QPalette::AlternateBase, sombre ? s.lighter(115) : s.darker(104));
        p.setColor(g, QPalette::Text, t);
        p.setColor(g, QPalette::Button, b);
        p.setColor(g, QPalette::ButtonText, t);
        p.setColor(g, QPalette::Highlight, a);
        p.setColor(g, QPalette::HighlightedText, rvb(0xFFFFFF));
        p.setColor(g, QPalette::ToolTipBase, s);
        p.setColor(g, QPalette::ToolTipText, t);
        // Placeholders are drawn closer to the background than real text: 0xF0F0F0 drops from 240
        // to 160 in a dark style, and 0x1A1A1A rises from 26 to about 78 in a light one.
        p.setColor(g, QPalette::PlaceholderText, sombre ? t.darker(150) : t.lighter(300));
        p.setColor(g, QPalette::Light, b.lighter(130));
        p.setColor(g, QPalette::Midlight, b.lighter(115));
        p.setColor(g, QPalette::Mid, b.darker(130));
        p.setColor(g, QPalette::Dark, b.darker(160));
        p.setColor(g, QPalette::Shadow, rvb(0x000000));
        p.setColor(g, QPalette::Link, a);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, f);
    p.setColor(QPalette::Disabled, QPalette::Base, sombre ? s.darker(130) : rvb(0xF0F0F0));
    p.setColor(QPalette::Disabled, QPalette::Text, sombre ? rvb(0x8C8C8C) : rvb(0x6D6D6D));
    p.setColor(QPalette::Disabled, QPalette::WindowText, sombre ? rvb(0x8C8C8C) : rvb(0x6D6D6D));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, sombre ? rvb(0x8C8C8C) : rvb(0x6D6D6D));
    p.setColor(QPalette::Disabled, QPalette::Button, b);
    p.setColor(QPalette::Disabled, QPalette::Highlight, a.darker(130));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, rvb(0xFFFFFF));
    return p;
}

// Owns the styles and the activation state. actif points into the vector, so the list must not
// grow or shrink once the constructor has finished.
struct RegistreStyles {
    std::vector<TStyleTheme> styles;
    const TStyleTheme* actif = nullptr;
    QPalette avantStyle; // the application's palette before the first style
    RegistreStyles() {
        // accent colour per application: DareduDarera orange, Compta blue, Paie green
        const struct {
            const char* nom;
            quint32 accent;
        } familles[] = {{"DareduDarera", 0x1E78E6}, {"Compta", 0xC07020}, {"Paie", 0x3C9A2E}};
        // Three families, light or dark, plain or menu, make twelve styles. Within a family the
        // order is Compta, Compta_Menu, Compta_Sombre, Compta_Sombre_Menu. TGestionCouleur
        // compares two of these names literally, so a change of suffix has to be made there as
        // well.
        for (const auto& f : familles)
            for (bool sombre : {false, true})
                for (bool menu : {false, true}) {
                    TStyleTheme s;
                    s.Nom = QString::fromLatin1(f.nom) + (sombre ? QStringLiteral("_Sombre") : QString()) +
                            (menu ? QStringLiteral("_Menu") : QString());
                    s.Sombre = sombre;
                    // A menu variant differs from its plain counterpart only in the window colour;
                    // the accent is shared by the whole family.
                    s.Palette = sombre ? palette(menu ? 0x2B2B2B : 0x333333, 0xF0F0F0, 0x262626, 0x404040,
                                                 f.accent, true)
                                       : palette(menu ? 0xFAFAFA : 0xF3F3F3, 0x1A1A1A, 0xFFFFFF, 0xE6E6E6,
                                                 f.accent, false);
                    styles.push_back(s);
                }
    }
};

RegistreStyles& registre() {
    static RegistreStyles r;
    return r;
}

} // namespace

// All eight high bits must be set. clNone has 0x1F there, so it is not a system colour and
// ColorToRGB returns it unchanged.
bool EstCouleurSysteme(TCouleur Couleur) {
    return (quint32(Couleur) & 0xFF000000u) == 0xFF000000u;
}

TCouleur ColorToRGB(TCouleur Couleur) {
    if (!EstCouleurSysteme(Couleur))
        return Couleur;
    // Example: clBtnFace is 0xFF00000F, index 15, which reads QPalette::Button, or gives the
    // default 0xF0F0F0 without a graphical application.
    const int index = Couleur & 0xFF;
    const TCouleur p = depuisPalette(index);
    if (p >= 0)
        return p;
    // An index past the end of the table yields black.
    return index < int(kSystemeDefaut.size()) ? kSystemeDefaut[size_t(index)] : 0;
}

QColor CouleurEnQColor(TCouleur Couleur) {
    // clNone has to be caught before the conversion: its low three bytes are all 0xFF and would
    // come out as white.
    if (Couleur == clNone)
        return QColor();
    return rvb(quint32(ColorToRGB(Couleur)));
}

TCouleur QColorEnCouleur(const QColor& Couleur) {
    if (!Couleur.isValid())
        return clNone;
    return Couleur.red() | (Couleur.green() << 8) | (Couleur.blue() << 16);
}

TCouleur TStyleTheme::Couleur(QPalette::ColorRole Role, QPalette::ColorGroup Groupe) const {
    return QColorEnCouleur(Palette.color(Groupe, Role));
}

const QStringList& NomsStylesTheme() {
    static const QStringList noms = [] {
        QStringList l;
        for (const auto& s : registre().styles)
            l << s.Nom;
        return l;
    }();
    return noms;
}

const TStyleTheme* TrouverStyleTheme(const QString& Nom) {
    for (const auto& s : registre().styles)
        if (s.Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool DefinirStyleActif(const QString& Nom) {
    const TStyleTheme* s = TrouverStyleTheme(Nom);
    if (!s)
        return false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Saved only when no style is active. When switching from one style to another, the
        // current palette belongs to the previous style and must not replace the saved one.
        if (!registre().actif)
            registre().avantStyle = QApplication::palette();
        QApplication::setPalette(s->Palette);
    }
    registre().actif = s;
    return true;
}

void RetirerStyleActif() {
    if (!registre().actif)
        return;
    registre().actif = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(registre().avantStyle);
}

const TStyleTheme* StyleActif() {
    return registre().actif;
}

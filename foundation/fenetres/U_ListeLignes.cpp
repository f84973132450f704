#include "foundation/fenetres/U_ListeLignes.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// Characters below this code are looked at one by one; a line holding one beyond it is shaped.
constexpr char16_t LimiteCaracteres = 0x2100;
// The advance of a character not looked at yet, and of one that is not plain.
constexpr float CaractereInconnu = -2;
constexpr float CaractereNonSimple = -1;

// What the sums of advances leave to rounding: a shaped plain line passes its bound by less.
constexpr qreal MargeArrondi = 1.0;

// A character whose advance, in a line of such characters, is its own but for kerning: one that
// neither joins, combines, controls the layout nor runs right to left, of a script drawn letter
// after letter.
bool CaractereSimple(QChar c) {
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control: // tab, line break
    case QChar::Other_Format:  // soft hyphen, joiners, direction marks
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

const QStyle* StyleDe(const QStyleOptionViewItem& Option) {
    return Option.widget ? Option.widget->style() : QApplication::style();
}

// The length of a text without its trailing blanks.
qsizetype LongueurSansBlancsFinaux(const QString& Texte) {
    qsizetype fin = Texte.size();
    while (fin > 0 && Texte.at(fin - 1).isSpace())
        --fin;
    return fin;
}

// The width a one-line text takes in a list's item, laid out as the style lays it out.
qreal LargeurNaturelle(const QString& Texte, const QFont& Police) {
    QTextLayout disposition(Texte, Police);
    disposition.setTextOption(QTextOption());
    disposition.beginLayout();
    QTextLine ligne = disposition.createLine();
    ligne.setLineWidth(std::numeric_limits<int>::max() / 256);
    const qreal largeur = ligne.naturalTextWidth();
    disposition.endLayout();
    return largeur;
}

// The shape of a line: its characters, every digit counted as "0" (FNV-1a).
quint64 FormeLigne(const QString& Texte) {
    quint64 h = 14695981039346656037ULL;
    for (const QChar c : Texte) {
        const char16_t u = c.unicode() >= u'0' && c.unicode() <= u'9' ? u'0' : c.unicode();
        h = (h ^ u) * 1099511628211ULL;
    }
    return h;
}

// The lines of one shape: the one of them with the widest bound.
struct TGroupe {
    qreal borne;
    int ligne;
};
using TGroupes = std::unordered_map<quint64, TGroupe>;

void Ajouter(TGroupes& Groupes, const QString& Texte, qreal Borne, int Ligne) {
    const auto [g, nouveau] = Groupes.try_emplace(FormeLigne(Texte), TGroupe{Borne, Ligne});
    if (!nouveau && Borne > g->second.borne)
        g->second = {Borne, Ligne};
}

// The groups from the widest bound down.
std::vector<TGroupe> Tries(const TGroupes& Groupes) {
    std::vector<TGroupe> t;
    t.reserve(Groupes.size());
    for (const auto& [forme, g] : Groupes)
        t.push_back(g);
    std::sort(t.begin(), t.end(), [](const TGroupe& a, const TGroupe& b) {
        return a.borne != b.borne ? a.borne > b.borne : a.ligne < b.ligne;
    });
    return t;
}

} // namespace

TDelegueListeLignes::TDelegueListeLignes(QListWidget* Liste) : QStyledItemDelegate(Liste), liste_(Liste) {
    const QAbstractItemModel* modele = Liste->model();
    const auto changement = [this] { invalider(); };
    connect(modele, &QAbstractItemModel::rowsInserted, this, changement);
    connect(modele, &QAbstractItemModel::rowsRemoved, this, changement);
    connect(modele, &QAbstractItemModel::rowsMoved, this, changement);
    connect(modele, &QAbstractItemModel::dataChanged, this, changement);
    connect(modele, &QAbstractItemModel::modelReset, this, changement);
    connect(modele, &QAbstractItemModel::layoutChanged, this, changement);
    Liste->installEventFilter(this);
    Liste->setItemDelegate(this);
}

bool TDelegueListeLignes::eventFilter(QObject* Objet, QEvent* Evenement) {
    if (Objet != liste_)
        return QStyledItemDelegate::eventFilter(Objet, Evenement); // an editor's events
    switch (Evenement->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        invalider();
        break;
    default:
        break;
    }
    return false;
}

QSize TDelegueListeLignes::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    if (Index.model() != liste_->model() || Option.features.testFlag(QStyleOptionViewItem::WrapText))
        return QStyledItemDelegate::sizeHint(Option, Index);
    if (!valide_ || StyleDe(Option) != style_ || Option.font != police_)
        calculer(Option);
    if (!toutMesurer_) {
        const auto t = tailles_.constFind(Index.row());
        if (t != tailles_.cend())
            return *t;
        if (tailleSimple_.isValid())
            return tailleSimple_;
    }
    return QStyledItemDelegate::sizeHint(Option, Index);
}

QSize TDelegueListeLignes::mesurer(const QStyleOptionViewItem& Option, int Ligne) const {
    ++mesurees_;
    return QStyledItemDelegate::sizeHint(Option, liste_->model()->index(Ligne, 0));
}

qreal TDelegueListeLignes::largeurMajorante(const QString& Texte, const QFontMetricsF& Metriques) const {
    // An empty text is given the font's height by the style, not a line's.
    if (Texte.isEmpty())
        return -1;
    float somme = 0;
    const char16_t* const fin = QStringView(Texte).utf16() + Texte.size();
    for (const char16_t* p = QStringView(Texte).utf16(); p != fin; ++p) {
        const char16_t u = *p;
        if (u >= LimiteCaracteres)
            return -1;
        TMetriqueCaractere& m = caracteres_[u];
        if (m.avance < 0) {
            if (m.avance == CaractereInconnu) {
                const QChar c(u);
                m = CaractereSimple(c) && Metriques.inFont(c)
                        ? TMetriqueCaractere{float(Metriques.horizontalAdvance(c)),
                                             float(std::max(qreal(0), -Metriques.rightBearing(c)))}
                        : TMetriqueCaractere{CaractereNonSimple, 0};
            }
            if (m.avance < 0)
                return -1;
        }
        somme += m.avance;
    }
    // The last glyph's drawing may pass its advance (trailing blanks count in the width).
    const qsizetype dernier = LongueurSansBlancsFinaux(Texte) - 1;
    return dernier >= 0 ? somme + caracteres_[Texte.at(dernier).unicode()].surplus : somme;
}

void TDelegueListeLignes::calculer(const QStyleOptionViewItem& Option) const {
    valide_ = true;
    police_ = Option.font;
    style_ = StyleDe(Option);
    tailles_.clear();
    tailleSimple_ = QSize();
    mesurees_ = 0;
    // Spacing and capitals change the shaped text itself: every line is shaped.
    toutMesurer_ = (Option.font.resolveMask() & (QFont::LetterSpacingResolved | QFont::WordSpacingResolved |
                                                 QFont::CapitalizationResolved)) != 0;
    if (toutMesurer_)
        return;
    if (caracteres_.empty() || policeMetriques_ != Option.font) {
        caracteres_.assign(LimiteCaracteres, {CaractereInconnu, 0});
        policeMetriques_ = Option.font;
    }
    const QFontMetricsF metriques(Option.font);
    // The bound of a plain line, or -1 (with its text).
    const auto borne = [&](int Ligne, QString& Texte) -> qreal {
        const QListWidgetItem* item = liste_->item(Ligne);
        const QVariant texte = item->data(Qt::DisplayRole);
        if (texte.typeId() != QMetaType::QString || item->data(Qt::DecorationRole).isValid() ||
            item->data(Qt::FontRole).isValid() || item->data(Qt::SizeHintRole).isValid() ||
            item->data(Qt::CheckStateRole).isValid())
            return -1;
        Texte = *static_cast<const QString*>(texte.constData());
        return largeurMajorante(Texte, metriques);
    };

    // One pass over the lines: the others are shaped now (and the first); of the plain ones, the
    // groups whose bound comes close to the widest bound are kept (kerning all along a line takes
    // less than a tenth of its width); those left behind as wider lines come are dropped now and
    // then.
    const qreal caracteresBande = 4 * metriques.averageCharWidth();
    const auto bande = [&](qreal PlusLarge) { return PlusLarge - PlusLarge / 10 - caracteresBande; };
    TGroupes groupes;
    size_t limite = 4096;
    qreal plusLarge = -1;
    bool premiereSimple = false;
    const int n = liste_->count();
    for (int ligne = 0; ligne < n; ++ligne) {
        QString texte;
        const qreal b = borne(ligne, texte);
        if (b < 0 || ligne == 0) {
            tailles_.insert(ligne, mesurer(Option, ligne));
            if (ligne == 0)
                premiereSimple = b >= 0;
            if (b < 0)
                continue;
        }
        if (b < bande(plusLarge))
            continue;
        plusLarge = std::max(plusLarge, b);
        Ajouter(groupes, texte, b, ligne);
        if (groupes.size() > limite) {
            std::erase_if(groupes, [&](const auto& g) { return g.second.borne < bande(plusLarge); });
            limite = std::max(limite, 2 * groupes.size());
        }
    }

    // The plain lines shaped from the widest bound down, until no line left can be wider than the
    // widest shaped one.
    int hauteur = premiereSimple ? tailles_.value(0).height() : -1;
    int largeur = premiereSimple ? tailles_.value(0).width() : 0;
    qreal plusLargeMesuree = premiereSimple ? LargeurNaturelle(liste_->item(0)->text(), Option.font) : -1;
    int mesureesSimples = 0;
    const auto mesurerGroupes = [&](const std::vector<TGroupe>& Groupes) {
        for (const TGroupe& g : Groupes) {
            if (g.borne + MargeArrondi <= plusLargeMesuree || mesureesSimples >= GroupesMesures)
                break;
            ++mesureesSimples;
            auto t = tailles_.find(g.ligne);
            if (t == tailles_.end())
                t = tailles_.insert(g.ligne, mesurer(Option, g.ligne));
            if (hauteur >= 0 && t->height() != hauteur) {
                // The style does not give plain lines one height: no line's hint is shared.
                toutMesurer_ = true;
                return;
            }
            hauteur = t->height();
            largeur = std::max(largeur, t->width());
            plusLargeMesuree =
                std::max(plusLargeMesuree, LargeurNaturelle(liste_->item(g.ligne)->text(), Option.font));
        }
    };
    mesurerGroupes(Tries(groupes));
    // Lines dropped by the first pass were narrower than the widest bound less the band: when
    // shaping took more than that from the lines kept, the dropped ones are looked at again.
    if (!toutMesurer_ && mesureesSimples < GroupesMesures && plusLarge >= 0 &&
        plusLargeMesuree < bande(plusLarge) + MargeArrondi) {
        TGroupes autres;
        for (int ligne = 0; ligne < n; ++ligne) {
            QString texte;
            const qreal b = borne(ligne, texte);
            if (b >= 0 && b + MargeArrondi > plusLargeMesuree && !tailles_.contains(ligne))
                Ajouter(autres, texte, b, ligne);
        }
        mesurerGroupes(Tries(autres));
    }
    if (toutMesurer_)
        tailles_.clear();
    else if (hauteur >= 0)
        tailleSimple_ = QSize(largeur, hauteur);
}

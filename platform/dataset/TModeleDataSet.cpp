/*
 * Presents a dataset to Qt views through two cached facts, the visible fields and the record
 * count, and fetches cell text from the dataset on demand. Dataset signals either rebuild both
 * caches inside a model reset or just refresh the current row, and both paths end by emitting
 * ligneCouranteChangee. That signal moves the attached views, while a view's own row change goes
 * back through SetRecNo. The synchronisation_ flag stops the two directions from triggering each
 * other.
 */
#include "platform/dataset/TModeleDataSet.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAbstractItemView>

TModeleDataSet::TModeleDataSet(TMemDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataSet) {
    connect(dataSet, &TMemDataSet::donneesChangees, this, &TModeleDataSet::Reinitialiser);
    connect(dataSet, &TMemDataSet::etatChange, this, &TModeleDataSet::EnregistrementChange);
    connect(dataSet, &TMemDataSet::enregistrementChange, this, &TModeleDataSet::EnregistrementChange);
    // QPointer is already null when destroyed is emitted, so this call empties the model and drops
    // field pointers that would otherwise dangle.
    connect(dataSet, &QObject::destroyed, this, &TModeleDataSet::Reinitialiser);
    Reinitialiser();
}

void TModeleDataSet::Reinitialiser() {
    beginResetModel();
    colonnes_.clear();
    lignes_ = 0;
    if (ds_ && ds_->Active()) {
        // Hidden fields take no column number: with A, B hidden and C, column 1 is C.
        for (int k = 0; k < ds_->FieldCount(); ++k)
            if (ds_->Fields(k)->Visible)
                colonnes_.push_back(ds_->Fields(k));
        lignes_ = ds_->RecordCount();
    }
    endResetModel();
    // Must come after endResetModel, because a reset clears each view's current index and the
    // views need placing again.
    emit ligneCouranteChangee(LigneCourante());
}

void TModeleDataSet::EnregistrementChange() {
    // A cached field hidden since the last rebuild makes the count fall short of colonnes_.size(),
    // which forces a full reset.
    if (!ds_ || !ds_->Active() || ds_->RecordCount() != lignes_ ||
        colonnes_.size() !=
            size_t(std::count_if(colonnes_.begin(), colonnes_.end(), [](TField* f) { return f->Visible; }))) {
        Reinitialiser();
        return;
    }
    const int ligne = LigneCourante();
    if (ligne >= 0 && !colonnes_.empty())
        emit dataChanged(index(ligne, 0), index(ligne, int(colonnes_.size()) - 1));
    emit ligneCouranteChangee(ligne);
}

TField* TModeleDataSet::ChampColonne(int colonne) const {
    return colonne >= 0 && size_t(colonne) < colonnes_.size() ? colonnes_[size_t(colonne)] : nullptr;
}

int TModeleDataSet::LigneCourante() const {
    // A record being inserted has no row yet, hence -1; otherwise the 1-based RecNo 3 becomes row
    // 2.
    if (!ds_ || !ds_->Active() || ds_->State() == dsInsert)
        return -1;
    return ds_->RecNo() - 1;
}

int TModeleDataSet::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lignes_;
}

int TModeleDataSet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(colonnes_.size());
}

QVariant TModeleDataSet::data(const QModelIndex& index, int role) const {
    TField* f = ChampColonne(index.column());
    if (!f || !ds_ || !ds_->Active() || index.row() >= lignes_)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(f->Alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TBookmark b = ds_->BookmarkALaPosition(index.row() + 1);
    return ds_->TexteEnregistrement(b, f, role == Qt::DisplayRole);
}

QVariant TModeleDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    TField* f = ChampColonne(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

void TModeleDataSet::AttacherVue(QAbstractItemView* vue) {
    vue->setModel(this);
    auto placer = [this, vue](int ligne) {
        if (synchronisation_ || ligne < 0 || ligne >= lignes_ || colonnes_.empty())
            return;
        synchronisation_ = true;
        // Keeps the user's column; with no current index column() is -1, so column 0 is used.
        const int colonne = std::max(0, vue->currentIndex().column());
        vue->setCurrentIndex(index(ligne, colonne));
        synchronisation_ = false;
    };
    connect(this, &TModeleDataSet::ligneCouranteChangee, vue, placer);
    // The selection model exists only once setModel has run, so this connection has to follow it.
    connect(vue->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& courant) {
                if (synchronisation_ || !courant.isValid() || !ds_ || !ds_->Active())
                    return;
                synchronisation_ = true;
                // The flag is cleared on a throw too, or synchronisation would stay off in both
                // directions for good.
                try {
                    if (ds_->RecNo() != courant.row() + 1)
                        ds_->SetRecNo(courant.row() + 1);
                } catch (...) {
                    synchronisation_ = false;
                    throw;
                }
                synchronisation_ = false;
            });
    // The signals report later changes only, so the starting row is placed by hand.
    placer(LigneCourante());
}

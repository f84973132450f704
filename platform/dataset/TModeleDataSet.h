// Qt item model over a memory dataset, so that grids show it: one row per record of the current
// view, one column per visible field (header: its display label). The model follows the
// dataset's changes and current record; AttacherVue keeps a view's current row and the dataset's
// current record together in both directions.
#pragma once
#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <vector>

class QAbstractItemView;
class TField;
class TMemDataSet;

class TModeleDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeleDataSet(TMemDataSet* dataSet, QObject* parent = nullptr);

    TMemDataSet* DataSet() const { return ds_; }
    TField* ChampColonne(int colonne) const;
    // Row of the dataset's current record, -1 when none.
    int LigneCourante() const;
    void AttacherVue(QAbstractItemView* vue);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void ligneCouranteChangee(int ligne);

private:
    void Reinitialiser();
    void EnregistrementChange();

    QPointer<TMemDataSet> ds_;
    std::vector<TField*> colonnes_;
    int lignes_ = 0;
    bool synchronisation_ = false;
};

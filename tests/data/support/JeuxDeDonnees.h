// Datasets of the data layer's tests that read no engine of their own: a query dataset on a named
// table, and a table dataset.
#pragma once
#include "data/U_ZuvDataSet.h"
#include <utility>

namespace test {

struct DataSetRequete : TZuvDataSet {
    QString table;
    explicit DataSetRequete(QString t = QString()) : table(std::move(t)) {}
    QString NomTable(bool) const override { return table; }
};

struct DataSetTable : DataSetRequete {
    using DataSetRequete::DataSetRequete;
    bool EstTable() const override { return true; }
};

} // namespace test

// Text filters of the memory dataset: comparisons (=, <>, <, >, <=, >=), LIKE, IN, IS [NOT] NULL,
// AND/OR/NOT and parentheses on field names and literals ('texte', "texte", numbers, TRUE/FALSE,
// VRAI/FAUX, NULL). A quoted text ending with "*" compared with = or <> matches the texts that
// begin with it, unless foNoPartialCompare is set. Internal to platform/dataset.
#pragma once
#include "platform/dataset/TMemDataSet.h"
#include <memory>

class TFiltreMem {
public:
    // Parses the text; raises EDatabaseError on a syntax error.
    explicit TFiltreMem(const QString& texte);
    ~TFiltreMem();
    // Resolves field names and converts literals for the dataset's fields and options.
    void Preparer(TMemDataSet& ds, TFilterOptions options);
    bool Accepte(TMemDataSet& ds, quint32 slot) const;

    struct Noeud;

private:
    std::unique_ptr<Noeud> racine_;
};

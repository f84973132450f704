// The database component's cascades: a table dataset posting a changed row or deleting one goes
// through them, so that the integrity definition (U_Relations.h) relinks or removes dependants.
#include "data/U_Relations.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include <algorithm>
#include <optional>

namespace {

// The node names of a table: its name, then the name + "__2", "__3"... while they exist.
QList<TTableIntegrite*> noeudsDeTable(const TIntegritesBase* definition, const QString& table) {
    QList<TTableIntegrite*> r;
    if (!definition)
        return r;
    const QString nom = table.toUpper();
    TTableIntegrite* n = definition->Noeud(nom);
    for (int i = 2; n; ++i) {
        r << n;
        n = definition->Noeud(nom + QStringLiteral("__") + QString::number(i));
    }
    return r;
}

qsizetype indexSansCasse(const QStringList& liste, const QString& nom) {
    for (qsizetype i = 0; i < liste.size(); ++i)
        if (liste[i].compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

void TZuvDataBase::ModificationCascade(TZuvDataSet& table, QStringList& champsModifies,
                                       QStringList& champsClePrimaireModifies,
                                       const QVariantList& valeurChamps) {
    ExigerMoteur("ModificationCascade");
    const QList<TTableIntegrite*> noeuds = noeudsDeTable(relationsIntegrites_.get(), table.NomTable(false));
    if (noeuds.isEmpty()) {
        moteur_->Modifier(table, champsModifies.join(u','), champsClePrimaireModifies, valeurChamps);
        return;
    }
    // Every entry of a table has the table's key. Without a change to it there is nothing to
    // cascade, whichever of the key's fields the dataset holds (a live query may find its rows by
    // another index and not select them all).
    const QStringList cle = SeparerListeChamps(noeuds.first()->IndexTable());
    const bool cleModifiee = std::any_of(cle.begin(), cle.end(), [&](const QString& champ) {
        return indexSansCasse(champsModifies, champ) >= 0;
    });
    if (!cleModifiee) {
        moteur_->Modifier(table, champsModifies.join(u','), champsClePrimaireModifies, valeurChamps);
        return;
    }
    // The old and new key tuples are built once. A changed key field leaves the changed-fields
    // list, so the engine's update of the remaining fields finds the row by its new key, after the
    // cascade has changed it.
    QStringList anciennes, nouvelles;
    for (const QString& champ : cle) {
        const QString nouvelle = table.FieldByName(champ)->AsString();
        const qsizetype k = indexSansCasse(champsModifies, champ);
        if (k < 0) {
            anciennes << nouvelle;
            nouvelles << nouvelle;
            continue;
        }
        qsizetype p = -1;
        for (qsizetype i = 0; i < champsClePrimaireModifies.size() && p < 0; ++i)
            if (champsClePrimaireModifies[i].section(u'=', 0, 0).compare(champ, Qt::CaseInsensitive) == 0)
                p = i;
        if (p < 0)
            throw TZuvDALException(QStringLiteral("Valeur de la clé primaire introuvable !"));
        anciennes << champsClePrimaireModifies[p].section(u'=', 1);
        nouvelles << nouvelle;
        champsClePrimaireModifies.removeAt(p);
        champsModifies.removeAt(k);
    }
    // One block for the whole change: the key cascade and the other fields stand or fall together.
    std::optional<TBlocTransactionnel> bloc;
    if (!moteur_->BlocTransactionnelActif())
        bloc.emplace(*this);
    // The row moves once, by its own key; each link of the table then relinks its dependants.
    const QString ancienne = anciennes.join(kSeparateurValeurs),
                  nouvelle = nouvelles.join(kSeparateurValeurs);
    noeuds.first()->Modifier(ancienne, nouvelle, nullptr);
    for (qsizetype i = 1; i < noeuds.size(); ++i)
        noeuds[i]->ModifierReliees(ancienne, nouvelle);
    if (!champsModifies.isEmpty())
        moteur_->Modifier(table, champsModifies.join(u','), champsClePrimaireModifies, valeurChamps);
    if (bloc)
        bloc->Valider();
}

bool TZuvDataBase::ChampLieParIntegrite(const QString& table, const QString& champ) const {
    return relationsIntegrites_ &&
           relationsIntegrites_->ChampsLies(table).contains(champ, Qt::CaseInsensitive);
}

void TZuvDataBase::SuppressionCascade(TZuvDataSet& table) {
    ExigerMoteur("SuppressionCascade");
    const QList<TTableIntegrite*> noeuds = noeudsDeTable(relationsIntegrites_.get(), table.NomTable(false));
    if (noeuds.isEmpty()) {
        moteur_->Supprimer(table);
        return;
    }
    std::optional<TBlocTransactionnel> bloc;
    if (!moteur_->BlocTransactionnelActif())
        bloc.emplace(*this);
    for (TTableIntegrite* n : noeuds) {
        QStringList valeurs;
        for (const QString& champ : SeparerListeChamps(n->IndexTable()))
            valeurs << table.FieldByName(champ)->AsString();
        n->Supprimer({valeurs.join(kSeparateurValeurs)}, nullptr);
    }
    if (bloc)
        bloc->Valider();
}

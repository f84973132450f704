/*
 * Binds Qt controls to dataset fields through a list of links, and moves values both ways. Towards
 * the screen, a record change signalled by the dataset runs Afficher, which goes through the links
 * and lets afficherLien set each control. Towards the data, a control's own signal ends in
 * ecrireValeur, which puts the dataset in edit mode and assigns the field. Two shared members keep
 * these paths from feeding each other: affichage_ mutes writes while controls are being set, and
 * source_ keeps a refresh away from the control that is writing.
 */
#include "accounting/accounts/U_LiaisonChamps.h"

#include "data/U_UtilsDiversRequetes.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

TLiaisonChamps::TLiaisonChamps(QObject* Parent) : QObject(Parent) {}

void TLiaisonChamps::SetDataSet(TMemDataSet* DataSet) {
    // Without this the former dataset would go on refreshing the controls after the switch.
    if (connexion_)
        disconnect(connexion_);
    dataSet_ = DataSet;
    if (DataSet)
        connexion_ = connect(DataSet, &TMemDataSet::enregistrementChange, this, &TLiaisonChamps::Afficher);
    // With a null dataset this leaves the controls as they are: champ finds no field, so they keep
    // their last content.
    Afficher();
}

void TLiaisonChamps::Lier(QLineEdit* Edit, const QString& Champ) {
    ajouter({TGenre::Edit, Edit, Champ, {}});
    connect(Edit, &QLineEdit::textChanged, this, [this, Edit](const QString& t) { ecrire(Edit, t); });
}

void TLiaisonChamps::Lier(QPlainTextEdit* Memo, const QString& Champ) {
    ajouter({TGenre::Memo, Memo, Champ, {}});
    connect(Memo, &QPlainTextEdit::textChanged, this, [this, Memo] { ecrire(Memo, Memo->toPlainText()); });
}

void TLiaisonChamps::Lier(QCheckBox* Case, const QString& Champ, const QString& ValeurCochee,
                          const QString& ValeurDecochee) {
    // An empty ValeurCochee selects the Boolean mode, and ValeurDecochee is then ignored.
    ajouter({TGenre::Case, Case, Champ,
             ValeurCochee.isEmpty() ? QStringList() : QStringList{ValeurCochee, ValeurDecochee}});
    connect(Case, &QCheckBox::toggled, this, [this, Case](bool coche) {
        // The link is looked up at each signal rather than captured, because a later Lier can
        // reallocate liens_ and leave a captured pointer dangling.
        const TLien* l = lien(Case);
        if (l && !l->Valeurs.isEmpty())
            ecrire(Case, coche ? l->Valeurs[0] : l->Valeurs[1]);
        else
            ecrireBooleen(Case, coche);
    });
}

void TLiaisonChamps::Lier(QComboBox* Combo, const QString& Champ, const QStringList& Valeurs) {
    ajouter({TGenre::Combo, Combo, Champ, Valeurs});
    if (Valeurs.isEmpty())
        connect(Combo, &QComboBox::currentTextChanged, this,
                [this, Combo](const QString& t) { ecrire(Combo, t); });
    else
        connect(Combo, &QComboBox::currentIndexChanged, this, [this, Combo](int i) {
            const TLien* l = lien(Combo);
            // Index -1, when no item is selected, writes nothing.
            if (l && i >= 0 && i < l->Valeurs.size())
                ecrire(Combo, l->Valeurs[i]);
        });
}

void TLiaisonChamps::Lier(QButtonGroup* Groupe, const QString& Champ, const QStringList& Valeurs) {
    ajouter({TGenre::Groupe, Groupe, Champ, Valeurs});
    connect(Groupe, &QButtonGroup::idToggled, this, [this, Groupe](int id, bool coche) {
        const TLien* l = lien(Groupe);
        // Switching buttons signals both the one released and the one pressed; only the pressed
        // one writes, so going from id 0 to id 2 writes Valeurs[2] once.
        if (coche && l && id >= 0 && id < l->Valeurs.size())
            ecrire(Groupe, l->Valeurs[id]);
    });
}

void TLiaisonChamps::ajouter(TLien Lien) {
    liens_.push_back(std::move(Lien));
    afficherLien(liens_.back());
}

// An empty dataset being inserted into still gives its field, since its state is then no longer
// dsBrowse.
TField* TLiaisonChamps::champ(const QString& Nom) const {
    if (!dataSet_ || !dataSet_->Active())
        return nullptr;
    // An empty dataset has no record to show or write.
    if (dataSet_->State() == dsBrowse && dataSet_->IsEmpty())
        return nullptr;
    return dataSet_->FindField(Nom);
}

const TLiaisonChamps::TLien* TLiaisonChamps::lien(const QObject* Controle) const {
    for (const TLien& l : liens_)
        if (l.Controle == Controle)
            return &l;
    return nullptr;
}

TField* TLiaisonChamps::Champ(const QObject* Controle) const {
    const TLien* l = lien(Controle);
    return l ? champ(l->Champ) : nullptr;
}

void TLiaisonChamps::Afficher() {
    // A counter rather than a flag: afficherLien raises it again inside this loop, and its return
    // must not reopen writing before the loop ends.
    ++affichage_;
    const auto fin = qScopeGuard([this] { --affichage_; });
    for (const TLien& l : liens_)
        if (l.Controle && l.Controle != source_)
            afficherLien(l);
}

void TLiaisonChamps::afficherLien(const TLien& Lien) {
    TField* f = champ(Lien.Champ);
    if (!f || !Lien.Controle)
        return;
    ++affichage_;
    const auto fin = qScopeGuard([this] { --affichage_; });
    const QString texte = f->AsString();
    switch (Lien.Genre) {
    case TGenre::Edit: {
        auto* e = static_cast<QLineEdit*>(Lien.Controle.data());
        // Setting an identical text would still move the caret and clear the undo history, so
        // equal texts are left alone.
        if (e->text() != texte)
            e->setText(texte);
        break;
    }
    case TGenre::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(Lien.Controle.data());
        if (m->toPlainText() != texte)
            m->setPlainText(texte);
        break;
    }
    case TGenre::Case:
        // With a value list, a text other than Valeurs[0] shows as unchecked, even if it is not
        // Valeurs[1] either.
        static_cast<QCheckBox*>(Lien.Controle.data())
            ->setChecked(Lien.Valeurs.isEmpty() ? f->AsBoolean() : texte == Lien.Valeurs[0]);
        break;
    case TGenre::Combo: {
        auto* c = static_cast<QComboBox*>(Lien.Controle.data());
        if (Lien.Valeurs.isEmpty()) {
            if (c->currentText() != texte)
                c->setCurrentText(texte);
        } else {
            // A value outside the list gives -1, which deselects the combo.
            c->setCurrentIndex(int(Lien.Valeurs.indexOf(texte)));
        }
        break;
    }
    case TGenre::Groupe: {
        auto* g = static_cast<QButtonGroup*>(Lien.Controle.data());
        const int id = int(Lien.Valeurs.indexOf(texte));
        if (QAbstractButton* b = g->button(id)) {
            b->setChecked(true);
        } else if (QAbstractButton* coche = g->checkedButton()) {
            // No button for the value: none checked.
            const bool exclusif = g->exclusive();
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for the time of the change.
            g->setExclusive(false);
            coche->setChecked(false);
            g->setExclusive(exclusif);
        }
        break;
    }
    }
}

void TLiaisonChamps::ecrire(const QObject* Controle, const QString& Texte) {
    ecrireValeur(Controle, QVariant(Texte));
}

void TLiaisonChamps::ecrireBooleen(const QObject* Controle, bool Valeur) {
    ecrireValeur(Controle, QVariant(Valeur));
}

void TLiaisonChamps::ecrireValeur(const QObject* Controle, const QVariant& Valeur) {
    if (affichage_ > 0)
        return;
    const TLien* l = lien(Controle);
    TField* f = l ? champ(l->Champ) : nullptr;
    const bool booleen = Valeur.typeId() == QMetaType::Bool;
    // Dereferences f, so it may only run after the null test below. A null Boolean field equals
    // neither true nor false, so an explicit false is still written.
    const auto egal = [&] {
        return booleen ? !f->IsNull() && f->AsBoolean() == Valeur.toBool()
                       : f->AsString() == Valeur.toString();
    };
    if (!f || egal())
        return;
    {
        // Set before the switch to edit mode, so that a refresh caused by that step or by the
        // assignment does not reset the control under the user's caret.
        source_ = Controle;
        const auto fin = qScopeGuard([this] { source_ = nullptr; });
        ModeEdition(*dataSet_);
        if (booleen)
            f->SetAsBoolean(Valeur.toBool());
        else
            f->SetAsString(Valeur.toString());
        // Still runs with source_ set: if the handler changes this same field, the refresh skips
        // this control, and the comparison after the block brings it up to date.
        if (ApresEcriture)
            ApresEcriture(f);
    }
    // The handler may have put another value back.
    if (!egal())
        afficherLien(*l);
}

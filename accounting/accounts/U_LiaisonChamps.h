// A small field binder: plain Qt controls shown and edited over fields of a dataset's current
// record, in place of data-aware controls. A control shows its field each time the record moves
// or changes (Afficher); a change the user makes puts the dataset in edit mode and writes the field,
// then ApresEcriture runs. Values shown by the binder itself never write back.
//
// Controls: line edits and memos (the field's text), check boxes (a Boolean field, or a text field
// with its "checked" and "unchecked" values), combo boxes (the item's value from a list, or the
// text of an editable combo without list) and button groups (the value of the button's id). A
// field the dataset does not have leaves its control alone.
#pragma once
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TLiaisonChamps : public QObject {
    Q_OBJECT
public:
    explicit TLiaisonChamps(QObject* Parent = nullptr);

    TMemDataSet* DataSet() const { return dataSet_; }
    // Follows that dataset's record (null: none).
    void SetDataSet(TMemDataSet* DataSet);

    void Lier(QLineEdit* Edit, const QString& Champ);
    void Lier(QPlainTextEdit* Memo, const QString& Champ);
    // Without values the field is a Boolean one.
    void Lier(QCheckBox* Case, const QString& Champ, const QString& ValeurCochee = QString(),
              const QString& ValeurDecochee = QString());
    // Item i stands for Valeurs[i]; an editable combo without values edits the field's text.
    void Lier(QComboBox* Combo, const QString& Champ, const QStringList& Valeurs = QStringList());
    // The button of id i stands for Valeurs[i].
    void Lier(QButtonGroup* Groupe, const QString& Champ, const QStringList& Valeurs);

    // Every control shows its field (nothing written back).
    void Afficher();
    // True while Afficher sets the controls.
    bool AffichageEnCours() const { return affichage_ > 0; }
    // The field a control is bound to (null when unbound or absent from the dataset).
    TField* Champ(const QObject* Controle) const;

    // Runs after a control wrote its field.
    std::function<void(TField* Champ)> ApresEcriture;

private:
    enum class TGenre { Edit, Memo, Case, Combo, Groupe };
    struct TLien {
        TGenre Genre;
        QPointer<QObject> Controle;
        QString Champ;
        QStringList Valeurs;
    };
    void ajouter(TLien Lien);
    void afficherLien(const TLien& Lien);
    void ecrire(const QObject* Controle, const QString& Texte);
    void ecrireBooleen(const QObject* Controle, bool Valeur);
    void ecrireValeur(const QObject* Controle, const QVariant& Valeur);
    TField* champ(const QString& Nom) const;
    const TLien* lien(const QObject* Controle) const;

    QPointer<TMemDataSet> dataSet_;
    QMetaObject::Connection connexion_;
    std::vector<TLien> liens_;
    const QObject* source_ = nullptr; // the control writing, left alone by the refresh it causes
    int affichage_ = 0;
};

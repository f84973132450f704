// The statement models of a dossier keep the ordered pages they print as rows of INFOS_MODELE
// whose IM_INFO begins with "SELECTION=": ten fields separated by ";", the page code after
// "SELECTION=", its label, "-1", "-1", the page's order in the model, then "", "Vrai", "", "",
// "Vrai". The steps that follow the tax years rename, append, refresh, rebuild or delete pages
// through TSelectionsModeles, on the step's own connection to the dossier base; page labels come
// from ETAT of the plaquette reference base (DB_C_PLAQCD).
#pragma once
#include "data/U_NomsBases.h"

#include <QtCore/QList>
#include <QtCore/QString>

// ---- The selection text
// "SELECTION=" + code + ";" + label + ";-1;-1;" + order + ";;Vrai;;;Vrai" (the label as given).
QString TexteSelection(const QString& code, const QString& libelle, int ordre);
// The page code of a selection text: what stands between the first "=" and the next ";".
QString CodeSelection(const QString& info);
// The order field (the fifth) of a selection text, "0" when it is empty.
QString OrdreSelection(const QString& info);
// An order as a whole number; EConvertError when it is not one (an empty text is not).
int OrdreEntier(const QString& ordre);

// The building blocks, all run on the logical base given (the step's "DB_MAJ_D_COMPTA"); the
// labels are read on the plaquette reference open under the second name.
class TSelectionsModeles {
public:
    explicit TSelectionsModeles(QString base, QString reference = kCPlaqCD)
        : base_(std::move(base)), reference_(std::move(reference)) {}

    // ETA_LIB of the page in ETAT of the plaquette reference; "?" when no row holds that code.
    QString Libelle(const QString& code) const;
    // The order of the model's selection row of the highest IM_CODE (the page added last): "0"
    // when the model has none, else that row's order field as stored (empty stays empty).
    QString DernierOrdre(int modele) const;
    // The models holding a selection row whose text begins with "SELECTION=" + debut (longer
    // codes included).
    QList<int> ModelesAvec(const QString& debut) const;

    // A new page at an order of the model.
    void Inserer(int modele, const QString& code, int ordre) const;
    // A page appended after the model's last order.
    void AjouterEnFin(int modele, const QString& code) const;
    // Every row of exactly that code rewritten with its current label and its own order.
    void Rafraichir(const QString& code) const;
    // Page `nouveau` appended to every model holding `present` (longer codes included).
    void Ajouter(const QString& present, const QString& nouveau) const;
    // In every model holding `ancien` (longer codes included), its first such row becomes
    // `nouveau` at the same order; then, when `ajoute` is given, that page is appended to the model.
    void Renommer(const QString& ancien, const QString& nouveau, const QString& ajoute = QString()) const;
    // The rows whose text matches the Jet LIKE pattern ("*" any text, "?" one character).
    void Supprimer(const QString& motif) const;
    // Every row of the selection rewritten with its own code, that code's label and its order.
    void Reecrire(const QString& selection) const;

private:
    void reecrireLigne(qint64 imCode, const QString& code, const QString& ordre) const;
    QString base_;
    QString reference_;
};

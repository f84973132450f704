// The purchase accounts assigned to a stock account (COMPTE_STOCK of the dossier base):
// TFormAffectationCompteStock lists every purchase account (60..., not 603...) with a tick for
// those assigned to the stock account and the stock accounts each is already assigned to; the user
// ticks, unticks and filters, and "&Ok" writes the additions and the removals.
#pragma once
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QStringList>
#include <QtGui/QPixmap>

class QCheckBox;
class QGroupBox;
class TAttente;
class TChoixEnreg;
class TEditRacine;
class TModeleDataSet;
class TXPBitBtn;

// The display filter of the list: which accounts the two boxes show, limited to the accounts
// beginning with Racine (trimmed; none when empty). Texts are quoted for the filter. Empty: no
// filter.
QString FiltreAffectationComptes(bool AfficherCoches, bool AfficherAffectes, const QString& CompteStock,
                                 const QString& Racine);

// The DELETE statements that remove Comptes from the stock account: one once the 150th account is
// gathered, and one after the last, each naming every account gathered so far.
QStringList InstructionsRetraitComptesStock(const QString& CompteStock, const QStringList& Comptes);

class TFormAffectationCompteStock : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormAffectationCompteStock(QWidget* Owner = nullptr);
    ~TFormAffectationCompteStock() override;

    // Loads the accounts of the stock account and shows the dialog; warns and shows nothing when
    // there is no purchase account.
    void AfficherFeuille(const QString& CptCode);
    // AfficherFeuille without the modal show: false after the warning when the list is empty.
    bool ChargerFeuille(const QString& CptCode);
    // The display filter of the boxes and the root, applied to the list.
    void AppliquerFiltre();
    // Ticks or unticks the selected rows (the current one when none is selected).
    void Cocher();
    void Chercher();
    // Writes the differences, then closes the dialog with OK.
    void Valider();

    QString CompteStock;

    QGroupBox* GroupBoxComptes;
    TDBGrid* DBGridAffectCptStock;
    TModeleDataSet* DataSourceAffectCompte;
    QCheckBox* CheckBoxVisible;
    QCheckBox* CheckBoxCptAffect;
    TEditRacine* EditRacineFiltre;
    TXPBitBtn* BitBtnChercher;
    TXPBitBtn* BitBtnOk;
    TXPBitBtn* BitBtnAnnuler;
    TChoixEnreg* ChoixEnregCompte;
    TAttente* AttenteChargementKbmMemTable;
    TAttente* AttenteValidationAffect;
    // The tick drawn in the first column of a ticked row.
    QList<QPixmap> ImageList;
    TMemDataSet* kbmMemTableCOMPTE_STOCK;
    TMemDataSet* kbmMemTableAffectCompte;

protected:
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Charger();
    void Enregistrer();
};

// The contribution relief annualised from 2012: the upgrade step that shows, once per payroll
// dossier base of a vintage after 2011, the window of the employees whose activity starts or ends
// in the first weeks of 2012 (F_MajVaresk2011), and the two pieces it runs on the base: the list
// of those employees and the reset of every establishment's progress for a new calculation.
#pragma once
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TMajVaresk2011 : public TExecuter {
public:
    void Executer() override;
};

// The employees' lines of a payroll dossier base open under a logical name.
class TListeVaresk2011 {
public:
    // CodeDossier: shown for the establishment "#DOS".
    TListeVaresk2011(const QString& Base, const QString& CodeDossier);

    // January and February 2012, or December 2011 and January 2012 with a one-month shift; both
    // ends included.
    static void Periode(bool Decalage, QDate& Debut, QDate& Fin);
    // Whether the base pays with a one-month shift (PAR_PAIE_DECAL of its parameter table).
    bool Decalage() const;
    // One line per activity starting or ending in the period, in the query's order, or the single
    // line saying there is none.
    QStringList Lignes() const;

private:
    QString base_, codeDossier_;
};

// Marks every establishment of the base for a new calculation: its progress text becomes "XX"
// followed by its characters 3 to 12. A failing statement stops there; those done stay done.
class TRecalculVaresk2011 {
public:
    static QString Avancement(const QString& Avancement);
    static void Executer(const QString& Base);
};

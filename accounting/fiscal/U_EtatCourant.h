// The statement the host application is preparing, as the ledger fillers and the CICE checks read
// it: its vintage and the end of its period. The host (or a test) sets it before it runs such a
// filler; this library only reads it.
#pragma once
#include <memory>

class TEtatCourant {
public:
    virtual ~TEtatCourant() = default;
    virtual int Millesime() const = 0;
    // Day number of the period's end; 0 when the statement covers the whole exercise.
    virtual double DateFin() const = 0;
};

// A context of fixed values.
class TEtatCourantFixe : public TEtatCourant {
public:
    TEtatCourantFixe(int millesime, double dateFin) : millesime_(millesime), dateFin_(dateFin) {}
    int Millesime() const override { return millesime_; }
    double DateFin() const override { return dateFin_; }

private:
    int millesime_;
    double dateFin_;
};

// Sets (or, with null, clears) the process's statement context.
void DefinirEtatCourant(std::shared_ptr<const TEtatCourant> Etat);
// The context set by the host; EGestion when none is set.
const TEtatCourant& EtatCourant();

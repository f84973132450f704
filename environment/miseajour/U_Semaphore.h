// Named locks shared by the workstations of a dossier: a row (SE_CODE, SE_VAL) of the table
// SEMAPHORE of the dossier's accounting base exists while somebody holds the lock, SE_VAL telling
// who. The base's key on SE_CODE makes a second taking of the same name fail.
#pragma once
#include <QtCore/QString>

class TSemaphore {
public:
    // The process's one instance, made on first use; it lives until the process ends.
    static TSemaphore& Create();
    TSemaphore(const TSemaphore&) = delete;
    TSemaphore& operator=(const TSemaphore&) = delete;

    // Up to Occurences attempts to insert the row, Delai milliseconds apart; true once taken.
    // A negative Delai raises ERangeError.
    bool ActiverSemaphore(const QString& Nom, const QString& Valeur, int Occurences, int Delai);
    // Releases the lock held with that value (another holder's row stays).
    void DesactiverSemaphore(const QString& Nom, const QString& Valeur);
    // Gives the lock a new holder.
    void ModifierSemaphore(const QString& Nom, const QString& Valeur);
    // The holder; empty when the lock is free.
    QString ValeurSemaphore(const QString& Nom);
    // After a crash: releases the locks the logged-in collaborator took from this workstation
    // on the current dossier (the same collaborator's locks taken elsewhere stay).
    void SupprimerSemaphoreCollaborateur();

private:
    TSemaphore() = default;
};

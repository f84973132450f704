/*
 * Decides whether an exception still needs a log line: its type is tested first, then the hook,
 * and JournaliserErreur writes only what neither claims.
 */
#include "foundation/noyau/U_ErreurJournalisee.h"

#include "foundation/noyau/U_JournalErreurs.h"

std::function<bool(const std::exception&)>& CrochetErreurJournalisee() {
    static std::function<bool(const std::exception&)> crochet;
    return crochet;
}

bool ErreurJournalisee(const std::exception& e) {
    if (dynamic_cast<const EErreurJournalisee*>(&e))
        return true;
    const auto& crochet = CrochetErreurJournalisee();
    // Calling an empty std::function would throw, so without a hook the answer is false.
    return crochet && crochet(e);
}

void JournaliserErreur(const std::exception& e) {
    if (!EstAbandonSilencieux(e) && !ErreurJournalisee(e))
        EcrireLigneErreur(TexteException(e));
}

void MessageFinProgramme(const QString& Texte, TMsgDlgType Type) {
    EcrireLigneErreur(Texte);
    _MessageDlg(Texte, Type, mbOK, 0);
}

// The local copies of web entries that the integration of the data entered on the web makes
// (U_IntegrationEcrWeb): each is marked behind with the copy, in the same local transaction
// (TGenreRetardWeb::Reprise), until the web entry carries its code. The integration's road sends
// that link under the writers' lock only while the copy is still here with the mark it wrote; a
// copy whose mark stays is settled from the web copy: it stands when the web entry carries its
// code, else it is taken back, its balance amounts with it, and the web entry, still listed there,
// is copied once by a later run.
#pragma once
#include <QtCore/QList>

struct TRetardWeb;

// Whether this process is integrating the local copy EcrCode of a web entry (from its local write
// to the end of its web part): the catch-up leaves that copy to its road.
bool CopieEcritureWebEnCours(int EcrCode);
// A copy under way (CopieEcritureWebEnCours) from Definir to the end of its life.
class TCopieEcritureWebEnCours {
public:
    TCopieEcritureWebEnCours() = default;
    ~TCopieEcritureWebEnCours();
    TCopieEcritureWebEnCours(const TCopieEcritureWebEnCours&) = delete;
    TCopieEcritureWebEnCours& operator=(const TCopieEcritureWebEnCours&) = delete;
    void Definir(int EcrCode);

private:
    int code_ = 0;
};

// The web entries (their web ECR_CODE) whose local copy stands in the dossier base, marked, while
// the web entry may not carry its code yet: their lines count in the dossier's totals, so a web
// balance row set from those totals leaves them out of the web's own (TCrochetsCopieWeb::
// EcrituresWebCopiees). Read only, from any thread.
QList<int> EcrituresWebCopiees();
// Takes back, in one transaction, the local copy EcrCode of a web entry (its analytic rows, due
// dates, lines and header) and the amounts its lines brought the balance; raises on a failure.
// Run again, it changes nothing.
void RetirerCopieEcritureWeb(int EcrCode);
// Settles the local copy of a web entry that Retard keeps behind (its mark, as read) from what the
// web copy says, under the web copy's writers' lock: the web entry carries the copy's code, the copy
// stands; else it is taken back (RetirerCopieEcritureWeb). The mark then goes unless it was written
// again since (false). Debout, when given, tells whether the copy stands.
// Raises when the web copy does not answer or another workstation writes it (EBaseWebOccupee): the
// mark stays.
bool TrancherCopieEcritureWeb(const TRetardWeb& Retard, bool* Debout = nullptr);
// A road's local copy of a web entry, as the road's send is about to link the web entry to it
// (under the writers' lock): the copy must still be here with the mark the road wrote, else another
// workstation's catch-up took it back meanwhile and nothing of the road may go (the web entry would
// point at a local entry that is no more; left unlinked, it is copied by a later run): EGestion.
void VerifierCopieEcritureWeb(const TRetardWeb& Retard);

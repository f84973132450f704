// Contribution funds and grids: how the maker's fund data travel from the reference commons
// "DB_C_PAIECD" to the firm's commons "DB_C_PAIE" and on into a dossier, and the two update files
// of funds (".cai") and grids (".gri").
//
// Reference codes begin with "#"; the others belong to the firm. Every reference row carries the
// fund version that last changed it; in the firm's commons a row at version 0 was created or
// changed by the firm and is never overwritten by the reference.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

// Brings the firm's fund types, fund lines, declaration labels and fund variables to the reference
// fund version, keeping the firm's own rows, and removes the copies of withdrawn reference rows.
// Nothing when the firm's commons are already at that version. Run while the payroll commons open.
void SynchroniserCaisses();
// VER_CAI_NUM of the reference commons (0 when the table is empty).
int VersionCaisseReference();
// Copies the commons' statement BdxCode onto the open dossier's statement of that code (a
// statement the dossier or the commons lack is not created). From the vintage 2015 the reference
// fund "#URS_ALSMO" becomes "URSSAF" in the dossier.
void CopierBordereauDossier(const QString& BdxCode);
// Gives each establishment that has lines of a reference fund the fund's lines newer than the
// dossier's PAR_VERSION_CAISSE, unless another fund of that establishment already holds the
// rubrique; each addition is written to the error log.
void AjouterNouvellesLignesCaisse();
// Applies a fund file to the fund tables of the logical base Base. False, with
// "Le fichier … est introuvable !" in Compte, when the file does not exist.
bool ImporterCaisses(const QString& Fichier, QStringList& Compte, const QString& Base);
// Applies a grid file to the reference commons when EstParametrageReference, else to the firm's
// (reference codes lose their "#" there). An existing grid is replaced (after a question when
// Confirmer); a grid head whose output columns cannot be told is refused with its lines. False,
// with "Le fichier … est introuvable !" in Compte, when the file does not exist.
bool ImporterGrilles(const QString& Fichier, QStringList& Compte, bool Confirmer);
// True in the payroll reference editor "JoxParamPaie" run without "/HISTO": it edits the reference
// commons themselves. The second form takes the executable's name.
bool EstParametrageReference();
bool EstParametrageReference(const QString& Executable);

// The dossier's analytic settings and its analytic sections.
//
// A dossier splits the amounts of its entry lines across sections of up to three levels
// (PAR_NIV_ANA, 0 = no analytics). Sections are hierarchical (a level-2 section lives under a
// level-1 one, a level-3 under a level-2) or independent per level (PAR_ANA_NON_HIERARCHIQUE):
// the key of a section in SECTION_ANA (SEC_N1, SEC_N2, SEC_N3) follows the mode, see
// CleSectionAna. The routines without a base argument work on the accounting data module's open
// tables (current dossier).
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

int NombreNiveauxAnalytiques();
// PAR_NIV_ANA of a logical base: the data module's for "DB_D_COMPTA", else read from the base's
// parameter table (its errors propagate; a table without row gives 0).
int NombreNiveauxAnalytiquesBase(const QString& Base);
bool AnalytiqueActive();
// False without analytics or for an empty account; else by the first character: 1 to 5, 8, C
// and F follow PAR_ANA12345, 6 PAR_ANA6, 7 PAR_ANA7; any other never.
bool CompteAnalytiquePossible(const QString& Compte);
// CompteAnalytiquePossible and the account is kept in analytics (CPT_ANA = "O").
bool CompteAnalytiqueActif(const QString& Compte);
// Label of level N (1 to 3): the data module's for an empty base or "DB_D_COMPTA", else read
// from that base's parameter table.
QString LibelleNiveauAnalytique(int N, const QString& Base = QString());
// Not PAR_ANA_NON_HIERARCHIQUE, read like the level label.
bool AnalytiqueHierarchique(const QString& Base = QString());

// Key of the section of level Niveau (1 to 3) of a breakdown: hierarchical, the codes down to
// that level; independent levels, that level's code alone.
struct TCleSectionAna {
    QString N1, N2, N3;
};
TCleSectionAna CleSectionAna(int Niveau, const QString& N1, const QString& N2, const QString& N3,
                             bool Hierarchique);

// Text naming a section for display, from SECTION_ANA of Base or, for an empty base, of the data
// module ("Aucun libellé" for what is missing).
QString LibelleSectionAna(const QString& N1, const QString& N2, const QString& N3,
                          const QString& Base = QString(), bool AvecCodes = true);
// True when every level of the breakdown, up to PAR_NIV_ANA, exists; a missing section is
// proposed to the user and created with the label typed (also on the web copy when writes are
// replicated there). Cancel, or no analytics, gives false.
bool VerifierSectionsAna(const QString& N1, const QString& N2, const QString& N3);
// Creates the missing sections of a breakdown without asking: the deepest level takes Lib, the
// levels above it a label of their own; an existing deepest section without label takes Lib.
void CreerSectionAnaAuto(const QString& Lib, const QString& N1, const QString& N2, const QString& N3);
// The analytic rows of line LeCode of the dossier copied to its line on the web base (found by
// LE_CODE_MDB; nothing when it is not there or writes are not replicated): the web line's rows
// are replaced in one transactional block (RequetesAnalytiqueWeb of the web copy's writer).
void RecopierAnalytiqueWeb(int LeCode);

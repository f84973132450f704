// The 2036 and 2069 values of EXTRA_COMPTABLE carried into their later layouts: the 2036 of 2010
// into its two detail files (partners, expenses per partner), the 2036 of 2012 into the numbered
// copy "36°01", the 2069 tax-credit lines of 2016 into the two numbered lists "RCI_OBL_" and
// "RCI_DIS_". Each step runs only while its new layout is absent.
#pragma once
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

// The values of month 0 of EXTRA_COMPTABLE by upper-cased code: the text value (EC_LIB) and the
// amount in the detail files' form (decimal comma); a code without row has neither.
struct TValeurs2036 {
    QHash<QString, QString> Libelles, Montants;
};

// The lines of the two 2036 detail files of 2010, the header first; empty when the file is not
// to be written (nothing on the first line of copy 001).
QStringList LignesDetail20362(const TValeurs2036& valeurs);
QStringList LignesDetail20363(const TValeurs2036& valeurs);

// The two files written in the dossier's folder where absent; when that folder is not one a
// setting names (U_EtapeMiseAJour.h), nothing is written and one line is logged.
class TMaj2036DET : public TExecuter {
public:
    void Executer() override;
};

class TMajRecup2036_2012 : public TExecuter {
public:
    void Executer() override;
};

class TMajRecup2069RCI_2016 : public TExecuter {
public:
    void Executer() override;
};

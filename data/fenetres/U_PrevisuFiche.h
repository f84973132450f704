// What a database window needs of the report preview window of the editions: the handlers the
// preview calls (GED filing, mail, before a report of a list is prepared or printed) and the hook
// through which a database window opens the preview of its report. The editions library owns the
// preview window and installs the hook at start-up.
#pragma once
#include "foundation/texte/U_UtilsDiversTexte.h"
#include <QtCore/QString>
#include <functional>

class QWidget;
class QuickRep;
class TFicheBDD;
class TFormPrevisuGen;

// GED filing of the generated PDF: the preview, the file, the user's choices and whether the file
// was sealed.
using TSurGEDClickEvnt =
    std::function<void(TFormPrevisuGen* Sender, const QString& Fichier,
                       TEnsembleChoixUtilImpression ChoixUtilImpression, bool FichierCertifie)>;
// Mailing of the generated PDF: the preview, the recipient address and the file.
using TSurMailClickEvnt =
    std::function<void(TFormPrevisuGen* Sender, const QString& EMail, const QString& Fichier)>;
// Before report Numero (from 0) of a list is prepared or printed.
using TSurAvantImprimerEtat = std::function<void(int Numero, QuickRep* Rapport)>;
// The database window's own preview handler, given the preview window before it is shown.
using TSurPrevisualiser = std::function<void(TFicheBDD* Sender, TFormPrevisuGen* Previsu)>;

// Opens the preview of the window's report (non-modally) and gives the preview window; null when
// no preview is installed.
using TFabriquePrevisuFiche = std::function<TFormPrevisuGen*(TFicheBDD& Fiche)>;
// Installs the hook (empty: none); returns the previous one.
TFabriquePrevisuFiche DefinirFabriquePrevisuFiche(TFabriquePrevisuFiche Fabrique);
const TFabriquePrevisuFiche& FabriquePrevisuFiche();

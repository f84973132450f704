// Building blocks of the editions' reports made in code: the A4 report every edition starts
// from, its Arial fonts, named labels and shapes placed on a band, and the date, time and page
// number at the right of a footer.
#pragma once
#include "platform/rendu/Rapport.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <memory>

// Arial at a size in points.
QFont PoliceEdition(int Taille, bool Gras = false);
// A4 portrait, 10 mm margins, first-page header, last-page footer, printed even when empty, Arial 8.
std::unique_ptr<::QuickRep> NouveauRapportEdition();
// A label of fixed width (no auto size) on the band.
TQRLabel* AjouterLibelleEdition(TQRCustomBand& Bande, const QString& Nom, const QString& Texte, int Gauche,
                                int Haut, int Largeur, const QFont& Police,
                                Qt::Alignment Alignement = Qt::AlignLeft);
TQRShape* AjouterFormeEdition(TQRCustomBand& Bande, const QString& Nom, TQRShapeType Type, int Gauche,
                              int Haut, int Largeur, int Hauteur);
// "QRSysDataDate", "QRSysDataHeure" ("- " time) and "QRSysDataPage" ("Page - " number), right
// aligned at the right of a band Largeur wide.
void AjouterDonneesSystemeEdition(TQRCustomBand& Bande, int Largeur, int Haut,
                                  const QColor& Couleur = Qt::black);

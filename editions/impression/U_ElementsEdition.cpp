/*
 * Creates the blank report and the controls that editions place on their bands. The band creates
 * each control from its name and keeps it, so the returned pointers serve to adjust the control
 * further. The footer function uses the shared font helper and names its controls so that
 * TFicheBDDEdition can find them later.
 */
#include "editions/impression/U_ElementsEdition.h"

QFont PoliceEdition(int Taille, bool Gras) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(Taille);
    f.setBold(Gras);
    return f;
}

std::unique_ptr<::QuickRep> NouveauRapportEdition() {
    auto r = std::make_unique<::QuickRep>(QStringLiteral("QuickRep"));
    // Paper size and margins come from the defaults of TQRPage, so changing those defaults changes
    // the reports made here.
    r->Page = TQRPage{};
    r->Options.FirstPageHeader = true;
    r->Options.LastPageFooter = true;
    r->PrintIfEmpty = true;
    r->Font = PoliceEdition(8);
    return r;
}

TQRLabel* AjouterLibelleEdition(TQRCustomBand& Bande, const QString& Nom, const QString& Texte, int Gauche,
                                int Haut, int Largeur, const QFont& Police, Qt::Alignment Alignement) {
    auto* l = Bande.Ajouter<TQRLabel>(Nom);
    l->SetCaption(Texte);
    l->Left = Gauche;
    l->Top = Haut;
    l->Width = Largeur;
    l->Font = Police;
    // With auto size on, the label could follow its text and the alignment would have no fixed
    // width to act in.
    l->AutoSize = false;
    l->SetAlignment(Alignement);
    return l;
}

TQRShape* AjouterFormeEdition(TQRCustomBand& Bande, const QString& Nom, TQRShapeType Type, int Gauche,
                              int Haut, int Largeur, int Hauteur) {
    auto* s = Bande.Ajouter<TQRShape>(Nom);
    s->Shape = Type;
    s->Left = Gauche;
    s->Top = Haut;
    s->Width = Largeur;
    s->Height = Hauteur;
    return s;
}

void AjouterDonneesSystemeEdition(TQRCustomBand& Bande, int Largeur, int Haut, const QColor& Couleur) {
    const struct {
        const char* nom;
        TQRSysDataType donnee;
        const char* texte;
        // Pixels left free between the control's right edge and the right edge of the band.
        int droite;
    } elements[] = {{"QRSysDataDate", qrsDate, "", 170},
                    {"QRSysDataHeure", qrsTime, "- ", 90},
                    {"QRSysDataPage", qrsPageNumber, "Page - ", 0}};
    for (const auto& e : elements) {
        // TFicheBDDEdition::gererDates recognises the date and time by these names; renamed
        // controls would escape the setting that hides them.
        auto* s = Bande.Ajouter<TQRSysData>(QLatin1String(e.nom));
        s->Data = e.donnee;
        s->Text = QLatin1String(e.texte);
        s->Width = 75;
        // With Largeur 718 the date starts at 718 - 170 - 75 = 473, the time at 553 and the page
        // number at 643, which ends flush with the band.
        s->Left = Largeur - e.droite - s->Width;
        s->Top = Haut;
        s->Font = PoliceEdition(8);
        s->Color = Couleur;
        s->SetAlignment(Qt::AlignRight);
    }
}

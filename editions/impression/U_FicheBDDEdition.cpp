/*
 * Fits an edition's report to the current firm and dossier, then serves its preview, filing and
 * mailing. The constructor installs the window's handlers, while TerminerCreation needs the
 * finished report because it finds controls by class, name prefix and position. Amounts are fitted
 * during printing: a band's handler puts back the sizes recorded in TabComposantsMilliard, and the
 * handlers of its labels shrink what does not fit and record it there. PrevisualiserEdition gives
 * the reports their document name, which ClasserDansGED later reads back as the title to file.
 */
#include "editions/impression/U_FicheBDDEdition.h"

#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/F_PrevisuGen.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "ged/U_ClientMessagerie.h"
#include "ged/U_UtilsGed.h"
#include "platform/Exception.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/Rapport.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <algorithm>

namespace {

// Header components are on the bands at the top of the design.
constexpr int HautMaxBandeEntete = 50;
// Limits both the Top of a header frame and the Left that marks the firm's frame.
constexpr int HautMaxCadre = 5;
constexpr int HauteurCadre = 33;
// Also the position before which the dossier frame has to be moved to the right.
constexpr int LargeurMinCadreCabinet = 300;
constexpr int TaillePoliceMin = 6;

// Testing the prefix lets a name with a suffix match too, such as "QRLabelNomCabinet2".
bool commencePar(const TQRPrintable& c, const char* prefixe) {
    return c.Name.startsWith(QLatin1String(prefixe), Qt::CaseInsensitive);
}

// The amount handler casts its sender to TQRCustomLabel without a check and relies on this filter,
// so a class added here must derive from TQRCustomLabel.
bool estLibelleMontant(const TQRPrintable* c) {
    return dynamic_cast<const TQRLabel*>(c) || dynamic_cast<const TQRExpr*>(c);
}

// Height of a text wrapped at Largeur pixels.
int hauteurTexte(const QFont& Police, const QString& Texte, int Largeur) {
    return int(LignesTexteRapport(Police, Texte, Largeur, true).size()) * MesureTexte().HauteurTexte(Police);
}

// The client company itself works in the client access (not a collaborator of the firm).
bool accesClientSansAccesCabinet() {
    // The first test keeps the access flag from being read when the data module does not exist.
    return DataModuleBDDCommunCree() && DataModuleBDDCommun().AccesClientComptaDastelWeb();
}

// Gives null when the parent has no child of that class and name; ActiverBoutonsGed accepts null
// controls.
template <class T> T* enfant(QWidget* Parent, const char* Nom) {
    return Parent->findChild<T*>(QLatin1String(Nom));
}

} // namespace

TFicheBDDEdition::TFicheBDDEdition(QWidget* Owner)
    : TFicheBDD(Owner), FMasqueDocument(std::make_unique<TMasqueDocument>()) {
    SurPrevisualiser = [this](TFicheBDD*, TFormPrevisuGen* Previsu) { PrevisualiserEdition(Previsu); };
    // Without a GED program SurGEDClick stays empty, and PrevisualiserEdition tests it before
    // adapting the GED controls.
    if (U_UtilsGed::ObtenirProgrammeGed(false) != 0)
        SurGEDClick = [this](TFormPrevisuGen* Sender, const QString& Fichier,
                             TEnsembleChoixUtilImpression Choix, bool FichierCertifie) {
            ClasserDansGED(Sender, Fichier, Choix, FichierCertifie);
        };
    SurMailClick = [this](TFormPrevisuGen* Sender, const QString& EMail, const QString& Fichier) {
        EnvoyerParMail(Sender, EMail, Fichier);
    };
}

TFicheBDDEdition::~TFicheBDDEdition() = default;

void TFicheBDDEdition::TerminerCreation() {
    // MettreEnPageEntete also installs the amount handlers, so turning EnteteAuto off leaves them
    // out along with the layout. EnteteAuto must therefore be set before this call.
    if (FEnteteAuto)
        MettreEnPageEntete();
    gererDates();
}

// ---- Header layout

void TFicheBDDEdition::placerLibelle(TQRCustomLabel* Label, TQRShape* Cadre, const QString& Texte) {
    if (!Label)
        return;
    Label->AutoSize = false;
    Label->AutoStretch = true;
    Label->WordWrap = true;
    // Just a TQRLabel has a caption to set; another kind of label keeps its own content, although
    // Texte is still what gets measured below.
    if (auto* l = dynamic_cast<TQRLabel*>(Label))
        l->SetCaption(Texte);
    if (!Cadre)
        return;
    const int largeur = Cadre->Width - 5;
    if (MesureTexte().LargeurTexte(Label->Font, Texte) > Cadre->Width) {
        const int hauteur = hauteurTexte(Label->Font, Texte, largeur);
        if (hauteur > Cadre->Height) {
            Label->Top = 1;
            Cadre->Height = hauteur;
        }
    }
    Label->Left = Cadre->Left + 5;
    Label->Width = largeur;
    Label->BringToFront();
}

void TFicheBDDEdition::MettreEnPageEntete() {
    if (!QuickRep)
        return;
    // Comes before the header work but does not touch it: the amount handlers go to the bands
    // below HautMaxBandeEntete, the layout to those at or above it.
    installerGestionMontants();
    TQRCustomLabel *libelleCabinet = nullptr, *libelleDossier = nullptr, *libelleEntete = nullptr;
    TQRPrintable* sysData = nullptr;
    TQRShape *cadreCabinet = nullptr, *cadreDossier = nullptr, *cadreDroit = nullptr;
    for (const auto& bande : QuickRep->Bandes()) {
        if (bande->Top > HautMaxBandeEntete)
            continue;
        for (const auto& c : bande->Controles()) {
            if (auto* label = dynamic_cast<TQRLabel*>(c.get())) {
                // Labels are told apart by name, and what remains is taken as the heading unless
                // its caption reads "Page" with spaces and case ignored. When several controls
                // match one role, the last one found is kept.
                if (commencePar(*label, "QRLabelNomCabinet"))
                    libelleCabinet = label;
                else if (commencePar(*label, "QRLabelNomDossier"))
                    libelleDossier = label;
                else if (QString(label->Caption()).remove(u' ').toUpper() != u"PAGE")
                    libelleEntete = label;
            } else if (dynamic_cast<TQRSysData*>(c.get())) {
                sysData = c.get();
            } else if (auto* forme = dynamic_cast<TQRShape*>(c.get()); forme && forme->Top <= HautMaxCadre) {
                // Frames have no telling name, so their left edge decides: 0 is the firm's frame,
                // 310 the dossier's and 620 the one on the right.
                if (forme->Left <= HautMaxCadre)
                    cadreCabinet = forme;
                else if (forme->Left < 600)
                    cadreDossier = forme;
                else
                    cadreDroit = forme;
            }
        }
    }
    if (cadreCabinet) {
        // Frames come to the front before the labels they hold; in the reverse order a frame could
        // cover its text.
        cadreCabinet->BringToFront();
        cadreCabinet->Top = 0;
        cadreCabinet->Height = HauteurCadre;
        cadreCabinet->Width = std::max(cadreCabinet->Width, LargeurMinCadreCabinet);
    }
    placerLibelle(libelleCabinet, cadreCabinet, RaisonSocialeCabinetCourant());
    // placerLibelle puts the label 5 pixels inside the frame, so at 8 for a frame at 3; the firm's
    // name is brought back to 5 whatever the frame's position.
    if (libelleCabinet && cadreCabinet)
        libelleCabinet->Left = 5;
    if (cadreDroit) {
        cadreDroit->Top = 0;
        cadreDroit->Height = HauteurCadre;
        // The firm's frame may just have grown to hold a wrapped name, so its height is read after
        // placerLibelle.
        if (cadreCabinet)
            cadreDroit->Height = std::max(cadreDroit->Height, cadreCabinet->Height);
        cadreDroit->BringToFront();
    }
    if (libelleEntete) {
        libelleEntete->AutoSize = false;
        libelleEntete->AutoStretch = true;
        libelleEntete->BringToFront();
    }
    if (sysData)
        sysData->BringToFront();
    if (cadreDossier) {
        cadreDossier->Top = 0;
        cadreDossier->Height = HauteurCadre;
        // The firm's frame is at least 300 wide and would overlap a dossier frame starting before
        // that. One designed at 250 moves to 305, and with the right frame at 620 its width
        // becomes 620 - 305 - 5 = 310, ending 5 pixels short of it. This must precede
        // placerLibelle, which wraps the name at the final width.
        if (cadreDossier->Left < LargeurMinCadreCabinet) {
            cadreDossier->Left = LargeurMinCadreCabinet + 5;
            if (cadreDroit)
                cadreDossier->Width = cadreDroit->Left - cadreDossier->Left - 5;
        }
    }
    placerLibelle(libelleDossier, cadreDossier, NomDossierCourant());
    // The dossier's name may have raised its frame in turn. The dossier frame takes at least the
    // firm's height first, then the right frame takes at least the dossier's, so growth is passed
    // on from left to right.
    if (cadreDossier) {
        if (cadreCabinet)
            cadreDossier->Height = std::max(cadreDossier->Height, cadreCabinet->Height);
        if (cadreDroit)
            cadreDroit->Height = std::max(cadreDroit->Height, cadreDossier->Height);
    }
}

void TFicheBDDEdition::gererDates() {
    if (!QuickRep)
        return;
    for (TQRPrintable* c : QuickRep->Controles()) {
        // A control that already has a handler keeps it, and the edition then decides for itself
        // whether the date prints.
        if (dynamic_cast<TQRSysData*>(c) && !c->HasBeforePrint() &&
            (commencePar(*c, "QRSysDataDate") || commencePar(*c, "QRSysDataHeure")))
            c->SetBeforePrint([](TQRPrintable&, bool& Imprimer) {
                if (!AfficherDateEdition())
                    Imprimer = false;
            });
        // Unlike the date, this is settled once, when the creation ends.
        if (commencePar(*c, "QRLabelNomCabinet") && accesClientSansAccesCabinet())
            c->Enabled = false;
    }
}

// ---- Amounts

void TFicheBDDEdition::installerGestionMontants() {
    for (const auto& bande : QuickRep->Bandes()) {
        if (bande->Top <= HautMaxBandeEntete)
            continue;
        bool avecMontant = false;
        for (const auto& c : bande->Controles()) {
            // A label with its own handler keeps it and is left out of the shrinking.
            if (!estLibelleMontant(c.get()) || c->HasBeforePrint())
                continue;
            avecMontant = true;
            // Whether a label holds an amount is known only from its printed text, so the handler
            // goes on every remaining label and expression and ajusterMontant sorts them out.
            // Testing FGestionMilliard here rather than at installation lets the property be set
            // after TerminerCreation.
            c->SetBeforePrint([this](TQRPrintable& Sender, bool&) {
                if (FGestionMilliard)
                    ajusterMontant(static_cast<TQRCustomLabel&>(Sender));
            });
        }
        // Puts the design sizes back before the band prints again, so that one wide amount does
        // not leave the following records in small type.
        if (avecMontant && !bande->HasBeforePrint())
            bande->SetBeforePrint([this](TQRCustomBand&, bool&) { restaurerMontants(); });
    }
}

void TFicheBDDEdition::ajusterMontant(TQRCustomLabel& Label) {
    // An auto-size label has no fixed width to overflow.
    if (Label.AutoSize)
        return;
    const QString texte = Label.TexteImprime();
    if (!EstNumeriqueAvecEspaces(texte))
        return;
    const TMesureTexte& mesure = MesureTexte();
    // Keeps 2 pixels spare: a label 60 wide accepts a text of up to 58.
    const auto tient = [&](const QString& t) {
        return mesure.LargeurTexte(Label.Font, t) + 2 <= Label.Width;
    };
    // QFont gives -1 as point size when the font was sized in pixels, and there is then nothing to
    // step down.
    if (tient(texte) || Label.Font.pointSize() <= 0)
        return;
    // A label is recorded once, before its first shrink. If one designed at 8 were recorded again
    // at 6, restaurerMontants would apply 8, then 6, and leave it small.
    const bool connu = std::any_of(TabComposantsMilliard.cbegin(), TabComposantsMilliard.cend(),
                                   [&](const TComposantMilliard& c) { return c.Composant == &Label; });
    if (!connu)
        TabComposantsMilliard.push_back({Label.Font.pointSize(), &Label});
    // A label at 8 points tries 7, then 6, and stops at the first size that fits.
    while (!tient(texte) && Label.Font.pointSize() > TaillePoliceMin)
        Label.Font.setPointSize(Label.Font.pointSize() - 1);
    // At the smallest size the last resort is to drop the thousands spaces, "1 234 567" becoming
    // "1234567". An expression has no caption to replace and keeps its text.
    if (!tient(texte))
        if (auto* l = dynamic_cast<TQRLabel*>(&Label))
            l->SetCaption(QString(texte).remove(u' '));
}

void TFicheBDDEdition::restaurerMontants() {
    for (const TComposantMilliard& c : TabComposantsMilliard)
        c.Composant->Font.setPointSize(c.TaillePoliceOrigine);
    // The list only points at labels held by the report; emptying it lets the next shrink record
    // the design size afresh.
    TabComposantsMilliard.clear();
}

// ---- Preview, GED and mail

void TFicheBDDEdition::PrevisualiserEdition(TFormPrevisuGen* Previsu) {
    if (!Previsu)
        return;
    TFormChoixImpression* choix = Previsu->FormChoixImpression();
    QString cle;
    // Accounting is tested first and wins if both bits are set; with neither, the path stays
    // empty.
    if (AppliEnCours & aCompta)
        cle = QStringLiteral("Software\\TILGO-DREMU\\DazAdoroz\\ChoixImpression");
    else if (AppliEnCours & aPaie)
        cle = QStringLiteral("Software\\TILGO-DREMU\\JoxPaie\\ChoixImpression");
    choix->SetCheminEtats(cle);

    // Filing needs an open dossier, so without one the preview loses its GED handler and no e-mail
    // address is proposed.
    if (!DossierOuvert()) {
        Previsu->SetSurGEDClick({});
    } else {
        if (CabinetLieYavClient()) {
            try {
                auto connexion = CreerDialogueYavClient<TIConnexion>(true);
                // The tests run in order and stop at the first that fails, so the dossier is
                // requested only over an established connection. When one fails, the preview keeps
                // its GED handler.
                if (connexion && connexion->MySqlAccessible() && connexion->Connecter() &&
                    connexion->BaseYavClientNomade) {
                    const TypeIDossier dossier = connexion->GetDossier(CodeDossierGed());
                    // A blank or "0" address identifier means there is no counterpart to file
                    // under, so the preview's GED handler is removed.
                    if (dossier.AdrId.trimmed().isEmpty() || dossier.AdrId.trimmed() == u"0")
                        Previsu->SetSurGEDClick({});
                }
            } catch (const std::exception& e) {
                // Silent aborts go up unchanged; wrapping them in EGestion would turn a quiet
                // cancellation into an error message.
                if (EstAbandonSilencieux(e))
                    throw;
                throw EGestion(QStringLiteral("Erreur lors de la communication avec YavClient ! ") +
                               MessageException(e));
            }
        }
        if (SurGEDClick || ModeAccesClientYav())
            ActiverBoutonsGed(FFctCode, enfant<QCheckBox>(choix, "CheckBoxGed"),
                              enfant<QRadioButton>(choix, "RadioButtonGedAuto"),
                              enfant<QRadioButton>(choix, "RadioButtonGedManuel"),
                              enfant<QGroupBox>(choix, "GroupBoxCertifier"), nullptr);
        const QString email = EmailDossierCourant();
        choix->SetEmailDossier(email);
        Previsu->AdresseEMailDest = email;
    }

    QList<::QuickRep*>& rapports = Previsu->ListeQuickReports();
    if (!rapports.isEmpty()) {
        // The name is worked out once, from the first report's title, before the loop overwrites
        // that title; all the reports of the preview then share it.
        const QString nom = FMasqueDocument->NomDocument(FFctCode, rapports.constFirst()->ReportTitle);
        for (::QuickRep* r : rapports)
            r->ReportTitle = nom;
    } else if (QuickRep) {
        QuickRep->ReportTitle = FMasqueDocument->NomDocument(FFctCode, QuickRep->ReportTitle);
    }
    // Sets the same report again once the titles have changed, so that the setter runs with the
    // new name in place.
    if (Previsu->QuickRepActif())
        Previsu->SetQuickRepActif(Previsu->QuickRepActif());
}

void TFicheBDDEdition::ClasserDansGED(TFormPrevisuGen* Sender, const QString& Fichier,
                                      TEnsembleChoixUtilImpression Choix, bool FichierCertifie) {
    QString titre;
    // The title shown in the preview comes first, then that of the edition's own report, and the
    // function's label if the title found is empty.
    if (Sender && !Sender->ListeQuickReports().isEmpty())
        titre = Sender->ListeQuickReports().constFirst()->ReportTitle;
    else if (QuickRep)
        titre = QuickRep->ReportTitle;
    if (titre.isEmpty())
        titre = LibelleFonction(FFctCode);
    // One document is passed as "file;title;flag", for example "balance.pdf;Balance;1" for a
    // certified file.
    const QString document =
        Fichier + u';' + titre + u';' + (FichierCertifie ? QStringLiteral("1") : QStringLiteral("0"));
    IdentifiantGedEdition = U_UtilsGed::ArchiverDocumentsDansGED(FFctCode, {document}, quint8(Choix),
                                                                 FMasqueDocument->DateGed(FFctCode));
}

void TFicheBDDEdition::EnvoyerParMail(TFormPrevisuGen*, const QString& EMail, const QString& Fichier) {
    EnvoyerMail(EMail, SujetMailEdition(), CorpsMailEdition(), Fichier);
}

bool TFicheBDDEdition::EnvoyerMail(const QString& Destinataire, const QString& Sujet, const QString& Corps,
                                   const QString& Fichier) {
    // Both conditions must hold: a mail program that is installed but not the default leaves the
    // message to MAPI.
    if (ClientMessagerieVeskelParDefaut() && ClientMessagerieVeskelInstalle())
        return EnvoyerMessageAvecFichier(Destinataire, Sujet, Corps, Fichier);
    return EnvoyerMailMAPI(Destinataire, Sujet, Corps, Fichier);
}

void TFicheBDDEdition::ActiverBoutonsGed(const QString& CodeFonction, QCheckBox* CheckBoxGed,
                                         QRadioButton* RadioButtonGedAuto, QRadioButton* RadioButtonGedManuel,
                                         QGroupBox* GroupBoxCertifier, QWidget*) {
    // Both helpers skip null controls, so a dialog lacking some of them can still be passed.
    const auto activer = [](QWidget* w, bool actif) {
        if (w)
            w->setEnabled(actif);
    };
    const auto montrer = [](QWidget* w, bool visible) {
        if (w)
            w->setVisible(visible);
    };
    // Without the right the GED choices stay off, whatever the GED program.
    if (!AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("TGED"), CodeDossierCourant())) {
        activer(CheckBoxGed, false);
        activer(RadioButtonGedAuto, false);
        activer(RadioButtonGedManuel, false);
        return;
    }
    // Past the check of the right, a program other than 2 leaves the controls as they are.
    if (U_UtilsGed::ObtenirProgrammeGed(false) != 2)
        return;
    const bool accesClient = ModeAccesClientYav();
    activer(RadioButtonGedAuto, true);
    // In client access the user has no choice of filing mode: the manual option is hidden and the
    // other two controls are greyed, which undoes the enabling just above.
    if (accesClient) {
        montrer(RadioButtonGedManuel, false);
        activer(CheckBoxGed, false);
        activer(RadioButtonGedAuto, false);
    } else {
        activer(RadioButtonGedManuel, true);
        montrer(RadioButtonGedManuel, true);
    }
    montrer(GroupBoxCertifier, !accesClient);
    if (CheckBoxGed) {
        QString libelle;
        int id = -1;
        bool auto_ = false;
        // The call fills three values, but the label alone is used here, as the tooltip.
        U_UtilsGed::LirePlanClassement(CodeFonction, libelle, id, auto_);
        CheckBoxGed->setToolTip(libelle.isEmpty() ? QStringLiteral("Pas de plan de classement défini")
                                                  : libelle);
    }
}

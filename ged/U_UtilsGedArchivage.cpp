// Archiving into the GED: the GED program first receives the dossier sheet, then the central
// client's GED service files each document in the dossier's fiscal year (created when the GED
// does not know it yet). In the client access the documents go through the portal instead.
//
// Nothing leaves these operations: every failure becomes a trace line, a line of the error list
// and an id of -1; the service object is released on every path.
#include "ged/U_UtilsGed.h"

#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_JSON.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_PaniereGED.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtWidgets/QListWidget>
#include <cmath>
#include <memory>
#include <optional>

namespace U_UtilsGed {

namespace {

// Begins the lines about failures met with the service. Errors read from the GED program's answers
// begin with their RETOUR text instead.
const QString kLiaison = QStringLiteral("LIAISON GED : ");

// 31 December 2023 gives "20231231". Callers test that the day number is above 0 before they come
// here.
QString dateGed(double jour) {
    return JourEnDate(jour).toString(QStringLiteral("yyyyMMdd"));
}

// The GED service of the central client; nullptr (with the reason in erreur) when it cannot be made.
std::unique_ptr<TRecupZuvGed> creerServiceGed(QString& erreur) {
    // A constructor that throws is turned into a null pointer and a text, so callers have only the
    // pointer to test.
    try {
        return std::make_unique<TRecupZuvGed>();
    } catch (const std::exception& e) {
        erreur = MessageException(e);
        return nullptr;
    }
}

// The GED service connected with the current collaborator and set on the dossier; nullptr with
// the failure's text (the component's short message, or its full one when asked) otherwise.
std::unique_ptr<TRecupZuvGed> lierServiceGed(const QString& codeDossier, bool messageComplet,
                                             QString& erreur) {
    std::unique_ptr<TRecupZuvGed> ged = creerServiceGed(erreur);
    // The dossier is set only once the connection has succeeded. The failure texts must be read
    // before the return, which destroys the service object. When the object could not be made, the
    // test is skipped and erreur already holds the reason.
    if (ged && (!ged->Connecter() || !ged->DefinirCodeDossier(codeDossier))) {
        const QString complet = ged->MessageErreurComplet();
        erreur = messageComplet && !complet.isEmpty() ? complet : ged->MessageErreur();
        return nullptr;
    }
    return ged;
}

// The failure text of the component: its full message, else its short one.
QString messageComplet(const TRecupZuvGed& ged) {
    const QString complet = ged.MessageErreurComplet();
    return complet.isEmpty() ? ged.MessageErreur() : complet;
}

// An id answered by the service; "0", empty or not a number is a failure.
std::optional<int> idDocument(const QString& texte) {
    bool ok = false;
    const int id = texte.trimmed().toInt(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

// Traces each failure as it is added and keeps it for the error window. The list is public because
// archiverDocuments also appends the program's answer errors to it, without tracing them.
class TTraceErreurs {
public:
    void ajouter(const QString& ligne) {
        Tracer(QStringLiteral("Archivage GED"), ligne);
        lignes << ligne;
    }
    QStringList lignes;
};

// lierServiceGed, its failure a "LIAISON GED" line.
std::unique_ptr<TRecupZuvGed> lierServiceGed(const QString& codeDossier, TTraceErreurs& erreurs) {
    QString erreur;
    std::unique_ptr<TRecupZuvGed> ged = lierServiceGed(codeDossier, false, erreur);
    if (!ged)
        erreurs.ajouter(kLiaison + erreur);
    return ged;
}

// The code of the fiscal year holding the period's end, else of the year created from the period
// (both dates needed); empty on failure (traced and listed).
QString codeExercicePeriode(TRecupZuvGed& ged, const TPeriodeGED& p, TTraceErreurs& erreurs) {
    // The year is looked up by its end first, so an existing one is not created again. An empty
    // period (0 and 0) makes neither call and returns an empty code without an error line.
    QString code;
    if (p.Fin > 0)
        code = ged.RecupererAnneeExercice(dateGed(p.Fin));
    if (code.isEmpty() && p.Debut > 0 && p.Fin > 0) {
        // The end comes first, then the start.
        code = ged.CreerExercice(dateGed(p.Fin), dateGed(p.Debut));
        if (code.isEmpty())
            erreurs.ajouter(kLiaison + messageComplet(ged));
    }
    return code;
}

} // namespace

// Replaces whatever the action list held, so actions prepared by a caller are lost. The closing
// action goes last, and the false argument makes Executer wait for the program, so its answers can
// be read once this returns.
void TGedVantor::envoyerFiche() {
    FActions.Clear();
    AjouterFicheClient(true, false);
    AjouterAction(aFermer);
    Executer(false);
}

int TGedVantor::ArchiverDocumentsManu(int _ArbogedID, const QStringList& Documents, TExerciceGED ExerciceGED,
                                      double DateGed, bool AfficherMessage, bool DansAutreDossier) {
    return archiverDocuments(false, _ArbogedID, QString(), DansAutreDossier, AfficherMessage, DateGed,
                             ExerciceGED, Documents);
}

// Automatic filing stays within the current dossier: DansAutreDossier is passed as false.
int TGedVantor::ArchiverDocumentsAuto(int _ArbogedID, const QString& _ArbogedCH, const QStringList& Documents,
                                      TExerciceGED ExerciceGED, double DateGed, bool AfficherMessage) {
    return archiverDocuments(true, _ArbogedID, _ArbogedCH, false, AfficherMessage, DateGed, ExerciceGED,
                             Documents);
}

// Common to manual and automatic filing. In the client access the documents go through the portal
// and the method returns early, without sending the sheet or touching ArbogedCH and ArbogedID.
// Otherwise the sheet is sent, the service is linked, the documents are filed one by one, and the
// result members and messages are settled after the loop.
int TGedVantor::archiverDocuments(bool Auto, int _ArbogedID, const QString& _ArbogedCH, bool DansAutreDossier,
                                  bool AfficherMessage, double DateGed, TExerciceGED ExerciceGED,
                                  const QStringList& Documents) {
    int resultat = -1;
    if (ModeAccesClientYav()) {
        for (const QString& element : Documents) {
            // The portal gets only the path and the folder id; the name, signature and criteria
            // fields are not used on this way.
            const QString chemin = element.section(u';', 0, 0);
            QString reponse;
            bool envoye = false;
            // The try block covers one document, so an exception becomes that document's error
            // text and the loop goes on with the next one.
            try {
                TWebServicePaniere portail;
                portail.SetCNX(ValeurParametre(QStringLiteral("/CNX="), u'=', u' '));
                portail.SetUUID(ValeurParametre(QStringLiteral("/UUID="), u'=', u' '));
                envoye = portail.EnvoyerDocumentGED(chemin, _ArbogedID);
                reponse = portail.RetourValeur();
            } catch (const std::exception& e) {
                reponse = MessageException(e);
            }
            bool ok = false;
            const int id = reponse.trimmed().toInt(&ok);
            // Both the sending and a numeric answer are needed. The result follows the last
            // document, so a failure after a success brings it back to -1.
            if (envoye && ok) {
                resultat = id;
            } else {
                resultat = -1;
                _MessageDlg(QStringLiteral("Impossible d'envoyer le document dans la GED : ") + reponse,
                            mtError, mbOK);
            }
        }
        return resultat;
    }

    TTraceErreurs erreurs;
    QStringList rapport;
    // "0" stands for "no document filed" up to the end of the method. It also covers a failed
    // link, where the loop does not run at all.
    QString idTexte = QStringLiteral("0");
    if (_ArbogedID < 0)
        _ArbogedID = 0;
    envoyerFiche();
    const std::unique_ptr<TRecupZuvGed> ged = lierServiceGed(AdrCodeDossier(), erreurs);
    const bool lie = ged != nullptr;

    // Without the link nothing can be filed.
    for (const QString& element : lie ? Documents : QStringList()) {
        // The criteria run from the fourth field to the end, so they may contain ";" themselves,
        // whereas a path or a name may not. "C:/a.pdf;Bilan;1;X=1;Y=2" gives the name Bilan,
        // signature 2 and the criteria "X=1;Y=2".
        const QString fichier = element.section(u';', 0, 0);
        const QString nomDonne = element.section(u';', 1, 1);
        const int signature = element.section(u';', 2, 2) == u"1" ? 2 : 0;
        const QString criteres = element.section(u';', 3);
        // Reset for each document: the tests after the loop read idTexte, and a skipped document
        // must not leave the id of the one before.
        idTexte = QStringLiteral("0");
        if (!QFileInfo(fichier).isFile())
            continue;
        const QFileInfo info(fichier);
        // Without a given name, the file's own name is used, less its last extension. For a file
        // called GED.PDF the given name is kept whole, so "Bilan.2023" stays as it is. In the
        // other cases the given name loses its last extension, and "Bilan.2023.pdf" becomes
        // "Bilan.2023".
        QString nom;
        if (nomDonne.isEmpty())
            nom = info.completeBaseName();
        else if (info.fileName().compare(QStringLiteral("GED.PDF"), Qt::CaseInsensitive) == 0)
            nom = nomDonne;
        else
            nom = QFileInfo(nomDonne).completeBaseName();

        QString code;
        // The code stays empty for tegNonAffecte. Otherwise the service is first asked for the
        // year holding DateGed, and a period is worked out only when that gives nothing.
        if (ExerciceGED != tegNonAffecte) {
            if (DateGed > 0)
                code = ged->RecupererAnneeExercice(dateGed(DateGed));
            if (code.isEmpty()) {
                TPeriodeGED p = PeriodeExerciceGED(ExerciceGED);
                // The time of day is dropped so that a moment on the last day still counts as
                // inside: with an end of 45000, the date 45000.6 is compared as 45000.
                const double jour = std::floor(DateGed);
                // A date outside the requested year takes precedence over it. A year without a
                // period is 0 to 0, so a date from day 1 on falls outside it and is handled here
                // as well.
                if (DateGed > 0 && (jour < p.Debut || jour > p.Fin)) {
                    const TExerciceGED annee = ExerciceGEDDeDate(DateGed);
                    if (annee != tegNonAffecte) {
                        p = PeriodeExerciceGED(annee);
                    } else {
                        // No fiscal year of the dossier holds the date, so its calendar year is
                        // taken: 15 March 2015 gives 1 January to 31 December 2015.
                        const int an = JourEnDate(DateGed).year();
                        p = {DateEnJour(QDate(an, 1, 1)), DateEnJour(QDate(an, 12, 31))};
                    }
                }
                code = codeExercicePeriode(*ged, p, erreurs);
            }
        }

        const QString dossierGed = QString::number(_ArbogedID);
        const QDateTime maintenant = QDateTime::currentDateTime();
        // DocCrypte is tested first, so an encrypted document takes the same call whether Auto is
        // set or not. DansAutreDossier reaches only the manual call.
        if (DocCrypte)
            idTexte = ged->AjouterDocumentCrypteAuto(fichier, dossierGed, nom, QString(), code, criteres,
                                                     signature, maintenant, true);
        else if (Auto)
            idTexte = ged->AjouterDocumentAuto(fichier, dossierGed, nom, QString(), code, criteres, signature,
                                               maintenant, true);
        else
            idTexte = ged->AjouterDocumentManuel(fichier, dossierGed, nom, QString(), code, criteres,
                                                 signature, maintenant, true, DansAutreDossier);
        // An empty answer is no document either.
        if (!idDocument(idTexte)) {
            // Brings an empty or non-numeric answer to the single value "0" that the code after
            // the loop compares with.
            idTexte = QStringLiteral("0");
            const QString message = messageComplet(*ged);
            if (!message.isEmpty())
                erreurs.ajouter(kLiaison + message);
            continue;
        }
        // The folder named is the one the service reports for its last filing, which need not be
        // _ArbogedID. Both texts go into one arg call, so a "%2" inside a document name is not
        // taken for a placeholder.
        rapport << QStringLiteral("Le document \"%1\" a été archivé dans \"%2\".")
                       .arg(nom, ged->RecupererLibelleAvecArboId(QString::number(ged->DernierArboGedId)));
    }

    // The members first take the requested folder. With several documents they keep it and the
    // result stays -1; only a single document replaces them by the real folder, or clears them on
    // failure.
    ArbogedCH = CheminAvecRacine(_ArbogedCH);
    ArbogedID = _ArbogedID;
    if (Documents.size() == 1) {
        if (idTexte == u"0") {
            ArbogedCH.clear();
            ArbogedID = -1;
            resultat = -1;
        } else {
            // ged cannot be null here: idTexte differs from "0" only when the loop ran, which
            // requires the link.
            ArbogedID = ged->DernierArboGedId;
            ArbogedCH = ged->RecupererLibelleAvecArboId(QString::number(ged->DernierArboGedId));
            resultat = idDocument(idTexte).value_or(-1);
        }
    }
    // Adds the errors the GED program answered to the dossier sheet. ErreurReponse leaves out the
    // ignored error numbers, and an error without a message text gives no line.
    for (const QString& nomReponse : FichiersReponse()) {
        const QString t = TexteReponse(nomReponse);
        const QString message = ValeurBaliseXML(QStringLiteral("MESSAGE"), t);
        if (ErreurReponse(nomReponse) && !message.isEmpty())
            erreurs.lignes << ValeurBaliseXML(QStringLiteral("RETOUR"), t) + QStringLiteral(": ") + message;
    }

    // A manual filing that ends on "0" without any error line shows nothing.
    if (AfficherMessage && (Auto || idTexte != u"0" || !erreurs.lignes.isEmpty())) {
        // The window is used for errors or for at least two report lines; a single success without
        // errors gets a plain message box. The window is kept between displays, so its list is
        // cleared first.
        if (!erreurs.lignes.isEmpty() || rapport.size() >= 2) {
            TFormIntErreurs& f = FormErreurs();
            f.ListBoxErreurs->clear();
            for (const QString& l : erreurs.lignes)
                f.AjouterLigne(l);
            // An empty line separates the errors from the successes when both are present.
            if (!erreurs.lignes.isEmpty() && !rapport.isEmpty())
                f.AjouterLigne(QString());
            for (const QString& l : rapport)
                f.AjouterLigne(l);
            f.AfficherFeuille();
        } else if (rapport.size() == 1) {
            _MessageDlg(rapport.first(), mtInformation, mbOK);
        }
    }
    return resultat;
}

TListeDaaiD TGedVantor::ArchiverMultiDocuments(const QStringList& Documents, int _ArbogedID,
                                               const QString& _ArbogedCH, TExerciceGED ExerciceGED,
                                               const QString& Criteres, bool SupprimerPrefixe) {
    // One -1 per document from the start, so positions match Documents and a failed or missing
    // file needs no further handling.
    TListeDaaiD ids(Documents.size(), -1);
    envoyerFiche();
    QString erreurLiaison;
    const std::unique_ptr<TRecupZuvGed> ged = lierServiceGed(AdrCodeDossier(), true, erreurLiaison);
    // Both exits go through this, so the folder members are set even when the link failed. They
    // take the requested folder, not the one reported by the service.
    const auto fin = [&] {
        ArbogedCH = CheminAvecRacine(_ArbogedCH);
        ArbogedID = _ArbogedID;
        return ids;
    };
    if (!ged) {
        Tracer(QStringLiteral("Erreur lors de la connexion à ZuvGed : ") + erreurLiaison);
        return fin();
    }
    TTraceErreurs erreurs;
    // Worked out once, as all the documents share the same year, and only after the null test
    // because it uses the service. Its failures are traced but not shown, like the others of this
    // method.
    const QString code = ExerciceGED == tegNonAffecte
                             ? QString()
                             : codeExercicePeriode(*ged, PeriodeExerciceGED(ExerciceGED), erreurs);
    for (qsizetype i = 0; i < Documents.size(); ++i) {
        const QString& fichier = Documents[i];
        if (!QFileInfo(fichier).isFile()) {
            Tracer(QStringLiteral("Le fichier %1 n'existe pas").arg(fichier));
            continue;
        }
        // The extension is kept here, unlike in archiverDocuments. The prefix ends at the first
        // underscore: "12_Facture_mars.pdf" becomes "Facture_mars.pdf". The test for an underscore
        // matters, since section would give an empty name without one.
        QString nom = QFileInfo(fichier).fileName();
        if (SupprimerPrefixe && nom.contains(u'_'))
            nom = nom.section(u'_', 1);
        const QString reponse =
            DocCrypte ? ged->AjouterDocumentCrypteAuto(fichier, QString::number(_ArbogedID), nom, QString(),
                                                       code, Criteres, 0, QDateTime::currentDateTime(), true)
                      : ged->AjouterDocumentAuto(fichier, QString::number(_ArbogedID), nom, QString(), code,
                                                 Criteres, 0, QDateTime::currentDateTime(), true);
        if (const std::optional<int> id = idDocument(reponse)) {
            ids[i] = *id;
        } else {
            const QString message = messageComplet(*ged);
            Tracer(QStringLiteral("Erreur lors du dépôt du document dans la GED") +
                   (message.isEmpty() ? QString() : QStringLiteral(" : ") + message));
        }
    }
    return fin();
}

// Every input line gets a result line, even without the link, so the caller can match the keys:
// "K1;12;;Bilan;C:/b.pdf" filed as 57 gives "57;K1", and a failure gives "-1;K1".
void TGedVantor::ArchiverListeFichiersDansPlanClasAuto(QStringList& ListeResultat,
                                                       const QStringList& ListeInfos,
                                                       TExerciceGED ExerciceGED, bool AfficherMessage) {
    TTraceErreurs erreurs;
    envoyerFiche();
    const std::unique_ptr<TRecupZuvGed> ged = lierServiceGed(AdrCodeDossier(), erreurs);
    const bool lie = ged != nullptr;
    // The link is tested first because codeExercicePeriode needs the service. The code then serves
    // all the lines.
    const QString code = !lie || ExerciceGED == tegNonAffecte
                             ? QString()
                             : codeExercicePeriode(*ged, PeriodeExerciceGED(ExerciceGED), erreurs);
    for (const QString& ligne : ListeInfos) {
        const QString cle = ligne.section(u';', 0, 0);
        bool ok = false;
        int dossierGed = ligne.section(u';', 1, 1).trimmed().toInt(&ok);
        // A folder id that is negative or not a number becomes 0, as a negative one does in
        // archiverDocuments.
        if (!ok || dossierGed < 0)
            dossierGed = 0;
        int id = -1;
        if (lie) {
            const QString reponse = ged->AjouterDocumentAuto(
                ligne.section(u';', 4, 4), QString::number(dossierGed), ligne.section(u';', 3, 3), QString(),
                code, QString(), 0, QDateTime::currentDateTime(), true);
            if (const std::optional<int> n = idDocument(reponse))
                id = *n;
            else
                erreurs.ajouter(kLiaison + ged->MessageErreur());
        }
        // After the loop DaaID holds the id of the last line, -1 if that one failed.
        DaaID = id;
        ListeResultat << QString::number(id) + u';' + cle;
    }
    // Only errors are shown; the caller learns of the successes from ListeResultat.
    if (AfficherMessage && !erreurs.lignes.isEmpty()) {
        TFormIntErreurs& f = FormErreurs();
        f.ListBoxErreurs->clear();
        for (const QString& l : erreurs.lignes)
            f.AjouterLigne(l);
        f.AfficherFeuille();
    }
}

} // namespace U_UtilsGed

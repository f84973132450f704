// The integration of the web entries the collaborator selected in the review (TRecupEcrWeb): each
// entry is copied from the dossier's web base into "DB_D_COMPTA" with its lines, due dates and
// analytic lines, after the journals and accounts it needs were made present locally and its
// basket document was filed into the GED. The local writes of one entry run in one transaction
// (the immediate block of the dossiers server), with the balance amounts of its lines and the mark
// that keeps the copy behind (TGenreRetardWeb::Reprise) until the web entry carries its code; the
// web statements that mark the copied rows with their local keys are sent after the commit, in one
// transaction of the web copy's writer, under its writers' lock, and only while the copy is still
// here with the mark the road wrote (another workstation's catch-up may have taken it back
// meanwhile). A failing entry leaves neither local rows nor web marks (a copy whose web marks did
// not go is settled from the web copy: taken back unless the web entry carries its code, by the
// web copy's writer, accounting/copieweb/U_CopiesWeb), is listed
// in the error-list window shown at the end, and the run goes on. A process that ends between the
// local commit and the web commit leaves the mark: the catch-up settles the copy the same way.
// Nothing of the web copy is read once an entry's local writes have begun. A basket document filed
// into the GED is said on the web row at once, or kept for the catch-up of the web copy: it is never
// filed twice. A copy that cannot be settled (the web copy silent) stays marked for the catch-up
// (which settles it first) and stops the run.
#pragma once
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <vector>

class TRecupEcrWeb;
class TFormProgressionRecupEcrWeb;
class TGestionCompteurHTJet;
class TEcrituresWeb;
class TWebServicePaniere;
class TZuvQuery;
class TZuvTable;

class TIntegrationEcrWeb {
public:
    // Progression, when given, shows the entries bar.
    explicit TIntegrationEcrWeb(TRecupEcrWeb& Revue, TFormProgressionRecupEcrWeb* Progression = nullptr);
    ~TIntegrationEcrWeb();
    TIntegrationEcrWeb(const TIntegrationEcrWeb&) = delete;
    TIntegrationEcrWeb& operator=(const TIntegrationEcrWeb&) = delete;

    // Integrates the selected entries; the error-list window shows the failures at the end.
    void IntegrerEcritures();
    // The error lines of the last run.
    const QStringList& Erreurs() const { return erreurs_; }

    // Copies the web row Web into a new row of Local and posts it: every local field that has a
    // web column of its name, as a typed value, but the key column Cle (the local base numbers the
    // row). ECRITURE rows get the integration's values (link, status, collaborator, dates) and
    // their web statements are collected into Collecteur. The parent column takes ValeurParent.
    // Returns the local key (0 without key column); the web update of the key joins Collecteur.
    static int CopierEnregistrement(TZuvQuery& Web, TZuvTable& Local, const QString& Cle, const QString& Lien,
                                    bool EcrireLien, const QString& ChampParent, int ValeurParent,
                                    TEcrituresWeb* Collecteur);

private:
    void preparer();
    void integrerEcriture(TZuvQuery& Ligne);
    void rendrePresent(const QString& Cle, const QString& Valeur, TZuvTable& Table);
    QString transfererDocument(TZuvQuery& Ligne, qint64 DocId, const QString& Journal, int Annee, int Mois);
    void razRevision(const QString& Compte, double DateLigne);
    // The analytic rows of a web line with the labels of their sections on the web, read before
    // the local writes, then written for the local line.
    struct TAnalytiqueWeb {
        QString N1, N2, N3, Libelle;
        std::array<QString, 4> Montants; // ANA_DEB_ORG, ANA_CRE_ORG, ANA_DEB_PIV, ANA_CRE_PIV
    };
    std::vector<TAnalytiqueWeb> lireAnalytique(int LeCodeWeb);
    void copierAnalytique(const std::vector<TAnalytiqueWeb>& Lignes, int LeCodeLocal);
    void compterAutresComptesHT(const QStringList& Comptes, bool Pieces);
    void copierAutresComptesHTWeb();
    // Settles the local copy EcrCode of the web entry EcrCodeWeb whose web marks did not go
    // (TrancherCopieEcritureWeb); true when it stands. When the web copy cannot tell, the copy
    // stays marked for the catch-up and the run stops (EGestion).
    bool trancherCopie(int EcrCode, int EcrCodeWeb);
    void ajouterErreur(const QString& Ligne);

    TRecupEcrWeb& revue_;
    TFormProgressionRecupEcrWeb* progression_;
    QSet<QString> journaux_, comptes_;
    QSet<QString> comptesRevises_; // accounts whose first line in the run was committed
    std::unique_ptr<TGestionCompteurHTJet> compteur_;
    std::unique_ptr<TZuvTable> echeances_;
    std::unique_ptr<TWebServicePaniere> paniere_;
    int dossierGedDefaut_ = -1;
    bool multiHT_ = false;
    QStringList erreurs_;
};

/*
 * Stands in for the client library's services with objects that answer from data held in one
 * DoubleYavClient. A Creer method checks whether the service is refused or absent, then builds an
 * object that keeps a pointer to the double. Its operations go through rep, which records the
 * call, then answers with an injected error, a programmed result or the normal behaviour, in that
 * order. Data written through one service is seen by the others, but the login belongs to each
 * service object. The double must outlive the services it made, because they use it even in their
 * destructor.
 */
#include "tests/support/DoubleYavClient.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace test {

namespace {

// The salt goes in front of the password before hashing, so the same password stored for two
// collaborators gives two different values. AjouterCollaborateur and Verifier must both use this
// function, or no login would match.
QString empreinte(const QString& sel, const QString& motDePasse) {
    return QString::fromLatin1(
        QCryptographicHash::hash((sel + motDePasse).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The overloads of t turn one argument into the text kept in the call journal. Tests compare these
// texts, so changing a format here changes what they read for every operation using that type.
QString t(const QString& v) {
    return v;
}
QString t(int v) {
    return QString::number(v);
}
QString t(qint64 v) {
    return QString::number(v);
}
// Without this overload a bool would be promoted to int and recorded as 1 or 0.
QString t(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// The items a and b are recorded as the single text "a|b", so a list stays one argument in the
// journal.
QString t(const QStringList& v) {
    return v.join(u'|');
}
QString t(const TTypeVarloYav& v) {
    return v.id + u'|' + v.Libelle;
}

// Keeps the order of the arguments: a QString A1, the int 2 and true give {"A1", "2", "true"}.
// Text must arrive as QString, because a bare character literal would convert to bool more readily
// than to QString.
template <class... A> QStringList args(const A&... a) {
    return QStringList{t(a)...};
}

// What every service of the double shares: the call path through recording, injected errors and
// programmed results.
template <class I> class Service : public I {
public:
    // The name becomes the prefix of the operation keys: "Ged" and "getDocument" make
    // "Ged.getDocument". The double is only pointed to, not owned.
    Service(DoubleYavClient* d, QString nom) : d_(d), nom_(std::move(nom)) {}
    ~Service() override { d_->Liberation(nom_); }

    // Reads the text directly instead of going through rep, so asking for the error is not
    // recorded and does not clear it.
    QString errmsg() const override { return err_; }
    QString errmsgcomplet() const override { return errc_; }
    bool setLog(const QString& fichier, bool reinitialiser) override {
        return rep<bool>("setLog", args(fichier, reinitialiser), false, [] { return true; });
    }

protected:
    template <class R>
    R rep(const char* operation, const QStringList& arguments, R defaut, const std::function<R()>& normal) {
        // R is both the type returned and the exact type a programmed result must hold. defaut is
        // the answer when an error is injected or the programmed type is wrong; normal runs only
        // when neither an injection nor a programmed result exists. An operation answered by the
        // test therefore has no side effect: with "Connexion.Connect" programmed to true,
        // connecte_ stays as it was and getCollab does not see a new login.
        const QString o = nom_ + u'.' + QString::fromLatin1(operation);
        // Recorded before any outcome is chosen, so a call that throws or fails is in the journal
        // too.
        d_->Enregistrer(o, arguments);
        // Both texts describe the latest call only; a success after a failure leaves them empty.
        err_.clear();
        errc_.clear();
        // An injection wins over a programmed result for the same operation. It is not used up by
        // the call and answers again until the programming is changed or removed.
        if (const DoubleYavClient::Injection* inj = d_->Injecte(o)) {
            // The message travels in the exception alone: errmsg() stays empty, having just been
            // cleared.
            if (inj->Exception)
                throw EConnexionYav(inj->Court);
            erreur(inj->Court, inj->Complet);
            return defaut;
        }
        // any_cast on a pointer needs the exact type and returns null otherwise. For an operation
        // returning std::optional<TypeIDossier>, a plain TypeIDossier does not match, nor does a
        // character literal for a QString.
        if (const std::any* p = d_->Programme(o)) {
            if (const R* v = std::any_cast<R>(p))
                return *v;
            // Marks the running test as failed without stopping it, so the caller still receives a
            // usable default.
            ADD_FAILURE() << "programmed result of another type for " << o.toStdString();
            return defaut;
        }
        return normal();
    }
    // Adapts operations without a result to rep. A result programmed for one of them must hold a
    // bool; its value is dropped, but its presence keeps the normal action from running.
    void proc(const char* operation, const QStringList& arguments, const std::function<void()>& normal) {
        rep<bool>(operation, arguments, false, [&] {
            normal();
            return true;
        });
    }
    // A missing long text falls back to the short one, so errmsgcomplet() is not empty when
    // errmsg() has something to say.
    void erreur(const QString& court, const QString& complet = QString()) {
        err_ = court;
        errc_ = complet.isEmpty() ? court : complet;
    }
    // Login shared by the services that have one.
    bool connecter(const QString& u, const QString& p, const QString& a, const QString& b) {
        // Dropped before any check, so a failed login also ends the session opened earlier on this
        // object.
        connecte_ = nullptr;
        // An empty Serveur or Base in the double accepts any name. When set, the name is compared
        // without regard to case, and a mismatch is reported before the password is looked at.
        if ((!d_->Serveur.isEmpty() && a.compare(d_->Serveur, Qt::CaseInsensitive) != 0) ||
            (!d_->Base.isEmpty() && b.compare(d_->Base, Qt::CaseInsensitive) != 0)) {
            erreur(QStringLiteral("Serveur ou base inconnu"));
            return false;
        }
        // Points at the entry in the double's own list, so later changes to that collaborator show
        // through the session. The entry must stay in place while it is logged in.
        connecte_ = d_->Verifier(u, p);
        if (!connecte_)
            erreur(QStringLiteral("Identifiant ou mot de passe incorrect"));
        return connecte_ != nullptr;
    }

    DoubleYavClient* d_;
    QString nom_;
    QString err_, errc_;
    // Null means not logged in. It belongs to this object: a login on one service does not log in
    // another.
    const DoubleYavClient::Collaborateur* connecte_ = nullptr;
};

using Dossier = DoubleYavClient::Dossier;

// Answers about the login, dossiers, societies, versions and parameters from the double's data.
// Lists of dossiers are read in two steps: a counting method selects and keeps a list, then a
// method taking an index reads from it.
class Connexion final : public Service<IZuvConnexion> {
public:
    using Service::Service;
    using ODossier = std::optional<TypeIDossier>;

    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return login(u, p, a, b); });
    }
    // Behaves as Connect but is recorded under its own name, so a test can make one fail and leave
    // the other working.
    bool ConnectService(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("ConnectService", args(u, p, a, b), false, [&] { return login(u, p, a, b); });
    }
    bool isConnexionNomade() override {
        return rep<bool>("isConnexionNomade", {}, false, [&] { return d_->Nomade; });
    }
    void Deconnect() override {
        proc("Deconnect", {}, [&] { connecte_ = nullptr; });
    }
    // Succeeds without setting connecte_, so methods that need a logged collaborator still answer
    // empty after it.
    bool ConnectMaintenance(const QString& u, const QString& p, const QString& a) override {
        return rep<bool>("ConnectMaintenance", args(u, p, a), false, [] { return true; });
    }
    // The variants with a dialog answer false unless programmed, as no window is shown here to log
    // in with.
    bool ConnectMaintenanceavecIHM(const QString& s, const QString& titre) override {
        return rep<bool>("ConnectMaintenanceavecIHM", args(s, titre), false, [] { return false; });
    }
    bool ConnectavecIHM(const QString& u, const QString& s, const QString& b, const QString& titre) override {
        return rep<bool>("ConnectavecIHM", args(u, s, b, titre), false, [] { return false; });
    }
    bool creerUtilisateur(const QString& u, const QString& p) override {
        return rep<bool>("creerUtilisateur", args(u, p), false, [] { return true; });
    }
    // Gives the name configured in the double, not the one passed to Connect: with Serveur left
    // empty, the answer is empty even after a successful login.
    QString getServer() override {
        return rep<QString>("getServer", {}, {}, [&] { return connecte_ ? d_->Serveur : QString(); });
    }
    QString getDatabase() override {
        return rep<QString>("getDatabase", {}, {}, [&] { return connecte_ ? d_->Base : QString(); });
    }
    std::optional<TCollaborateurYav> getCollab() override {
        using R = std::optional<TCollaborateurYav>;
        // The explicit return type lets the lambda return either nullopt or a collaborator. The
        // stored MotpasseCrypte is handed over, not the hash that Verifier compares.
        return rep<R>("getCollab", {}, {}, [&]() -> R {
            if (!connecte_)
                return std::nullopt;
            return TCollaborateurYav{connecte_->Code, connecte_->Nom, connecte_->MotpasseCrypte};
        });
    }
    QString RecupererPhotoCollaborateur() override {
        return rep<QString>("RecupererPhotoCollaborateur", {}, {},
                            [&] { return connecte_ ? connecte_->Photo : QString(); });
    }
    std::optional<TZuvConnexionSysteme> getCompteZuvSys(const QString& authentification) override {
        using R = std::optional<TZuvConnexionSysteme>;
        // Needs both a login on this object and the exact authentication text; either one missing
        // gives no account, without setting an error message.
        return rep<R>("getCompteZuvSys", args(authentification), {}, [&]() -> R {
            if (!connecte_ || authentification != d_->Authentification)
                return std::nullopt;
            return d_->CompteSysteme;
        });
    }
    bool IsAvac(const QString& adr) override {
        return rep<bool>("IsAvac", args(adr), false, [&] {
            // An unknown code gives a null pointer here and so answers false, the same as a known
            // dossier without the flag.
            const Dossier* x = d_->TrouverDossier(adr);
            return x && x->Donnees.IsAvac;
        });
    }
    int getNbDossiersAVAC() override {
        // Counts over all the dossiers of the double, including those not authorised.
        return rep<int>("getNbDossiersAVAC", {}, 0, [&] {
            return int(std::count_if(d_->Dossiers.begin(), d_->Dossiers.end(),
                                     [](const Dossier& x) { return x.Donnees.IsAvac; }));
        });
    }
    bool isDossierAutorise(int id) override {
        return rep<bool>("isDossierAutorise", args(id), false, [&] {
            // The number is compared as text: 42 matches an AdrId of "42" but not "042". A dossier
            // that exists without being authorised answers false.
            for (const Dossier& x : d_->Dossiers)
                if (x.Autorise && x.Donnees.AdrId == QString::number(id))
                    return true;
            return false;
        });
    }
    bool isMySQLAccessible(const QString& a) override {
        return rep<bool>("isMySQLAccessible", args(a), false, [&] { return d_->MySqlAccessible; });
    }
    bool isMariaDb() override {
        return rep<bool>("isMariaDb", {}, false, [&] { return d_->MariaDb; });
    }
    bool isDossierExiste(const QString& adr) override {
        return rep<bool>("isDossierExiste", args(adr), false,
                         [&] { return d_->TrouverDossier(adr) != nullptr; });
    }
    std::optional<QStringList> CodesDossiersAutorises() override {
        using R = std::optional<QStringList>;
        // The normal answer holds a list even when no dossier is authorised. An absent value comes
        // from an injected error or from the test's programming, which lets a caller tell "none"
        // from "failed".
        return rep<R>("CodesDossiersAutorises", {}, {}, [&]() -> R { return codes(autorises(0, {})); });
    }
    std::optional<QStringList> CodesDossierAutorisesProduction(int cp, const QString& cs) override {
        using R = std::optional<QStringList>;
        return rep<R>("CodesDossierAutorisesProduction", args(cp, cs), {},
                      [&]() -> R { return codes(autorises(cp, cs)); });
    }
    int getNbDossiersAutorises() override {
        // Selects and keeps the list as well as counting it; getDossierAutorise reads that list,
        // so this call has to come first.
        return rep<int>("getNbDossiersAutorises", {}, 0, [&] { return liste(autorises(0, {})); });
    }
    ODossier getDossierAutorise(int i) override {
        return rep<ODossier>("getDossierAutorise", args(i), {}, [&] { return element(i); });
    }
    int getNbDossierAutorisesProduction(int cp, const QString& cs) override {
        // Filters by cp and cs and replaces the list kept by any earlier count. An index read
        // afterwards refers to this selection, whichever reading method is used.
        return rep<int>("getNbDossierAutorisesProduction", args(cp, cs), 0,
                        [&] { return liste(autorises(cp, cs)); });
    }
    ODossier DossierAutoriseProduction(int i) override {
        return rep<ODossier>("DossierAutoriseProduction", args(i), {}, [&] { return element(i); });
    }
    int getNbDossiersPortefeuilleProduction(int cp, const QString& cs) override {
        // Makes the same selection as the authorised production list; only the recorded operation
        // name differs, so each can be programmed separately.
        return rep<int>("getNbDossiersPortefeuilleProduction", args(cp, cs), 0,
                        [&] { return liste(autorises(cp, cs)); });
    }
    ODossier getPortefeuilleProductionAvecParcours(int i) override {
        return rep<ODossier>("getPortefeuilleProductionAvecParcours", args(i), {},
                             [&] { return element(i); });
    }
    int getNbDossierJFE() override {
        // Looks at the JFE flag alone, so a dossier that is not authorised is included.
        return rep<int>("getNbDossierJFE", {}, 0, [&] {
            std::vector<const Dossier*> r;
            for (const Dossier& x : d_->Dossiers)
                if (x.JFE)
                    r.push_back(&x);
            return liste(r);
        });
    }
    ODossier getDossierJFE(int i) override {
        return rep<ODossier>("getDossierJFE", args(i), {}, [&] { return element(i); });
    }
    ODossier getDossier(const QString& adr) override {
        // Finds the dossier whether or not it is authorised; a caller that cares has to ask
        // isDossierAutorise as well. The data is returned as a copy.
        return rep<ODossier>("getDossier", args(adr), {}, [&]() -> ODossier {
            const Dossier* x = d_->TrouverDossier(adr);
            if (!x)
                return std::nullopt;
            return x->Donnees;
        });
    }
    ODossier getDossierParSIRET(const QString& siret) override {
        return rep<ODossier>("getDossierParSIRET", args(siret), {}, [&]() -> ODossier {
            // An empty number finds nothing, although dossiers without a SIRET hold an empty one
            // too. With duplicates the first in the list is returned.
            for (const Dossier& x : d_->Dossiers)
                if (!siret.isEmpty() && x.Donnees.SIRET == siret)
                    return x.Donnees;
            return std::nullopt;
        });
    }
    ODossier getDossierProduction(const QString& code, int cp) override {
        return rep<ODossier>("getDossierProduction", args(code, cp), {}, [&]() -> ODossier {
            // cp 2 looks in CodePaie and any other value in CodeCompta. The first dossier that
            // matches is returned.
            for (const Dossier& x : d_->Dossiers)
                if ((cp == 2 ? x.Donnees.CodePaie : x.Donnees.CodeCompta) == code)
                    return x.Donnees;
            return std::nullopt;
        });
    }
    std::optional<TEnvironnementYav> RecupererEnvironnementParSociete(const QString& code) override {
        using R = std::optional<TEnvironnementYav>;
        // Goes from the society to an environment number, then to the environment. A society with
        // no number gives an empty text, which environnement() turns into no result.
        return rep<R>("RecupererEnvironnementParSociete", args(code), {},
                      [&]() -> R { return environnement(d_->EnvironnementDesSocietes.value(code)); });
    }
    std::optional<TEnvironnementYav> RecupererEnvironnementParDossier(const QString& code) override {
        using R = std::optional<TEnvironnementYav>;
        return rep<R>("RecupererEnvironnementParDossier", args(code), {}, [&]() -> R {
            // Uses the dossier's own environment number and does not fall back to that of its
            // society. An unknown dossier and a dossier without a number both give no result.
            const Dossier* x = d_->TrouverDossier(code);
            return x ? environnement(x->Environnement) : std::nullopt;
        });
    }
    int RecupererListeSocietesProduction(int cp) override {
        // cp is recorded but does not filter: the count is that of all the societies.
        return rep<int>("RecupererListeSocietesProduction", args(cp), 0,
                        [&] { return int(d_->Societes.size()); });
    }
    std::optional<TZuvSociete> RecupererSocieteProduction(int position) override {
        using R = std::optional<TZuvSociete>;
        return rep<R>("RecupererSocieteProduction", args(position), {}, [&]() -> R {
            // Positions start at 0 and read the double's list directly, so no count has to be
            // asked first, unlike for the dossiers. The sign is tested before the cast, which
            // would turn -1 into a huge index.
            if (position < 0 || size_t(position) >= d_->Societes.size())
                return std::nullopt;
            return d_->Societes[size_t(position)];
        });
    }
    QString getVersionProduit(int cp) override {
        return rep<QString>("getVersionProduit", args(cp), {}, [&] { return d_->Versions.value(cp); });
    }
    void setVersionProduit(int cp, const QString& v) override {
        proc("setVersionProduit", args(cp, v), [&] { d_->Versions[cp] = v; });
    }
    QString getValeurParametre(int cp, const QString& e) override {
        // The key joins the number and the name with a bar, which keeps 1 with "2X" ("1|2X") apart
        // from 12 with "X" ("12|X"). setParametre must build it the same way; a value not set
        // reads as empty.
        return rep<QString>("getValeurParametre", args(cp, e), {},
                            [&] { return d_->Parametres.value(QString::number(cp) + u'|' + e); });
    }
    void setParametre(int cp, const QString& e, const QString& v) override {
        proc("setParametre", args(cp, e, v), [&] { d_->Parametres[QString::number(cp) + u'|' + e] = v; });
    }
    bool isMajNecessaire(const QString& n, const QString& f) override {
        // Reports no update needed unless programmed, so code that checks the version goes
        // straight on.
        return rep<bool>("isMajNecessaire", args(n, f), false, [] { return false; });
    }
    bool majBDD(const QString& n, const QString& f, const QString& dump) override {
        return rep<bool>("majBDD", args(n, f, dump), false, [] { return true; });
    }
    bool creeBDD(const QString& n, const QString& f, const QString& dump) override {
        return rep<bool>("creeBDD", args(n, f, dump), false, [] { return true; });
    }

private:
    bool login(const QString& u, const QString& p, const QString& a, const QString& b) {
        return connecter(u, p, a, b);
    }
    std::vector<const Dossier*> autorises(int cp, const QString& cs) const {
        // Common filter of the dossier lists. Unauthorised dossiers are left out first; cp 1 then
        // wants a CodeCompta, cp 2 a CodePaie, and other values, such as the 0 used by the plain
        // lists, filter nothing. A non-empty cs also requires a society with exactly that code, so
        // a dossier without a society is dropped.
        std::vector<const Dossier*> r;
        for (const Dossier& x : d_->Dossiers) {
            if (!x.Autorise)
                continue;
            if (cp == 1 && x.Donnees.CodeCompta.isEmpty())
                continue;
            if (cp == 2 && x.Donnees.CodePaie.isEmpty())
                continue;
            if (!cs.isEmpty() && (!x.Donnees.Societe || x.Donnees.Societe->Code != cs))
                continue;
            r.push_back(&x);
        }
        return r;
    }
    static std::optional<QStringList> codes(const std::vector<const Dossier*>& l) {
        QStringList r;
        for (const Dossier* x : l)
            r << x->Donnees.Code;
        return r;
    }
    // The list the last count was taken on; elements are read from it.
    int liste(std::vector<const Dossier*> l) {
        courante_ = std::move(l);
        return int(courante_.size());
    }
    ODossier element(int i) const {
        // After a count of 3, indexes 0 to 2 give a dossier and anything else gives nothing. The
        // same happens before any count, when the list is empty.
        if (i < 0 || size_t(i) >= courante_.size())
            return std::nullopt;
        return courante_[size_t(i)]->Donnees;
    }
    std::optional<TEnvironnementYav> environnement(const QString& numero) const {
        // The test for an empty number keeps a society or dossier without an environment from
        // matching an environment whose code is empty.
        for (const TEnvironnementYav& e : d_->Environnements)
            if (!numero.isEmpty() && e.code == numero)
                return e;
        return std::nullopt;
    }
    // Holds pointers into the double's dossiers, not copies: the dossiers must stay where they are
    // between a count and the reads that follow it.
    std::vector<const Dossier*> courante_;
};

// Reads and edits the double's environments, which the connection service searches too: an
// environment saved here is found there at once.
class Production final : public Service<IZuvProduction> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    bool isConnexionNomade() override {
        return rep<bool>("isConnexionNomade", {}, false, [&] { return d_->Nomade; });
    }
    std::optional<TEnvironnementYav> getEnvironnement(const QString& numero) override {
        using R = std::optional<TEnvironnementYav>;
        return rep<R>("getEnvironnement", args(numero), {}, [&]() -> R {
            for (const TEnvironnementYav& e : d_->Environnements)
                if (e.code == numero)
                    return e;
            return std::nullopt;
        });
    }
    bool setEnvironnement(const TEnvironnementYav& e) override {
        // The journal keeps the fields in this order, starting with the code, so a test can check
        // what was sent without reading the stored environment.
        const QStringList champs{
            e.code, e.libelle, e.srvCommun, e.srvData, e.codeCabinetCompta, e.codeCabinetPaie, e.jsnSup};
        return rep<bool>("setEnvironnement", champs, false, [&] {
            // Replaces the environment that has the same code, or adds it when there is none, so
            // saving twice does not make a duplicate.
            for (TEnvironnementYav& x : d_->Environnements)
                if (x.code == e.code) {
                    x = e;
                    return true;
                }
            d_->Environnements.push_back(e);
            return true;
        });
    }
    bool supprimerEnvironnement(const QString& numero) override {
        return rep<bool>("supprimerEnvironnement", args(numero), false, [&] {
            auto& l = d_->Environnements;
            // The size before the removal tells whether anything matched: an unknown number leaves
            // the list alone and answers false.
            const auto avant = l.size();
            l.erase(std::remove_if(l.begin(), l.end(),
                                   [&](const TEnvironnementYav& e) { return e.code == numero; }),
                    l.end());
            return l.size() != avant;
        });
    }
};

// Does no decryption: the chain is a key into the results the test has prepared in
// ChainesConnexion.
class ERP final : public Service<IZuvERP> {
public:
    using Service::Service;
    std::optional<TChaineConnexionYav> DecrypterChaineConnexion(const QString& chaine,
                                                                const QString& cle) override {
        using R = std::optional<TChaineConnexionYav>;
        return rep<R>("DecrypterChaineConnexion", args(chaine, cle), {}, [&]() -> R {
            // The key cle is recorded but plays no part in the search, so a test that cares about
            // it reads the journal.
            const auto it = d_->ChainesConnexion.constFind(chaine);
            if (it == d_->ChainesConnexion.constEnd()) {
                // Can be set from inside the normal behaviour because rep clears the old error
                // before running it.
                erreur(QStringLiteral("Chaîne de connexion illisible"));
                return std::nullopt;
            }
            return *it;
        });
    }
};

// Keeps a small document store in the double: reservation, saving and deletion change
// DocumentsVarlo, and the queries read the result. Storing a document only answers true and adds
// nothing to that list.
class Varlo final : public Service<IZuvVarlo> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    bool ConnectService(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("ConnectService", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    void Deconnect() override {
        proc("Deconnect", {}, [&] { connecte_ = nullptr; });
    }
    bool SetCodeDossier(const QString& c) override {
        // Checks that the dossier exists but does not remember it, so later calls are not limited
        // to its documents. The variant taking a SIRET accepts any text.
        return rep<bool>("SetCodeDossier", args(c), false, [&] { return d_->TrouverDossier(c) != nullptr; });
    }
    bool SetCodeDossierFromSiret(const QString& s) override {
        return rep<bool>("SetCodeDossierFromSiret", args(s), false, [] { return true; });
    }
    std::optional<TTypeVarloYav> getType(const QString& id) override {
        using R = std::optional<TTypeVarloYav>;
        return rep<R>("getType", args(id), {}, [&]() -> R {
            for (const TTypeVarloYav& x : d_->TypesVarlo)
                if (x.id == id)
                    return x;
            return std::nullopt;
        });
    }
    bool stockDocument(const QString& n, const TTypeVarloYav& type) override {
        return rep<bool>("stockDocument", args(n, type), false, [] { return true; });
    }
    bool StockDocumentDecoupeOK(const QStringList& noms, const TTypeVarloYav& type,
                                const QString& rep_) override {
        // The parameter ends with an underscore because plain rep would hide the method called on
        // this line.
        return rep<bool>("StockDocumentDecoupeOK", args(noms, type, rep_), false, [] { return true; });
    }
    bool supprimeDocument(const QString& id) override {
        return rep<bool>("supprimeDocument", args(id), false, [&] {
            auto& l = d_->DocumentsVarlo;
            const auto avant = l.size();
            l.erase(std::remove_if(l.begin(), l.end(),
                                   [&](const TInfoDocumentVarloYav& x) { return x.id == id; }),
                    l.end());
            return l.size() != avant;
        });
    }
    QStringList getIDTypesFacturesAchats() override {
        return rep<QStringList>("getIDTypesFacturesAchats", {}, {}, [&] { return d_->TypesAchat; });
    }
    QStringList getIDTypesFacturesVentes() override {
        return rep<QStringList>("getIDTypesFacturesVentes", {}, {}, [&] { return d_->TypesVente; });
    }
    QStringList getIDTypes() override {
        return rep<QStringList>("getIDTypes", {}, {}, [&] {
            QStringList r;
            for (const TTypeVarloYav& x : d_->TypesVarlo)
                r << x.id;
            return r;
        });
    }
    bool transfertDocumentEnGed(const QString& id, const QString& arbo, QString& nouvelId, const QString& nom,
                                const QString& date, const QString& chemin) override {
        // nouvelId is an output and is therefore not recorded. It is written only by the normal
        // behaviour: with an injected error or a programmed result it keeps the caller's value.
        return rep<bool>("transfertDocumentEnGed", args(id, arbo, nom, date, chemin), false, [&] {
            nouvelId = d_->IdTransfertGed;
            return true;
        });
    }
    QString getDocument(const QString& id, const QString& chemin) override {
        return rep<QString>("getDocument", args(id, chemin), {}, [] { return QString(); });
    }
    bool libereDocument(const QString& id) override {
        return rep<bool>("libereDocument", args(id), false, [&] { return reserver(id, false); });
    }
    bool reserveDocument(const QString& id) override {
        return rep<bool>("reserveDocument", args(id), false, [&] { return reserver(id, true); });
    }
    QString getOCRDocument(const QString& id, const QString& chemin) override {
        return rep<QString>("getOCRDocument", args(id, chemin), {}, [] { return QString(); });
    }
    std::optional<TInfoDocumentVarloYav> getInfoDocument(const QString& id) override {
        using R = std::optional<TInfoDocumentVarloYav>;
        return rep<R>("getInfoDocument", args(id), {}, [&]() -> R {
            for (const TInfoDocumentVarloYav& x : d_->DocumentsVarlo)
                if (x.id == id)
                    return x;
            return std::nullopt;
        });
    }
    bool sauvegardeDocument(const TInfoDocumentVarloYav& doc) override {
        // Only the four fields listed reach the journal, while the whole document is stored.
        return rep<bool>("sauvegardeDocument", args(doc.id, doc.decoupe, doc.pdociAvac, doc.codeErreurAvac),
                         false, [&] {
                             for (TInfoDocumentVarloYav& x : d_->DocumentsVarlo)
                                 if (x.id == doc.id) {
                                     x = doc;
                                     return true;
                                 }
                             // An unknown id is refused rather than added, unlike an environment
                             // in setEnvironnement.
                             return false;
                         });
    }
    QStringList getIDInfoDocuments(const TFiltreVarloYav& f) override {
        // A filter without a type is recorded as an empty first argument.
        return rep<QStringList>("getIDInfoDocuments", args(f.type ? f.type->id : QString(), f.reserve), {},
                                [&] {
                                    QStringList r;
                                    for (const TInfoDocumentVarloYav& x : d_->DocumentsVarlo)
                                        if (x.reserve == f.reserve && (!f.type || x.type.id == f.type->id))
                                            r << x.id;
                                    return r;
                                });
    }

private:
    // Sets the flag without looking at its former value, so reserving a document twice succeeds
    // both times; false means that the id is unknown.
    bool reserver(const QString& id, bool reserve) {
        for (TInfoDocumentVarloYav& x : d_->DocumentsVarlo)
            if (x.id == id) {
                x.reserve = reserve;
                return true;
            }
        return false;
    }
};

// The four ways of adding a document share ajout, which fills in the id the test has chosen.
// Nothing is stored: the reading methods answer empty or absent unless programmed.
class Ged final : public Service<IZuvGed> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    bool ConnectService(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("ConnectService", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    void Deconnect() override {
        proc("Deconnect", {}, [&] { connecte_ = nullptr; });
    }
    bool SetCodeDossier(const QString& c) override {
        // Any code is accepted, even one with no dossier in the double, whereas the Varlo and Paie
        // services check it.
        return rep<bool>("SetCodeDossier", args(c), false, [] { return true; });
    }
    bool ajouteDocumentAuto(TStockageGedYav& s, QString& id) override {
        return ajout("ajouteDocumentAuto", s, id);
    }
    bool ajouteDocumentCrypteAuto(TStockageGedYav& s, QString& id) override {
        return ajout("ajouteDocumentCrypteAuto", s, id);
    }
    bool ajouteDocumentManuel(TStockageGedYav& s, bool autre, QString& id) override {
        // The flag is passed as text so that ajout can add it at the end of the recorded
        // arguments; the automatic variants pass nothing there.
        return ajout("ajouteDocumentManuel", s, id, t(autre));
    }
    bool ajouteDocumentSemiAuto(TStockageGedYav& s, bool autre, QString& id) override {
        return ajout("ajouteDocumentSemiAuto", s, id, t(autre));
    }
    QString creerExercice(const QString& f, const QString& d) override {
        return rep<QString>("creerExercice", args(f, d), {}, [] { return QString(); });
    }
    QString getCodeExerciceFromDate(const QString& d) override {
        return rep<QString>("getCodeExerciceFromDate", args(d), {}, [] { return QString(); });
    }
    QString getLibelleFromArbogedid(const QString& a) override {
        return rep<QString>("getLibelleFromArbogedid", args(a), {}, [] { return QString(); });
    }
    std::optional<TZuvDocument> getEnrDocument(const QString& id) override {
        return rep<std::optional<TZuvDocument>>("getEnrDocument", args(id), {}, [] { return std::nullopt; });
    }
    QString getDocument(const QString& id) override {
        return rep<QString>("getDocument", args(id), {}, [] { return QString(); });
    }
    QString getDocumentCrypte(const QString& id) override {
        return rep<QString>("getDocumentCrypte", args(id), {}, [] { return QString(); });
    }
    std::optional<TZuvDocument> RecupererInfoDocument(const QString& id) override {
        return rep<std::optional<TZuvDocument>>("RecupererInfoDocument", args(id), {},
                                                [] { return std::nullopt; });
    }
    bool ModifierDocument(const TZuvDocument& d) override {
        // Records only two fields of the document, ArbogedId then DocNom.
        return rep<bool>("ModifierDocument", args(d.ArbogedId, d.DocNom), false, [] { return true; });
    }
    bool AffecterCritere(const QString& id, const QString& c, const QString& v) override {
        return rep<bool>("AffecterCritere", args(id, c, v), false, [] { return true; });
    }
    QStringList GetDocumentsAvecFiltreCritere(const QString& f) override {
        return rep<QStringList>("GetDocumentsAvecFiltreCritere", args(f), {}, [] { return QStringList(); });
    }
    int SupprimerDocuments(const QStringList& ids) override {
        // Claims that every id given was deleted: three ids answer 3, whatever they are.
        return rep<int>("SupprimerDocuments", args(ids), 0, [&] { return int(ids.size()); });
    }

private:
    bool ajout(const char* op, TStockageGedYav& s, QString& id, const QString& autre = QString()) {
        // The journal holds seven fixed fields, then one text for each criterion, then the flag if
        // there is one. With two criteria, a manual deposit records 7 + 2 + 1 = 10 arguments. They
        // are collected before the call runs, so the ArbogedId recorded is the one the caller
        // sent, not the one written back below.
        QStringList a = args(s.Fichier, s.ArbogedId, s.DocNom, s.Origine, s.ExoCode, s.iTypeSignature,
                             s.dateHeureCreation);
        for (const auto& [code, valeur] : s.criteres)
            a << code + u'=' + valeur;
        if (!autre.isEmpty())
            a << autre;
        return rep<bool>(op, a, false, [&] {
            // Both outputs are set only on the normal path. The caller's ArbogedId is replaced
            // when the test has given a classification, and kept otherwise.
            id = d_->IdDocumentGed;
            if (!d_->ArbogedIdClassement.isEmpty())
                s.ArbogedId = d_->ArbogedIdClassement;
            return true;
        });
    }
};

// Apart from the login, these are fixed answers that touch no data of the double.
class Xum final : public Service<IZuvXum> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    void Deconnect() override {
        proc("Deconnect", {}, [&] { connecte_ = nullptr; });
    }
    bool SetCodeDossier(const QString& c) override {
        return rep<bool>("SetCodeDossier", args(c), false, [] { return true; });
    }
    bool isXumConfigure() override {
        // Not configured is the starting state; a test of the configured case programs
        // "Xum.isXumConfigure" with true, and does the same for the dossier's existence if it
        // needs it.
        return rep<bool>("isXumConfigure", {}, false, [] { return false; });
    }
    bool isXumDossierExiste() override {
        return rep<bool>("isXumDossierExiste", {}, false, [] { return false; });
    }
    int AjouteCompteComptable(const QString& c, const QString& l) override {
        return rep<int>("AjouteCompteComptable", args(c, l), 0, [] { return 0; });
    }
    bool Applique() override {
        return rep<bool>("Applique", {}, false, [] { return true; });
    }
    int EcrituresComptablesExport(const QString& r, const QString& d, const QString& f, bool pj) override {
        return rep<int>("EcrituresComptablesExport", args(r, d, f, pj), 0, [] { return 0; });
    }
    QString getExportDate() override {
        return rep<QString>("getExportDate", {}, {}, [] { return QString(); });
    }
    QString dateHeureLastExport() override {
        return rep<QString>("dateHeureLastExport", {}, {}, [] { return QString(); });
    }
    int setExportDate(const QString& d) override {
        return rep<int>("setExportDate", args(d), 0, [] { return 0; });
    }
};

// Combines the shared login and the dossier check with fixed answers; the only payroll value read
// from the double is PeriodeTolvi.
class Paie final : public Service<IZuvPaie> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    bool Deconnect() override {
        // This service reports a result when disconnecting, so it uses rep directly and answers
        // true even if nobody was logged in.
        return rep<bool>("Deconnect", {}, false, [&] {
            connecte_ = nullptr;
            return true;
        });
    }
    bool SetCodeDossier(const QString& c) override {
        return rep<bool>("SetCodeDossier", args(c), false, [&] { return d_->TrouverDossier(c) != nullptr; });
    }
    bool creeMajBaseZuvPaie(const QString& p) override {
        return rep<bool>("creeMajBaseZuvPaie", args(p), false, [] { return true; });
    }
    bool isWebUser(const QString& c) override {
        return rep<bool>("isWebUser", args(c), false, [] { return false; });
    }
    std::optional<TParametresPaieYav> RecupererParametres() override {
        // Gives default-constructed parameters rather than no value, so the caller sees a
        // successful read.
        return rep<std::optional<TParametresPaieYav>>("RecupererParametres", {}, {},
                                                      [] { return TParametresPaieYav(); });
    }
    bool AjouterEnregPptBord(qint64 id, const QString& p) override {
        // The identifier uses the qint64 overload of t, so values beyond the range of int are
        // recorded whole.
        return rep<bool>("AjouterEnregPptBord", args(id, p), false, [] { return true; });
    }
    bool MettreAJourPeriodeTolviPptBord(qint64 id, const QString& p) override {
        return rep<bool>("MettreAJourPeriodeTolviPptBord", args(id, p), false, [] { return true; });
    }
    void ObtenirPeriodeTolviPptBord(qint64 id, QString& p) override {
        // p is an output: it is left out of the recorded arguments, and keeps its former value
        // when an injected error or a programmed result takes over.
        proc("ObtenirPeriodeTolviPptBord", args(id), [&] { p = d_->PeriodeTolvi; });
    }
};

// Exchanges of documents and reports with fixed answers: deposits return an empty identifier and
// the queries return empty lists, so a test programs the ones it needs.
class WSVovUzo final : public Service<IZuvWSVovUzo> {
public:
    using Service::Service;
    bool Connect(const QString& u, const QString& p, const QString& a, const QString& b) override {
        return rep<bool>("Connect", args(u, p, a, b), false, [&] { return connecter(u, p, a, b); });
    }
    void ParametrerIdentifiants(const QString& a, const QString& b, const QString& c,
                                const QString& d) override {
        proc("ParametrerIdentifiants", args(a, b, c, d), [] {});
    }
    void ParametrerIdentifiants(const QString& c, const QString& d) override {
        // Shares its operation name with the variant taking four values: an injection hits both,
        // and the journal tells them apart by the number of arguments, 2 or 4.
        proc("ParametrerIdentifiants", args(c, d), [] {});
    }
    bool ParametrerCheminReception(const QString& c) override {
        return rep<bool>("ParametrerCheminReception", args(c), false, [] { return true; });
    }
    QString DeposerDocument(const QString& n, int tp, const QString& f, bool reel) override {
        return rep<QString>("DeposerDocument", args(n, tp, f, reel), {}, [] { return QString(); });
    }
    QStringList RecupererCR(const QString& id, bool acs, bool reel) override {
        return rep<QStringList>("RecupererCR", args(id, acs, reel), {}, [] { return QStringList(); });
    }
    QStringList RecupererDeclarationsID(const QString& id, bool reel) override {
        return rep<QStringList>("RecupererDeclarationsID", args(id, reel), {}, [] { return QStringList(); });
    }
    QStringList RecupererIdentifiantDestinataire(const QString& id) override {
        return rep<QStringList>("RecupererIdentifiantDestinataire", args(id), {},
                                [] { return QStringList(); });
    }
};

} // namespace

// ---- Data

void DoubleYavClient::AjouterCollaborateur(const QString& code, const QString& nom,
                                           const QString& motDePasse) {
    // A new salt for each collaborator, so the stored hash differs from run to run and a test
    // should not compare it with a fixed value.
    const QString sel = QString::number(QRandomGenerator::global()->generate64(), 16);
    Collaborateurs.push_back({code, nom, sel, empreinte(sel, motDePasse), QString(), QString()});
}

DoubleYavClient::Dossier& DoubleYavClient::AjouterDossier(const TypeIDossier& d) {
    Dossiers.push_back({d, true, false, QString()});
    // Returns the stored entry, not a copy, so a test can go on setting its flags or environment.
    // Finish with the reference before adding another dossier.
    return Dossiers.back();
}

const DoubleYavClient::Collaborateur* DoubleYavClient::Verifier(const QString& code,
                                                                const QString& motDePasse) const {
    // The code is compared without regard to case, the password exactly. An empty code is refused
    // even if an entry has one. A wrong password does not end the search, so a later entry with
    // the same code can still match.
    for (const Collaborateur& c : Collaborateurs)
        if (!code.isEmpty() && c.Code.compare(code, Qt::CaseInsensitive) == 0 &&
            c.Empreinte == empreinte(c.Sel, motDePasse))
            return &c;
    return nullptr;
}

const DoubleYavClient::Dossier* DoubleYavClient::TrouverDossier(const QString& adrCode) const {
    // The match is exact, case included, unlike that of collaborator codes. An empty code finds
    // nothing, and with duplicates the first entry wins.
    for (const Dossier& x : Dossiers)
        if (!adrCode.isEmpty() && x.Donnees.Code == adrCode)
            return &x;
    return nullptr;
}

// ---- Programming

void DoubleYavClient::ProgrammerResultat(const QString& operation, std::any valeur) {
    // The key is service and operation joined by a dot, such as "Connexion.getServer". Programming
    // it again replaces the former value.
    programmes_[operation] = std::move(valeur);
}

void DoubleYavClient::InjecterErreur(const QString& operation, const QString& errmsg,
                                     const QString& errmsgcomplet) {
    // Replaces any earlier injection for the operation, including one that throws: an operation
    // has a single injection at a time.
    injections_[operation] = {false, errmsg, errmsgcomplet.isEmpty() ? errmsg : errmsgcomplet};
}

void DoubleYavClient::InjecterException(const QString& operation, const QString& message) {
    injections_[operation] = {true, message, message};
}

void DoubleYavClient::RefuserCreation(const QString& service, const QString& message) {
    // The key is the service name alone, such as "Ged", because the refusal applies when the
    // object is created. Objects already made go on working.
    refus_[service] = message;
}

void DoubleYavClient::RetirerProgrammation() {
    // Returns to normal behaviour, including for services marked refused or absent. The data, the
    // recorded calls and the creation counts are kept.
    programmes_.clear();
    injections_.clear();
    refus_.clear();
    absents_.clear();
}

const std::any* DoubleYavClient::Programme(const QString& operation) const {
    const auto it = programmes_.constFind(operation);
    // Null means that nothing is programmed, which differs from a programmed value that is empty.
    // The pointer leads into the map, so rep uses it at once and does not keep it.
    return it == programmes_.constEnd() ? nullptr : &*it;
}

const DoubleYavClient::Injection* DoubleYavClient::Injecte(const QString& operation) const {
    const auto it = injections_.constFind(operation);
    return it == injections_.constEnd() ? nullptr : &*it;
}

// ---- Calls

void DoubleYavClient::Enregistrer(const QString& operation, const QStringList& arguments) {
    appels_.push_back({operation, arguments});
}

std::vector<AppelYav> DoubleYavClient::Appels() const {
    // A copy, so calls made later do not change what the test already holds.
    return appels_;
}

std::vector<AppelYav> DoubleYavClient::Appels(const QString& operation) const {
    std::vector<AppelYav> r;
    // Needs the full name with its service prefix and keeps the calls in the order in which they
    // were made.
    for (const AppelYav& a : appels_)
        if (a.Operation == operation)
            r.push_back(a);
    return r;
}

QStringList DoubleYavClient::Operations() const {
    // Names only, repeated as often as they were called, which suits a check of the order of
    // calls.
    QStringList r;
    for (const AppelYav& a : appels_)
        r << a.Operation;
    return r;
}

void DoubleYavClient::EffacerAppels() {
    // Clears the journal alone, so a test can drop its preparation calls and keep what it has
    // programmed.
    appels_.clear();
}

// ---- Provider

bool DoubleYavClient::creer(const QString& service) {
    // Decides whether a service may be made. A refusal throws and comes before absence, which
    // answers false. The count rises only when neither applies, so failed attempts are not in it.
    const auto it = refus_.constFind(service);
    if (it != refus_.constEnd())
        throw EConnexionYav(*it);
    if (absents_.contains(service))
        return false;
    crees_[service] += 1;
    return true;
}

template <class S> std::unique_ptr<S> DoubleYavClient::fabriquer(const QString& service) {
    // An absent service gives a null pointer, while a refused one has already thrown from creer().
    if (!creer(service))
        return nullptr;
    return std::make_unique<S>(this, service);
}

std::unique_ptr<IZuvConnexion> DoubleYavClient::CreerConnexion() {
    // The text given here is both the key for refusal and absence and the prefix of the recorded
    // operations; changing it would break the tests that name them.
    return fabriquer<Connexion>(QStringLiteral("Connexion"));
}
std::unique_ptr<IZuvProduction> DoubleYavClient::CreerProduction() {
    return fabriquer<Production>(QStringLiteral("Production"));
}
std::unique_ptr<IZuvERP> DoubleYavClient::CreerERP() {
    return fabriquer<ERP>(QStringLiteral("ERP"));
}
std::unique_ptr<IZuvVarlo> DoubleYavClient::CreerVarlo() {
    return fabriquer<Varlo>(QStringLiteral("Varlo"));
}
std::unique_ptr<IZuvGed> DoubleYavClient::CreerGed() {
    return fabriquer<Ged>(QStringLiteral("Ged"));
}
std::unique_ptr<IZuvXum> DoubleYavClient::CreerXum() {
    return fabriquer<Xum>(QStringLiteral("Xum"));
}
std::unique_ptr<IZuvPaie> DoubleYavClient::CreerPaie() {
    return fabriquer<Paie>(QStringLiteral("Paie"));
}
std::unique_ptr<IZuvWSVovUzo> DoubleYavClient::CreerWSVovUzo() {
    return fabriquer<WSVovUzo>(QStringLiteral("WSVovUzo"));
}

} // namespace test

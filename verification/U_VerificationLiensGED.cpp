#include "verification/U_VerificationLiensGED.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/U_UtilsGestionGeneral.h"
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <algorithm>

const std::array<TColonneReference, 19> ColonnesReference = {{
    {"D_COMPTA", "ECRITURE", "ECR_GED", false, "JNL_CODE", false},
    {"D_COMPTA", "HISTO_ECRITURE", "HE_GED", false, "JNL_CODE", false},
    {"D_COMPTA", "HISTO_LIGNE_ECRITURE", "HLE_GED", false, "HLE_PIECE", false},
    {"D_COMPTA", "LIGNE_ECRITURE", "LE_GED", false, "LE_PIECE", false},
    {"D_COMPTA", "CERFA_TVA", "CT_DAA_ID", true, nullptr, false},
    {"D_COMPTA", "CORRESP_MODELES_CYCLES", "DAA_ID_DOCUMENT", true, nullptr, true},
    {"D_COMPTA", "DOCUMENT_COMPTE", "DAA_ID", true, nullptr, true},
    {"D_COMPTA", "DOCUMENT_CYCLE", "DAA_ID", true, nullptr, true},
    {"D_COMPTA", "RELEVE_BQ", "DAA_ID", true, nullptr, false},
    {"D_IMMO", "IMMOBILISATIONS", "IM_DAA_ID", true, nullptr, false},
    {"D_REVISION", "ABO_REPART", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "CREANCE", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "CREDIT_BAIL", "CB_DAA_ID", true, nullptr, false},
    {"D_REVISION", "EMPRUNT", "EMP_DAA_ID", true, nullptr, false},
    {"D_REVISION", "PARAM_CHARG_SOCIALES", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "RAP_DADS", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "SUB_EQUIP", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "TRANSFERT_CHARGE", "DAA_ID", true, nullptr, false},
    {"D_REVISION", "VMP", "DAA_ID", true, nullptr, false},
}};

namespace {

QString l1(const char* s) { return QString::fromLatin1(s); }

bool tableEcriture(const QString& t) { return t == u"ECRITURE" || t == u"HISTO_ECRITURE"; }
bool tableLigne(const QString& t) { return t == u"LIGNE_ECRITURE" || t == u"HISTO_LIGNE_ECRITURE"; }

} // namespace

QString RequeteLectureColonne(const TColonneReference& c) {
    const QString table = l1(c.table), colonne = l1(c.colonne);
    const QString condition = c.numerique ? QStringLiteral("%1 > 0").arg(colonne)
                                          : colonne + QStringLiteral(" <> \"\"");
    if (tableEcriture(table) || table == u"HISTO_LIGNE_ECRITURE")
        return QStringLiteral("SELECT %1,%2 FROM %3 WHERE %4").arg(colonne, l1(c.compagnon), table, condition);
    if (table == u"LIGNE_ECRITURE")
        return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4").arg(colonne, l1(c.compagnon), table, condition);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(colonne, table, condition);
}

TLigneReference LigneReference(const TColonneReference& c, const QString& codeDossier, const QString& valeur,
                               const QString& compagnon) {
    // The names of each column are made once and shared by all its lines.
    struct TNoms {
        QString base, table, colonne;
    };
    static const std::array<TNoms, 19> noms = [] {
        std::array<TNoms, 19> n;
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = {l1(ColonnesReference[i].base), l1(ColonnesReference[i].table), l1(ColonnesReference[i].colonne)};
        return n;
    }();
    const auto indice = size_t(&c - ColonnesReference.data());
    const TNoms cIci = indice < noms.size() ? noms[indice] : TNoms{l1(c.base), l1(c.table), l1(c.colonne)};
    TLigneReference l;
    l.DOS_CODE = codeDossier;
    l.NomBase = cIci.base;
    l.NomTable = cIci.table;
    l.NomChamp = cIci.colonne;
    l.TypeDAA_ID = c.numerique;
    l.ValeurOrigine = valeur;
    if (c.numerique) {
        bool ok = false;
        const qint64 n = valeur.trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(valeur));
        l.DAA_ID = n;
    } else {
        l.DAA_ID = NumeroReferenceGED(valeur);
    }
    if (tableEcriture(l.NomTable))
        l.Journal = compagnon + QStringLiteral(" - ");
    else if (tableLigne(l.NomTable))
        l.Piece = QStringLiteral(" - ") + compagnon;
    return l;
}

namespace {

// The snapshot table: engines fill it directly.
struct TTableInstantane : TZuvDataSet {
    QString NomTable(bool) const override { return QStringLiteral("DOC_ARBO_ADR"); }
};

// The snapshot table; its code column is as wide as the longest code it will hold.
std::unique_ptr<TZuvDataSet> nouvelleTable(int largeurCode = 50) {
    auto t = std::make_unique<TTableInstantane>();
    t->setObjectName(QStringLiteral("KbmMemTableYAV"));
    t->CreerChamp(QStringLiteral("ADR_CODE"), ftString, std::max(1, largeurCode));
    t->CreerChamp(QStringLiteral("DAA_ID"), ftLargeint);
    t->IndexDefs = {{QStringLiteral("DAA_ID"), QStringLiteral("DAA_ID"), 0, {}}};
    t->Open();
    t->SetIndexName(QStringLiteral("DAA_ID"));
    return t;
}

} // namespace

const QString TInstantaneYav::RequeteInstantane = QStringLiteral(
    "SELECT ADR_CODE, DAA_ID FROM ADRESSE LEFT JOIN DOC_ARBO_ADR ON (ADRESSE.ADR_ID = DOC_ARBO_ADR.ADR_ID)");

TInstantaneYav::TInstantaneYav() : table_(nouvelleTable()) {}

void TInstantaneYav::Charger(TZuvDataBase& baseCentrale) {
    charge_ = false;
    indexAJour_ = false;
    table_ = nouvelleTable();
    if (!baseCentrale.Connected())
        baseCentrale.Open();
    TZuvDAL* moteur = baseCentrale.Moteur();
    if (!moteur)
        throw TZuvDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !")
                                   .arg(baseCentrale.DatabaseName()));
    try {
        // The addresses are few: their longest code sets the width of the table's code column,
        // which holds one code per document.
        qsizetype largeur = 1;
        moteur->ParcourirRequete(QStringLiteral("SELECT ADR_CODE FROM ADRESSE"),
                                 [&](const TLigneLue& l) { largeur = std::max(largeur, l.Texte(0).size()); });
        table_ = nouvelleTable(int(largeur));
        auto* t = static_cast<TZuvDataSet*>(table_.get());
        t->SetDataBase(&baseCentrale);
        moteur->ExecuterSQL(t, RequeteInstantane, false, true, false, false);
    } catch (...) {
        table_ = nouvelleTable();
        throw;
    }
    table_->SetIndexName(QStringLiteral("DAA_ID"));
    charge_ = true;
}

TInstantaneYav::~TInstantaneYav() = default;

void TInstantaneYav::Ajouter(const QString& adrCode, const QVariant& daaId) {
    indexAJour_ = false;
    table_->Append();
    table_->Fields(0)->SetAsString(adrCode);
    if (!daaId.isNull() && daaId.isValid())
        table_->Fields(1)->SetAsLargeInt(daaId.toLongLong());
    table_->Post();
}

void TInstantaneYav::Vider() {
    table_->EmptyTable();
    indexAJour_ = false;
    charge_ = false;
}

void TInstantaneYav::construireIndex() {
    index_.clear();
    codes_.clear();
    index_.reserve(size_t(table_->RecordCount()));
    QHash<QString, int> numeros;
    TField* adr = table_->Fields(0);
    TField* daa = table_->Fields(1);
    for (table_->First(); !table_->Eof(); table_->Next()) {
        if (daa->IsNull())
            continue;
        const QString code = adr->AsString();
        auto it = numeros.constFind(code);
        if (it == numeros.constEnd()) {
            it = numeros.insert(code, int(codes_.size()));
            codes_.append(code);
        }
        index_.push_back({daa->AsLargeInt(), it.value()});
    }
    std::sort(index_.begin(), index_.end(), [](const TEntree& a, const TEntree& b) { return a.daaId < b.daaId; });
    indexAJour_ = true;
}

int TInstantaneYav::Nombre() const { return table_->RecordCount(); }

TInstantaneYav::Resultat TInstantaneYav::Chercher(qint64 daaId, const QString& codeDossier, QString& autreCode) {
    autreCode.clear();
    if (!charge_)
        throw Exception(QStringLiteral("L'image de la base YAV n'est pas chargée !"));
    if (!indexAJour_)
        construireIndex();
    auto it = std::lower_bound(index_.begin(), index_.end(), daaId,
                               [](const TEntree& e, qint64 n) { return e.daaId < n; });
    if (it == index_.end() || it->daaId != daaId)
        return Resultat::NonReference;
    bool autre = false;
    for (; it != index_.end() && it->daaId == daaId; ++it) {
        const QString& code = codes_[it->code];
        if (code == codeDossier)
            return Resultat::MemeDossier;
        if (!code.isEmpty() && (!autre || code < autreCode)) {
            autreCode = code;
            autre = true;
        }
    }
    return autre ? Resultat::AutreDossier : Resultat::CodeVide;
}

QString LigneNonReferencee(const TLigneReference& l) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 n'est pas référencée dans la base YAV")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece);
}

QString LigneAutreDossier(const TLigneReference& l, const QString& adrCode) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 est référencée dans le dossier YAV %8")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece, adrCode);
}

QString LigneAVerifier(const TLigneReference& l) {
    return QStringLiteral("%1%2 - %3 - %4 - %5 - %6%7 est à vérifier dans la base YAV")
        .arg(l.Journal, l.DOS_CODE, l.NomBase, l.NomTable, l.NomChamp)
        .arg(l.DAA_ID)
        .arg(l.Piece);
}

QString RequeteCorrection(const TLigneReference& l) {
    // A number column gives digits; a text column reaches here only holding "GED;" and digits, so
    // the literal needs no escaping beyond the quotes.
    const QString litteral = l.TypeDAA_ID ? QString::number(l.DAA_ID) : u'"' + l.ValeurOrigine + u'"';
    if (l.NomTable == u"DOCUMENT_COMPTE" || l.NomTable == u"DOCUMENT_CYCLE" || l.NomTable == u"CORRESP_MODELES_CYCLES")
        return QStringLiteral("DELETE * FROM ") + l.NomTable + QStringLiteral(" WHERE (") + l.NomChamp +
               QStringLiteral(" = ") + litteral + u')';
    const QString vide = l.TypeDAA_ID ? QStringLiteral("-1") : QStringLiteral("\"\"");
    return QStringLiteral("UPDATE ") + l.NomTable + QStringLiteral(" SET ") + l.NomChamp + QStringLiteral(" = ") + vide +
           QStringLiteral(" WHERE (") + l.NomChamp + QStringLiteral(" = ") + litteral + u')';
}

QString HeureJournal() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")); }

TResultatDossier ComparerDossier(const QList<TLigneReference>& lignes, TInstantaneYav& instantane,
                                 const QString& codeGed, const TModeVerification& mode) {
    TResultatDossier r;
    auto corriger = [&](const TLigneReference& l) {
        if (l.NomBase == u"D_COMPTA" || l.NomBase == u"D_IMMO" || l.NomBase == u"D_REVISION")
            r.corrections[l.NomBase].append(RequeteCorrection(l));
    };
    for (const TLigneReference& l : lignes) {
        if (l.DAA_ID == -1)
            continue;
        if (mode.suppressionFourchette) {
            if (mode.dansFourchette(l.DAA_ID)) {
                corriger(l);
                r.aVerifier << LigneAVerifier(l);
            }
            continue;
        }
        try {
            QString autre;
            switch (instantane.Chercher(l.DAA_ID, codeGed, autre)) {
            case TInstantaneYav::Resultat::NonReference:
                if (mode.suppressionActivee)
                    corriger(l);
                r.anomalies << LigneNonReferencee(l);
                break;
            case TInstantaneYav::Resultat::AutreDossier:
                if (mode.suppressionActivee)
                    corriger(l);
                r.anomalies << LigneAutreDossier(l, autre);
                break;
            case TInstantaneYav::Resultat::MemeDossier:
                if (mode.fourchetteActive && mode.dansFourchette(l.DAA_ID)) {
                    if (mode.suppressionActivee)
                        corriger(l);
                    r.aVerifier << LigneAVerifier(l);
                }
                break;
            case TInstantaneYav::Resultat::CodeVide:
                break;
            }
        } catch (const std::exception&) {
            r.journal << HeureJournal() + QStringLiteral(" ComparerDossier Dossier:") + l.DOS_CODE +
                             QStringLiteral(" DAA_ID:") + QString::number(l.DAA_ID);
        }
    }
    return r;
}

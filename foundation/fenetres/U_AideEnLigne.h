// The library's help. TAideEnLigne opens the page of the help web site that a reference file
// ("JOXAide.cor": KEY=x;page.htm#anchor) associates with a window or topic; TAideContextuelle
// shows short texts by control ("JOXAide.ctx") in the information window; TContexte is a small
// help icon next to a control. The HTML help library of the original platform has no equivalent:
// help counts as loaded unless the command line holds "/AIDE-", and pages open in the browser.
#pragma once
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <map>

// Root address of the help web site (no trailing "/"); empty until the application sets it.
extern QString RacineSiteAide;

// Results of AppelAide: above 32 the page was opened, 32 or less a failure as the shell gives.
constexpr int ResultatAideOuverte = 42;
constexpr int ResultatAideAdresseRefusee = 5;  // not an absolute http(s) address: not opened
constexpr int ResultatAideEchecOuverture = 31; // the document opener did not start

class TAideEnLigne {
public:
    // Reads FichierAide unless "/AIDE-" is on the command line; the help site follows the running
    // executable. A reference file that cannot be read raises EInOutError.
    explicit TAideEnLigne(const QString& FichierAide);
    // The same for the executable name given (tests, tools).
    TAideEnLigne(const QString& FichierAide, const QString& Executable);
    ~TAideEnLigne();

    QString Fichier() const { return FFichier; }
    QString URLAide() const { return FURLAide; }
    QString ParamURL() const { return FParamURL; }
    bool AideDispo() const { return HtmlHelp && !Refs.isEmpty(); }

    // Opens the page of Reference (a page itself when it holds ".htm", else a key of the
    // reference file) with ForcerParam, or the default parameter, before the anchor. Returns
    // 0 without help or without a page for the key (after the message "Aucune rubrique d'aide
    // n'est associée à cette fenêtre !"), otherwise one of the results above.
    int AppelAide(const QString& Reference, const QString& ForcerParam = QString());

    // The page folder of the help site for an executable name ("" for none).
    static QString DossierAide(const QString& Executable);

private:
    // The value of a key of the reference file (first line of that key, case ignored).
    QString Valeur(const QString& Cle) const;

    bool HtmlHelp = false; // the help is "loaded"
    QString FFichier;
    QString FURLAide;
    QString FParamURL;
    QStringList Refs;
};

class TAideContextuelle {
public:
    // Reads FichierAide unless "/AIDE-" is on the command line; an unreadable file raises
    // EInOutError.
    explicit TAideContextuelle(const QString& FichierAide);

    QString Fichier() const { return FFichier; }
    bool AideDispo() const { return !Refs.empty(); }
    // The text of a key (upper case), "¤" kept; empty when absent.
    QString Texte(const QString& Cle) const;
    int NombreEntrees() const { return int(Refs.size()); }

    // Looks up OWNER.CONTROL, then CONTROL, then the control's tooltip, and shows the text
    // ("¤" as line breaks) in the information window next to the control. False when the
    // control has no owner or no text was found.
    bool AppelAide(QWidget* Control);

private:
    QString FFichier;
    std::map<QString, QString> Refs; // sorted; a repeated key keeps its first text
};

// A 16 x 16 help icon next to a control: a left click shows that control's context help.
class TContexte : public QWidget {
    Q_OBJECT
public:
    explicit TContexte(QWidget* AOwner = nullptr);

    QWidget* Control() const { return control_; }
    void SetControl(QWidget* Control) { control_ = Control; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPointer<QWidget> control_; // forgotten when the control is freed
    QPixmap BitMap;
};

// Created by the application environment when the files exist; null until then.
extern TAideEnLigne* AideEnLigneGlobale;
extern TAideContextuelle* AideContextuelleGlobale;
// Frees both (end of the process).
void LibererAidesGlobales();

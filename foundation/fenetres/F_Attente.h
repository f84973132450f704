// Wait window: runs one task inside a modal window that shows a title, a text and an optional
// progress bar. An error of the task is shown once and turned into a silent abort of Executer.
#pragma once
#include "foundation/macros/U_FicheMacro.h"
#include "foundation/noyau/U_Test.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <exception>

class QLabel;
class QProgressBar;
class TFormAttente;

class TAttente : public QObject {
    Q_OBJECT
public:
    explicit TAttente(QObject* Owner = nullptr);
    ~TAttente() override;

    QString Titre() const { return titre_; }
    void SetTitre(const QString& Valeur);
    QString Texte() const { return texte_; }
    void SetTexte(const QString& Valeur);
    // Maximum of the progress bar; the bar shows only when it is greater than 0.
    int ValeurMax() const { return valeurMax_; }
    void SetValeurMax(int Valeur);
    int Position() const { return position_; }
    void SetPosition(int Valeur);

    // The task; it receives this component as sender.
    TNotifyEvent SurTraitement;

    // Runs the task in the wait window. Returns normally when the task succeeded or when no task
    // is set; raises EAbort when the task failed (its error was already shown).
    void Executer();
    // Pumps the application's messages while the window is shown; tasks call it to keep the
    // window alive. The window shows the text and the position as they stand at most a few times
    // a second, however often a task sets them or calls this, and as they were last set when
    // the task ends.
    void Rafraichir();

    // The window while Executer runs, null otherwise.
    TFormAttente* Fenetre() const { return fenetre_; }

private:
    friend class TFormAttente;
    // Shows the state in the window and pumps its messages: at once when forced, else when the
    // last showing is old enough.
    void AppliquerFenetre(bool forcer);

    QString titre_;
    QString texte_;
    int valeurMax_ = 0;
    int position_ = 0;
    QPointer<TFormAttente> fenetre_;
    QElapsedTimer dernierAffichage_;
};

class TFormAttente : public TFicheMacro {
    Q_OBJECT
public:
    // Owner must be a TAttente.
    explicit TFormAttente(TAttente* Owner);

    bool Erreur() const { return erreur_; }
    // An exception of the task that is not of the exception family (re-raised by Executer).
    std::exception_ptr ErreurEtrangere() const { return erreurEtrangere_; }

    QLabel* LabelAttente;
    QProgressBar* AdvProgressBar;

protected:
    void FormActivate() override;
    bool SeDerouleSeule() const override { return true; }
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TAttente* attente_;
    bool erreur_ = false;
    bool enCours_ = false;
    bool traitementLance_ = false;
    std::exception_ptr erreurEtrangere_;
};

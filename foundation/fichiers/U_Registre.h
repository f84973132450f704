// Typed registry settings: the values of one registry key held as a list of named, typed values,
// loaded all at once, read and changed through any of three forms (text, integer, boolean)
// whatever their stored type, and written back together. Also the one-string registry routines.
#pragma once
#include "platform/Exception.h"
#include "platform/Registre.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include <vector>

class EGestionRegistre : public Exception {
public:
    using Exception::Exception;
};

// One named value.
class TValReg {
public:
    explicit TValReg(const QString& nom) : Nom(nom) {}
    virtual ~TValReg() = default;
    QString Nom;

    virtual QString GetAsString() const = 0;
    virtual void SetAsString(const QString& valeur) = 0;
    // A text value that is not an integer raises EGestionRegistre.
    virtual qint32 GetAsInteger() const = 0;
    virtual void SetAsInteger(qint32 valeur) = 0;
    virtual bool GetAsBoolean() const = 0;
    virtual void SetAsBoolean(bool valeur) = 0;
    // Adds the value, with its own type, to the values written into a key.
    virtual void Ecrire(QList<TValeurRegistre>& cle) const = 0;
};

class TValRegString : public TValReg {
public:
    TValRegString(const QString& nom, const QString& valeur) : TValReg(nom), Valeur(valeur) {}
    QString Valeur;
    QString GetAsString() const override { return Valeur; }
    void SetAsString(const QString& valeur) override { Valeur = valeur; }
    qint32 GetAsInteger() const override;
    void SetAsInteger(qint32 valeur) override { Valeur = QString::number(valeur); }
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool valeur) override;
    void Ecrire(QList<TValeurRegistre>& cle) const override;
};

class TValRegInteger : public TValReg {
public:
    TValRegInteger(const QString& nom, qint32 valeur) : TValReg(nom), Valeur(valeur) {}
    qint32 Valeur;
    QString GetAsString() const override { return QString::number(Valeur); }
    // A text that is not an integer leaves the value as it is.
    void SetAsString(const QString& valeur) override;
    qint32 GetAsInteger() const override { return Valeur; }
    void SetAsInteger(qint32 valeur) override { Valeur = valeur; }
    // True when the low byte is not 0.
    bool GetAsBoolean() const override { return (Valeur & 0xFF) != 0; }
    void SetAsBoolean(bool valeur) override { Valeur = valeur ? 1 : 0; }
    void Ecrire(QList<TValeurRegistre>& cle) const override;
};

class TValRegBoolean : public TValReg {
public:
    TValRegBoolean(const QString& nom, bool valeur) : TValReg(nom), Valeur(valeur) {}
    bool Valeur;
    QString GetAsString() const override;
    void SetAsString(const QString& valeur) override;
    qint32 GetAsInteger() const override { return Valeur ? 1 : 0; }
    void SetAsInteger(qint32 valeur) override { Valeur = (valeur & 0xFF) != 0; }
    bool GetAsBoolean() const override { return Valeur; }
    void SetAsBoolean(bool valeur) override { Valeur = valeur; }
    void Ecrire(QList<TValeurRegistre>& cle) const override;
};

// The values of one key. Names are compared without regard to case, as the registry compares them.
class TRegistre : public QObject {
public:
    explicit TRegistre(QObject* Owner = nullptr);
    ~TRegistre() override;

    TRacineRegistre RootKey = HKEY_CURRENT_USER;
    QString Chemin = QStringLiteral("Software\\TILGO-DREMU");
    std::vector<std::unique_ptr<TValReg>> Valeurs;

    bool Existe(const QString& Nom) const;
    // The value of that name; when absent, a value of the default's type holding the default is
    // appended and returned.
    TValReg& Champ(const QString& Nom, const QString& Defaut);
    TValReg& Champ(const QString& Nom, qint32 Defaut);
    TValReg& Champ(const QString& Nom, bool Defaut);
    TValReg& Champ(const QString& Nom, const char* Defaut) = delete; // would pick the boolean

    // Empties Valeurs and reloads the key (created when missing): string values become
    // TValRegString, integers TValRegInteger, booleans TValRegBoolean; binary values are not
    // loaded (they stay untouched in the registry). Raises EGestionRegistre when the key cannot
    // be opened.
    void Charger();
    // Writes every value into the key (created when missing), in list order, in one write; values
    // of the key that are not in the list stay as they are. Raises EGestionRegistre on failure.
    void Enregistrer();

private:
    TValReg* trouver(const QString& Nom) const;
};

// String value Nom of key Cle under Racine; empty when the key or value is missing or the value is
// not a string.
QString LireRegistreIni(TRacineRegistre Racine, const QString& Cle, const QString& Nom);
// Writes Valeur as the string value Nom of key Cle under Racine, creating the key when missing.
// False when the registry refuses the write (HKEY_LOCAL_MACHINE is read-only).
bool EcrireRegistreIni(TRacineRegistre Racine, const QString& Cle, const QString& Nom, const QString& Valeur);

// Exception of the core library: the failing operation ("Classe.Methode()"), an explanation and an
// optional numeric code, joined into one message.
#pragma once

#include <QtCore/QString>
#include <exception>
#include <initializer_list>

#include "platform/Exception.h"

// Conversion failure of a text into a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Value outside its allowed range (month 13, a number too long for its routine).
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

class TVarRec; // foundation/texte/U_ZuvType.h

class EZuvException : public Exception {
public:
    EZuvException(const QString& fonction, const QString& details, quint16 code = 0);
    // Wraps another exception: details, LF, two blanks, "[class]" (unless masquerClasse) and its message.
    EZuvException(const QString& fonction, const std::exception& e, bool masquerClasse, quint16 code = 0);
    EZuvException(const QString& fonction, const QString& details, const std::exception& e,
                  bool masquerClasse, quint16 code = 0);
    // Details filled from a format and its arguments (Formater, foundation/texte/U_ZuvType.h).
    static EZuvException CreateFmt(const QString& fonction, const QString& details,
                                   std::initializer_list<TVarRec> args, quint16 code = 0);
    // A bare message carries neither origin nor details: refused at compile time.
    explicit EZuvException(const QString& message) = delete;

    const QString& Fonction() const { return m_fonction; }
    const QString& Details() const { return m_details; }
    quint16 Code() const { return m_code; }

    // "Fonction (Code) : Details", or "Fonction : Details" when Code is 0.
    static QString ConstruireMessage(const QString& fonction, const QString& details, quint16 code);

private:
    QString m_fonction;
    QString m_details;
    quint16 m_code = 0;
};

// Class name of an exception as written in wrapped details and log lines: demangled, without the
// scopes around it ("TZuvDALException", "runtime_error").
QString NomClasseException(const std::exception& e);
// "Class : message", as a log line or a box gives an error of any kind.
QString TexteClasseException(const std::exception& e);

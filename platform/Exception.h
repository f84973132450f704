// Base class of the program's exceptions: a French message kept as Unicode text, with what()
// giving its UTF-8 form. The library, data-layer and management exceptions derive from it; the
// silent abort (EAbort) does not.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

protected:
    void DefinirMessage(QString message) {
        message_ = std::move(message);
        utf8_ = message_.toUtf8();
    }

private:
    QString message_;
    QByteArray utf8_;
};

// Message of any exception as text: Message() of ours, what() decoded as UTF-8 otherwise.
inline QString MessageException(const std::exception& e) {
    if (const auto* x = dynamic_cast<const Exception*>(&e))
        return x->Message();
    return QString::fromUtf8(e.what());
}

// Formatted-text editor under test: a rich-text printer wrapper that records the text reaching
// its canvas, documents made from plain lines, a small query, and the answer to a modal dialog.
#pragma once
#include "platform/CodecRTF.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/rendu/Impression.h"
#include "tests/editions/cde/composants/FixtureComposants.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

namespace test {

// Installed as the process's rich-text wrapper while it lives; every job draws on a recording
// device. Texte() is what was drawn, in drawing order, each run separated by a blank.
class WrapperEnregistreur : public TWPPrinterWrapper {
public:
    WrapperEnregistreur() { precedent_ = DefinirWrapperImpression(this); }
    ~WrapperEnregistreur() override { DefinirWrapperImpression(precedent_); }
    void SetTitle(const QString& t) override { titre = t; }
    QString GetTitle() const override { return titre; }
    QPainter* GetCanvas() override { return peintre_.get(); }
    int GetCopies() const override { return 1; }
    void SetCopies(int) override {}
    void GetPrinter(QString&, QString&, QString&) const override {}
    void SetPrinter(const QString&) override {}
    bool Printing() const override { return peintre_ != nullptr; }
    int PageWidth() const override { return 700; }
    int PageHeight() const override { return 1000; }
    bool Aborted() const override { return false; }
    void NewPage() override { ++pages; }
    void BeginDoc() override {
        ++travaux;
        pages = 1;
        peintre_ = std::make_unique<QPainter>(&device_);
    }
    void EndDoc() override { peintre_.reset(); }
    QString Texte() const {
        QStringList r;
        for (const Trace& t : device_.filtrer(Trace::Texte))
            r.append(t.texte);
        return r.join(QLatin1Char(' '));
    }

    QString titre;
    int travaux = 0, pages = 0;

private:
    TWPPrinterWrapper* precedent_ = nullptr;
    Enregistreur device_;
    std::unique_ptr<QPainter> peintre_;
};

// A query of three visible fields (text, amount, integer) and a hidden one, two records.
inline std::unique_ptr<TMemDataSet> RequeteComptes() {
    auto q = std::make_unique<TMemDataSet>();
    q->FieldDefs.push_back({QStringLiteral("CPT_CODE"), ftString, 12, false});
    q->FieldDefs.push_back({QStringLiteral("SOLDE"), ftFloat, 0, false});
    q->FieldDefs.push_back({QStringLiteral("NB"), ftInteger, 0, false});
    q->FieldDefs.push_back({QStringLiteral("CACHE"), ftString, 10, false});
    q->Open();
    q->FieldByName(QStringLiteral("CPT_CODE"))->SetDisplayLabel(QStringLiteral("Compte"));
    q->FieldByName(QStringLiteral("SOLDE"))->SetDisplayLabel(QStringLiteral("Solde"));
    q->FieldByName(QStringLiteral("CACHE"))->Visible = false;
    const struct {
        const char* code;
        double solde;
        int nb;
    } lignes[] = {{"401000", 1234.5, 3}, {"411000", 0, 7}};
    for (const auto& l : lignes) {
        q->Append();
        q->FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(QString::fromLatin1(l.code));
        q->FieldByName(QStringLiteral("SOLDE"))->SetAsFloat(l.solde);
        q->FieldByName(QStringLiteral("NB"))->SetAsInteger(l.nb);
        q->FieldByName(QStringLiteral("CACHE"))->SetAsString(QStringLiteral("x"));
        q->Post();
    }
    return q;
}

// Types the characters of Texte into the widget as key presses.
inline void Taper(QWidget* w, const QString& Texte) {
    for (QChar c : Texte) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &appui);
        QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &relache);
    }
}

// A list of UTF-8 texts.
inline QStringList Liste(std::initializer_list<const char*> Textes) {
    QStringList r;
    for (const char* t : Textes)
        r.append(QString::fromUtf8(t));
    return r;
}

// Answers the next modal dialog of type T once it shows: Reponse runs on it.
template <class T> void RepondreModal(std::function<void(T*)> Reponse) {
    auto* minuteur = new QTimer;
    QObject::connect(minuteur, &QTimer::timeout, minuteur, [minuteur, Reponse] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            minuteur->stop();
            minuteur->deleteLater();
            Reponse(d);
        }
    });
    minuteur->start(10);
}

// Selects the first occurrence of Texte in the document.
inline QTextCursor Selectionner(QTextDocument& doc, const QString& Texte) {
    return doc.find(Texte);
}

} // namespace test

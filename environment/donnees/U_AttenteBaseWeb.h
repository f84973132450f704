// What the window shows while the program waits on the server of the dossier's web copy (a road's
// send, the opening's structure check and catch-up): the wait cursor and a small window, not
// modal, that names the dossier's web copy, from the start of the exchange to its end.
#pragma once
#include <QtCore/QString>

// Shows the wait for its lifetime: on the GUI thread of a program with windows only (elsewhere
// nothing); nested ones show one. The window takes neither the focus nor the user's input.
class TAttenteBaseWeb {
public:
    TAttenteBaseWeb();
    ~TAttenteBaseWeb();
    TAttenteBaseWeb(const TAttenteBaseWeb&) = delete;
    TAttenteBaseWeb& operator=(const TAttenteBaseWeb&) = delete;

private:
    bool montre_ = false;
};

// The text of the wait shown now; empty when none is shown. From any thread.
QString TexteAttenteBaseWeb();

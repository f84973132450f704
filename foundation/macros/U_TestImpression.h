// The print dialog as the UI macro script drives it.
#pragma once

class QPrintDialog;

// In macro mode, when the current script line is "IMPRIMANTE <printer>;<copies>", selects that
// printer (the first printer when none has that name), sets the number of copies, consumes the
// line and returns true without showing the dialog. Otherwise shows the dialog and returns whether
// it was accepted. A number of copies that is not an integer raises EConvertError.
bool ExecuterDialogueImpression(QPrintDialog& Dialogue);

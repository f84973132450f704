// The control actions of the UI macro script ("TOUCHE", "SAISIR", "CLIQUER", "FOCALISER", "INDEX")
// played on the Qt controls that stand for each kind of control:
// - edit controls: QLineEdit, QPlainTextEdit, QTextEdit, spin boxes (QAbstractSpinBox);
// - buttons: QAbstractButton (push and tool buttons), menu items: QAction;
// - check boxes and radio buttons: QCheckBox, QRadioButton;
// - check list boxes and list boxes: QListView (QListWidget) and its checkable items;
// - combo boxes: QComboBox; radio groups: QButtonGroup, or a QGroupBox holding radio buttons;
// - page controls: QTabWidget; tab controls: QTabBar.
// Controls of higher layers (amount controls, data-aware controls, data grids) play the actions
// themselves through TControleMacro.
#pragma once
#include <QtCore/QString>

class QObject;
class QWidget;

// A control that plays the script's actions itself. The player asks it before any generic
// handling; it answers false for an action it leaves to the handling of its Qt class.
// What the kinds of the higher layers do:
// - amount control, "SAISIR": amount := the text read as currency (process format settings);
// - data-aware amount control or combo box, "SAISIR": the data set goes into edit state unless it
//   is editing or inserting, then the field's text := the text;
// - data grid, "SAISIR": with a selected field and an editable data set, the text is a column
//   index, a blank and a value: the grid selects that column and its field's text := the value;
// - data-aware check box, "CLIQUER": edit state as needed, the field's boolean := text is "VRAI";
// - data-aware radio group, "INDEX": edit state as needed, the field's text := the text.
class TControleMacro {
public:
    virtual ~TControleMacro() = default;
    virtual bool ExecuterActionMacro(const QString& Action, const QString& Texte) = 0;
};

enum class TResultatActionMacro {
    Executee,       // the action applies to this kind of control and was played
    SansEffet,      // a known action that does nothing on this control or with this text
    ActionInconnue, // not an action of the script
};

// The component of the window whose name is Nom, without regard to case: the window's children
// and their children, nearest first, leaving out other windows (dialogs, message boxes) that
// belong to it; menus and their items are found. Null when there is none.
QObject* TrouverComposantMacro(QWidget* Fenetre, const QString& Nom);

// Plays Action with Texte on Composant. Integer texts ("INDEX") that are not integers raise
// EConvertError. Buttons and menu items are clicked as a person clicks them: a disabled one does
// nothing; check states are assigned (a disabled check box is set too).
TResultatActionMacro ExecuterActionMacro(QObject* Composant, const QString& Action, const QString& Texte);

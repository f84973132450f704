// Activation of a window as the original platform delivers it: each time the window becomes the
// active one. Where no activation follows the showing of the window (offscreen platform, a window
// manager that refuses focus), the window is taken as activated once, just after it is shown, so
// that windows whose work starts on activation (wait windows, macro replay) never hang.
#pragma once
#include <functional>

class QWidget;

// Calls SurActivation on each activation of Fenetre (a top-level window). The connection lives as
// long as the window.
void ConnecterActivation(QWidget* Fenetre, std::function<void()> SurActivation);

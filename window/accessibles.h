// What assistive technology reads of the window's own widget classes. Qt's accessibles serve
// every standard control; the classes that the window defines itself are mapped to theirs by one
// factory, so that no widget knows its accessible.
#pragma once

// Installs that factory, and has a list's current line announced whenever the list takes
// the focus (window/current_line_focus.h). Call it once the application exists and before the first
// window is made: an object Qt was asked about before keeps the accessible it got then. Idempotent;
// the application must be a QApplication.
void installAccessibles();

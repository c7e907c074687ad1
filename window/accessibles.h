// What assistive technology reads of the window's own widget classes. Qt's accessibles serve
// every standard control; the classes that the window defines itself are mapped to theirs by one
// factory, so that no widget knows its accessible.
#pragma once

// Installs that factory. Call it once the application exists and before the first window is
// made: an object Qt was asked about before keeps the accessible it got then. Idempotent.
void installAccessibles();

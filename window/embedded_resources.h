// What the window needs that is compiled into the program (see window/CMakeLists.txt), so that
// it looks and reads the same on every machine, with no font or translation package installed:
// the faces it draws with (Amiri, DejaVu Sans) and the toolkit's own texts in Arabic, the
// window's language, whatever the locale (the entry boxes' context menu, standard buttons and
// dialogs), from Qt's translation.
#pragma once

#include <QStringList>

// Loads the fonts into the application's font database, once per process, and installs the
// translation in the running application, once for each application; later calls load nothing
// again. Requires a QGuiApplication. Returns the resource paths that could not be loaded, empty
// when all were. Each failure is also reported on stderr (logging category
// "primes.resources"): the window then falls back to a system face, or to the toolkit's
// English texts, which nothing else would show.
QStringList loadEmbeddedResources();

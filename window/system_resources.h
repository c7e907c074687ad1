// What the window takes from the system, as Debian installs it: the faces it draws with, Amiri
// (fonts-hosny-amiri) and DejaVu Sans (fonts-dejavu-core), found like every installed face; and
// the toolkit's own texts in Arabic, the window's language, whatever the locale (the entry
// boxes' context menu, standard buttons and dialogs), from Qt's translation in Qt's
// translations folder (qt6-translations-l10n).
#pragma once

#include <QStringList>

// Checks that the faces are installed, once per process, and installs the translation in the
// running application, once for each application; later calls check and load nothing again.
// Requires a QGuiApplication. Returns what is missing, each named with the Debian package that
// installs it, empty when nothing is. Each is also reported on stderr (logging category
// "primes.resources"): the window then falls back to another face, or to the toolkit's
// English texts, which nothing else would show.
QStringList loadSystemResources();

// The toolkit's own texts (the entry boxes' context menu, standard buttons and dialogs) in
// Arabic, the window's language, whatever the locale: Qt's translation for Arabic is compiled
// into the program (see window/CMakeLists.txt), so no translation package is needed to run it.
#pragma once

// Installs the translation in the running application, once for each application; later calls
// do nothing. Returns whether it is installed.
bool LoadToolkitTranslation();

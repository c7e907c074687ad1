#include "window/toolkit_translation.h"

#include <QCoreApplication>
#include <QTranslator>

bool LoadToolkitTranslation() {
    static const bool loaded = [] {
        // Owned by the application, so that it lives as long as the texts it translates.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(QStringLiteral(":/translations/qtbase_ar.qm")) ||
            !QCoreApplication::installTranslator(translator)) {
            delete translator;
            return false;
        }
        return true;
    }();
    return loaded;
}

#include "window/toolkit_translation.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

bool LoadToolkitTranslation() {
    // Owned by the application, so that it lives as long as the texts it translates; a later
    // application (a test may make one after another) gets one of its own.
    static QPointer<QTranslator> installed;
    if (installed != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/translations/qtbase_ar.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

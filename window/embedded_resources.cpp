#include "window/embedded_resources.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(resourcesLog, "primes.resources")

const QString kTranslation = QStringLiteral(":/translations/qtbase_ar.qm");

QStringList loadFonts() {
    QStringList failed;
    for (const char* name : {"Amiri-Regular.ttf", "Amiri-Bold.ttf", "DejaVuSans.ttf"}) {
        const QString path = QStringLiteral(":/fonts/") + QLatin1String(name);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCWarning(resourcesLog, "cannot load the font %s; text falls back to a system face",
                      qUtf8Printable(path));
            failed << path;
        }
    }
    return failed;
}

bool loadToolkitTranslation() {
    // Owned by the application, so that it lives as long as the texts it translates; a later
    // application (a test may make one after another) gets one of its own.
    static QPointer<QTranslator> installed;
    if (installed != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(kTranslation) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qCWarning(resourcesLog,
                  "cannot load the translation %s; the toolkit's own texts stay in English",
                  qUtf8Printable(kTranslation));
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace

QStringList loadEmbeddedResources() {
    static const QStringList failedFonts = loadFonts();
    QStringList failed = failedFonts;
    if (!loadToolkitTranslation()) {
        failed << kTranslation;
    }
    return failed;
}

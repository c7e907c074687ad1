#include "window/system_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(resourcesLog, "primes.resources")

// A face that the window draws with: its family, its style, and the Debian package that installs
// it.
struct SystemFace {
    const char* family_;
    const char* style_;
    const char* package_;
};

constexpr SystemFace kFaces[] = {
    {"Amiri", "Regular", "fonts-hosny-amiri"},
    {"Amiri", "Bold", "fonts-hosny-amiri"},
    {"DejaVu Sans", "Book", "fonts-dejavu-core"},
};

constexpr const char* kTranslationPackage = "qt6-translations-l10n";

QStringList missingFaces() {
    QStringList missing;
    for (const SystemFace& face : kFaces) {
        const QString family = QLatin1String(face.family_);
        const QString style = QLatin1String(face.style_);
        if (!QFontDatabase::styles(family).contains(style)) {
            qCWarning(resourcesLog,
                      "the font %s %s is not installed (Debian package %s); text falls back to "
                      "another face",
                      face.family_, face.style_, face.package_);
            missing
                << QStringLiteral("%1 %2 (%3)").arg(family, style, QLatin1String(face.package_));
        }
    }
    return missing;
}

// Qt's translation of its own texts, from the folder where Qt keeps its translations. The name is
// Latin-1 in the binary: in UTF-16 it would look, to the package's check that nothing is
// compiled in (tests/package_checks.sh), like the name of a compiled-in file.
QString translationPath() {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QLatin1String("qtbase_ar.qm"));
}

bool loadToolkitTranslation() {
    // Owned by the application, so that it lives as long as the texts it translates; a later
    // application (a test may make one after another) gets one of its own.
    static QPointer<QTranslator> installed;
    if (installed != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString path = translationPath();
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        qCWarning(resourcesLog,
                  "cannot load the translation %s (Debian package %s); the toolkit's own texts "
                  "stay in English",
                  qUtf8Printable(path), kTranslationPackage);
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace

QStringList loadSystemResources() {
    static const QStringList missing = missingFaces();
    QStringList failed = missing;
    if (!loadToolkitTranslation()) {
        failed << QStringLiteral("%1 (%2)").arg(translationPath(),
                                                QLatin1String(kTranslationPackage));
    }
    return failed;
}

#include "window/result_saver.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "window/result_list_model.h"

namespace {

// Why `path` cannot be made or replaced, as its folder and file system show it; 0 if they show
// nothing against it.
int whyNotWritable(const QString& path) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return EISDIR;
    }
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    struct stat folderStatus {};
    if (::stat(folder.constData(), &folderStatus) != 0) {
        return errno;  // ENOENT: no such folder; ENOTDIR: a file on the way to it
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        return ENOTDIR;
    }
    struct statvfs system {};
    const bool systemKnown = ::statvfs(folder.constData(), &system) == 0;
    if (systemKnown && (system.f_flag & ST_RDONLY) != 0) {
        return EROFS;
    }
    // EACCES: refused; EPERM: an immutable file or folder (chattr +i), which root cannot change
    // either.
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        return errno;
    }
    if (::access(folder.constData(), W_OK) != 0) {
        return errno;
    }
    if (systemKnown && (system.f_bavail == 0 || system.f_favail == 0)) {
        return ENOSPC;
    }
    return 0;
}

// Writes the whole of `data` to `descriptor`; 0, or the system's error of the write that failed.
int writeAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

QString ResultSaver::reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("لا مساحة كافية على القرص لحفظ الأعداد.");
        case EROFS:
            return QStringLiteral("القرص أو نظام الملفات للقراءة فقط، لا يُكتب فيه.");
        case EACCES:
            return QStringLiteral("لا إذن بالكتابة في هذا المجلد أو في هذا الملف.");
        case EPERM:
            return QStringLiteral("هذا المجلد أو هذا الملف ممنوع التغيير، حتى على مدير النظام.");
        case ENOTDIR:
            return QStringLiteral("في المسار ملف حيث يجب أن يكون مجلد.");
        case ENOENT:
            return QStringLiteral("المجلد غير موجود.");
        case EISDIR:
            return QStringLiteral("هذا الاسم لمجلد، لا لملف.");
        case ENAMETOOLONG:
            return QStringLiteral("الاسم أطول مما يقبله نظام الملفات.");
        case EFBIG:
            return QStringLiteral("الملف أكبر مما يقبله نظام الملفات.");
        case EIO:
            return QStringLiteral("تعذرت الكتابة على القرص (خطأ في الجهاز).");
        default:
            return QStringLiteral("رفض النظام الكتابة (رمز الخطأ %1).").arg(error);
    }
}

QString ResultSaver::save(const ResultListModel& lines, const QString& path,
                          const Progress& progress) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const int seen = whyNotWritable(path);
        return reason(seen != 0 ? seen : error);
    }
    const int descriptor = file.handle();
    const std::size_t total = lines.storedCount();
    std::string block;
    for (std::size_t written = 0; written < total;) {
        const std::size_t count = std::min(kLinesPerBlock, total - written);
        block.clear();
        lines.appendText(written, count, block);
        int error = 0;
        if (descriptor >= 0) {
            error = writeAll(descriptor, block.data(), block.size());
        } else if (file.write(block.data(), static_cast<qint64>(block.size())) !=
                   static_cast<qint64>(block.size())) {
            error = EIO;
        }
        if (error != 0) {
            // QSaveFile discards the temporary file when it is destroyed uncommitted.
            return reason(error);
        }
        written += count;
        if (progress) {
            progress(written);
        }
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        if (error != 0) {
            return reason(error);
        }
        const int seen = whyNotWritable(path);
        return reason(seen != 0 ? seen : EIO);
    }
    return {};
}

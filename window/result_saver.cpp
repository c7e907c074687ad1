#include "window/result_saver.h"

#include <algorithm>
#include <string>

#include <QSaveFile>

#include "window/result_list_model.h"

QString ResultSaver::save(const ResultListModel& lines, const QString& path,
                          const Progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const std::size_t total = lines.storedCount();
    std::string block;
    for (std::size_t written = 0; written < total;) {
        const std::size_t count = std::min(kLinesPerBlock, total - written);
        block.clear();
        lines.appendText(written, count, block);
        if (file.write(block.data(), static_cast<qint64>(block.size())) !=
            static_cast<qint64>(block.size())) {
            // QSaveFile discards the temporary file when it is destroyed uncommitted.
            return file.errorString();
        }
        written += count;
        if (progress) {
            progress(written);
        }
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

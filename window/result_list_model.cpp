#include "window/result_list_model.h"

#include <charconv>
#include <string>

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

void ResultListModel::clear() {
    beginResetModel();
    // Swapped out rather than cleared, so that the memory of a long listing is given back.
    std::vector<prime::ItemText>().swap(lines_);
    announced_ = 0;
    endResetModel();
}

void ResultListModel::announceRows() {
    const auto stored = static_cast<int>(lines_.size());
    if (stored == announced_) {
        return;
    }
    beginInsertRows(QModelIndex(), announced_, stored - 1);
    announced_ = stored;
    endInsertRows();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : announced_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const std::string text = lines_[static_cast<std::size_t>(index.row())].text();
            return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        }
        default:
            return {};
    }
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ResultListModel::appendText(std::size_t first, std::size_t count, std::string& text) const {
    // A Bound has at most ten digits.
    constexpr std::size_t kLongestLine = 11;
    const std::size_t start = text.size();
    text.resize(start + count * kLongestLine);
    char* out = text.data() + start;
    char* const end = text.data() + text.size();
    for (std::size_t k = first; k < first + count; ++k) {
        out = std::to_chars(out, end, lines_[k].value()).ptr;
        *out++ = '\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

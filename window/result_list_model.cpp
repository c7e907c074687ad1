#include "window/result_list_model.h"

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

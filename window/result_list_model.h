// The lines of the result list (List1), held as values: four bytes a line, however many
// millions a range holds. A line's text is made only when the view asks for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "prime/types.h"

class ResultListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit ResultListModel(QObject* parent = nullptr);

    // Removes every line, announced or not, and tells the views at once.
    void clear();

    // Stores one line after the last. Views learn of stored lines only at announceRows(): a view
    // that hears of each row by itself costs far more than the listing. The window announces
    // them when it draws the lines found so far during a listing, and once when it ends.
    void append(prime::ItemText line) { lines_.push_back(line); }

    // Announces every line stored since the last announceRows() or clear() to the views, in
    // one insertion. Does nothing when there are none.
    void announceRows();

    // Every line stored, announced or not, and the last of them (the list must not be empty).
    std::size_t storedCount() const { return lines_.size(); }
    prime::ItemText lastStored() const { return lines_.back(); }

    // Appends the text of the stored lines [first, first + count) to `text`: each line's digits
    // and '\n', as the lines are copied and saved.
    void appendText(std::size_t first, std::size_t count, std::string& text) const;

    // The announced lines only: a view never sees a row it has not been told of.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<prime::ItemText> lines_;
    int announced_ = 0;
};

// The view of the result list (List1): one column of rows, all as tall as the first, placed by
// arithmetic alone. QListView keeps two or three ints of layout for every row, about ten bytes
// a line, more than the lines themselves cost; this view keeps nothing per row, so a list of
// ten million lines costs the model's four bytes a line and no more.
//
// The vertical scroll bar counts rows (its value is the top row), so that no pixel offset
// overflows however many lines a range has. Rows are as wide as the viewport; there is no
// horizontal scrolling. The model is expected to add rows at the end or to reset, as
// ResultListModel does; rows removed otherwise leave the scroll bar's range stale.
#pragma once

#include <QAbstractItemView>

class ResultListView : public QAbstractItemView {
    Q_OBJECT

  public:
    explicit ResultListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int rows() const;
    // The height of every row: the delegate's for the first line.
    int rowHeight() const;
    // Rows that fit wholly in the viewport, at least one.
    int wholeRowsShown() const;
    int topRow() const;
    // The row at viewport height y, which may lie outside [0, rows()).
    long long rowAt(int y) const;
};

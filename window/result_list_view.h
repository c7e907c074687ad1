// The view of the result list (List1): one column of rows, all as tall as the first, placed by
// arithmetic alone. QListView keeps two or three ints of layout for every row, about ten bytes
// a line, more than the lines themselves cost; this view keeps nothing per row, so a list of
// ten million lines costs the model's four bytes a line and no more.
//
// The vertical scroll bar counts rows (its value is the top row), so that no pixel offset
// overflows however many lines a range has. Rows are as wide as the viewport; there is no
// horizontal scrolling. The model is expected to add rows at the end or to reset, as
// ResultListModel does; rows removed otherwise leave the scroll bar's range stale.
//
// Every row is as tall as the delegate says the first one is, asked once and again only when
// the font, the style or the delegate changes. While the list has the focus, the style's focus
// frame is drawn along the inside of its viewport, empty or not. Assistive technology reads it
// as a list of its lines (see result_list_accessible.h).
//
// Its context menu is asked for with menuRequested(): by the mouse's right button, the menu key
// or Shift+F10; from the keyboard the menu comes at the current line, or at the list's top.
#pragma once

#include <QAbstractItemView>

class QAccessibleInterface;

class ResultListView : public QAbstractItemView {
    Q_OBJECT

  public:
    explicit ResultListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

  signals:
    // The person asked for the list's context menu, to be shown at `globalPos`, the pointer's
    // or, `fromKeyboard`, the current line's.
    void menuRequested(const QPoint& globalPos, bool fromKeyboard);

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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Tell assistive technology of the current line and the selection, as QListView does.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

  private:
    // The accessible of the line at `row`, a cell of the list's Table interface: a line's
    // index among the list's children is the accessible's to say (a long list has only the
    // lines around its view as children), so the line's events are told of the line itself.
    QAccessibleInterface* lineAccessible(int row);

    // Where a menu asked for from the keyboard shows: the current line's start (its right end),
    // or the viewport's top right corner.
    QPoint keyboardMenuPos() const;

    int rows() const;
    // Whether a selected line is highlighted whole, as the style highlights a QListView's.
    bool showsDecorationSelected() const;
    // The style's focus frame inside the viewport, while the list has the focus.
    void paintFocusFrame();
    // The height of every row: the delegate's for the first line, kept in rowHeight_ for the
    // delegate that gave it.
    int rowHeight() const;
    int askRowHeight() const;
    // Rows that fit wholly in the viewport, at least one.
    int wholeRowsShown() const;
    int topRow() const;
    // The row at viewport height y, which may lie outside [0, rows()).
    long long rowAt(int y) const;

    mutable int rowHeight_ = 0;  // 0: to be asked
    mutable const QAbstractItemDelegate* rowHeightDelegate_ = nullptr;
    mutable int decorationSelected_ = -1;  // -1: to be asked
};

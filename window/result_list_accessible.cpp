#include "window/result_list_accessible.h"

#include <algorithm>
#include <chrono>

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

#include "window/lines_found_notice.h"
#include "window/result_list_view.h"

namespace {

// The most lines the list has as children at once. A list this long or shorter has all its lines
// as children; a longer one has the lines around its view (and its current line). A screen
// reader walks a list's children one call at a time to count them (Orca 43 does so each time
// the focus enters a list, at about 2,000 a second), so the children of a list of millions of
// lines must stay few; every line stays reachable through the Table interface.
constexpr int kExposedRows = 64;

// The least time between two announcements of a long list's changed count: while a listing
// grows the list, its name (which carries the count) changes with every showing of the lines,
// and a screen reader is told of it at this pace, the last change always told.
constexpr std::chrono::milliseconds kCountChangeInterval{5000};

// One line of the list: a list item named by the line's digits, and a cell of the one-column
// table. It holds its view and its row, nothing else; it is made when a client first asks for
// its row and lives until that row changes (see ResultListAccessible::modelChange).
class ResultLineAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    ResultLineAccessible(ResultListView* view, int row) : view_(view), row_(row) {}

    int row() const { return row_; }
    const ResultListView* view() const { return view_.data(); }

    // Valid while its view has a model; the list releases a line's object when its row goes.
    bool isValid() const override { return view_ != nullptr && view_->model() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ != nullptr ? view_->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        const QModelIndex line = index();
        if (!line.isValid()) {
            return {};
        }
        switch (t) {
            case QAccessible::Name: {
                const QString text = line.data(Qt::AccessibleTextRole).toString();
                return text.isEmpty() ? line.data(Qt::DisplayRole).toString() : text;
            }
            case QAccessible::Description:
                return line.data(Qt::AccessibleDescriptionRole).toString();
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QModelIndex line = index();
        if (!line.isValid()) {
            return {};
        }
        const QRect inViewport = view_->visualRect(line);
        return {view_->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
    }

    // A list item, as long as the list has every line as a child; a cell of its one-column table
    // when it has only the lines around its view (see ResultListAccessible::text).
    QAccessible::Role role() const override {
        return isValid() && view_->model()->rowCount(view_->rootIndex()) > kExposedRows
                   ? QAccessible::Cell
                   : QAccessible::ListItem;
    }

    // As Qt's own list views report their items: selectable and focusable, selected when the
    // selection holds the line, focused when it is the current line, invisible when scrolled
    // out of the list's rectangle.
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex line = index();
        if (!line.isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown(view_->mapToGlobal(QPoint(0, 0)), view_->size());
        if (!view_->isVisible() || !shown.intersects(rect())) {
            state.invisible = true;
        }
        const QItemSelectionModel* selection = view_->selectionModel();
        if (selection != nullptr) {
            state.selected = selection->isSelected(line);
            state.focused = selection->currentIndex() == line;
        }
        if ((line.flags() & Qt::ItemIsSelectable) != 0) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.disabled = (line.flags() & Qt::ItemIsEnabled) == 0;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    // QAccessibleTableCellInterface: row row_ of the one column, no headers.
    bool isSelected() const override {
        const QModelIndex line = index();
        return line.isValid() && view_->selectionModel() != nullptr &&
               view_->selectionModel()->isSelected(line);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    // The line's index, invalid once the row is no longer in the model.
    QModelIndex index() const {
        if (view_ == nullptr || view_->model() == nullptr) {
            return {};
        }
        return view_->model()->index(row_, 0, view_->rootIndex());
    }

    QPointer<ResultListView> view_;
    int row_;
};

// The list itself: role list, named like the widget (frm names it after Label4's caption),
// with the widget's states and actions; its children are its lines, not its child widgets.
class ResultListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit ResultListAccessible(ResultListView* view)
        : QAccessibleWidget(view, QAccessible::List), rows_(rowCount()) {}

    ~ResultListAccessible() override { releaseLines(0); }

    ResultListAccessible(const ResultListAccessible&) = delete;
    ResultListAccessible& operator=(const ResultListAccessible&) = delete;

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return exposedRows().count_; }
    QAccessibleInterface* child(int index) const override {
        const Span exposed = exposedRows();
        return index >= 0 && index < exposed.count_ ? line(exposed.first_ + index) : nullptr;
    }

    // An empty list says so: a screen reader reads a list's lines, or its count, and an empty
    // one has neither.
    //
    // A list longer than its children says its count after its name. A screen reader counts
    // a list's items among its children (Orca 43 says "List with N items" from them, and reads
    // no set size that Qt 6.4 could give), and would count only the lines around the view; so
    // the lines of a long list are the cells of its table rather than list items, which such a
    // reader does not count, and the name, which it reads on entering, carries the count.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description && rowCount() == 0 &&
            view()->accessibleDescription().isEmpty()) {
            return emptyText();
        }
        if (t == QAccessible::Name && rowCount() > kExposedRows) {
            const QString name = QAccessibleWidget::text(t);
            const QString count = LinesFoundNotice::text(rowCount());
            return name.isEmpty() ? count : name + QLatin1Char(' ') + count;
        }
        return QAccessibleWidget::text(t);
    }

    // A line's index among the children: its place among the lines around the view, -1 for a
    // line outside them (still a cell of the table).
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* line = dynamic_cast<const ResultLineAccessible*>(child);
        if (line == nullptr || line->view() != view()) {
            return -1;
        }
        const Span exposed = exposedRows();
        const int index = line->row() - exposed.first_;
        return index >= 0 && index < exposed.count_ ? index : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(inViewport);
        return index.isValid() ? line(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (!view()->hasFocus()) {
            return nullptr;
        }
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? line(current.row()) : nullptr;
    }

    // QAccessibleTableInterface: the lines as the rows of one column, without headers.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return column == 0 ? line(row) : nullptr;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows()) {
            cells.append(line(row));
        }
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return view()->model() != nullptr ? 1 : 0; }
    int rowCount() const override {
        const QAbstractItemModel* model = view()->model();
        return model != nullptr ? model->rowCount(view()->rootIndex()) : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    // The selection holds one line at most (the list selects singly); its ranges are read, not
    // its indexes one by one.
    QList<int> selectedRows() const override {
        QList<int> rows;
        const QItemSelectionModel* selection = view()->selectionModel();
        if (selection == nullptr) {
            return rows;
        }
        for (const QItemSelectionRange& range : selection->selection()) {
            if (range.parent() == view()->rootIndex() && range.left() == 0) {
                for (int row = range.top(); row <= range.bottom(); ++row) {
                    rows.append(row);
                }
            }
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        const QItemSelectionModel* selection = view()->selectionModel();
        return selection != nullptr && selection->isRowSelected(row, view()->rootIndex());
    }

    // Selects a line as a click does in this list: alone, unless the list selects several.
    bool selectRow(int row) override {
        const QModelIndex index = indexOfRow(row);
        if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection) {
            return false;
        }
        const bool alone = view()->selectionMode() == QAbstractItemView::SingleSelection;
        view()->selectionModel()->select(
            index, (alone ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    // As in Qt's list views: the one line of a single selection cannot be unselected.
    bool unselectRow(int row) override {
        const QModelIndex index = indexOfRow(row);
        if (!index.isValid() || (view()->selectionMode() == QAbstractItemView::SingleSelection &&
                                 selectedRowCount() == 1)) {
            return false;
        }
        view()->selectionModel()->select(index,
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }

    // The views send this after the model changed. Objects of rows that moved or went are
    // released, and the change is told on the bus as children added or removed: one event for
    // a whole insertion or reset, whatever its size. A reset announces the removal of the lines
    // it emptied (the first stands for them) and the arrival of the lines it brought.
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        const int before = rows_;
        rows_ = rowCount();
        if ((before == 0) != (rows_ == 0)) {
            QAccessibleEvent changed(view(), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
        if ((before <= kExposedRows) != (rows_ <= kExposedRows)) {
            announceName();
        } else if (rows_ > kExposedRows && before != rows_) {
            announceCountSoon();
        }
        switch (event->modelChangeType()) {
            case QAccessibleTableModelChangeEvent::ModelReset:
                releaseLines(0);
                if (before > 0) {
                    announceGone(0);
                }
                if (rows_ > 0) {
                    announceAdded(0);
                }
                break;
            case QAccessibleTableModelChangeEvent::RowsInserted:
                releaseLines(event->firstRow());
                // Lines added beyond the children change nothing a client walks.
                if (event->firstRow() < kExposedRows) {
                    announceAdded(event->firstRow());
                }
                break;
            case QAccessibleTableModelChangeEvent::RowsRemoved:
                releaseLines(event->firstRow());
                announceGone(event->firstRow());
                break;
            case QAccessibleTableModelChangeEvent::ColumnsInserted:
            case QAccessibleTableModelChangeEvent::ColumnsRemoved:
                releaseLines(0);
                break;
            case QAccessibleTableModelChangeEvent::DataChanged:
                break;
        }
    }

  private:
    // The lines that are children: `count_` lines from row `first_`.
    struct Span {
        int first_ = 0;
        int count_ = 0;
    };

    static QString emptyText() { return QStringLiteral("فارغة"); }

    // All lines while they are kExposedRows or fewer; else kExposedRows of them, with the lines
    // in view about their middle and, if it is out of view, the current line in their middle.
    Span exposedRows() const {
        const int rows = rowCount();
        const int count = std::min(rows, kExposedRows);
        if (count == rows) {
            return {0, count};
        }
        const ResultListView* list = view();
        const QRect shown = list->viewport()->rect();
        const QModelIndex top = list->indexAt(shown.topLeft());
        const QModelIndex bottom = list->indexAt(QPoint(shown.left(), shown.bottom()));
        const int topRow = top.isValid() ? top.row() : 0;
        const int bottomRow = bottom.isValid() ? bottom.row() : std::min(rows - 1, topRow);
        int first = topRow - (count - (bottomRow - topRow + 1)) / 2;
        const QModelIndex current = list->currentIndex();
        if (current.isValid() && (current.row() < first || current.row() >= first + count)) {
            first = current.row() - count / 2;
        }
        return {std::clamp(first, 0, rows - count), count};
    }

    void announceName() {
        lastCountChange_ = std::chrono::steady_clock::now();
        countChangePending_ = false;
        QAccessibleEvent changed(view(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }

    // The count of a long list changed: told now if the last telling is long enough ago, else
    // once that time has come (the listing hands the toolkit its timers with its events).
    void announceCountSoon() {
        if (countChangePending_) {
            return;
        }
        const auto since = std::chrono::steady_clock::now() - lastCountChange_;
        if (since >= kCountChangeInterval) {
            announceName();
            return;
        }
        countChangePending_ = true;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(kCountChangeInterval - since);
        QTimer::singleShot(wait, view(), [this] {
            if (countChangePending_) {
                announceName();
            }
        });
    }

    const ResultListView* view() const { return static_cast<const ResultListView*>(widget()); }
    ResultListView* view() { return static_cast<ResultListView*>(widget()); }

    QModelIndex indexOfRow(int row) const {
        const QAbstractItemModel* model = view()->model();
        if (model == nullptr || row < 0 || row >= rowCount() ||
            view()->selectionModel() == nullptr) {
            return {};
        }
        return model->index(row, 0, view()->rootIndex());
    }

    // The object of a line, made on the first request and kept by row.
    QAccessibleInterface* line(int row) const {
        if (row < 0 || row >= rowCount()) {
            return nullptr;
        }
        if (const auto found = lines_.constFind(row); found != lines_.constEnd()) {
            return QAccessible::accessibleInterface(found.value());
        }
        auto* made = new ResultLineAccessible(const_cast<ResultListView*>(view()), row);
        lines_.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Deletes the objects of the lines from row first on.
    void releaseLines(int first) {
        for (auto it = lines_.begin(); it != lines_.end();) {
            if (it.key() >= first) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = lines_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void announceAdded(int row) {
        if (QAccessibleInterface* added = line(row)) {
            QAccessibleEvent event(added, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
        }
    }

    // The row is gone, so the object that tells it is one of its own, made for the event and
    // deleted after it.
    void announceGone(int row) {
        auto* gone = new ResultLineAccessible(view(), row);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(gone);
        QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&event);
        QAccessible::deleteAccessibleInterface(id);
    }

    mutable QHash<int, QAccessible::Id> lines_;
    // The rows when the model last changed, for what a reset took away.
    int rows_;
    std::chrono::steady_clock::time_point lastCountChange_;
    bool countChangePending_ = false;
};

}  // namespace

QAccessibleInterface* makeResultListAccessible(ResultListView* view) {
    return new ResultListAccessible(view);
}

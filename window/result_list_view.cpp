#include "window/result_list_view.h"

#include <algorithm>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Far enough outside any viewport to be off screen, yet never near int's limits.
constexpr long long kFarAway = 1LL << 28;

int clampedToInt(long long value) {
    return static_cast<int>(std::clamp(value, -kFarAway, kFarAway));
}

}  // namespace

ResultListView::ResultListView(QWidget* parent) : QAbstractItemView(parent) {
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int ResultListView::rows() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int ResultListView::rowHeight() const {
    // The delegate is compared on each call, as setItemDelegate() tells the view nothing it
    // could override; font and style changes clear the height in changeEvent().
    if (rowHeight_ == 0 || rowHeightDelegate_ != itemDelegate()) {
        rowHeight_ = askRowHeight();
        rowHeightDelegate_ = itemDelegate();
    }
    return rowHeight_;
}

int ResultListView::askRowHeight() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first =
        model() != nullptr ? model()->index(0, 0, rootIndex()) : QModelIndex();
    return std::max(1, itemDelegateForIndex(first) != nullptr
                           ? itemDelegateForIndex(first)->sizeHint(option, first).height()
                           : fontMetrics().height());
}

int ResultListView::wholeRowsShown() const {
    return std::max(1, viewport()->height() / rowHeight());
}

int ResultListView::topRow() const {
    return verticalScrollBar()->value();
}

long long ResultListView::rowAt(int y) const {
    const int height = rowHeight();
    // Rounded down, also above the viewport.
    const long long offset =
        y >= 0 ? y / height : -((-static_cast<long long>(y) + height - 1) / height);
    return topRow() + offset;
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0 ||
        index.row() >= rows()) {
        return {};
    }
    const int height = rowHeight();
    const long long top = (static_cast<long long>(index.row()) - topRow()) * height;
    return {0, clampedToInt(top), viewport()->width(), height};
}

void ResultListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= rows()) {
        return;
    }
    const int row = index.row();
    const int shown = wholeRowsShown();
    int top = topRow();
    switch (hint) {
        case EnsureVisible:
            if (row < top) {
                top = row;
            } else if (row >= top + shown) {
                top = row - shown + 1;
            }
            break;
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - shown + 1;
            break;
        case PositionAtCenter:
            top = row - shown / 2;
            break;
    }
    verticalScrollBar()->setValue(top);  // clamped to the scroll bar's range
}

QModelIndex ResultListView::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    const long long row = rowAt(point.y());
    if (row < 0 || row >= rows()) {
        return {};
    }
    return model()->index(static_cast<int>(row), 0, rootIndex());
}

void ResultListView::reset() {
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = rows();
    if (count == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, 0, rootIndex());
    }
    long long row = current.row();
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= wholeRowsShown();
            break;
        case MovePageDown:
            row += wholeRowsShown();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return model()->index(static_cast<int>(std::clamp(row, 0LL, count - 1LL)), 0, rootIndex());
}

int ResultListView::horizontalOffset() const {
    return 0;
}

int ResultListView::verticalOffset() const {
    return clampedToInt(static_cast<long long>(topRow()) * rowHeight());
}

bool ResultListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void ResultListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int count = rows();
    const long long first = std::max(rowAt(area.top()), 0LL);
    const long long last = std::min(rowAt(area.bottom()), count - 1LL);
    QItemSelection selection;
    if (count > 0 && first <= last && area.right() >= 0 && area.left() < viewport()->width()) {
        selection.select(model()->index(static_cast<int>(first), 0, rootIndex()),
                         model()->index(static_cast<int>(last), 0, rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion ResultListView::visualRegionForSelection(const QItemSelection& selection) const {
    const int top = topRow();
    const int bottom = top + wholeRowsShown();  // the partly shown row below included
    const int height = rowHeight();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0) {
            continue;
        }
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last) {
            region +=
                QRect(0, (first - top) * height, viewport()->width(), (last - first + 1) * height);
        }
    }
    return region;
}

void ResultListView::initViewItemOption(QStyleOptionViewItem* option) const {
    QAbstractItemView::initViewItemOption(option);
    option->showDecorationSelected = showsDecorationSelected();
}

bool ResultListView::showsDecorationSelected() const {
    // Styles may answer for a QListView alone: the Windows style highlights the whole row of a
    // QListView's selected line, and elsewhere only the text. This view stands in for a
    // QListView, so it asks as one, once per style (changeEvent() clears the answer).
    if (decorationSelected_ < 0) {
        const QListView probe;
        decorationSelected_ =
            style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &probe) != 0
                ? 1
                : 0;
    }
    return decorationSelected_ == 1;
}

void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void ResultListView::updateGeometries() {
    const int shown = wholeRowsShown();
    verticalScrollBar()->setRange(0, std::max(0, rows() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    // The scroll bar shows or hides at once, not when the queued layout of the scroll area
    // comes round: a window drawn straight after a click already has it. Only the viewport's
    // width changes with it, and the range depends on its height alone, so this settles.
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &layout);
    QAbstractItemView::updateGeometries();
}

void ResultListView::scrollContentsBy(int, int) {
    // The scroll bar counts rows, not pixels: everything shown moves, so all is drawn anew.
    viewport()->update();
}

void ResultListView::paintEvent(QPaintEvent* event) {
    const int count = rows();
    if (count == 0) {
        paintFocusFrame();
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QRect area = event->rect();
    const int first = static_cast<int>(std::clamp(rowAt(area.top()), 0LL, count - 1LL));
    const int last = static_cast<int>(std::clamp(rowAt(area.bottom()), 0LL, count - 1LL));

    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            if ((model()->flags(index) & Qt::ItemIsEnabled) == 0) {
                option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            } else {
                option.palette.setCurrentColorGroup(QPalette::Normal);
            }
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    painter.end();
    paintFocusFrame();
}

void ResultListView::paintFocusFrame() {
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect();
    option.backgroundColor = palette().color(QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void ResultListView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
}

void ResultListView::focusOutEvent(QFocusEvent* event) {
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void ResultListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        rowHeight_ = 0;
    }
    if (event->type() == QEvent::StyleChange) {
        decorationSelected_ = -1;
    }
    QAbstractItemView::changeEvent(event);
}

void ResultListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        if (QAccessibleInterface* line = lineAccessible(current.row())) {
            QAccessibleEvent event(line, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ResultListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection& lines, QAccessible::Event type) {
            if (!lines.isEmpty() && lines.first().isValid()) {
                if (QAccessibleInterface* line = lineAccessible(lines.first().top())) {
                    QAccessibleEvent event(line, type);
                    QAccessible::updateAccessibility(&event);
                }
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

QAccessibleInterface* ResultListView::lineAccessible(int row) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    return table != nullptr ? table->cellAt(row, 0) : nullptr;
}

QPoint ResultListView::keyboardMenuPos() const {
    const QRect line = visualRect(currentIndex());
    const QRect shown = viewport()->rect();
    const QPoint corner = isRightToLeft() ? shown.topRight() : shown.topLeft();
    const QPoint at =
        line.isValid() && shown.intersects(line)
            ? (isRightToLeft() ? line.topRight() : line.topLeft()) + QPoint(0, line.height() / 2)
            : corner;
    return viewport()->mapToGlobal(at);
}

void ResultListView::contextMenuEvent(QContextMenuEvent* event) {
    const bool fromKeyboard = event->reason() != QContextMenuEvent::Mouse;
    emit menuRequested(fromKeyboard ? keyboardMenuPos() : event->globalPos(), fromKeyboard);
    event->accept();
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the menu key's stand-in on keyboards without one; Qt makes a context menu
    // event of the menu key alone.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit menuRequested(keyboardMenuPos(), true);
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

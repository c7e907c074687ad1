#include "window/entry_box.h"

#include <limits>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace {

// Refuses a text longer than the box holds, whichever way it came: typed past the end, put in
// by an input method or by assistive technology. QLineEdit undoes a refused change whole.
class LengthValidator : public QValidator {
  public:
    explicit LengthValidator(QObject* parent) : QValidator(parent) {}

    State validate(QString& input, int& /*position*/) const override {
        return input.size() <= EntryBox::kMaxLength ? Acceptable : Invalid;
    }
};

// Past this many characters a text is wider than any box, and is not measured.
constexpr int kMeasuredLength = 64;

// A tooltip shows a text this long whole, and a longer one by its two ends: a line of thousands
// of digits is wider than any screen and cannot be read anyway.
constexpr int kToolTipLength = 100;

}  // namespace

EntryBox::EntryBox(QWidget* parent) : QLineEdit(parent) {
    // The limit is the validator's, which refuses a change whole; QLineEdit's own maximum
    // length would cut it.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new LengthValidator(this));
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    connect(this, &QLineEdit::textChanged, this, &EntryBox::updateToolTip);
}

bool EntryBox::admits(const QString& insertion, bool replacingSelection) {
    const qsizetype length =
        text().size() - (replacingSelection ? selectedText().size() : 0) + insertion.size();
    if (length <= kMaxLength) {
        return true;
    }
    // As QLineEdit tells of a key it refuses; the beep is connected to it.
    emit inputRejected();
    return false;
}

void EntryBox::pasteWhole() {
    if (isReadOnly()) {
        return;
    }
    if (admits(QApplication::clipboard()->text(QClipboard::Clipboard), true)) {
        paste();
    }
}

void EntryBox::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::ShortcutFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent withoutSelecting(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&withoutSelecting);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !hasSelectedText()) {
                selectAll();
            }
        },
        Qt::QueuedConnection);
}

void EntryBox::keyPressEvent(QKeyEvent* event) {
    // QLineEdit pastes from the clipboard on these keys (Ctrl+V, Shift+Insert).
    if (event->matches(QKeySequence::Paste)) {
        pasteWhole();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryBox::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the X11 primary selection, as QLineEdit does, if it fits.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QApplication::clipboard()->supportsSelection() && rect().contains(event->pos())) {
        const QString selection = QApplication::clipboard()->text(QClipboard::Selection);
        if (admits(selection, false)) {
            deselect();
            insert(selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void EntryBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (menu == nullptr) {
        return;
    }
    // The menu's Paste goes through the same measure as the keys: its action is the one that
    // QLineEdit connected to paste().
    for (QAction* action : menu->actions()) {
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste)) {
            connect(action, &QAction::triggered, this, &EntryBox::pasteWhole);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EntryBox::dropEvent(QDropEvent* event) {
    // QLineEdit puts a drop in where it lands, and keeps the selection.
    const QMimeData* dropped = event->mimeData();
    if (dropped != nullptr && dropped->hasText() && !isReadOnly() &&
        !admits(dropped->text(), false)) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void EntryBox::updateToolTip() {
    const QString shown = text();
    bool fits = shown.size() <= kMeasuredLength;
    if (fits) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        fits = fontMetrics().horizontalAdvance(shown) < inside.width() - 4;
    }
    if (fits) {
        setToolTip(QString());
    } else if (shown.size() <= kToolTipLength) {
        setToolTip(shown);
    } else {
        const int end = kToolTipLength / 2 - 1;
        setToolTip(shown.first(end) + QStringLiteral(" … ") + shown.last(end));
    }
}

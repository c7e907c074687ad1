#include "window/entry_box.h"

#include <cmath>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QValidator>

#include "window/keyboard_menu_placement.h"
#include "window/number_text.h"
#include "window/spoken_notice.h"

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
    connect(this, &QLineEdit::inputRejected, this, [this] {
        QApplication::beep();
        showRefusal();
    });
    boxFont_ = font();
    connect(this, &QLineEdit::textChanged, this, &EntryBox::fitText);
}

void EntryBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !fittingFont_) {
        boxFont_ = font();
        fitText();
    } else if (event->type() == QEvent::StyleChange) {
        fitText();
    }
}

void EntryBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fitText();
}

bool EntryBox::fitsWhole(const QString& shown, const QFont& font) const {
    // QLineEdit's margin on either side of its text, and the caret's pixel past its end.
    constexpr int kLineMargin = 2;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inside = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .marginsRemoved(textMargins());
    const double advance = QFontMetricsF(font).horizontalAdvance(shown);
    return static_cast<int>(std::ceil(advance)) + 1 <= inside.width() - 2 * kLineMargin;
}

void EntryBox::fitText() {
    const QString shown = text();
    QFont fitted = boxFont_;
    const int full = QFontInfo(boxFont_).pixelSize();
    if (shown.size() > kMeasuredLength) {
        fitted.setPixelSize(std::min(full, kSmallestPixelSize));
    } else if (!fitsWhole(shown, fitted)) {
        for (int pixels = full - 1; pixels >= kSmallestPixelSize; --pixels) {
            fitted.setPixelSize(pixels);
            if (fitsWhole(shown, fitted)) {
                break;
            }
        }
    }
    if (fitted != font()) {
        fittingFont_ = true;
        setFont(fitted);
        fittingFont_ = false;
    }
    updateToolTip();
}

void EntryBox::initStyleOption(QStyleOptionFrame* option) const {
    QLineEdit::initStyleOption(option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    const int room = option->rect.height() - 2 * frame;
    const int line = option->fontMetrics.height();
    if (line <= room || room <= 0) {
        return;
    }
    QFont fitting = font();
    const int size = QFontInfo(fitting).pixelSize();
    for (int pixels = size * room / line; pixels > 0; --pixels) {
        fitting.setPixelSize(pixels);
        const QFontMetrics metrics(fitting);
        if (metrics.height() <= room) {
            option->fontMetrics = metrics;
            return;
        }
    }
}

QString EntryBox::refusalNote() {
    return QStringLiteral("النص أطول مما يتسع له المربع: %1 حرف على الأكثر")
        .arg(NumberText::of(kMaxLength));
}

void EntryBox::showRefusal() {
    // Below the box, over nothing the user is typing into; shown for a few seconds, or until the
    // next key or click. QToolTip places a tip by its left end, to the right of the point it is
    // given and as far down as the mouse cursor is tall, so the tip it shows is placed again.
    constexpr int kShownMilliseconds = 6000;
    constexpr int kGap = 2;
    const QPoint rightBelow = mapToGlobal(QPoint(width() - 1, height() - 1 + kGap));
    QToolTip::showText(rightBelow, refusalNote(), this, QRect(), kShownMilliseconds);
    SpokenNotice::tell(*this, refusalNote());
    QLabel* tip = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->isVisible() && shown->windowType() == Qt::ToolTip) {
            tip = qobject_cast<QLabel*>(shown);
        }
    }
    if (tip == nullptr) {
        return;
    }
    // Placed by its frame, where the platform gives a tip one.
    const int frame = tip->frameGeometry().width() - tip->width();
    const int room = rightBelow.x() - window()->mapToGlobal(QPoint(0, 0)).x() + 1 - frame;
    if (tip->width() > room && room > 0) {
        tip->setWordWrap(true);
        tip->setFixedSize(room, tip->heightForWidth(room));
    }
    tip->move(rightBelow.x() - (tip->width() + frame) + 1, rightBelow.y() + 1);
}

bool EntryBox::admits(const QString& insertion, bool replacingSelection) {
    return admits(insertion.size(), replacingSelection);
}

bool EntryBox::admits(qsizetype insertionLength, bool replacingSelection) {
    const qsizetype length =
        text().size() - (replacingSelection ? selectedText().size() : 0) + insertionLength;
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
    // Shift+F10 is the menu key's stand-in on keyboards without one; Qt makes a context menu
    // event of the menu key alone. The menu comes at the text cursor, as the menu key's.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint at = cursorRect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        contextMenuEvent(&menuEvent);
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
    if (event->reason() == QContextMenuEvent::Mouse) {
        menu->popup(event->globalPos());
    } else {
        popupFromKeyboard(*menu, event->globalPos(), *this);
    }
}

bool EntryBox::admitsDrop(const QDropEvent& event) {
    const QMimeData* dropped = event.mimeData();
    if (dropped == nullptr || !dropped->hasText() || isReadOnly()) {
        return true;  // QLineEdit takes nothing from it
    }
    // Text moved within the box leaves its length as it was.
    if (event.source() == this && event.proposedAction() == Qt::MoveAction) {
        return true;
    }
    // QLineEdit puts a drop in where it lands, and keeps the selection.
    return admits(dropped->text(), false);
}

void EntryBox::dragEnterEvent(QDragEnterEvent* event) {
    dragRefused_ = !admitsDrop(*event);
    if (dragRefused_) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void EntryBox::dragMoveEvent(QDragMoveEvent* event) {
    if (dragRefused_) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void EntryBox::dropEvent(QDropEvent* event) {
    // A drop comes only after the drag was let in; the box is measured again all the same, since
    // its text may have changed meanwhile (typed into, or pasted while the drag waited).
    if (dragRefused_ || !admitsDrop(*event)) {
        dragRefused_ = false;
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void EntryBox::updateToolTip() {
    const QString shown = text();
    if (shown.size() <= kMeasuredLength && fitsWhole(shown, font())) {
        setToolTip(QString());
    } else if (shown.size() <= kToolTipLength) {
        setToolTip(shown);
    } else {
        const int end = kToolTipLength / 2 - 1;
        setToolTip(shown.first(end) + QStringLiteral(" … ") + shown.last(end));
    }
}

#include "window/entry_box_accessible.h"

#include <cmath>

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextLayout>
#include <QValidator>

namespace {

class EntryBoxAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
  public:
    explicit EntryBoxAccessible(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Value:
                return box()->text();
            case QAccessible::Description:
                return box()->accessibleDescription();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // A new value goes in as typing would: refused whole when the box's validator refuses it.
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (admits(text)) {
            box()->setText(text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = box()->isReadOnly();
        state.editable = !box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface. Offsets count UTF-16 units, as QLineEdit's do.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            box()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            box()->setSelection(startOffset, endOffset - startOffset);
        }
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset) {
            return {};
        }
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }

    // The base class finds words and sentences in text(); -2 stands for the caret's offset.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), boundary, startOffset,
                                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), boundary, startOffset,
                                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return QAccessibleTextInterface::textAtOffset(atCursor(offset), boundary, startOffset,
                                                      endOffset);
    }

    // The box draws its text in one line, laid out as QTextLayout lays it out in the box's font
    // and reading order; the caret's rectangle, which the box gives to input methods centred on
    // the caret, fixes where that line stands (alignment and scrolling, as last painted), so a
    // character stands where the layout puts it relative to the caret.
    QRect characterRect(int offset) const override {
        const QString shown = box()->text();
        if (offset < 0 || offset >= shown.size()) {
            return {};
        }
        QTextLayout layout(shown, box()->font());
        QTextOption option;
        option.setTextDirection(box()->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QRectF caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        const auto x = [&](int at) { return line.cursorToX(at); };
        const int left = static_cast<int>(
            std::lround(caret.center().x() + x(offset) - x(box()->cursorPosition())));
        const int width = QFontMetrics(box()->font()).horizontalAdvance(shown.mid(offset, 1));
        const QRect inBox(left, caret.toRect().top(), width, caret.toRect().height());
        return {box()->mapToGlobal(inBox.topLeft()), inBox.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    // One run, the whole text, in the window's language.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QStringLiteral("language:ar");
    }

    // QAccessibleEditableTextInterface: each edit as a new value (see setText).
    void deleteText(int startOffset, int endOffset) override {
        setText(QAccessible::Value, box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        setText(QAccessible::Value, box()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        setText(QAccessible::Value,
                box()->text().replace(startOffset, endOffset - startOffset, text));
    }

  private:
    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

    int atCursor(int offset) const { return offset == -2 ? box()->cursorPosition() : offset; }

    bool admits(const QString& text) const {
        const QValidator* validator = box()->validator();
        if (validator == nullptr) {
            return true;
        }
        QString checked = text;
        int position = 0;
        return validator->validate(checked, position) != QValidator::Invalid;
    }
};

}  // namespace

QAccessibleInterface* makeEntryBoxAccessible(QLineEdit* box) {
    return new EntryBoxAccessible(box);
}

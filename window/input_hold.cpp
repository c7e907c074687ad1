#include "window/input_hold.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Whether the event is a person's input. An event reaches the filter first for the window
// (QWindow) and then, if passed, for the widget it is meant for; input dropped at the window
// never reaches a widget.
bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

bool isPress(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            return true;
        case QEvent::KeyPress:
            return !static_cast<const QKeyEvent&>(event).isAutoRepeat();
        default:
            return false;
    }
}

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
    }
}

// A key of the keypad counts as its main-block twin; any other modifier makes a different key.
bool unmodified(const QKeyEvent& key) {
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The keys with which a list moves its current line and its view, and nothing else.
bool isNavigationKey(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return unmodified(key);
        default:
            return false;
    }
}

// The widget of `window` under the pointer event's position, the top-level widget itself where
// none of its children is there.
QWidget* widgetUnder(const QWindow& window, const QSinglePointEvent& event) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == &window) {
            QWidget* child = top->childAt(event.position().toPoint());
            return child != nullptr ? child : top;
        }
    }
    return nullptr;
}

}  // namespace

InputHold::InputHold(QAbstractScrollArea* browsable) : browsable_(browsable) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    // The screen reader's bridge hands back a key it did not use by posting it: those already
    // posted are dropped here, before the hold ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyRelease);
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Accepted: the key is the focus widget's, so no shortcut runs on it; its key press
        // then comes, and is dropped.
        event->accept();
        return true;
    }
    if (!isInput(type)) {
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        return filterKey(watched, event);
    }
    if (browsable_ != nullptr && isPointerEvent(type)) {
        const bool passes = watched->isWindowType()
                                ? reachesBrowsable(static_cast<QWindow&>(*watched), *event)
                                : insideBrowsable(watched, type);
        if (passes) {
            return false;
        }
    }
    return drop(*event);
}

bool InputHold::filterKey(QObject* watched, QEvent* event) {
    if (watched->isWindowType()) {
        // On to the application's older filters and the window, which hands it to its focus
        // widget, where it comes back here.
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (isModifierKey(key.key())) {
        return true;
    }
    if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_Escape && unmodified(key)) {
        emit stopRequested();
        return true;
    }
    if (browsable_ != nullptr && watched == browsable_ && isNavigationKey(key)) {
        return false;
    }
    return drop(*event);
}

bool InputHold::isPointerEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            return false;
    }
}

bool InputHold::reachesBrowsable(const QWindow& window, const QEvent& event) {
    const auto& pointer = static_cast<const QSinglePointEvent&>(event);
    switch (event.type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            const bool dragging = dragging_;
            if (pointer.buttons() == Qt::NoButton) {
                dragging_ = false;
            }
            return dragging;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pointer.button() != Qt::LeftButton ||
                !insideBrowsable(widgetUnder(window, pointer), event.type())) {
                return false;
            }
            dragging_ = true;
            return true;
        default:
            return insideBrowsable(widgetUnder(window, pointer), event.type());
    }
}

bool InputHold::insideBrowsable(const QObject* widget, QEvent::Type type) const {
    // The wheel anywhere on the list; a button on its vertical scroll bar alone, so that no click
    // picks a line or gives the focus to anything but the list.
    const QObject* inside = type == QEvent::Wheel
                                ? static_cast<const QObject*>(browsable_.data())
                                : static_cast<const QObject*>(browsable_->verticalScrollBar());
    for (const QObject* w = widget; w != nullptr; w = w->parent()) {
        if (w == inside) {
            return true;
        }
        if (w->isWidgetType() && static_cast<const QWidget*>(w)->isWindow()) {
            return false;
        }
    }
    return false;
}

bool InputHold::drop(const QEvent& event) {
    if (isPress(event)) {
        ++dropped_;
        QApplication::beep();
    }
    return true;
}

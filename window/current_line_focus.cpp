#include "window/current_line_focus.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

CurrentLineFocus::CurrentLineFocus(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        if (now == nullptr || !QAccessible::isActive()) {
            return;
        }
        // Queued: the widget's own announcement follows this signal.
        QMetaObject::invokeMethod(
            this, [widget = QPointer<QWidget>(now)] { announceCurrentLine(widget); },
            Qt::QueuedConnection);
    });
}

void CurrentLineFocus::announceCurrentLine(QWidget* widget) {
    if (widget == nullptr || !widget->hasFocus() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(widget);
    if (list == nullptr || list->role() != QAccessible::List) {
        return;
    }
    QAccessibleInterface* line = list->focusChild();
    const int index = line != nullptr && line != list ? list->indexOfChild(line) : -1;
    if (index < 0) {
        return;
    }
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

#include "window/wayland_frame.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

void WaylandFrame::keepNormal(QWidget& window) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    window.winId();
    QWindow* handle = window.windowHandle();
    if (handle == nullptr) {
        return;
    }
    const QPointer<QWidget> widget(&window);
    QObject::connect(handle, &QWindow::windowStateChanged, handle,
                     [widget, handle](Qt::WindowState state) {
                         if (widget.isNull() || state == Qt::WindowNoState) {
                             return;
                         }
                         // The compositor has been told of the state, and for a maximised or
                         // full-screen one has configured the window to its size, which the next
                         // frame must take. No frame is drawn in that state: the window goes, and a
                         // new one comes in the normal state.
                         widget->hide();
                         handle->setWindowStates(Qt::WindowNoState);
                         widget->setWindowState(Qt::WindowNoState);
                         widget->show();
                     });
}

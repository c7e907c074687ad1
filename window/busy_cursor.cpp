#include "window/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "window/x11_connection.h"

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    X11Connection::sendQueued();
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

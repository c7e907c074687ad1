#include "window/keyboard_menu_placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

namespace {

// `from` moved as little as possible for `length` to fit between `low` and `high` (exclusive);
// kept at `low` when it does not fit at all.
int fitted(int from, int length, int low, int high) {
    return std::max(low, std::min(from, high - length));
}

}  // namespace

QPoint keyboardMenuPosition(const QSize& size, const QPoint& anchor, bool rightToLeft,
                            const QRect& window, const QRect& screen) {
    const int width = size.width();
    const int height = size.height();
    // As QMenu places a menu opened at the mouse pointer: beside the point on the reading side,
    // below it, or above it where there is no room below.
    int x = rightToLeft ? anchor.x() - width : anchor.x();
    int y = anchor.y();
    const int windowEnd = window.x() + window.width();
    if (width <= window.width()) {
        x = fitted(x, width, window.x(), windowEnd);
    }
    const int windowBottom = window.y() + window.height();
    if (y + height > windowBottom && anchor.y() - height >= window.y()) {
        y = anchor.y() - height;
    }
    const int screenBottom = screen.y() + screen.height();
    if (y + height > screenBottom && anchor.y() - height >= screen.y()) {
        y = anchor.y() - height;
    }
    if (screen.isValid()) {
        x = fitted(x, width, screen.x(), screen.x() + screen.width());
        y = fitted(y, height, screen.y(), screenBottom);
    }
    return {x, y};
}

void popupFromKeyboard(QMenu& menu, const QPoint& anchor, const QWidget& owner) {
    const QScreen* screen = owner.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint at = keyboardMenuPosition(menu.sizeHint(), anchor, menu.isRightToLeft(),
                                           owner.window()->frameGeometry(), available);
    menu.popup(at);
    // QMenu mirrors a menu again when the pointer happens to rest on the point given.
    if (menu.pos() != at) {
        menu.move(at);
    }
}

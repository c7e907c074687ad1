// Where a context menu asked for from the keyboard (the menu key, Shift+F10) opens: as the right
// button's would at the same point. QMenu::popup() opens a menu leftwards in a right-to-left
// window only when the point is under the mouse pointer, so from the keyboard a menu would spread
// rightwards from a line's right edge, over the window's edge and off it. Here the menu's right
// edge comes at the point in a right-to-left window (its left edge in a left-to-right one), it is
// moved back over the window where it fits there, and it always stays inside the screen's
// available area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

// The top-left corner, in global coordinates, of a menu of `size` opened from the keyboard at
// `anchor`, for a window whose frame is `window`, on a screen whose available area is `screen`.
QPoint keyboardMenuPosition(const QSize& size, const QPoint& anchor, bool rightToLeft,
                            const QRect& window, const QRect& screen);

// Shows `menu` as opened from the keyboard at `anchor` (global coordinates) over `owner`'s
// window, on the side the menu's own direction reads from, as QMenu opens it at the pointer.
void popupFromKeyboard(QMenu& menu, const QPoint& anchor, const QWidget& owner);

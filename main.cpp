// The program: opens its one window and runs until the window is closed.
#include <QApplication>

#include "window/accessibles.h"
#include "window/frm.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Everything the toolkit shows reads right to left, whatever a translation or -reverse say.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    installAccessibles();
    frm window;
    window.show();
    return QApplication::exec();
}

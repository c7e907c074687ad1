// The program: opens its one window and runs until the window is closed.
#include <csignal>

#include <QApplication>

#include "window/accessibles.h"
#include "window/display_choice.h"
#include "window/frm.h"
#include "window/system_resources.h"

int main(int argc, char* argv[]) {
    // A write to a window system's socket that its server has closed fails with EPIPE, where
    // the program notices the lost display and says so (window/x11_connection.h), rather than
    // ending silently on the signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (!DisplayChoice::choose(argc, argv)) {
        return 1;
    }
    // The desktop entry's id: Wayland compositors match the window to the entry's name and icon
    // by it (the app id), and X11 desktops read it too.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRIMES_APP_ID));
    QApplication application(argc, argv);
    DisplayChoice::releaseProbe();
    // Everything the toolkit shows reads right to left, whatever a translation or -reverse say.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    installAccessibles();
    // The faces checked and the toolkit's Arabic texts installed, once the application exists and
    // before the window is made; what is missing is reported on stderr, and the window falls back.
    loadSystemResources();
    frm window;
    window.show();
    return QApplication::exec();
}

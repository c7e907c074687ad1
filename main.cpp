// The program: opens its one window and runs until the window is closed; a second start brings
// that window forward instead.
#include <csignal>

#include <QApplication>

#include "window/accessibles.h"
#include "window/command_line.h"
#include "window/display_choice.h"
#include "window/frm.h"
#include "window/running_instance.h"
#include "window/system_resources.h"
#include "window/wayland_frame.h"
#include "window/x11_connection.h"

int main(int argc, char* argv[]) {
    // A write to a window system's socket that its server has closed fails with EPIPE, where
    // the program notices the lost display and says so (window/x11_connection.h), rather than
    // ending silently on the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // --help, --version and options refused are answered before anything needs a display.
    if (const int status = CommandLine::answer(argc, argv); status >= 0) {
        return status;
    }
    if (!DisplayChoice::choose(argc, argv)) {
        return 1;
    }
    // The desktop entry's id: Wayland compositors match the window to the entry's name and icon
    // by it (the app id), and X11 desktops read it too.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRIMES_APP_ID));
    // The class of the window on X11 (WM_CLASS), which the desktop entry's StartupWMClass names,
    // whatever name the program was started by.
    QCoreApplication::setApplicationName(QStringLiteral(PRIMES_COMMAND));
    // Qt takes the launcher's startup id out of the environment when it connects.
    const QByteArray startup_id = qgetenv("DESKTOP_STARTUP_ID");
    const QByteArray activation_token = qgetenv("XDG_ACTIVATION_TOKEN");
    QApplication application(argc, argv);
    DisplayChoice::releaseProbe();
    // A window already open in this session is brought forward, and this start ends.
    RunningInstance instance(QStringLiteral(PRIMES_APP_ID));
    if (instance.handOver(startup_id, activation_token)) {
        return 0;
    }
    // Everything the toolkit shows reads right to left, whatever a translation or -reverse say.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    installAccessibles();
    // The faces checked and the toolkit's Arabic texts installed, once the application exists and
    // before the window is made; what is missing is reported on stderr, and the window falls back.
    loadSystemResources();
    frm window;
    X11Connection::carryStartupId(window, startup_id);
    X11Connection::endWithWindow(window);
    WaylandFrame::keepNormal(window);
    instance.serve(window);
    window.show();
    return QApplication::exec();
}

#include "window/display_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>

#include "window/x11_connection.h"

namespace {

std::string programName(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

// The platform named with -platform NAME (or --platform), or else in QT_QPA_PLATFORM; empty
// when the user chose none.
QByteArray chosenPlatform(int argc, char* argv[]) {
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "-platform") == 0 || std::strcmp(argv[k], "--platform") == 0) {
            return argv[k + 1];
        }
    }
    return qgetenv("QT_QPA_PLATFORM");
}

using Answer = X11Connection::Answer;

// Whether a Wayland compositor listens on the socket that WAYLAND_DISPLAY names (wayland-0 when
// unset), as libwayland finds it: an absolute path, or a name in XDG_RUNTIME_DIR.
bool askWayland(const QByteArray& display) {
    const QByteArray name = display.isEmpty() ? QByteArrayLiteral("wayland-0") : display;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return false;
        }
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return connected;
}

bool haveWaylandPlatform() {
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms/libqwayland-generic.so"));
}

// One line on stderr, prefixed with the program's name.
void say(const std::string& program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
}

std::string xRefusal(const QByteArray& display, Answer answer) {
    return answer == Answer::Silent
               ? "the X server of DISPLAY=" + display.toStdString() + " did not answer within " +
                     std::to_string(DisplayChoice::kAnswerSeconds) + " seconds"
               : "cannot connect to an X server on DISPLAY=" + display.toStdString();
}

std::string waylandRefusal(const QByteArray& display) {
    return "no Wayland compositor answers on WAYLAND_DISPLAY=" +
           (display.isEmpty() ? std::string("wayland-0 (the default)") : display.toStdString());
}

}  // namespace

bool DisplayChoice::choose(int argc, char* argv[]) {
    const std::string program = programName(argc > 0 ? argv[0] : "primes");
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");

    const QByteArray chosen = chosenPlatform(argc, argv);
    if (!chosen.isEmpty()) {
        // The user's choice holds. Only the two window systems are looked at first: any other
        // platform (offscreen, vnc, ...) is Qt's to open, and a list of them is tried in turn.
        const QList<QByteArray> names = chosen.split(';');
        if (names.size() != 1) {
            return true;
        }
        if (chosen == "xcb") {
            if (x.isEmpty()) {
                say(program, "no X display: DISPLAY is not set (the platform chosen is xcb)");
                return false;
            }
            const Answer answer = X11Connection::ask(x, kAnswerSeconds);
            if (answer != Answer::Answered) {
                say(program, xRefusal(x, answer));
                return false;
            }
        } else if (chosen.startsWith("wayland")) {
            if (!haveWaylandPlatform()) {
                say(program, "Qt's Wayland platform is not installed (qt6-wayland)");
                return false;
            }
            if (!askWayland(wayland)) {
                say(program, waylandRefusal(wayland));
                return false;
            }
        }
        return true;
    }

    if (!x.isEmpty()) {
        const Answer answer = X11Connection::ask(x, kAnswerSeconds);
        if (answer == Answer::Answered) {
            qputenv("QT_QPA_PLATFORM", "xcb");
            return true;
        }
        if (wayland.isEmpty() || !haveWaylandPlatform() || !askWayland(wayland)) {
            say(program, xRefusal(x, answer));
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    if (!wayland.isEmpty()) {
        if (!haveWaylandPlatform()) {
            say(program, "only a Wayland display is set (WAYLAND_DISPLAY=" + wayland.toStdString() +
                             "), and Qt's Wayland platform is not installed (qt6-wayland)");
            return false;
        }
        if (!askWayland(wayland)) {
            say(program, waylandRefusal(wayland));
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    say(program, "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return false;
}

void DisplayChoice::releaseProbe() {
    X11Connection::releaseAsked();
}

#include "window/display_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>

#include <xcb/xcb.h>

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

enum class Answer { Answered, Refused, Silent };

constexpr int kConnectAttempts = 20;
constexpr std::chrono::milliseconds kConnectRetry{50};

// The connection that answered, kept open until the application holds its own: an X server
// with no other client resets when its last one leaves, and refuses connections for a moment
// while it does, which the application's own connection would otherwise meet.
xcb_connection_t* probeConnection = nullptr;

// Whether the X server of a display takes a connection within kAnswerSeconds. xcb_connect
// waits for the server's setup reply without a limit (a stopped server never sends it), so it
// runs on a thread of its own that is left behind when it does not return in time.
Answer askX(const QByteArray& display) {
    auto answer = std::make_shared<std::promise<xcb_connection_t*>>();
    std::future<xcb_connection_t*> answered = answer->get_future();
    std::thread([display, answer] {
        // A refusal is asked again for a second: a server that has just lost its last client
        // refuses connections for a moment while it resets.
        xcb_connection_t* connection = nullptr;
        for (int attempt = 0; attempt < kConnectAttempts && connection == nullptr; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(kConnectRetry);
            }
            connection = xcb_connect(display.constData(), nullptr);
            if (xcb_connection_has_error(connection) != 0) {
                xcb_disconnect(connection);
                connection = nullptr;
            }
        }
        answer->set_value(connection);
    }).detach();
    if (answered.wait_for(std::chrono::seconds(DisplayChoice::kAnswerSeconds)) !=
        std::future_status::ready) {
        return Answer::Silent;
    }
    probeConnection = answered.get();
    return probeConnection != nullptr ? Answer::Answered : Answer::Refused;
}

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
            const Answer answer = askX(x);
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
        const Answer answer = askX(x);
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
    if (probeConnection != nullptr) {
        xcb_disconnect(probeConnection);
        probeConnection = nullptr;
    }
}

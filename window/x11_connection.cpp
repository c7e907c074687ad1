#include "window/x11_connection.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

namespace {

constexpr int kConnectAttempts = 20;
constexpr std::chrono::milliseconds kConnectRetry{50};

// The connection that ask() found answering, until releaseAsked().
xcb_connection_t* askedConnection = nullptr;

[[noreturn]] void endForLostDisplay() {
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr, "%s: the connection to the X display %s was lost\n",
                 qUtf8Printable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 display.isEmpty() ? "(DISPLAY unset)" : display.constData());
    // Nothing is left to save, and Qt's own clean-up would talk to the dead connection.
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

X11Connection::Answer X11Connection::ask(const QByteArray& display, int seconds) {
    // xcb_connect waits for the server's setup reply without a limit (a stopped server never
    // sends it), so it runs on a thread of its own that is left behind when it does not return in
    // time.
    auto answer = std::make_shared<std::promise<xcb_connection_t*>>();
    std::future<xcb_connection_t*> answered = answer->get_future();
    std::thread([display, answer] {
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
    if (answered.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        return Answer::Silent;
    }
    askedConnection = answered.get();
    return askedConnection != nullptr ? Answer::Answered : Answer::Refused;
}

void X11Connection::releaseAsked() {
    if (askedConnection != nullptr) {
        xcb_disconnect(askedConnection);
        askedConnection = nullptr;
    }
}

xcb_connection_t* X11Connection::current() {
    // Offscreen answers for X11 too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr) {
        return nullptr;
    }
    return x11->connection();
}

void X11Connection::sendQueued() {
    xcb_connection_t* connection = current();
    if (connection == nullptr) {
        return;
    }
    // Qt's reader thread marks the connection broken as soon as the server's end closes; a
    // write to it fails too (SIGPIPE is ignored, see main.cpp).
    if (xcb_connection_has_error(connection) != 0 || xcb_flush(connection) <= 0) {
        endForLostDisplay();
    }
}

void X11Connection::keepOffTaskbar(QWidget& window) {
    xcb_connection_t* connection = current();
    if (connection == nullptr) {
        return;
    }
    const auto atom = [connection](const char* name) {
        const auto cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
                        state, XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    sendQueued();
}

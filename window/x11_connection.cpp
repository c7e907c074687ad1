#include "window/x11_connection.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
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

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

// The X server's time now, on a connection of its own, since Qt's reader thread takes the events
// of Qt's: the time stamp of a property changed on a window made for it. XCB_CURRENT_TIME when
// the server does not answer.
xcb_timestamp_t serverTimeNow() {
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const bool changed = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
            if (changed) {
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            }
            std::free(event);
            if (changed) {
                break;
            }
        }
    }
    xcb_disconnect(connection);
    return time;
}

// Sends a startup notification message (the "remove: ID=..." that ends a launcher's feedback)
// from `window` to the root window, in the 20-byte pieces of client messages it is made of.
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t window,
                        const QByteArray& message) {
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) {
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The message ends with its terminating nul, which may begin a piece of its own.
    const QByteArray whole = message + '\0';
    constexpr int kPiece = 20;
    for (int start = 0; start < whole.size(); start += kPiece) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = start == 0 ? begin : more;
        const QByteArray piece = whole.mid(start, kPiece);
        std::memcpy(event.data.data8, piece.constData(), static_cast<std::size_t>(piece.size()));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// The connection whose loss endWithWindow() reports, and the handler of Qt's messages before.
xcb_connection_t* watchedConnection = nullptr;
QtMessageHandler previousHandler = nullptr;

// Qt's event loop, finding its connection broken, warns in words of its own and exits with
// status 1; so may any warning that follows from the loss. Whatever Qt says once the connection
// is broken, the program says its one line instead.
void reportLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && watchedConnection != nullptr &&
        xcb_connection_has_error(watchedConnection) != 0) {
        endForLostDisplay();
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    }
}

// Ends the program when the window it watches is destroyed by another client. Qt selects the
// structure events of its windows, so the destruction comes as a DestroyNotify; Qt itself
// destroys the window only after the widget has let go of it (at the end of the program, or to
// make it again), so a DestroyNotify for the widget's own window came from outside.
class DestroyedFromOutside : public QAbstractNativeEventFilter {
  public:
    void watch(QWidget& window) { window_ = &window; }

    bool nativeEventFilter(const QByteArray& eventType, void* message,
                           qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t" || window_.isNull()) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        constexpr std::uint8_t kSentByClient = 0x80;
        if ((event->response_type & ~kSentByClient) != XCB_DESTROY_NOTIFY) {
            return false;
        }
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window != static_cast<xcb_window_t>(window_->internalWinId())) {
            return false;
        }
        // The window is gone: nothing is left to show or close, and nothing to save.
        QCoreApplication::exit(0);
        return true;
    }

  private:
    QPointer<QWidget> window_;
};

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
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_MODAL")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
                        state, XCB_ATOM_ATOM, 32, std::size(states), states);
    sendQueued();
}

void X11Connection::bringForward(QWidget& window, const QByteArray& startupId) {
    xcb_connection_t* connection = current();
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    // A launcher's id ends in "_TIME" and the time of the user's action that started it.
    static const QRegularExpression timeInId(QStringLiteral("_TIME([0-9]+)$"));
    const QRegularExpressionMatch match = timeInId.match(QString::fromUtf8(startupId));
    const xcb_timestamp_t time = match.hasMatch() ? match.captured(1).toUInt() : serverTimeNow();
    const xcb_atom_t activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow != XCB_ATOM_NONE) {
        // Source 1, an application's own request; no window of the program is active now.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = activeWindow;
        event.data.data32[0] = 1;
        event.data.data32[1] = time;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    if (!startupId.isEmpty()) {
        QByteArray quoted = startupId;
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        sendStartupMessage(connection, id, "remove: ID=\"" + quoted + '"');
    }
    sendQueued();
}

void X11Connection::carryStartupId(QWidget& window, const QByteArray& startupId) {
    xcb_connection_t* connection = current();
    if (connection == nullptr || startupId.isEmpty()) {
        return;
    }
    const xcb_atom_t property = internAtom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), property, utf8, 8,
                        static_cast<std::uint32_t>(startupId.size()), startupId.constData());
    sendQueued();
}

void X11Connection::endWithWindow(QWidget& window) {
    xcb_connection_t* connection = current();
    if (connection == nullptr) {
        return;
    }
    window.winId();
    static DestroyedFromOutside filter;
    filter.watch(window);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    watchedConnection = connection;
    previousHandler = qInstallMessageHandler(reportLostDisplay);
}

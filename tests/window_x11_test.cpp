// The window as an X server and its other clients see it: the hints a window manager reads,
// the taskbar state set before the window is mapped, a screenshot, and closing the program;
// under a window manager also the focus when the window opens, the actions the manager offers
// and closing through the manager.
//
// Runs against the X server whose display PRIMES_XVFB_DISPLAY names (a bare one, without a
// manager), or the variable that PRIMES_X11_DISPLAY_VARIABLE names (PRIMES_OPENBOX_DISPLAY for
// one under openbox, say); ./test starts them with tests/x_session.sh. Every property is read,
// and every key typed (XTEST), on a connection of this test's own, not Qt's.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSocketNotifier>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include "window/entry_box.h"
#include "window/frm.h"
#include "window/result_list_model.h"

namespace {

QByteArray DisplayVariable() {
    const QByteArray named = qgetenv("PRIMES_X11_DISPLAY_VARIABLE");
    return named.isEmpty() ? QByteArrayLiteral("PRIMES_XVFB_DISPLAY") : named;
}

const QByteArray kDisplay = qgetenv(DisplayVariable().constData());
const QString kTitle = QStringLiteral("الأعداد الأولية");

// The program that ProgramWindowHintsAndClosing starts: the one built beside this test, or the
// one that PRIMES_PROGRAM names, such as the copy unpacked from the Debian package.
QString ProgramPath() {
    const QString path = qEnvironmentVariable("PRIMES_PROGRAM");
    return path.isEmpty() ? QStringLiteral(PRIMES_PROGRAM) : path;
}

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// A client connection of the test's own to the X server.
class XClient {
  public:
    explicit XClient(const QByteArray& display)
        : connection_(xcb_connect(display.constData(), nullptr)) {}
    ~XClient() { xcb_disconnect(connection_); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }

    xcb_window_t Root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    xcb_atom_t Atom(const char* name) const {
        const auto reply = Own(xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::string AtomName(xcb_atom_t atom) const {
        const auto reply = Own(
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
        if (!reply) {
            return {};
        }
        return {xcb_get_atom_name_name(reply.get()),
                static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
    }

    // The values of a property of format 32 (CARD32, ATOM, WINDOW), empty when it is absent.
    std::vector<std::uint32_t> Values(xcb_window_t window, const char* property) const {
        const auto reply = Fetch(window, property);
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    // The names of the atoms in an ATOM property.
    std::vector<std::string> AtomNames(xcb_window_t window, const char* property) const {
        std::vector<std::string> names;
        for (const std::uint32_t value : Values(window, property)) {
            names.push_back(AtomName(value));
        }
        return names;
    }

    // The bytes of a property of format 8 (STRING, UTF8_STRING).
    std::string Bytes(xcb_window_t window, const char* property) const {
        const auto reply = Fetch(window, property);
        if (!reply || reply->format != 8) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }

    // XCB_MAP_STATE_UNMAPPED, _UNVIEWABLE or _VIEWABLE, or kNoSuchWindow.
    std::uint8_t MapState(xcb_window_t window) const {
        const auto reply = Own(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return reply ? reply->map_state : kNoSuchWindow;
    }

    static constexpr std::uint8_t kNoSuchWindow = 0xff;

    QSize Size(xcb_window_t window) const {
        const auto reply = Own(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        return reply ? QSize(reply->width, reply->height) : QSize();
    }

    // The name of the window manager that runs on the screen (EWMH), empty when none does.
    std::string Manager() const {
        const std::vector<std::uint32_t> check = Values(Root(), "_NET_SUPPORTING_WM_CHECK");
        return check.size() == 1 ? Bytes(check[0], "_NET_WM_NAME") : std::string();
    }

    // The clients' top-level windows: the manager's list of them, or, on a bare server, the
    // root's children.
    std::vector<xcb_window_t> TopLevels() const {
        if (!Manager().empty()) {
            const std::vector<std::uint32_t> clients = Values(Root(), "_NET_CLIENT_LIST");
            return {clients.begin(), clients.end()};
        }
        const auto reply =
            Own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, Root()), nullptr));
        if (!reply) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return {children, children + xcb_query_tree_children_length(reply.get())};
    }

    xcb_window_t ActiveWindow() const {
        // xfwm4 writes a second value after the window; the first is the one.
        const std::vector<std::uint32_t> active = Values(Root(), "_NET_ACTIVE_WINDOW");
        return !active.empty() ? active[0] : xcb_window_t{XCB_WINDOW_NONE};
    }

    // Types ASCII text as a keyboard does (XTEST), into whichever window has the focus.
    void Type(const char* text) const {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto mapping = Own(xcb_get_keyboard_mapping_reply(
            connection_,
            xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                                     static_cast<std::uint8_t>(count)),
            nullptr));
        ASSERT_TRUE(mapping);
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const std::ptrdiff_t per_keycode = mapping->keysyms_per_keycode;
        for (const char* c = text; *c != '\0'; ++c) {
            // Latin-1 keysyms are the characters' codes.
            const auto wanted = static_cast<xcb_keysym_t>(static_cast<unsigned char>(*c));
            int keycode = 0;
            for (int k = 0; k < count && keycode == 0; ++k) {
                if (keysyms[static_cast<std::ptrdiff_t>(k) * per_keycode] == wanted) {
                    keycode = setup->min_keycode + k;
                }
            }
            ASSERT_NE(keycode, 0) << "no key types " << *c;
            for (const int event : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
                xcb_test_fake_input(connection_, static_cast<std::uint8_t>(event),
                                    static_cast<std::uint8_t>(keycode), XCB_CURRENT_TIME,
                                    XCB_WINDOW_NONE, 0, 0, 0);
            }
        }
        xcb_flush(connection_);
    }

    // What the server shows of a mapped window, as an image.
    QImage Screenshot(xcb_window_t window) const {
        const QSize extent = Size(window);
        const auto reply =
            Own(xcb_get_image_reply(connection_,
                                    xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                  0, static_cast<std::uint16_t>(extent.width()),
                                                  static_cast<std::uint16_t>(extent.height()), ~0U),
                                    nullptr));
        if (!reply || reply->depth != 24 ||
            xcb_get_image_data_length(reply.get()) != extent.width() * extent.height() * 4) {
            return {};
        }
        return QImage(xcb_get_image_data(reply.get()), extent.width(), extent.height(),
                      qsizetype{extent.width()} * 4, QImage::Format_RGB32)
            .copy();
    }

    // Moves the pointer to a point of a window.
    void MovePointer(xcb_window_t window, QPoint point) const {
        xcb_warp_pointer(connection_, XCB_WINDOW_NONE, window, 0, 0, 0, 0,
                         static_cast<std::int16_t>(point.x()),
                         static_cast<std::int16_t>(point.y()));
        xcb_flush(connection_);
    }

    // Startup notification messages go to the root window to clients that select its property
    // changes: from here on, this connection receives them.
    void WatchStartupMessages() const {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, Root(), XCB_CW_EVENT_MASK, &mask);
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // The startup notification messages received so far, each put together from its client
    // messages of 20 bytes (_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO) up to its NUL.
    std::vector<std::string> StartupMessages() {
        const xcb_atom_t begin = Atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = Atom("_NET_STARTUP_INFO");
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->format == 8 && (message->type == begin || message->type == more)) {
                    if (message->type == begin) {
                        partial_.clear();
                    }
                    const char* bytes = reinterpret_cast<const char*>(message->data.data8);
                    const std::string chunk(bytes, strnlen(bytes, 20));
                    partial_ += chunk;
                    if (chunk.size() < 20) {
                        startup_messages_.push_back(partial_);
                        partial_.clear();
                    }
                }
            }
            std::free(event);
        }
        return startup_messages_;
    }

    // Moves the pointer to a point of the screen, or presses or releases the left button, as a
    // mouse does (XTEST): a drag between two clients needs real pointer events.
    void PointerTo(QPoint point) const {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(),
                            static_cast<std::int16_t>(point.x()),
                            static_cast<std::int16_t>(point.y()), 0);
        xcb_flush(connection_);
    }
    void LeftButton(bool press) const {
        xcb_test_fake_input(
            connection_, static_cast<std::uint8_t>(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE),
            1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    // The size and pixels of the cursor that the server shows (XFixes), empty when it cannot
    // tell.
    std::vector<std::uint32_t> CursorImage() const {
        const auto version = Own(xcb_xfixes_query_version_reply(
            connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr));
        if (!version) {
            return {};
        }
        const auto reply = Own(xcb_xfixes_get_cursor_image_reply(
            connection_, xcb_xfixes_get_cursor_image(connection_), nullptr));
        if (!reply) {
            return {};
        }
        const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
        std::vector<std::uint32_t> image{reply->width, reply->height};
        image.insert(image.end(), pixels,
                     pixels + xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()));
        return image;
    }

    // Clicks the left button at a point of a window, as a mouse does (XTEST).
    void Click(xcb_window_t window, QPoint point) const {
        MovePointer(window, point);
        for (const int event : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_test_fake_input(connection_, static_cast<std::uint8_t>(event), 1, XCB_CURRENT_TIME,
                                XCB_WINDOW_NONE, 0, 0, 0);
        }
        xcb_flush(connection_);
    }

    // Sends the window _NET_WM_PING as a window manager does and returns the seconds until the
    // answer comes back on the root window, or a negative number when none came within 5 s.
    double Ping(xcb_window_t window) const {
        // Qt sends the answer for clients selecting StructureNotify on the root window.
        const std::uint32_t listen =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, Root(), XCB_CW_EVENT_MASK, &listen);
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        const xcb_atom_t ping = Atom("_NET_WM_PING");
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = 4242;  // the timestamp that the answer carries back
        event.data.data32[2] = window;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        QElapsedTimer timer;
        timer.start();
        double answered = -1;
        while (answered < 0 && timer.elapsed() < 5000) {
            while (auto* received = xcb_poll_for_event(connection_)) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(received);
                if ((received->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                    message->type == protocols && message->data.data32[0] == ping &&
                    message->data.data32[1] == 4242 && message->data.data32[2] == window) {
                    answered = static_cast<double>(timer.nsecsElapsed()) / 1e9;
                }
                std::free(received);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection_, Root(), XCB_CW_EVENT_MASK, &none);
        xcb_flush(connection_);
        return answered;
    }

    // Asks the window to close: through the window manager when one runs, as a pager or a
    // taskbar asks it (_NET_CLOSE_WINDOW; the manager then sends WM_DELETE_WINDOW), else as a
    // manager's close box does.
    void RequestClose(xcb_window_t window) const {
        if (!Manager().empty()) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = Atom("_NET_CLOSE_WINDOW");
            event.data.data32[0] = XCB_CURRENT_TIME;
            event.data.data32[1] = 2;  // the request comes from a pager
            xcb_send_event(
                connection_, 0, Root(),
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&event));
            xcb_flush(connection_);
            return;
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

  private:
    ReplyPtr<xcb_get_property_reply_t> Fetch(xcb_window_t window, const char* property) const {
        return Own(xcb_get_property_reply(connection_,
                                          xcb_get_property(connection_, 0, window, Atom(property),
                                                           XCB_GET_PROPERTY_TYPE_ANY, 0, 1U << 16),
                                          nullptr));
    }

    xcb_connection_t* connection_;
    std::string partial_;
    std::vector<std::string> startup_messages_;
};

bool Contains(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns once the X server has handled every request that Qt's own connection has sent. The
// server handles the requests of two connections in no set order, so without this a test's
// connection may ask about a window that Qt has created and flushed but the server not yet made.
void SyncQtWithServer() {
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Waits up to ten seconds for a condition, handling Qt's events meanwhile.
template <class Condition>
bool WaitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// Whether an image shows a drawn window rather than the blank of one just mapped: a window with
// captions, boxes and a picture has far more than a handful of colours.
bool IsDrawn(const QImage& image) {
    if (image.isNull()) {
        return false;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() <= 16; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size() > 16;
}

void Save(const QImage& image, const char* name) {
    const QString path = QStringLiteral(PRIMES_SCREENSHOT_DIR "/") + QLatin1String(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));
}

// Where a control of the window lies in it, read from a window made for the purpose: the
// program's window has the same layout.
QPoint CentreOf(const char* name) {
    const frm layout;
    const auto* control = layout.findChild<QWidget*>(QLatin1String(name));
    return control != nullptr ? control->geometry().center() : QPoint();
}

// The processor time that a process has used, in seconds (/proc/PID/stat: utime and stime).
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits until the process has used no processor time for half a second, and returns the time
// it has used.
double CpuSecondsOnceIdle(qint64 pid) {
    double before = CpuSeconds(pid);
    for (int k = 0; k < 600; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double now = CpuSeconds(pid);
        if (now == before) {
            return now;
        }
        before = now;
    }
    return -1;
}

class X11Window : public testing::Test {
  protected:
    void SetUp() override {
        if (kDisplay.isEmpty()) {
            GTEST_SKIP() << DisplayVariable().constData()
                         << " names no X server; ./test starts one";
        }
        ASSERT_TRUE(x_.Connected()) << kDisplay.toStdString();
        // Under a manager, a test starts once the manager has let go of the windows of the test
        // before. Until then it may still delete their states, and a new client can be given
        // the same window ids: a window made now could lose what it set before being mapped.
        if (!x_.Manager().empty()) {
            ASSERT_TRUE(WaitFor([this] { return x_.TopLevels().empty(); }))
                << "the manager still manages the windows of an earlier test";
        }
    }

    // Starts the program on the test's X server and finds its top-level window: its process, its
    // class (instance and class both the command's name), and mapped. A launcher's startup id,
    // when given, comes in DESKTOP_STARTUP_ID.
    void StartProgram(QProcess& program, xcb_window_t& id,
                      const std::string& startup_id = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(kDisplay));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!startup_id.empty()) {
            environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                               QString::fromStdString(startup_id));
        }
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        std::printf("program: %s\n", qPrintable(ProgramPath()));
        program.start(ProgramPath(), {});
        ASSERT_TRUE(program.waitForStarted()) << ProgramPath().toStdString();
        const std::string command = QFileInfo(ProgramPath()).fileName().toStdString();
        const std::string window_class = command + '\0' + command + '\0';
        const bool found = WaitFor([&] {
            for (const xcb_window_t candidate : x_.TopLevels()) {
                const std::vector<std::uint32_t> pid = x_.Values(candidate, "_NET_WM_PID");
                if (pid.size() == 1 && pid[0] == static_cast<std::uint32_t>(program.processId()) &&
                    x_.Bytes(candidate, "WM_CLASS") == window_class &&
                    x_.MapState(candidate) == XCB_MAP_STATE_VIEWABLE) {
                    id = candidate;
                    return true;
                }
            }
            return false;
        });
        ASSERT_TRUE(found);
    }

    // Starts the program under a window manager and, once its window is active and drawn,
    // types 0 into Text1 and `end` into Text2 with the keyboard and the mouse.
    void StartProgramWithRange(QProcess& program, xcb_window_t& id, const char* end) const {
        StartProgram(program, id);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(WaitFor([&] { return x_.ActiveWindow() == id && IsDrawn(x_.Screenshot(id)); }));
        // Paced as a person types and clicks, so that each reaches the window before the next.
        const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
        x_.Type("0");
        pause();
        x_.Click(id, CentreOf("Text2"));
        pause();
        x_.Type(end);
        pause();
    }

    XClient x_{kDisplay};
};

TEST_F(X11Window, CarriesSkipTaskbarBeforeItIsMapped) {
    frm window;
    const auto id = static_cast<xcb_window_t>(window.winId());
    SyncQtWithServer();
    EXPECT_EQ(x_.MapState(id), XCB_MAP_STATE_UNMAPPED);
    EXPECT_TRUE(Contains(x_.AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));

    window.show();
    ASSERT_TRUE(WaitFor([&] { return x_.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));
    // Qt adds its own states on mapping; the one set before stays.
    EXPECT_TRUE(Contains(x_.AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
}

// _NET_WM_ICON holds every size of the icon that the package ships up to 64 px, each drawn
// (width, height, then ARGB pixels, one after the other), so that a title bar or a switcher
// takes the one drawn for its size rather than scaling the largest.
TEST_F(X11Window, CarriesItsIconAtEachShippedSize) {
    frm window;
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    ASSERT_TRUE(WaitFor([&] { return x_.MapState(id) == XCB_MAP_STATE_VIEWABLE; }));
    const std::vector<std::uint32_t> icon = x_.Values(id, "_NET_WM_ICON");
    std::set<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const std::uint32_t width = icon[at];
        const std::uint32_t height = icon[at + 1];
        const std::size_t pixels = std::size_t{width} * height;
        ASSERT_LE(at + 2 + pixels, icon.size()) << "an image cut short at " << at;
        const auto first = icon.begin() + static_cast<std::ptrdiff_t>(at + 2);
        const auto opaque = std::count_if(first, first + static_cast<std::ptrdiff_t>(pixels),
                                          [](std::uint32_t argb) { return (argb >> 24) == 0xff; });
        EXPECT_GT(opaque, static_cast<std::ptrdiff_t>(pixels / 4)) << width << "x" << height;
        sizes.emplace(width, height);
        at += 2 + pixels;
    }
    const std::set<std::pair<std::uint32_t, std::uint32_t>> shipped = {
        {16, 16}, {32, 32}, {48, 48}, {64, 64}};
    EXPECT_EQ(sizes, shipped);
}

TEST_F(X11Window, ScreenshotAfterAListingShowsWhatTheWindowDraws) {
    frm window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* start = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* end = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_TRUE(start != nullptr && end != nullptr);
    QTest::keyClicks(start, QStringLiteral("10"));
    QTest::keyClicks(end, QStringLiteral("100"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    start->setFocus();

    const auto id = static_cast<xcb_window_t>(window.winId());
    const QImage expected = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shot;
    // The server has the picture once Qt has painted and flushed it.
    EXPECT_TRUE(WaitFor([&] {
        shot = x_.Screenshot(id);
        return shot == expected;
    }));
    ASSERT_EQ(shot.size(), QSize(312, 264));
    Save(shot, "window.png");
}

// During a long listing the server shows the busy cursor over the window and the lines found so
// far, and the cursor is as before once the listing has ended. The command handles no events, so
// all of this reaches the server only if the window sends it itself.
TEST_F(X11Window, LongListingShowsTheBusyCursorAndTheLinesOnTheServer) {
    frm window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto id = static_cast<xcb_window_t>(window.winId());
    auto* start = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* end = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* view = window.findChild<QAbstractItemView*>(QStringLiteral("List1"));
    ASSERT_TRUE(start != nullptr && end != nullptr && button != nullptr && view != nullptr);
    QTest::keyClicks(start, QStringLiteral("0"));
    QTest::keyClicks(end, QStringLiteral("20000000"));
    // The pointer rests on the button, as after a click of it.
    x_.MovePointer(id, button->geometry().center());
    QTest::qWait(300);
    const std::vector<std::uint32_t> before = x_.CursorImage();
    ASSERT_FALSE(before.empty()) << "XFixes shows no cursor";

    struct Seen {
        std::vector<std::uint32_t> cursor;
        QImage screen;
    };
    std::vector<Seen> seen;
    // Each telling of new lines comes right before the window draws them; by then the server
    // has what the window sent last.
    const auto connection = QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, [&] {
        seen.push_back({x_.CursorImage(), x_.Screenshot(id)});
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QObject::disconnect(connection);
    const QImage expected = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(WaitFor([&] { return x_.Screenshot(id) == expected; }));
    EXPECT_TRUE(WaitFor([&] { return x_.CursorImage() == before; })) << "the cursor is restored";

    // The first telling finds the emptied list on the server; at least one more finds lines.
    ASSERT_GE(seen.size(), 2U);
    const QWidget* rows = view->viewport();
    // The rows above the progress strip, which covers the list's lower edge during the listing.
    const QWidget* strip = window.findChild<QWidget*>(QStringLiteral("ListingProgress"));
    ASSERT_NE(strip, nullptr);
    const QRect area(rows->mapTo(&window, QPoint(0, 0)),
                     QSize(rows->width(), strip->y() - rows->mapTo(&window, QPoint(0, 0)).y()));
    ASSERT_GT(area.height(), rows->height() / 2);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(seen[k].cursor, before) << "no busy cursor on the server";
        ASSERT_EQ(seen[k].screen.size(), expected.size());
        if (k > 0) {
            // The first lines, as the window shows them after the listing.
            EXPECT_TRUE(seen[k].screen.copy(area) == expected.copy(area));
        }
    }
    Save(seen.back().screen, "listing.png");

    // The list as it shows the same lines without a listing having run in it: nothing is left of
    // what the listing showed meanwhile, and the list is at its first line.
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("ListingProgress"))->isVisible());
    frm reference;
    reference.show();
    auto* reference_view = reference.findChild<QAbstractItemView*>(QStringLiteral("List1"));
    auto* lines = qobject_cast<ResultListModel*>(reference_view->model());
    ASSERT_NE(lines, nullptr);
    const QAbstractItemModel* listed = view->model();
    for (int row = 0; row < listed->rowCount(); ++row) {
        lines->append(prime::ItemText(listed->index(row, 0).data().toInt()));
    }
    lines->announceRows();
    ASSERT_TRUE(WaitFor([&] { return reference.isVisible(); }));
    QApplication::processEvents();
    const QRect list = view->geometry();
    EXPECT_TRUE(reference.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(list) ==
                expected.copy(list));
}

// Under a window manager, the window as it opens: active, with the focus in the start box, so
// that keys typed at once land there.
TEST_F(X11Window, OpensActiveAndTypingLandsInTheStartBox) {
    if (x_.Manager().empty()) {
        GTEST_SKIP() << "no window manager on this X server activates the window";
    }
    frm window;
    window.show();
    const auto id = static_cast<xcb_window_t>(window.winId());
    ASSERT_TRUE(WaitFor([&] { return x_.ActiveWindow() == id; }))
        << x_.Manager() << ": _NET_ACTIVE_WINDOW is " << x_.ActiveWindow() << ", the window " << id;
    ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }));
    auto* start = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* end = window.findChild<QLineEdit*>(QStringLiteral("Text2"));
    ASSERT_TRUE(start != nullptr && end != nullptr);
    x_.Type("73");
    EXPECT_TRUE(WaitFor([&] { return start->text() == QStringLiteral("73"); }))
        << "Text1 holds \"" << start->text().toStdString() << '"';
    EXPECT_TRUE(end->text().isEmpty());
}

// The other program that DragsFromAnotherProgram drags from: this test run as a plain Qt
// program with one text box, whose text can be dragged, at a place of its own. Each line on its
// standard input is a number of digits to hold, all selected, or "?" to have it print how many
// characters the box holds.
constexpr char kDragSourceMode[] = "PRIMES_X11_TEST_DRAG_SOURCE";
const QRect kDragSourceRect(20, 320, 280, 40);

// A text box whose drags move their text, as many programs' do: a press on the selection
// drags it, offering a move only, and a move that the target took deletes it here.
class MovingBox : public QLineEdit {
  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (!hasSelectedText()) {
            QLineEdit::mousePressEvent(event);
            return;
        }
        // The selection is remembered: the box may lose it while the drag runs.
        const int from = selectionStart();
        const QString moved = selectedText();
        auto* carried = new QMimeData;
        carried->setText(moved);
        auto* drag = new QDrag(this);
        drag->setMimeData(carried);
        if (drag->exec(Qt::MoveAction) == Qt::MoveAction) {
            setText(text().remove(from, moved.size()));
        }
    }
};

int RunDragSource(int argc, char** argv) {
    QApplication application(argc, argv);
    MovingBox box;
    box.setMaxLength(std::numeric_limits<int>::max());
    box.setGeometry(kDragSourceRect);
    box.setWindowFlag(Qt::X11BypassWindowManagerHint);
    box.show();
    if (!QTest::qWaitForWindowExposed(&box)) {
        return 1;
    }
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&box, &input] {
        char line[64] = {};
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        if (line[0] == '?') {
            std::printf("%lld\n", static_cast<long long>(box.text().size()));
        } else {
            box.setText(QString(std::atoi(line), QLatin1Char('3')));
            box.selectAll();
            std::printf("ready\n");
        }
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// A selection dragged, to be moved, from a text box of another program onto Text1 holding "7":
// one that would overflow the box is refused while it moves over the box, so the source keeps
// it, and the note shows why; one that fits moves over, and the source gives it up.
TEST_F(X11Window, DragsFromAnotherProgram) {
    if (!x_.Manager().empty()) {
        GTEST_SKIP() << "placed by hand on a bare server";
    }
    QProcess source;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kDragSourceMode), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(kDisplay));
    source.setProcessEnvironment(environment);
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(QCoreApplication::applicationFilePath(), {});
    const auto answer = [&source](const QByteArray& line) {
        source.write(line + '\n');
        source.waitForBytesWritten();
        EXPECT_TRUE(source.canReadLine() || source.waitForReadyRead(10000)) << line.constData();
        return source.readLine().trimmed();
    };
    ASSERT_TRUE(source.waitForReadyRead(10000));
    ASSERT_EQ(source.readLine().trimmed(), "ready");

    frm window;
    window.move(0, 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* start = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(start, nullptr);
    struct Case {
        int digits;
        bool taken;  // whether Text1 takes the text
    };
    for (const Case& drag : {Case{50'000, false}, Case{12, true}}) {
        SCOPED_TRACE(drag.digits);
        start->setText(QStringLiteral("7"));
        QToolTip::hideText();
        ASSERT_EQ(answer(QByteArray::number(drag.digits)), "ready");
        QTest::qWait(200);
        // Pressed on the selection, then moved in steps onto the box, where it rests before
        // the button is let go.
        // On the text's first digits: the source box is left to right, its text at the left.
        const QPoint from = kDragSourceRect.topLeft() + QPoint(12, kDragSourceRect.height() / 2);
        const QPoint to = start->mapToGlobal(start->rect().center());
        x_.PointerTo(from);
        QTest::qWait(100);
        x_.LeftButton(true);
        QTest::qWait(100);
        constexpr int kSteps = 20;
        for (int step = 1; step <= kSteps; ++step) {
            x_.PointerTo(from + (to - from) * step / kSteps);
            QTest::qWait(30);
        }
        QTest::qWait(500);
        const bool noted = QToolTip::isVisible() && QToolTip::text() == EntryBox::refusalNote();
        x_.LeftButton(false);
        if (drag.taken) {
            EXPECT_TRUE(WaitFor([&] { return start->text().size() == 1 + drag.digits; }))
                << start->text().toStdString();
            EXPECT_TRUE(WaitFor([&] { return answer("?") == "0"; })) << "the move took it";
            EXPECT_FALSE(noted);
        } else {
            QTest::qWait(1000);
            EXPECT_EQ(start->text(), QStringLiteral("7"));
            EXPECT_EQ(answer("?"), QByteArray::number(drag.digits)) << "the source kept its text";
            EXPECT_TRUE(noted) << "no note at the box while the drag was over it";
        }
        x_.PointerTo(QPoint(600, 600));
    }
    source.closeWriteChannel();
    EXPECT_TRUE(source.waitForFinished(10000));
}

TEST_F(X11Window, ProgramWindowHintsAndClosing) {
    QProcess program;
    // As a launcher starts it, with a startup notification of its own.
    const std::string startup_id =
        "primes-test-" + std::to_string(QCoreApplication::applicationPid()) + "_TIME0";
    x_.WatchStartupMessages();
    xcb_window_t id = XCB_WINDOW_NONE;
    StartProgram(program, id, startup_id);
    if (HasFatalFailure()) {
        return;
    }
    const std::string command = QFileInfo(ProgramPath()).fileName().toStdString();

    EXPECT_EQ(QString::fromStdString(x_.Bytes(id, "_NET_WM_NAME")), kTitle);
    // The desktop entry names the window's class, so that a desktop finds the entry's name and
    // icon for it; the window carries the launcher's startup id.
    QFile entry(QStringLiteral(PRIMES_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("StartupWMClass=") + QString::fromStdString(command)));
    EXPECT_TRUE(lines.contains(QStringLiteral("StartupNotify=true")));
    EXPECT_EQ(x_.Bytes(id, "_NET_STARTUP_ID"), startup_id);
    // Once the window shows, the launcher is told that the startup is complete.
    const std::string removed = "remove: ID=" + startup_id;
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> messages = x_.StartupMessages();
        return std::find(messages.begin(), messages.end(), removed) != messages.end();
    })) << "no \""
        << removed << "\" on the root window";
    EXPECT_EQ(x_.Size(id), QSize(312, 264));

    // WM_NORMAL_HINTS: flags, x, y, width, height, min width, min height, max width, max height.
    const std::vector<std::uint32_t> size = x_.Values(id, "WM_NORMAL_HINTS");
    ASSERT_GE(size.size(), 9U);
    constexpr std::uint32_t kUserPosition = 1U << 0, kProgramPosition = 1U << 2, kMinimum = 1U << 4,
                            kMaximum = 1U << 5;
    EXPECT_EQ(size[0] & (kMinimum | kMaximum), kMinimum | kMaximum);
    EXPECT_EQ(size[5], 312U);
    EXPECT_EQ(size[6], 264U);
    EXPECT_EQ(size[7], 312U);
    EXPECT_EQ(size[8], 264U);
    // The first position is left to the window manager.
    EXPECT_EQ(size[0] & (kUserPosition | kProgramPosition), 0U);

    // _MOTIF_WM_HINTS: flags, functions, decorations.
    const std::vector<std::uint32_t> motif = x_.Values(id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3U);
    constexpr std::uint32_t kHasFunctions = 1U << 0, kHasDecorations = 1U << 1;
    EXPECT_EQ(motif[0] & (kHasFunctions | kHasDecorations), kHasFunctions | kHasDecorations);
    constexpr std::uint32_t kFunctionAll = 1U << 0, kFunctionMove = 1U << 2,
                            kFunctionMinimize = 1U << 3, kFunctionMaximize = 1U << 4,
                            kFunctionClose = 1U << 5;
    EXPECT_EQ(motif[1] & (kFunctionAll | kFunctionMinimize | kFunctionMaximize), 0U);
    EXPECT_EQ(motif[1] & (kFunctionMove | kFunctionClose), kFunctionMove | kFunctionClose);
    constexpr std::uint32_t kDecorAll = 1U << 0, kDecorBorder = 1U << 1, kDecorTitle = 1U << 3,
                            kDecorMenu = 1U << 4, kDecorMinimize = 1U << 5,
                            kDecorMaximize = 1U << 6;
    EXPECT_EQ(motif[2] & (kDecorAll | kDecorMinimize | kDecorMaximize), 0U);
    EXPECT_EQ(motif[2] & (kDecorBorder | kDecorTitle | kDecorMenu),
              kDecorBorder | kDecorTitle | kDecorMenu);

    EXPECT_TRUE(Contains(x_.AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    // A dialog first; Qt names the normal type after it, for managers that know no dialogs.
    const std::vector<std::string> types = x_.AtomNames(id, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_TRUE(Contains(x_.AtomNames(id, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));

    QImage shot;
    // Mapped is not yet drawn: wait for the window's own pixels, not the blank of a new window.
    EXPECT_TRUE(WaitFor([&] {
        shot = x_.Screenshot(id);
        return IsDrawn(shot);
    }));
    Save(shot, "program.png");

    const std::string manager = x_.Manager();
    if (!manager.empty()) {
        std::printf("window manager: %s\n", manager.c_str());
        // Active as it opens: no click needed to type into it.
        EXPECT_TRUE(WaitFor([&] { return x_.ActiveWindow() == id; }))
            << "_NET_ACTIVE_WINDOW is " << x_.ActiveWindow() << ", the window " << id;
        // What the manager offers: closing, and neither resizing nor maximising. Openbox offers
        // minimising to every window whatever its hints; other managers follow the hints.
        const std::vector<std::string> actions = x_.AtomNames(id, "_NET_WM_ALLOWED_ACTIONS");
        std::string offered;
        for (const std::string& action : actions) {
            offered += action + ' ';
        }
        SCOPED_TRACE("_NET_WM_ALLOWED_ACTIONS: " + offered);
        EXPECT_TRUE(Contains(actions, "_NET_WM_ACTION_CLOSE"));
        for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                   "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
            EXPECT_FALSE(Contains(actions, action)) << action;
        }
        if (manager != "Openbox") {
            EXPECT_FALSE(Contains(actions, "_NET_WM_ACTION_MINIMIZE"));
        }
        // The manager keeps the state set before mapping.
        EXPECT_TRUE(Contains(x_.AtomNames(id, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    }

    // Closing the window ends the program.
    x_.RequestClose(id);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Under a window manager, a listing of the whole Bound range: the window shows its progress
// moving on, answers the manager's ping within a second, and its close ends the program within
// half a second with status 0, the listing far from done.
TEST_F(X11Window, ProgramAnswersAndClosesDuringAListingOfTheWholeRange) {
    if (x_.Manager().empty()) {
        GTEST_SKIP() << "the ping and the close box come from a window manager";
    }
    QProcess program;
    xcb_window_t id = XCB_WINDOW_NONE;
    StartProgramWithRange(program, id, "2147483647");
    if (HasFatalFailure()) {
        return;
    }
    x_.Click(id, CentreOf("Command1"));

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const QImage first = x_.Screenshot(id);
    Save(first, "whole-range-listing-first.png");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const QImage second = x_.Screenshot(id);
    ASSERT_TRUE(IsDrawn(first));
    EXPECT_FALSE(first == second) << "the window shows the listing moving on";
    Save(second, "whole-range-listing.png");

    const double ping = x_.Ping(id);
    std::printf("ping answered after %.3f s\n", ping);
    EXPECT_GE(ping, 0.0) << "no answer to _NET_WM_PING";
    EXPECT_LT(ping, 1.0);

    ASSERT_EQ(program.state(), QProcess::Running);
    QElapsedTimer closing;
    closing.start();
    x_.RequestClose(id);
    ASSERT_TRUE(program.waitForFinished(10000));
    const double closed = static_cast<double>(closing.nsecsElapsed()) / 1e9;
    std::printf("ended %.3f s after the close\n", closed);
    EXPECT_LT(closed, 0.5);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Under a window manager, which hands the clicks to the window as a desktop does: two more
// clicks of «معالجة» during a listing of a few seconds cost no more processor time than the one
// click alone (listed again, they would cost three times as much).
TEST_F(X11Window, ProgramListsOnceForClicksMadeDuringTheListing) {
    if (x_.Manager().empty()) {
        GTEST_SKIP() << "without a window manager the window takes no clicks as on a desktop";
    }
    QProcess program;
    xcb_window_t id = XCB_WINDOW_NONE;
    // Long enough on the fastest kernel for the two clicks a second apart to land in it.
    StartProgramWithRange(program, id, "80000000");
    if (HasFatalFailure()) {
        return;
    }
    const QPoint button = CentreOf("Command1");
    const auto click_and_measure = [&](int more_clicks) {
        const double before = CpuSecondsOnceIdle(program.processId());
        x_.Click(id, button);
        for (int k = 0; k < more_clicks; ++k) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            x_.Click(id, button);
        }
        return CpuSecondsOnceIdle(program.processId()) - before;
    };
    click_and_measure(0);  // warm-up: the first listing also fills the caches and the heap
    const double one = click_and_measure(0);
    const double three = click_and_measure(2);
    std::printf("one click: %.2f s of processor time; with two more during it: %.2f s\n", one,
                three);
    ASSERT_GT(one, 2.0) << "the listing is over before the clicks";
    EXPECT_LT(three, 1.3 * one);
    x_.RequestClose(id);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests) || kDisplay.isEmpty()) {
        return RUN_ALL_TESTS();  // nothing here opens a window
    }
    qputenv("DISPLAY", kDisplay);
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsSet(kDragSourceMode)) {
        return RunDragSource(argc, argv);
    }
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    return RUN_ALL_TESTS();
}

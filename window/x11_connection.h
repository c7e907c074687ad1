// Qt's connection to the X server, for what Qt has no call for: flushing it while the Process
// command runs no event loop, noticing that the server has gone, the window's taskbar state and
// startup id, bringing the window forward for a second start, and the window destroyed by another
// client. On any other platform (Wayland, offscreen) every call does nothing.
#pragma once

#include <xcb/xcb.h>

class QByteArray;
class QWidget;

class X11Connection {
  public:
    enum class Answer { Answered, Refused, Silent };

    // Whether the X server of `display` takes a connection within `seconds`, asked before the
    // application exists. A refusal is asked again for a second, since a server that has just
    // lost its last client refuses connections for a moment while it resets. The connection
    // that answered stays open until releaseAsked(), so that the server, had it no other client,
    // does not reset before the application has connected itself.
    static Answer ask(const QByteArray& display, int seconds);

    // Closes the connection that ask() left open, if any.
    static void releaseAsked();

    // Qt's connection, or null on any other platform.
    static xcb_connection_t* current();

    // Sends what Qt has queued for the X server. Qt flushes its connection, and notices a lost
    // one, when its event loop comes round, and the Process command runs no event loop. A
    // broken connection (the server gone, an ssh tunnel dropped) ends the program here, with
    // one line on stderr and exit status 1, as Qt ends it when its event loop finds the same.
    static void sendQueued();

    // Keeps the window off the taskbar while the window switcher (Alt+Tab) still reaches it. No
    // window flag of Qt asks for either, so the window carries its states from before it is
    // mapped; Qt adds its own to those already present when it maps the window. The states:
    // _NET_WM_STATE_SKIP_TASKBAR, and _NET_WM_STATE_MODAL. Openbox cycles through a dialog that
    // skips the taskbar; xfwm4, in its default "cycle_minimum" mode, leaves out every window
    // that skips the taskbar or the pager, whatever its type, except a modal dialog that is
    // transient (the dialog type without a parent window is transient for its group, the
    // application's), so the window says it is modal for its own group, where it is alone: no
    // other window of the program is transient for the group (the save dialog is transient for
    // the window itself), so the state changes no stacking or input. Wayland's xdg-shell has no
    // such request.
    static void keepOffTaskbar(QWidget& window);

    // Brings the window forward, focused and on top, at the request of a second start.
    // `startupId` is the launcher's startup id of that start (DESKTOP_STARTUP_ID), or empty: its
    // time stamps the request, so that a manager that prevents focus stealing sees it as the
    // user's latest action, and the launcher's busy feedback for it ends here, as the first
    // start's ends when its window maps. Without an id the request carries the server's time
    // now, the time of the second start.
    static void bringForward(QWidget& window, const QByteArray& startupId);

    // Ties the window to the launcher's startup notification: the window carries the startup id
    // (_NET_STARTUP_ID) from before it is mapped, and Qt sends the "remove" message for that id
    // once it is mapped, which ends the launcher's busy feedback. `startupId` is
    // DESKTOP_STARTUP_ID as the program found it: Qt takes it out of the environment when it
    // connects. Nothing is set when it is empty.
    static void carryStartupId(QWidget& window, const QByteArray& startupId);

    // Ends the program with status 0 when another client destroys the window (XDestroyWindow, as
    // `xdotool windowclose` does), which leaves nothing on screen to close; and where Qt's event
    // loop finds the connection broken, ends it with the same one line as sendQueued() in place
    // of Qt's own message.
    static void endWithWindow(QWidget& window);
};

// The window's frame under native Wayland, where Qt draws it itself.
//
// A compositor without server-side decorations (weston, GNOME's) leaves the frame to the client,
// and Qt 6.4 has one decoration, which draws minimise, maximise and close whatever the window's
// flags ask. Maximising a window of fixed size ends it: the compositor requires a maximised
// window to take the size it configures, Qt keeps the fixed size, and the compositor ends the
// connection with a protocol error. Minimising hides the window where a compositor has no
// taskbar to bring it back from (weston). So a request to maximise or to go full screen, from
// the frame or from the compositor, is answered at once by asking for the normal state again,
// before the compositor has configured the window, and a request to minimise by showing the
// window again. Either way the window comes back as a new toplevel, where the compositor places
// a new window: xdg-shell gives a client no say in its position. Weston's desktop shell puts
// each new toplevel at a random place in the output's free area. It would put a window back
// where it was after a maximise undone on the same toplevel, but Qt 6.4 acknowledges the
// maximised configuration and commits the fixed size before it can be undone, which weston
// refuses by ending the connection; and xdg-shell has no request that undoes a minimise.
// Elsewhere (X11, offscreen) nothing is done.
#pragma once

class QWidget;

class WaylandFrame {
  public:
    // Keeps `window` in its normal state on Wayland. Call once, before the window shows.
    static void keepNormal(QWidget& window);
};

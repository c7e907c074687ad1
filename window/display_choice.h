// Which window system the program opens its window on, chosen before the application starts,
// and a plain refusal where there is none.
//
// Where an X server is reachable (DISPLAY set), the window opens through X11 even in a Wayland
// session, unless the user chose a platform (QT_QPA_PLATFORM or -platform): under X11 the
// window keeps what Wayland cannot ask a compositor for (no minimise or maximise button, no
// taskbar entry). With only a Wayland compositor, it opens there natively. With neither, or
// with a server that does not answer, the program says so in one line instead of letting Qt
// abort with its advice to reinstall.
#pragma once

class DisplayChoice {
  public:
    // Sets QT_QPA_PLATFORM for the application when the user chose no platform. Returns false,
    // after one line on stderr naming what is missing or did not answer, when the window could
    // not open on the chosen or found platform.
    static bool choose(int argc, char* argv[]);

    // Closes the connection that choose() made to the X server it found answering. Call it
    // once the application has connected itself: until then that connection stays open, so that
    // the server, had it no other client, does not reset between the two.
    static void releaseProbe();

    // How long an X server is given to answer the connection.
    static constexpr int kAnswerSeconds = 5;
};

// What a person does with the keyboard, the mouse or a touch screen while a long piece of work
// runs on the user-interface thread (a listing, a save) and hands the toolkit its events to keep
// the window alive: dropped, each press with the toolkit's beep, for as long as the object lives.
//
// The work neither waits for it nor applies it later: a key or a click meant for the window as
// it was when it was pressed would land on a window that has changed by the time the work ends
// (the list filled anew, the focus elsewhere), and a click of «معالجة» kept for later would run
// the whole command again. Everything else passes: painting, what was uncovered, the window
// system's ping, the close box and the window menu's close, the screen reader's calls.
//
// Three kinds of input are let through all the same:
// - Escape asks the work to stop (stopRequested()); a modifier key alone (Shift, Ctrl, Alt,
//   Meta) is dropped without a beep, since it is half of a combination.
// - Over the `browsable` list, if one is given, the wheel and its vertical scroll bar move the
//   view, and the list's own navigation keys (arrows, Page Up/Down, Home/End) move its current
//   line while it has the focus.
// - A key reaches the application's other event filters before it is dropped. Filters run newest
//   first, and the hold is made at each click, after the filter through which the screen reader's
//   bridge (Qt's AT-SPI adaptor) takes every key the window system delivers to a window. So the
//   hold never drops a key addressed to a window: the window hands it on to its focus widget,
//   where the hold meets it again, the bridge's filter having seen it on the way (the bridge
//   hands it back later as a key sent by the program, which the hold then drops at the widget).
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QWindow;

class InputHold : public QObject {
    Q_OBJECT

  public:
    // Starts dropping input; the application must exist. `browsable`, if given, may be looked
    // through meanwhile.
    explicit InputHold(QAbstractScrollArea* browsable = nullptr);
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // How many presses were dropped since the object was made.
    int dropped() const { return dropped_; }

  signals:
    // Escape was pressed.
    void stopRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool isPointerEvent(QEvent::Type type);
    // Whether a pointer event met at `window` is for the browsable list: the wheel over it, the
    // left button over its vertical scroll bar, and the moves and release of a button pressed
    // there.
    bool reachesBrowsable(const QWindow& window, const QEvent& event);
    // Whether the pointer event of `type` met at `widget` is for the browsable list.
    bool insideBrowsable(const QObject* widget, QEvent::Type type) const;
    bool filterKey(QObject* watched, QEvent* event);
    bool drop(const QEvent& event);

    QPointer<QAbstractScrollArea> browsable_;
    // A button was pressed on the browsable list's scroll bar and is not yet released: the moves
    // and the release that follow belong to it.
    bool dragging_ = false;
    int dropped_ = 0;
};

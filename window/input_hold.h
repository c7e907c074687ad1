// What a person does with the keyboard, the mouse or a touch screen while a long piece of work
// runs on the user-interface thread (a listing, a save) and hands the toolkit its events to keep
// the window alive: dropped, each press with the toolkit's beep, for as long as the object lives.
//
// The work neither waits for it nor applies it later: a key or a click meant for the window as
// it was when it was pressed would land on a window that has changed by the time the work ends
// (the list filled anew, the focus elsewhere), and a click of «معالجة» kept for later would run
// the whole command again. Everything else passes: painting, what was uncovered, the window
// system's ping, the close box and the window menu's close, the screen reader's calls.
#pragma once

#include <QObject>

class InputHold : public QObject {
    Q_OBJECT

  public:
    // Starts dropping input; the application must exist.
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // How many presses were dropped since the object was made.
    int dropped() const { return dropped_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int dropped_ = 0;
};

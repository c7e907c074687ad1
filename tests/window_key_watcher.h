// Counts the key presses that the window system delivers to a window, as the screen reader's
// bridge takes them: an application event filter that sees them at the window. The filter is
// installed when the watcher is made, so a watcher made before the window's own filters runs
// after them, and one made after runs before them (Qt calls the newest first).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class WindowKeyWatcher : public QObject {
  public:
    // Counts the presses of `key`, or of every key when it is Qt::Key_unknown.
    explicit WindowKeyWatcher(Qt::Key key = Qt::Key_unknown) : key_(key) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WindowKeyWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    WindowKeyWatcher(const WindowKeyWatcher&) = delete;
    WindowKeyWatcher& operator=(const WindowKeyWatcher&) = delete;

    int presses = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && event->spontaneous() && watched->isWindowType() &&
            (key_ == Qt::Key_unknown || static_cast<QKeyEvent*>(event)->key() == key_)) {
            ++presses;
        }
        return false;
    }

  private:
    Qt::Key key_;
};

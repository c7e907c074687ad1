// The progress of a long piece of work (a listing, a save): a strip laid along the lower edge of
// the result list, in the list's own colours, with the number of lines so far written on it and
// under it a thin bar that fills from the right (the reading direction) as the work goes. It
// shows only while the work runs; when the work ends it hides, and the list it covered is as it
// would be without it. Work that was stopped is told in its place for a few seconds, by a note
// that is no progress bar (the work is over) and lets clicks through to the list under it.
//
// A QProgressBar, so that a screen reader reads it as one: its value in thousandths of the work,
// its name the text written on it, and the description that the window gives it. It draws itself
// rather than through the style: styles draw a progress bar each their own way, some with the
// text beside the bar or none at all, and none of them fits a strip this thin.
//
// What a screen reader is told changes at a slower pace than what is drawn: the bar and its text
// are drawn at every showing, and its accessible value and name follow at most once a
// kTellInterval. Each change of them is an event that a screen reader queues and handles in
// turn, and while work runs each of its calls back waits for the work's next handling of events:
// Orca 43 took about 0.8 s for one such event of the strip, so that one a second already filled
// its queue (past 50 it drops what does not come from the focus, the count at the listing's end
// among them). Read on demand, they are never older than that interval.
#pragma once

#include <chrono>

#include <QProgressBar>

class QLabel;
class QTimer;

class ProgressStrip : public QProgressBar {
    Q_OBJECT

  public:
    // The strip's height in pixels: a line of the window's own font (10 px), a 3-pixel bar under
    // it, and a 1-pixel rule above that parts it from the list.
    static constexpr int kHeight = 16;
    static constexpr int kBarHeight = 3;

    // The least time between two changes of what assistive technology reads of the strip.
    static constexpr std::chrono::milliseconds kTellInterval{5000};

    explicit ProgressStrip(QWidget* parent = nullptr);

    // Lays the strip along the lower edge of `list`'s inside, over its last rows and the foot of
    // its scroll bar; the strip is then the list's sibling, drawn above it.
    void placeOver(const QWidget& list);

    // Shows `share` of the work done (0 to 1) and `text`, drawn at once; the window is sent
    // what changed when the caller next hands the toolkit its events. Hides the stopped note.
    void showProgress(double share, const QString& text);

    // The share drawn now, in thousandths as value() is; value() is the share last told.
    int shownValue() const { return shown_; }

    // Hides the strip and shows `text` in its place for `time`: the work has been stopped.
    void showStopped(const QString& text, std::chrono::milliseconds time);

    // Hides the note that showStopped() shows, before its time.
    void hideStopped();

    // The note that showStopped() shows, named "WorkStopped".
    const QLabel& stoppedNote() const { return *note_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int shown_ = 0;
    std::chrono::steady_clock::time_point lastTold_;
    QLabel* note_;
    QTimer* noteTime_;
};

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

    explicit ProgressStrip(QWidget* parent = nullptr);

    // Lays the strip along the lower edge of `list`'s inside, over its last rows and the foot of
    // its scroll bar; the strip is then the list's sibling, drawn above it.
    void placeOver(const QWidget& list);

    // Shows `share` of the work done (0 to 1) and `text`, drawn at once; the window is sent
    // what changed when the caller next hands the toolkit its events. Hides the stopped note.
    void showProgress(double share, const QString& text);

    // Hides the strip and shows `text` in its place for `time`: the work has been stopped.
    void showStopped(const QString& text, std::chrono::milliseconds time);

    // Hides the note that showStopped() shows, before its time.
    void hideStopped();

    // The note that showStopped() shows, named "WorkStopped".
    const QLabel& stoppedNote() const { return *note_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* note_;
    QTimer* noteTime_;
};

// The progress of a long piece of work (a listing, a save): a thin bar laid along the lower edge
// of the result list, filled from the right as the work goes, with the number of lines so far
// written on it. It shows only while the work runs; when the work ends it hides, and the list it
// covered is as it would be without it. A QProgressBar, so that a screen reader reads it as one:
// its value in thousandths of the work, its name the text written on it, and the description
// that the window gives it.
#pragma once

#include <QProgressBar>

class ProgressStrip : public QProgressBar {
    Q_OBJECT

  public:
    // The strip's height in pixels, which fits one line of the window's own font (10 px).
    static constexpr int kHeight = 14;

    explicit ProgressStrip(QWidget* parent = nullptr);

    // Lays the strip along the lower edge of `list`'s inside, over its last rows and the foot of
    // its scroll bar; the strip is then the list's sibling, drawn above it.
    void placeOver(const QWidget& list);

    // Shows `share` of the work done (0 to 1) and `text`, drawn at once; the window is sent
    // what changed when the caller next hands the toolkit its events.
    void showProgress(double share, const QString& text);
};

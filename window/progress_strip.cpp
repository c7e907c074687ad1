#include "window/progress_strip.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kSteps = 1000;

}  // namespace

ProgressStrip::ProgressStrip(QWidget* parent)
    : QProgressBar(parent), note_(new QLabel(parent)), noteTime_(new QTimer(this)) {
    setRange(0, kSteps);
    setValue(0);
    setAlignment(Qt::AlignCenter);
    setTextVisible(true);
    setFocusPolicy(Qt::NoFocus);
    // It paints every pixel of itself, so the list under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();

    // The strip's look without its bar: the list's colours, the rule above.
    note_->setObjectName(QStringLiteral("WorkStopped"));
    note_->setTextFormat(Qt::PlainText);
    note_->setAlignment(Qt::AlignCenter);
    note_->setFocusPolicy(Qt::NoFocus);
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    note_->setStyleSheet(
        QStringLiteral("QLabel { background: palette(base); color: palette(text); "
                       "border-top: 1px solid palette(mid); }"));
    note_->hide();
    noteTime_->setSingleShot(true);
    connect(noteTime_, &QTimer::timeout, note_, &QWidget::hide);
}

void ProgressStrip::placeOver(const QWidget& list) {
    const auto* frame = qobject_cast<const QFrame*>(&list);
    const int edge = frame != nullptr ? frame->frameWidth() : 0;
    const QRect inside = list.geometry().adjusted(edge, edge, -edge, -edge);
    setGeometry(inside.left(), inside.bottom() + 1 - kHeight, inside.width(), kHeight);
    raise();
    // The note is the strip's sibling too, over the same rows.
    if (note_->parentWidget() != parentWidget()) {
        note_->setParent(parentWidget());
        note_->hide();
    }
    note_->setGeometry(geometry());
    note_->raise();
}

void ProgressStrip::showProgress(double share, const QString& text) {
    shown_ = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSteps));
    setFormat(text);
    const auto now = std::chrono::steady_clock::now();
    if (!isVisible() || now - lastTold_ >= kTellInterval) {
        lastTold_ = now;
        // Qt's progress-bar accessible gives its value but not its text: the text is its name.
        // Each change of either is an event on the accessibility bus.
        setAccessibleName(text);
        setValue(shown_);
    }
    hideStopped();
    if (!isVisible()) {
        show();
    }
    repaint();
}

void ProgressStrip::showStopped(const QString& text, std::chrono::milliseconds time) {
    hide();
    // Shortened in the middle, as the strip's own text, where it would not fit.
    note_->setText(note_->fontMetrics().elidedText(text, Qt::ElideMiddle, note_->width() - 4));
    note_->setAccessibleName(text);
    note_->show();
    note_->raise();
    noteTime_->start(time);
}

void ProgressStrip::hideStopped() {
    noteTime_->stop();
    note_->hide();
}

void ProgressStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect all = rect();
    painter.fillRect(all, colours.brush(QPalette::Base));
    painter.fillRect(QRect(all.left(), all.top(), all.width(), 1), colours.brush(QPalette::Mid));

    const QRect bar(all.left(), all.bottom() + 1 - kBarHeight, all.width(), kBarHeight);
    QColor track = colours.color(QPalette::Highlight);
    track.setAlphaF(0.25F);
    painter.fillRect(bar, track);
    const int filled =
        static_cast<int>(std::lround(static_cast<double>(bar.width()) * (shown_ - minimum()) /
                                     std::max(1, maximum() - minimum())));
    // Filled from the start of the reading direction: the right end in a right-to-left window.
    const QRect done = isRightToLeft()
                           ? QRect(bar.right() + 1 - filled, bar.top(), filled, bar.height())
                           : QRect(bar.left(), bar.top(), filled, bar.height());
    painter.fillRect(done, colours.brush(QPalette::Highlight));

    const QRect line(all.left() + 2, all.top() + 1, all.width() - 4, bar.top() - all.top() - 1);
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(line, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, line.width()));
}

#include "window/progress_strip.h"

#include <algorithm>
#include <cmath>

#include <QFrame>

namespace {

constexpr int kSteps = 1000;

}  // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QProgressBar(parent) {
    setRange(0, kSteps);
    setValue(0);
    setAlignment(Qt::AlignCenter);
    setTextVisible(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ProgressStrip::placeOver(const QWidget& list) {
    const auto* frame = qobject_cast<const QFrame*>(&list);
    const int edge = frame != nullptr ? frame->frameWidth() : 0;
    const QRect inside = list.geometry().adjusted(edge, edge, -edge, -edge);
    setGeometry(inside.left(), inside.bottom() + 1 - kHeight, inside.width(), kHeight);
    raise();
}

void ProgressStrip::showProgress(double share, const QString& text) {
    const int value = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * kSteps));
    setFormat(text);
    // Qt's progress-bar accessible gives its value but not its text: the text is its name.
    setAccessibleName(text);
    setValue(value);
    if (!isVisible()) {
        show();
    }
    repaint();
}

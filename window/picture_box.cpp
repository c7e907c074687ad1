#include "window/picture_box.h"

#include <cmath>

#include <QEvent>
#include <QPainter>

namespace {

// WCAG's relative luminance of an sRGB colour.
double luminance(QColor colour) {
    const auto linear = [](float channel) {
        return channel <= 0.04045F ? channel / 12.92
                                   : std::pow((static_cast<double>(channel) + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// Black or white, whichever contrasts more with the colour: both contrast equally, about
// 4.6:1, at a luminance of 0.179.
QRgb contrasting(QColor colour) {
    return luminance(colour) > 0.179 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    focusFrame_ = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    // Top left whatever the reading order: the picture is not mirrored.
    painter.drawPixmap(inside.topLeft(), picture_);
    if (hasFocus()) {
        painter.drawImage(inside.topLeft(), focusFrame());
    }
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    focusFrame_ = QImage();
    QFrame::resizeEvent(event);
}

void PictureBox::changeEvent(QEvent* event) {
    // The background under the frame, where the picture does not reach, may change with these.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        focusFrame_ = QImage();
    }
    QFrame::changeEvent(event);
}

const QImage& PictureBox::focusFrame() {
    const QSize size = contentsRect().size();
    if (focusFrame_.size() == size) {
        return focusFrame_;
    }
    const QImage picture = picture_.toImage();
    const QColor background = palette().color(backgroundRole());
    focusFrame_ = QImage(size, QImage::Format_ARGB32);
    focusFrame_.fill(Qt::transparent);
    const QRect innerEdge =
        QRect(QPoint(0, 0), size).adjusted(kFocusWidth, kFocusWidth, -kFocusWidth, -kFocusWidth);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (innerEdge.contains(x, y)) {
                continue;
            }
            const QColor under = picture.valid(x, y) ? picture.pixelColor(x, y) : background;
            focusFrame_.setPixel(x, y, contrasting(under));
        }
    }
    return focusFrame_;
}

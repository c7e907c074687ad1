#include "window/picture_box.h"

#include <algorithm>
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
    const QRect inside = contentsRect();
    if (focusFrame_.size() == inside.size()) {
        return focusFrame_;
    }
    const QImage picture = picture_.toImage();
    const QColor background = palette().color(backgroundRole());
    // The border as the style draws it, for the colours just outside the frame.
    QImage border(size(), QImage::Format_ARGB32_Premultiplied);
    border.fill(background);
    {
        QPainter painter(&border);
        drawFrame(&painter);
    }
    const auto outside = [&](int x, int y) {
        // The nearest pixel of the border outside the space inside it.
        const QPoint point(std::clamp(x, -1, inside.width()) + inside.left(),
                           std::clamp(y, -1, inside.height()) + inside.top());
        return border.rect().contains(point) ? border.pixelColor(point) : background;
    };
    focusFrame_ = QImage(inside.size(), QImage::Format_ARGB32);
    focusFrame_.fill(Qt::transparent);
    for (int y = 0; y < inside.height(); ++y) {
        for (int x = 0; x < inside.width(); ++x) {
            const int depth = std::min({x, y, inside.width() - 1 - x, inside.height() - 1 - y});
            if (depth >= kFocusWidth) {
                continue;
            }
            if (depth == 0) {
                // The outermost line stands out from the border beside it: a step out from
                // the nearest edge.
                const int outX = x == 0 ? -1 : (x == inside.width() - 1 ? inside.width() : x);
                const int outY = y == 0 ? -1 : (y == inside.height() - 1 ? inside.height() : y);
                focusFrame_.setPixel(x, y, contrasting(outside(outX, outY)));
            } else {
                // The others stand out from the picture they cover.
                focusFrame_.setPixel(
                    x, y, contrasting(picture.valid(x, y) ? picture.pixelColor(x, y) : background));
            }
        }
    }
    return focusFrame_;
}

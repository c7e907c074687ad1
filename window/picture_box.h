// A picture box: a fixed picture drawn at its natural size from the top-left corner inside a
// sunken border, and clipped by that border where it is larger than the space inside. While it
// has the focus, a frame kFocusWidth pixels wide runs all round the inside of the border, over
// the picture's edge, each of its pixels black or white, whichever contrasts more (at least
// 4.6:1): its outermost line with the border beside it, its inner lines with the picture they
// cover, so that the frame stands out both from its surroundings and from the unfocused
// picture (a picture with dark and light patches on its edge has no one colour that does).
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>

class PictureBox : public QFrame {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

    static constexpr int kFocusWidth = 3;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The focus frame for the space inside the border, made when first drawn.
    const QImage& focusFrame();

    QPixmap picture_;
    QImage focusFrame_;
};

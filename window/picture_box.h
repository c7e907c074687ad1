// A picture box: a fixed picture drawn at its natural size from the top-left corner inside a
// sunken border, and clipped by that border where it is larger than the space inside. While it
// has the focus, the style's focus frame is drawn along the inside of the border, over the
// picture's edge.
#pragma once

#include <QFrame>
#include <QPixmap>

class PictureBox : public QFrame {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

// Tells a screen-reader user something that happened at a control, without moving the focus: a
// notification, an accessible object of its own beside the window's controls, named with the
// text and shown each time it is told. A screen reader speaks a notification as it shows, where
// it passes over a tooltip, whose text changes in place; so a note that a sighted user reads in
// a tooltip is told here too.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

class QWidget;

class SpokenNotice : public QObject {
    Q_OBJECT

  public:
    // Tells `text` for `control`, a child of its window; the notice is made for the control on
    // the first call and lives as long as it. Nothing is made while no screen reader listens.
    static void tell(QWidget& control, const QString& text);

    ~SpokenNotice() override;
    SpokenNotice(const SpokenNotice&) = delete;
    SpokenNotice& operator=(const SpokenNotice&) = delete;

  private:
    explicit SpokenNotice(QWidget& control);

    void show(const QString& text);

    // The notification's accessible object, registered with Qt for as long as the notice lives.
    QAccessible::Id id_;
};

// Tells a screen-reader user how many lines a click found, without moving the focus: a
// notification, an accessible object of its own beside the window's controls, whose text is
// the count in Arabic ("٢٥ عددًا") and which shows each time a click has filled the list.
// A click that leaves the list empty (a rejected range, or one without primes) says nothing:
// the list just stays empty.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

class QAbstractItemView;

class LinesFoundNotice : public QObject {
    Q_OBJECT

  public:
    // Announces the lines that `list` holds now; the notice is made for the list on the first
    // call and lives as long as the list.
    static void announce(QAbstractItemView& list);

    // Tells `message` about the lines of `list` through the same notification (a listing or a
    // save that was stopped).
    static void tell(QAbstractItemView& list, const QString& message);

    // The count as the notice says it: Arabic-Indic digits, and the noun in the form that the
    // number takes in Arabic.
    static QString text(int lines);

    ~LinesFoundNotice() override;
    LinesFoundNotice(const LinesFoundNotice&) = delete;
    LinesFoundNotice& operator=(const LinesFoundNotice&) = delete;

  private:
    explicit LinesFoundNotice(QAbstractItemView& list);

    void show(const QString& text);

    // The notification's accessible object, registered with Qt for as long as the notice lives.
    QAccessible::Id id_;
};

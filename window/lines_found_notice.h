// Tells a screen-reader user how many lines a click found, without moving the focus: a
// notification (window/spoken_notice.h) whose text is the count in Arabic ("25 عددًا"), told
// each time a click has filled the list. A click that leaves the list empty (a rejected range,
// or one without primes) says nothing: the list just stays empty.
#pragma once

#include <QString>

class QAbstractItemView;

class LinesFoundNotice {
  public:
    LinesFoundNotice() = delete;

    // Announces the lines that `list` holds now.
    static void announce(QAbstractItemView& list);

    // The count as the notice says it: the number as the window writes numbers
    // (window/number_text.h), and the noun in the form that the number takes in Arabic.
    static QString text(int lines);
};

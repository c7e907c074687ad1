// How the window writes a number in its own texts (the progress strip, the menus, the notes on
// the boxes, what screen readers are told): Western digits with no grouping separators, as the
// lines of the result list write the primes those numbers count, so that a count on the strip
// reads like the list's last line.
//
// It is also how speech reads a number whole. Debian's Arabic voice (espeak-ng) takes the Arabic
// thousands separator «٬» for a pause and reads "٥٬٧٦١٬٤٥٥" as three numbers, and a voice of
// another language skips Arabic-Indic digits altogether; Western digits without separators read
// as one number in both, whatever the screen reader's punctuation setting.
#pragma once

#include <QString>

class NumberText {
  public:
    NumberText() = delete;

    static QString of(qulonglong number);
};

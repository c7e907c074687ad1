// Writes the lines of the result list into a text file: UTF-8 (the digits are ASCII), one line
// per prime, each ending in '\n'. The lines are turned into text a block at a time, so a save
// costs a block of memory however many lines there are.
//
// The file is written beside its target as a temporary file and takes the target's name only
// once it is whole (QSaveFile; on Linux an unnamed file, O_TMPFILE, given its name at the end).
// A save that fails, is abandoned or is cut short by the program's end leaves the old file as it
// was and no half file behind.
#pragma once

#include <cstddef>
#include <functional>

#include <QString>

class ResultListModel;

class ResultSaver {
  public:
    // Lines turned into text and written at a time: about 100 kB, a fraction of a millisecond.
    static constexpr std::size_t kLinesPerBlock = 10'000;

    // Called after each block with the lines written so far; it may throw to abandon the save,
    // which then leaves the target untouched.
    using Progress = std::function<void(std::size_t written)>;

    // Saves every stored line of `lines` into `path`. Returns an empty string when the file is
    // saved, else the reason it is not, in the system's words.
    static QString save(const ResultListModel& lines, const QString& path,
                        const Progress& progress);
};

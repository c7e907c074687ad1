// Writes the lines of the result list into a text file: UTF-8 (the digits are ASCII), one line
// per prime, each ending in '\n'. The lines are turned into text a block at a time, so a save
// costs a block of memory however many lines there are.
//
// The file is written beside its target as a temporary file and takes the target's name only
// once it is whole (QSaveFile; on Linux an unnamed file, O_TMPFILE, given its name at the end).
// A save that fails, is abandoned or is cut short by the program's end leaves the old file as it
// was and no half file behind.
//
// A failure is told in an Arabic sentence of the program's own, whatever the session's language:
// the system's words (strerror) follow the session's locale, and Qt says "Unknown error" for a
// write that the system cut short, the usual way a nearly full disk runs out. The blocks are
// written to the file's descriptor directly, so that the system's error of the write that
// failed is the one told; a file that cannot be made is looked at (its folder, the file system)
// to tell why, since QSaveFile refuses some files itself, with no error of the system.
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
    // saved, else the reason it is not, in Arabic.
    static QString save(const ResultListModel& lines, const QString& path,
                        const Progress& progress);

    // The reason told for the system's error `error` (an errno value).
    static QString reason(int error);
};

// The Process command: the program's one action, written against what it needs of a window so
// that it runs, and is tested, without any toolkit.
#pragma once

#include <string>

#include "prime/types.h"

// What the command needs of the main window: the texts of the two entry boxes and the list.
class ProcessForm {
  public:
    virtual ~ProcessForm() = default;

    // The current text of the start box (Text1) and of the end box (Text2), in UTF-8.
    virtual std::string startText() const = 0;
    virtual std::string endText() const = 0;

    // Removes every line of the result list (List1).
    virtual void clearList() = 0;

    // The range the command is about to list, once it has been read and accepted; the lines that
    // follow lie in it. Not called for a rejected range.
    virtual void listingStarts(prime::Range range) = 0;

    // Adds one line at the end of the result list; the list shows lines in the order added.
    virtual void appendLine(prime::ItemText line) = 0;

  protected:
    ProcessForm() = default;
    ProcessForm(const ProcessForm&) = default;
    ProcessForm& operator=(const ProcessForm&) = default;
};

// Empties the list, then fills it with the primes of the range that the two texts give, in
// ascending order. A rejected range leaves the list empty; nothing is reported, no focus moves
// and the texts stay as typed.
void runProcessCommand(ProcessForm& form);

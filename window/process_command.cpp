#include "window/process_command.h"

#include "prime/listing.h"

void runProcessCommand(ProcessForm& form) {
    // Emptied before the texts are read, so that a rejected range never shows the lines of an
    // earlier click.
    form.clearList();
    const std::string start = form.startText();
    const std::string end = form.endText();
    const auto range = prime::ReadBounds(start, end);
    if (!range) {
        return;
    }
    form.listingStarts(*range);
    prime::ListPrimes(range->start, range->end,
                      [&form](prime::ItemText line) { form.appendLine(line); });
}

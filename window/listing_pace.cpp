#include "window/listing_pace.h"

void ListingPace::start() {
    next_ = std::chrono::steady_clock::now() + kInterval;
    linesUntilClockCheck_ = kLinesPerClockCheck;
}

bool ListingPace::due() {
    linesUntilClockCheck_ = kLinesPerClockCheck;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) {
        return false;
    }
    next_ = now + kInterval;
    return true;
}

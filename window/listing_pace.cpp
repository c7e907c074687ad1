#include "window/listing_pace.h"

void ListingPace::start() {
    now_ = std::chrono::steady_clock::now();
    nextEvents_ = now_ + kEventInterval;
    nextShow_ = now_ + kShowInterval;
    stepsUntilClockCheck_ = kStepsPerClockCheck;
}

bool ListingPace::eventsDue() {
    stepsUntilClockCheck_ = kStepsPerClockCheck;
    now_ = std::chrono::steady_clock::now();
    if (now_ < nextEvents_) {
        return false;
    }
    nextEvents_ = now_ + kEventInterval;
    return true;
}

bool ListingPace::showDue() {
    if (now_ < nextShow_) {
        return false;
    }
    nextShow_ = now_ + kShowInterval;
    return true;
}

// A result list filled the way the window tests and benchmarks fill it: `count` ascending odd
// lines from `first`, stored and then announced to the views in one insertion, as the window
// does at the end of a listing.
#pragma once

#include <cstdint>

#include "window/result_list_model.h"

namespace support {

inline void AppendOddLines(ResultListModel& model, int count, std::int32_t first) {
    for (int row = 0; row < count; ++row) {
        model.append(prime::ItemText(first + 2 * row));
    }
    model.announceRows();
}

}  // namespace support

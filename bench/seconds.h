// The one timer of the benchmarks: the steady clock's seconds since a moment.
#pragma once

#include <chrono>

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace bench

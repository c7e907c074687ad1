// What the tests and the benchmarks measure of the program as it runs: seconds on the steady
// clock, and the process's resident memory.
#pragma once

#include <chrono>
#include <fstream>

namespace support {

// The steady clock's seconds since `begin`.
inline double SecondsSince(std::chrono::steady_clock::time_point begin) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The seconds that `work()` takes.
template <class Work>
double Seconds(Work&& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return SecondsSince(begin);
}

// The process's resident size in bytes, from /proc/self/statm (Linux); 0 where it cannot be
// read.
inline long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

}  // namespace support

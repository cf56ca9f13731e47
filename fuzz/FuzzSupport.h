#pragma once
// What every fuzz target shares: a private directory for the files it reads and writes (in memory
// when /dev/shm is there), plain file helpers that stay out of the code under test, a fixed virtual
// clock, and the check that stops the run on a broken property.

#include "platform/Clock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace fuzz {

// A directory of this process, with a trailing slash.
const std::string& Directory();

void WriteFile(const std::string& path, const uint8_t* data, size_t size);
// The same bytes with one more at the end: an accepted record must be refused so (it was read to its end).
void WriteFileWithOneMoreByte(const std::string& path, const uint8_t* data, size_t size);
std::vector<uint8_t> ReadFile(const std::string& path);

// Time stands still while a target runs: records read at the same moment compare equal.
struct FixedTime {
    VirtualClock clock{1700000000};
    ScopedClock use{clock};
};

}  // namespace fuzz

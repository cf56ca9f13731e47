/*
 * Fuzz-target file helpers: a private directory made once per process, and plain writes and reads
 * whose failures stop the run.
 */
#include "FuzzSupport.h"

#include <unistd.h>

namespace fuzz {

const std::string& Directory()
{
    // Made on first call only: mkdtemp fills in the XXXXXX in place, /dev/shm is preferred when
    // writable, and the process aborts if no directory can be made.
    static const std::string directory = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/morvax-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return directory;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    // With zero bytes fwrite is skipped, so an empty input just makes an empty file.
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}

void WriteFileWithOneMoreByte(const std::string& path, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> longer(data, data + size);
    longer.push_back(0);
    WriteFile(path, longer.data(), longer.size());
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file reads as empty.
    if (!file) return bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

}  // namespace fuzz

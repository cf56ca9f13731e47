/*
 * Builds the expected bytes of a record through chained calls. Each call appends to one vector and
 * returns the builder. Every multi-byte value is split into single Byte calls, lowest byte first,
 * so Get can be compared directly with what a writer produced.
 */
#pragma once
// Expected record bytes written by hand, field by field, in little-endian order.

#include "framework/Types.h"

#include <cstring>
#include <string>
#include <vector>

class RecordBytes {
public:
    RecordBytes& Byte(BYTE v)
    {
        m_Bytes.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 gives 0x34, then 0x12.
    RecordBytes& Word(WORD v) { return Byte(v & 0xFF).Byte(v >> 8); }
    // Only the low 32 bits are kept, so -1 gives four 0xFF bytes.
    RecordBytes& Long(int64_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        return Byte(u & 0xFF).Byte((u >> 8) & 0xFF).Byte((u >> 16) & 0xFF).Byte(u >> 24);
    }
    RecordBytes& Point(int64_t x, int64_t y) { return Long(x).Long(y); }
    // The whole bit pattern is copied through memcpy and then written low byte first.
    RecordBytes& Double(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) Byte((u >> (8 * i)) & 0xFF);
        return *this;
    }
    RecordBytes& Float(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        // Reuses Long on the 32-bit pattern, so a float takes four bytes in the same order.
        return Long(u);
    }
    RecordBytes& YesNo(bool v) { return Byte(v ? 'Y' : 'N'); }
    // A string with its length prefix (below 255 characters: one byte).
    RecordBytes& String(const std::string& s) { return Byte(static_cast<BYTE>(s.size())).Text(s); }
    RecordBytes& Text(const std::string& s)
    {
        for (char c : s) Byte(static_cast<BYTE>(c));
        return *this;
    }
    RecordBytes& Append(const RecordBytes& other)
    {
        m_Bytes.insert(m_Bytes.end(), other.m_Bytes.begin(), other.m_Bytes.end());
        return *this;
    }
    const std::vector<BYTE>& Get() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<BYTE> m_Bytes;
};

/*
 * Builds indented JSON text in m_Out, one member at a time. m_First is a stack with one entry per
 * open object or array, and it is true while nothing has been written at that level. Key puts the
 * comma, the line break and two spaces of indent per open level before each member, then the
 * quoted key when one is given. Every Begin call needs its matching End call, because End reads
 * and pops the top of the stack.
 */
#include "cli/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

void JsonWriter::Key(const char* key)
{
    // At the top level the stack is empty, so the root value starts with no separator or indent.
    if (!m_First.empty()) {
        if (!m_First.back()) m_Out += ',';
        m_First.back() = false;
        m_Out += '\n';
        m_Out.append(2 * m_First.size(), ' ');
    }
    if (key) m_Out += Quote(key) + ": ";
}

JsonWriter& JsonWriter::BeginObject(const char* key)
{
    Key(key);
    m_Out += '{';
    m_First.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    const bool empty = m_First.back();
    m_First.pop_back();
    // An empty container closes on its own line, giving "{}" or "[]".
    if (!empty) m_Out += '\n' + std::string(2 * m_First.size(), ' ');
    m_Out += '}';
    // Only the outermost object ends with a line break; a closing array adds none.
    if (m_First.empty()) m_Out += '\n';
    return *this;
}

JsonWriter& JsonWriter::BeginArray(const char* key)
{
    Key(key);
    m_Out += '[';
    m_First.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    const bool empty = m_First.back();
    m_First.pop_back();
    if (!empty) m_Out += '\n' + std::string(2 * m_First.size(), ' ');
    m_Out += ']';
    return *this;
}

JsonWriter& JsonWriter::Raw(const char* key, const std::string& json)
{
    Key(key);
    m_Out += json;
    return *this;
}

std::string JsonWriter::Quote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // A byte from 0x80 up is read as a Latin-1 code point and written as two UTF-8
                // bytes, so 0xE9 becomes 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return out + "\"";
}

std::string JsonWriter::Number(double v)
{
    // JSON has no form for NaN or infinity, so they become null.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Whole numbers below 1e15 print with no exponent or decimals, so 3.0 becomes "3".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // The precision grows until the text reads back to the exact double. For 0.1, "%.1g" already
    // gives "0.1", so the loop stops at the first try.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

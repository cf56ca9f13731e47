#pragma once
// A small JSON writer for the tool's reports: objects, arrays and scalar values, indented.

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
public:
    JsonWriter& BeginObject(const char* key = nullptr);
    JsonWriter& EndObject();
    JsonWriter& BeginArray(const char* key = nullptr);
    JsonWriter& EndArray();
    // A value already in JSON form (a number, true/false, a quoted string).
    JsonWriter& Raw(const char* key, const std::string& json);
    JsonWriter& Value(const char* key, const std::string& text) { return Raw(key, Quote(text)); }
    JsonWriter& Value(const char* key, const char* text) { return Raw(key, Quote(text)); }
    JsonWriter& Value(const char* key, bool v) { return Raw(key, v ? "true" : "false"); }
    JsonWriter& Value(const char* key, int64_t v) { return Raw(key, std::to_string(v)); }
    JsonWriter& Value(const char* key, int32_t v) { return Value(key, static_cast<int64_t>(v)); }
    JsonWriter& Value(const char* key, uint32_t v) { return Value(key, static_cast<int64_t>(v)); }
    JsonWriter& Value(const char* key, uint16_t v) { return Value(key, static_cast<int64_t>(v)); }
    JsonWriter& Value(const char* key, double v) { return Raw(key, Number(v)); }

    const std::string& Text() const { return m_Out; }

    // Bytes of the single-byte code page become their Latin-1 characters.
    static std::string Quote(const std::string& text);
    // Shortest decimal form that reads back to the same double.
    static std::string Number(double v);

private:
    void Key(const char* key);

    std::string m_Out;
    std::vector<bool> m_First;  // per open level: nothing written in it yet
};

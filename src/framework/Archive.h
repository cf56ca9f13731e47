#pragma once
// The record archive: little-endian primitives, Y/N markers, length-prefixed strings,
// object-list counts and tagged objects with class tags and back-references.
// Storing fills a memory buffer; loading reads from one. Reading is defensive: a count,
// length or size that does not fit the bytes left is an archive error, never an allocation.

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Time.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

class CArchiveException : public std::runtime_error {
public:
    enum Cause { endOfFile, badIndex, badClass, badSchema, badCount, badString };
    CArchiveException(Cause cause, const std::string& reason) : std::runtime_error(reason), m_cause(cause) {}
    Cause m_cause;
};

class CArchive {
public:
    // A storing archive over an empty memory buffer.
    CArchive();
    // A loading archive over bytes (for example a whole file).
    explicit CArchive(std::vector<BYTE> bytes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_Storing; }
    bool IsLoading() const { return !m_Storing; }

    // The bytes written so far (storing) or the whole input (loading).
    const std::vector<BYTE>& GetBuffer() const { return m_Buffer; }
    size_t GetPosition() const { return m_Position; }
    size_t BytesLeft() const { return m_Buffer.size() - m_Position; }

    // The file this archive belongs to, for messages.
    CString m_strFileName;

    void Write(const void* data, size_t size);
    // Reads exactly size bytes or throws endOfFile.
    void Read(void* data, size_t size);
    // Throws badCount unless count elements of bytesEach bytes fit in the bytes left.
    void Require(uint64_t count, uint64_t bytesEach, const char* what) const;

    CArchive& operator<<(BYTE v) { return Put(v); }
    CArchive& operator<<(WORD v) { return Put(v); }
    CArchive& operator<<(int16_t v) { return Put(v); }
    CArchive& operator<<(DWORD v) { return Put(v); }
    CArchive& operator<<(LONG v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    CArchive& operator<<(CPoint p) { return *this << p.x << p.y; }
    CArchive& operator<<(CSize s) { return *this << s.cx << s.cy; }
    CArchive& operator<<(const CRect& r) { return *this << r.left << r.top << r.right << r.bottom; }
    CArchive& operator<<(CTime t) { return *this << static_cast<DWORD>(t.GetTime()); }
    CArchive& operator<<(CTimeSpan s) { return *this << static_cast<LONG>(s.GetTotalSeconds()); }
    CArchive& operator<<(const CObject* obj)
    {
        WriteObject(obj);
        return *this;
    }
    // Booleans and characters have no width of their own: use WriteYesNo or an explicit type.
    CArchive& operator<<(bool) = delete;
    CArchive& operator<<(char) = delete;

    CArchive& operator>>(BYTE& v) { return Get(v); }
    CArchive& operator>>(WORD& v) { return Get(v); }
    CArchive& operator>>(int16_t& v) { return Get(v); }
    CArchive& operator>>(DWORD& v) { return Get(v); }
    CArchive& operator>>(LONG& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CPoint& p) { return *this >> p.x >> p.y; }
    CArchive& operator>>(CSize& s) { return *this >> s.cx >> s.cy; }
    CArchive& operator>>(CRect& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }
    CArchive& operator>>(CTime& t);
    CArchive& operator>>(CTimeSpan& s);
    CArchive& operator>>(bool&) = delete;
    CArchive& operator>>(char&) = delete;

    // One byte 'Y' (0x59) or 'N' (0x4E); on reading only 'Y' is true.
    void WriteYesNo(bool value);
    bool ReadYesNo();
    // Serialises a flag in either direction.
    void SerializeYesNo(bool& value);

    // Element count of an object list: a WORD below 0xFFFF, else 0xFFFF and a DWORD.
    void WriteCount(DWORD count);
    DWORD ReadCount();

    // Tagged objects: new-class tag with schema and name, class references, back-references, null.
    void WriteObject(const CObject* obj);
    // Reads an object of requested (or a class derived from it); may return a back-reference
    // to an object read earlier, or null.
    CObject* ReadObject(const CRuntimeClass* requested);
    // Reads an object that must be new to this archive (not null, not a back-reference):
    // for owners of their elements, which must never hold one object twice.
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* requested);

    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested);

private:
    template <typename T>
    CArchive& Put(T v)
    {
        BYTE bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        WriteLittleEndian(bytes, sizeof(T));
        return *this;
    }
    template <typename T>
    CArchive& Get(T& v)
    {
        BYTE bytes[sizeof(T)];
        ReadLittleEndian(bytes, sizeof(T));
        std::memcpy(&v, bytes, sizeof(T));
        return *this;
    }
    void WriteLittleEndian(const BYTE* native, size_t size);
    void ReadLittleEndian(BYTE* native, size_t size);

    void WriteIndex(DWORD index, DWORD flag);
    DWORD NextMapIndex();
    // Reads a tag; returns the object (object references) or creates and reads a new one.
    CObject* ReadTaggedObject(const CRuntimeClass* requested, bool mustBeNew, bool& isNew);
    const CRuntimeClass* ReadNewClassInfo();
    const CRuntimeClass* LoadedClass(DWORD index) const;
    [[noreturn]] void Fail(CArchiveException::Cause cause, const std::string& reason) const;

    bool m_Storing;
    std::vector<BYTE> m_Buffer;
    size_t m_Position = 0;

    // Classes and objects share one running index per archive, starting at 1.
    DWORD m_MapCount = 1;
    std::unordered_map<const void*, DWORD> m_StoreMap;
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr;  // set for a class entry
        CObject* obj = nullptr;              // set for an object entry
    };
    std::vector<LoadEntry> m_LoadArray;
};

/*
 * Reads and writes the record archive's byte format over a memory buffer: little-endian values,
 * length-prefixed strings, Y/N flags, list counts and tagged objects. Classes and objects draw
 * indices from one running counter. The storing map (pointer to index) and the loading array
 * (index to class or object) therefore stay in step only if both sides number things in the same
 * order: a new class before the object that uses it, and each object before its own Serialize
 * runs. Every read is bounded by Read, Require or an index check, and Fail turns a problem into a
 * CArchiveException.
 */
#include "framework/Archive.h"

namespace {
// Tag words: 0x0000 is null, 0xFFFF opens a new class, a word with bit 0x8000 refers to an earlier
// class, any other word refers to an earlier object, and 0x7FFF means a DWORD index follows whose
// top bit marks a class.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// NextMapIndex stops before this value, so an index never reaches the class bit 0x80000000.
constexpr DWORD kMaxMapCount = 0x3FFFFFFEu;
constexpr size_t kMaxClassNameLength = 64;
}

CArchive::CArchive() : m_Storing(true)
{
}

CArchive::CArchive(std::vector<BYTE> bytes) : m_Storing(false), m_Buffer(std::move(bytes))
{
    // Load entries are indexed by map index; slot 0 stands for the null tag, so the first class or
    // object read (index 1) lands at position 1.
    m_LoadArray.emplace_back();  // index 0: null
}

void CArchive::Fail(CArchiveException::Cause cause, const std::string& reason) const
{
    throw CArchiveException(cause, reason);
}

void CArchive::Write(const void* data, size_t size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    m_Buffer.insert(m_Buffer.end(), p, p + size);
}

void CArchive::Read(void* data, size_t size)
{
    if (size > BytesLeft())
        Fail(CArchiveException::endOfFile, Format("unexpected end of file at byte %zu", m_Position));
    if (size) std::memcpy(data, m_Buffer.data() + m_Position, size);
    m_Position += size;
}

void CArchive::Require(uint64_t count, uint64_t bytesEach, const char* what) const
{
    // Dividing instead of multiplying keeps count × bytesEach from overflowing, and a bytesEach of
    // 0 passes any count. Example: 10 bytes left, count 3, bytesEach 4 gives 3 > 2 and fails.
    if (bytesEach != 0 && count > BytesLeft() / bytesEach)
        Fail(CArchiveException::badCount,
             Format("%s %llu at byte %zu exceeds the %zu bytes left", what, static_cast<unsigned long long>(count),
                    m_Position, BytesLeft()));
}

void CArchive::WriteLittleEndian(const BYTE* native, size_t size)
{
    BYTE bytes[8];
    for (size_t i = 0; i < size; ++i) bytes[i] = native[i];
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    std::reverse(bytes, bytes + size);
#endif
    Write(bytes, size);
}

void CArchive::ReadLittleEndian(BYTE* native, size_t size)
{
    Read(native, size);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    std::reverse(native, native + size);
#endif
}

CArchive& CArchive::operator<<(const CString& s)
{
    const size_t length = s.size();
    // Below 255 the prefix is one byte, below 65534 it is 0xFF and a WORD, and otherwise 0xFF, the
    // WORD 0xFFFF and a DWORD; 300 characters give FF 2C 01. The WORD 0xFFFE is never written,
    // because the reader treats it as a wide-string marker.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
    Write(s.data(), length);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    BYTE b = 0;
    *this >> b;
    DWORD length = b;
    if (b == 0xFF) {
        WORD w = 0;
        *this >> w;
        length = w;
        if (w == 0xFFFE) Fail(CArchiveException::badString, Format("wide string at byte %zu", m_Position));
        if (w == 0xFFFF) *this >> length;
    }
    // The length is checked against the bytes left before assign, so a corrupt length cannot cause
    // a huge allocation.
    Require(length, 1, "string length");
    s.assign(reinterpret_cast<const char*>(m_Buffer.data() + m_Position), length);
    m_Position += length;
    return *this;
}

CArchive& CArchive::operator>>(CTime& t)
{
    DWORD seconds = 0;
    *this >> seconds;
    t = CTime(seconds);
    return *this;
}

CArchive& CArchive::operator>>(CTimeSpan& s)
{
    LONG seconds = 0;
    *this >> seconds;
    s = CTimeSpan(seconds);
    return *this;
}

void CArchive::WriteYesNo(bool value)
{
    *this << static_cast<BYTE>(value ? 'Y' : 'N');
}

bool CArchive::ReadYesNo()
{
    BYTE b = 0;
    *this >> b;
    return b == 'Y';
}

void CArchive::SerializeYesNo(bool& value)
{
    if (IsStoring()) WriteYesNo(value);
    else value = ReadYesNo();
}

void CArchive::WriteCount(DWORD count)
{
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD count = 0;
    *this >> count;
    return count;
}

DWORD CArchive::NextMapIndex()
{
    if (m_MapCount >= kMaxMapCount) Fail(CArchiveException::badIndex, "too many objects in one archive");
    return m_MapCount++;
}

void CArchive::WriteIndex(DWORD index, DWORD flag)
{
    // Indices below 0x7FFF fit in one WORD, with 0x8000 set for a class; class index 3 gives
    // 0x8003 and object index 5 gives 0x0005. Larger indices use the escape word 0x7FFF and a
    // DWORD that carries the flag in bit 31.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(index | (flag ? kClassTag : 0));
    } else {
        *this << kBigObjectTag << static_cast<DWORD>(index | flag);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    // Only serialisable classes can be recreated on loading, so any other class is a programming
    // error rather than an archive error.
    if (!cls->IsSerial())
        throw std::logic_error(std::string("class is not serialisable: ") + cls->m_lpszClassName);
    auto it = m_StoreMap.find(cls);
    if (it != m_StoreMap.end()) {
        WriteIndex(it->second, kBigClassTag);
        return;
    }
    const std::string name = cls->m_lpszClassName;
    *this << kNewClassTag << cls->m_wSchema << static_cast<WORD>(name.size());
    Write(name.data(), name.size());
    m_StoreMap[cls] = NextMapIndex();
}

void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // An object that was already written becomes a back-reference, so a shared object is written
    // once.
    auto it = m_StoreMap.find(obj);
    if (it != m_StoreMap.end()) {
        WriteIndex(it->second, 0);
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    // The index is taken after the class's and before Serialize, in the same order
    // ReadTaggedObject uses, so references to this object inside its own data resolve.
    m_StoreMap[obj] = NextMapIndex();
    const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadNewClassInfo()
{
    WORD schema = 0, length = 0;
    *this >> schema >> length;
    if (length > kMaxClassNameLength) Fail(CArchiveException::badClass, Format("class name of %u bytes", length));
    Require(length, 1, "class name length");
    std::string name(reinterpret_cast<const char*>(m_Buffer.data() + m_Position), length);
    m_Position += length;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls) Fail(CArchiveException::badClass, "unknown class " + name);
    if (cls->m_wSchema != schema)
        Fail(CArchiveException::badSchema, Format("class %s has schema %u, expected %u", name.c_str(), schema,
                                                  cls->m_wSchema));
    // The index is used up even though only a class entry is stored, so positions in m_LoadArray
    // stay equal to map indices.
    NextMapIndex();
    m_LoadArray.push_back({cls, nullptr});
    return cls;
}

const CRuntimeClass* CArchive::LoadedClass(DWORD index) const
{
    if (index == 0 || index >= m_LoadArray.size() || !m_LoadArray[index].cls)
        Fail(CArchiveException::badIndex, Format("bad class index %u", index));
    return m_LoadArray[index].cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested)
{
    WORD tag = 0;
    *this >> tag;
    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        cls = ReadNewClassInfo();
    } else {
        DWORD index = tag & ~kClassTag;
        bool isClass = (tag & kClassTag) != 0;
        if (tag == kBigObjectTag) {
            *this >> index;
            isClass = (index & kBigClassTag) != 0;
            index &= ~kBigClassTag;
        }
        if (!isClass) Fail(CArchiveException::badIndex, Format("class reference expected, found tag %04X", tag));
        cls = LoadedClass(index);
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Fail(CArchiveException::badClass,
             Format("found class %s, expected %s", cls->m_lpszClassName, requested->m_lpszClassName));
    return cls;
}

CObject* CArchive::ReadTaggedObject(const CRuntimeClass* requested, bool mustBeNew, bool& isNew)
{
    isNew = false;
    WORD tag = 0;
    *this >> tag;
    // The class bit of a WORD tag is moved to bit 31 so that both tag sizes are tested alike. For
    // example, 0x8003 becomes 0x80000003 (class index 3), while 0x0005 stays 5 (an object
    // reference).
    DWORD objectTag = (tag == kBigObjectTag) ? 0 : ((static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag));
    if (tag == kBigObjectTag) *this >> objectTag;

    const CRuntimeClass* cls = nullptr;
    // This branch must come first, because the widened value of 0xFFFF would otherwise look like a
    // class reference.
    if (tag == kNewClassTag) {
        cls = ReadNewClassInfo();
    } else if (objectTag & kBigClassTag) {
        cls = LoadedClass(objectTag & ~kBigClassTag);
    } else {
        // A reference to an object read before, or null.
        if (mustBeNew) Fail(CArchiveException::badIndex, Format("object expected, found reference %u", objectTag));
        if (objectTag == 0) return nullptr;
        if (objectTag >= m_LoadArray.size() || !m_LoadArray[objectTag].obj)
            Fail(CArchiveException::badIndex, Format("bad object index %u", objectTag));
        CObject* obj = m_LoadArray[objectTag].obj;
        if (requested && !obj->IsKindOf(requested))
            Fail(CArchiveException::badClass, Format("found object of class %s, expected %s",
                                                     obj->GetRuntimeClass()->m_lpszClassName,
                                                     requested->m_lpszClassName));
        return obj;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Fail(CArchiveException::badClass,
             Format("found class %s, expected %s", cls->m_lpszClassName, requested->m_lpszClassName));

    // The object is registered before Serialize, so references to it inside its own data resolve.
    // unique_ptr deletes it if Serialize throws, and the caller receives it only on success.
    std::unique_ptr<CObject> obj(cls->CreateObject());
    NextMapIndex();
    m_LoadArray.push_back({nullptr, obj.get()});
    obj->Serialize(*this);
    isNew = true;
    return obj.release();
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    bool isNew = false;
    // A back-reference returns an object that was already handed out earlier, so the result of
    // ReadObject is not necessarily a fresh object.
    return ReadTaggedObject(requested, false, isNew);
}

std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* requested)
{
    bool isNew = false;
    return std::unique_ptr<CObject>(ReadTaggedObject(requested, true, isNew));
}

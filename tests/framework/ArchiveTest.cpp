/*
 * Writes values, strings, counts and object graphs through CArchive, compares the bytes with
 * hand-built sequences, then reads them back. A CArchive constructed empty is written to, and
 * GetBuffer returns its bytes. One constructed from bytes is read from. CTestItem, CTestOther and
 * CTestSchema2 are registered serial classes that the object tags can name. OwningList deletes its
 * elements, so a list that is only partly read frees what it got. Malformed or oversized input
 * must raise CArchiveException with a specific cause.
 */
#include "framework/Archive.h"
#include "framework/ObList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A small serial class: one 32-bit value.
class CTestItem : public CObject {
    DECLARE_SERIAL(CTestItem)
public:
    CTestItem() = default;
    explicit CTestItem(LONG v) : m_Value(v) {}
    // Stores m_Value as a four-byte little-endian LONG, which is the 7, 0, 0, 0 after the first
    // CTestItem tag below.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_Value;
        else ar >> m_Value;
    }
    LONG m_Value = 0;
};
IMPLEMENT_SERIAL(CTestItem, CObject, 1)

class CTestOther : public CObject {
    DECLARE_SERIAL(CTestOther)
public:
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CTestOther, CObject, 1)

// Same name on disk as a class of schema 2.
class CTestSchema2 : public CObject {
    DECLARE_SERIAL(CTestSchema2)
};
// Registered with schema 2, so a stream that names CTestSchema2 with schema 1 is refused with
// badSchema.
IMPLEMENT_SERIAL(CTestSchema2, CObject, 2)

// Owns its elements, as the system's lists do.
struct OwningList : CObList {
    // Deletes every element it holds, so a reader must never put the same object in it twice, or
    // that object would be deleted twice.
    ~OwningList() override
    {
        for (CObject* o : *this) delete o;
    }
};

// Every value is little-endian at a fixed width: BYTE 1, WORD 2, DWORD, LONG and float 4, double
// 8. CPoint is two LONGs and CRect four. CTime and CTimeSpan take 4 bytes each, and the span is
// signed, so -5 is FB FF FF FF.
TEST(Archive, PrimitivesAreLittleEndianWithFixedWidths)
{
    CArchive ar;
    ar << BYTE(0x12) << WORD(0x3456) << DWORD(0x789ABCDE) << LONG(-2) << float(1.0f) << double(-2.0)
       << CPoint(1, -1) << CRect(1, 2, 3, 4) << CTime(0x01020304) << CTimeSpan(-5);
    const Bytes expected = {
        0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF,        // byte, word, dword, -2
        0x00, 0x00, 0x80, 0x3F,                                                  // 1.0f
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,                          // -2.0
        0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,                          // point (1, -1)
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,                          // rect
        0x04, 0x03, 0x02, 0x01, 0xFB, 0xFF, 0xFF, 0xFF,                          // time, span -5
    };
    EXPECT_EQ(ar.GetBuffer(), expected);

    CArchive in(expected);
    BYTE b; WORD w; DWORD d; LONG l; float f; double g; CPoint p; CRect r; CTime t; CTimeSpan s;
    in >> b >> w >> d >> l >> f >> g >> p >> r >> t >> s;
    EXPECT_EQ(b, 0x12); EXPECT_EQ(w, 0x3456); EXPECT_EQ(d, 0x789ABCDEu); EXPECT_EQ(l, -2);
    EXPECT_EQ(f, 1.0f); EXPECT_EQ(g, -2.0); EXPECT_EQ(p, CPoint(1, -1)); EXPECT_EQ(r, CRect(1, 2, 3, 4));
    EXPECT_EQ(t.GetTime(), 0x01020304u); EXPECT_EQ(s.GetTotalSeconds(), -5);
    // Nothing is left over, so the reads used exactly the bytes that the writes produced.
    EXPECT_EQ(in.BytesLeft(), 0u);
}

// Lengths up to 254 take one byte. Lengths from 255 to 65533 take 0xFF and then a WORD. From 65534
// on, the prefix is 0xFF, then 0xFFFF, then a DWORD. For 70000 = 0x11170, that DWORD is 70 11 01
// 00.
TEST(Archive, StringLengthPrefixHasThreeForms)
{
    struct Case { size_t length; Bytes prefix; };
    const Case cases[] = {
        {0, {0x00}},
        {3, {0x03}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const CString s(c.length, '\xE4');  // single-byte code page characters stay as they are
        CArchive ar;
        ar << s;
        const Bytes expected = Concat({c.prefix, Bytes(c.length, 0xE4)});
        EXPECT_EQ(ar.GetBuffer(), expected) << "length " << c.length;
        CArchive in(expected);
        CString back;
        in >> back;
        EXPECT_EQ(back, s) << "length " << c.length;
    }
}

// Writes 'Y' and 'N'. On reading, only 'Y' is true, so 'y', 'N', 0 and 1 all read as false.
TEST(Archive, OnlyCapitalYReadsAsTrue)
{
    CArchive ar;
    ar.WriteYesNo(true);
    ar.WriteYesNo(false);
    EXPECT_EQ(ar.GetBuffer(), (Bytes{0x59, 0x4E}));

    CArchive in(Bytes{'Y', 'y', 'N', 0x00, 0x01});
    EXPECT_TRUE(in.ReadYesNo());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(in.ReadYesNo());
}

// A count below 0xFFFF is a single WORD. A count of 0xFFFF or more is 0xFFFF followed by a DWORD,
// so 70000 becomes FF FF 70 11 01 00.
TEST(Archive, ObjectCountHasTwoForms)
{
    const std::pair<DWORD, Bytes> cases[] = {
        {5, {0x05, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& [count, bytes] : cases) {
        CArchive ar;
        ar.WriteCount(count);
        EXPECT_EQ(ar.GetBuffer(), bytes);
        CArchive in(bytes);
        EXPECT_EQ(in.ReadCount(), count);
    }
}

// The first object of a class writes tag 0xFFFF, the WORD schema, the WORD name length and the
// name. The class takes index 1 and the object takes 2. Later objects of that class write WORD
// 0x8000 plus the class index, 0x8001, and take indices 3 and 4.
TEST(Archive, TaggedObjectsUseNewClassTagThenShortClassReferences)
{
    OwningList list;
    for (LONG v : {7, 8, 9}) list.AddTail(new CTestItem(v));
    CArchive ar;
    list.Serialize(ar);
    const Bytes expected = Concat({
        {0x03, 0x00},                                  // count
        {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00},          // new class, schema 1, name length 9
        Text("CTestItem"), {7, 0, 0, 0},               // class index 1, object index 2
        {0x01, 0x80, 8, 0, 0, 0},                      // class reference 1, object 3
        {0x01, 0x80, 9, 0, 0, 0},                      // object 4
    });
    EXPECT_EQ(ar.GetBuffer(), expected);

    CArchive in(expected);
    OwningList back;
    back.Serialize(in);
    ASSERT_EQ(back.GetCount(), 3u);
    LONG want = 7;
    for (CObject* o : back) {
        ASSERT_TRUE(o->IsKindOf(RUNTIME_CLASS(CTestItem)));
        // Read order matches write order, so the list comes back as 7, 8, 9.
        EXPECT_EQ(static_cast<CTestItem*>(o)->m_Value, want++);
    }
}

TEST(Archive, RepeatedObjectIsBackReferenceAndNullIsZero)
{
    CTestItem item(5);
    CTestOther other;
    CArchive ar;
    // Writing the same pointer again emits only its index as a WORD, and a null pointer emits 0.
    // CTestOther's class takes index 3 because indices 1 and 2 are already used.
    ar << &item << &item << static_cast<const CObject*>(nullptr) << &other << &other;
    const Bytes expected = Concat({
        {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Text("CTestItem"), {5, 0, 0, 0},   // class 1, object 2
        {0x02, 0x00},                                                            // back-reference to 2
        {0x00, 0x00},                                                            // null
        {0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestOther"),                // class 3, object 4
        {0x04, 0x00},
    });
    EXPECT_EQ(ar.GetBuffer(), expected);

    CArchive in(expected);
    std::unique_ptr<CObject> first(in.ReadObject(RUNTIME_CLASS(CTestItem)));
    // A back-reference returns the pointer already read, not a second object, so only first owns
    // it.
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CTestItem)), first.get());
    // A null tag reads back as nullptr, whatever class is expected.
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CObject)), nullptr);
    std::unique_ptr<CObject> second(in.ReadObject(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(CTestOther)));
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CObject)), second.get());
}

TEST(Archive, IndicesFrom7FFFUseTheLongForm)
{
    // Class CTestItem takes index 1, its objects 2 .. 0x7FFF; the next class gets 0x8000.
    std::vector<std::unique_ptr<CTestItem>> items;
    CArchive ar;
    for (LONG i = 0; i < 0x7FFE; ++i) {
        items.push_back(std::make_unique<CTestItem>(i));
        ar << items.back().get();
    }
    CTestOther a, b;
    ar << &a << &b;                  // class 0x8000, objects 0x8001 and 0x8002
    ar << items.back().get() << &b;  // references to 0x7FFF and 0x8002
    // The tail is CTestOther's new-class header, 6 bytes plus the 10-byte name. Three long-form
    // tags of 6 bytes follow: b's class reference, the reference to the last item and the
    // reference to b. a adds no data because its Serialize is empty.
    const size_t head = ar.GetBuffer().size() - (6 + 10) - 6 - 6 - 6;
    const Bytes tail(ar.GetBuffer().begin() + head, ar.GetBuffer().end());
    const Bytes expected = Concat({
        {0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestOther"),
        {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80},  // class reference 0x8000 with bit 31
        {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},  // object 0x7FFF
        {0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00},  // object 0x8002
    });
    EXPECT_EQ(tail, expected);

    CArchive in(ar.GetBuffer());
    std::vector<std::unique_ptr<CObject>> read;
    for (LONG i = 0; i < 0x7FFE; ++i) read.emplace_back(in.ReadObject(RUNTIME_CLASS(CTestItem)));
    // Passing nullptr as the expected class accepts whatever class the stream names.
    std::unique_ptr<CObject> ra(in.ReadObject(nullptr)), rb(in.ReadObject(nullptr));
    EXPECT_TRUE(rb->IsKindOf(RUNTIME_CLASS(CTestOther)));
    EXPECT_EQ(in.ReadObject(nullptr), read.back().get());
    EXPECT_EQ(in.ReadObject(nullptr), rb.get());
    // The last item written held 0x7FFD, the loop's final i.
    EXPECT_EQ(static_cast<CTestItem*>(read.back().get())->m_Value, 0x7FFD);
}

TEST(Archive, MalformedInputIsAnArchiveErrorNotAnAllocation)
{
    struct Case { const char* what; Bytes bytes; CArchiveException::Cause cause; };
    // "Class name past end" claims 0x30 name bytes but supplies one, giving badCount. Indices 5
    // and 0x8001 point at entries never assigned, giving badIndex. CTestOther is registered but is
    // not a CTestItem, so asking for CTestItem gives badClass.
    const Case cases[] = {
        {"short primitive", {0x01, 0x02, 0x03}, CArchiveException::endOfFile},
        {"unknown class", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Text("CNobody")}), CArchiveException::badClass},
        {"schema mismatch", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00}, Text("CTestSchema2")}),
         CArchiveException::badSchema},
        {"class name past end", {0xFF, 0xFF, 0x01, 0x00, 0x30, 0x00, 'C'}, CArchiveException::badCount},
        {"reference to nothing", {0x05, 0x00}, CArchiveException::badIndex},
        {"class reference to nothing", {0x01, 0x80}, CArchiveException::badIndex},
        {"wrong class", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestOther")}), CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        CArchive in(c.bytes);
        try {
            // Only the short-primitive case has three bytes, so it alone is read as a DWORD. Every
            // other case goes through ReadObject expecting CTestItem.
            if (c.bytes.size() == 3) {
                DWORD d;
                in >> d;
            } else {
                std::unique_ptr<CObject> obj(in.ReadObject(RUNTIME_CLASS(CTestItem)));
            }
            ADD_FAILURE() << c.what << ": no error";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what << ": " << e.what();
        }
    }
}

TEST(Archive, HugeLengthsAndCountsAreRefusedBeforeAllocating)
{
    {
        // The prefix escapes twice to a DWORD length of 0x7FFFFFFF with a single byte behind it,
        // and the read must fail rather than reserve that space.
        CArchive in(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});  // string of 2^31-1 bytes
        CString s;
        EXPECT_THROW(in >> s, CArchiveException);
    }
    {
        // Count 0xFFFF then DWORD 0xFFFFFFFF. The list must throw and stay empty.
        CArchive in(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});  // list of 2^32-1 objects
        OwningList list;
        EXPECT_THROW(list.Serialize(in), CArchiveException);
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST(Archive, OwnedElementsMustBeNewObjects)
{
    // A second element that refers back to the first would be deleted twice.
    const Bytes bytes = Concat({{0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Text("CTestItem"), {1, 0, 0, 0},
                                {0x02, 0x00}});
    // The stream declares two elements: a new CTestItem, then back-reference 2 to that same item.
    // The read throws at the second element. The first stays in the list once, so the destructor
    // deletes it once.
    CArchive in(bytes);
    OwningList list;
    EXPECT_THROW(list.Serialize(in), CArchiveException);
    EXPECT_EQ(list.GetCount(), 1u);

    // Count 1 followed by a null tag, so a null element is refused as well.
    CArchive nullElement(Bytes{0x01, 0x00, 0x00, 0x00});
    OwningList other;
    EXPECT_THROW(other.Serialize(nullElement), CArchiveException);
}

}  // namespace

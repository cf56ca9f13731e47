/*
 * Checks the base data point object, which has no handles, and its list. Nearest-handle searches
 * leave their outputs alone and report kNoHandleDistance. The object's record is just its
 * rectangle, and the list writes a count followed by each object with a class tag, then reads the
 * same count back.
 */
#include "beam/DataPointObject.h"
#include "beam/DataPointObjectList.h"
#include "framework/Archive.h"

#include <gtest/gtest.h>

namespace {

TEST(DataPointObject, BaseHasNoHandlesAndAnEmptyRectangle)
{
    CDataPointObject object;
    object.SetRect(1, 2, 3, 4);
    CPoint pos{7, 7};
    int id = 42;
    // The base finds no handle, so the position 7, 7 and the id 42 are left as they were.
    EXPECT_EQ(object.FindNearest({0, 0}, pos, id), CDataPointObject::kNoHandleDistance);
    EXPECT_EQ(pos, CPoint(7, 7));
    EXPECT_EQ(id, 42);
    object.RecalcRect();
    EXPECT_TRUE(object.m_Rect.IsRectNull());
}

TEST(DataPointObject, RecordIsTheRectangle)
{
    CDataPointObject object;
    object.SetRect(1, -2, 3, 0x01020304);
    CArchive ar;
    object.Serialize(ar);
    // Four little-endian 32-bit values in SetRect's order: -2 becomes FE FF FF FF, and 0x01020304
    // becomes 04 03 02 01.
    const std::vector<BYTE> expected = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(ar.GetBuffer(), expected);
}

TEST(DataPointObjectList, EmptyOrHandlelessListFindsNothing)
{
    CDataPointObjectList list;
    CPoint pos;
    // Starts at 0, so the check shows that FindNearest writes the distance even when nothing is
    // found.
    uint64_t distance = 0;
    int id = 42;
    EXPECT_EQ(list.FindNearest({0, 0}, pos, distance, id), nullptr);
    EXPECT_EQ(distance, CDataPointObject::kNoHandleDistance);
    list.AddTail(new CDataPointObject);
    EXPECT_EQ(list.FindNearest({0, 0}, pos, distance, id), nullptr);
    EXPECT_EQ(distance, CDataPointObject::kNoHandleDistance);
    EXPECT_EQ(id, 42);
}

TEST(DataPointObjectList, RemoveUnlinksWithoutDeleting)
{
    CDataPointObjectList list;
    auto* a = new CDataPointObject;
    auto* b = new CDataPointObject;
    list.AddTail(a);
    list.AddTail(b);
    CDataPointObject stranger;
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_EQ(list.GetCount(), 2u);
    // Remove unlinks a member but does not delete it, so the test deletes a itself and b stays at
    // the head.
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetHead(), b);
    delete a;
}

TEST(DataPointObjectList, RecordIsCountThenTaggedObjects)
{
    CDataPointObjectList list;
    list.AddTail(new CDataPointObject);
    list.AddTail(new CDataPointObject);
    CArchive ar;
    list.Serialize(ar);
    // Count 2 as a word, then 0xFFFF, schema 1, the name length 16 and the name before the first
    // object's 16 zero bytes. The second object carries only the tag bytes 01 80 before its own 16
    // zero bytes.
    std::vector<BYTE> expected = {2, 0, 0xFF, 0xFF, 1, 0, 16, 0};
    for (char c : std::string("CDataPointObject")) expected.push_back(static_cast<BYTE>(c));
    expected.insert(expected.end(), 16, 0);
    expected.insert(expected.end(), {0x01, 0x80});
    expected.insert(expected.end(), 16, 0);
    EXPECT_EQ(ar.GetBuffer(), expected);

    // The second object, which has no class name of its own, is still read back.
    CArchive in(expected);
    CDataPointObjectList loaded;
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetCount(), 2u);
}

}  // namespace

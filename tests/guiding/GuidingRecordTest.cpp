/*
 * Checks the byte record that CGuiding::Serialize writes and reads back: two flag characters
 * followed by 32-bit integers. Loading treats only a capital Y as true.
 */
#include "framework/Archive.h"
#include "guiding/Guiding.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

TEST(GuidingRecord, DefaultsInRecordOrder)
{
    CGuiding guiding;
    CArchive ar;
    guiding.Serialize(ar);
    Bytes expected = {'Y', 'Y'};
    // Each integer goes out as four bytes, least significant first.
    for (int32_t v : {2, 10000, 3, 0, 1000, 10, 4, 4, 0, 10000, 0, 2, 0, 2, 100, 8, 0})
        for (int i = 0; i < 4; ++i) expected.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i)));
    EXPECT_EQ(ar.GetBuffer(), expected);
}

TEST(GuidingRecord, OnlyCapitalYLoadsTrue)
{
    CGuiding guiding;
    CArchive ar;
    guiding.Serialize(ar);
    Bytes bytes = ar.GetBuffer();
    bytes[0] = 'y';
    // Byte 2 is the low byte of the first integer, which loading takes as the guiding method.
    bytes[2] = 1;  // guiding method 1
    CArchive in(bytes);
    CGuiding back;
    back.Serialize(in);
    EXPECT_FALSE(back.m_AxonArea);
    EXPECT_TRUE(back.m_CellArea);
    EXPECT_EQ(back.m_Method, CGuiding::kConstantVelocity);
}

}  // namespace

#include "acquisition/Acquisition.h"
#include "framework/Archive.h"
#include "framework/ScriptedHost.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

void AppendLong(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i)));
}

// The default parameter record, item by item as laid out.
Bytes DefaultParamsRecord()
{
    Bytes b;
    for (int32_t v : {1, 0,            // laser 8 bit, cell 8 bit
                      277, 277,        // X, Y nm/pixel
                      100, 1, 1, 5,    // cell exposure, laser off, cell binning, cycle time
                      1060, 2, 10, 1,  // height, laser binning, laser exposure, separate laser image
                      1590, 1000, 300, // width, X origin, Y origin
                      0, 1, 1,         // store cycle, cell and laser pixel shift
                      0, 0, 1000, 10,  // optimize contrast cell/laser, contrast cell/laser
                      500})            // shutter delay
        AppendLong(b, v);
    return b;
}

TEST(AcquisitionParams, DefaultRecordIsTwentyTwoLongsInOrder)
{
    CAcquisitionParams params;
    CArchive ar;
    params.Serialize(ar);
    EXPECT_EQ(ar.GetBuffer(), DefaultParamsRecord());
}

TEST(AcquisitionParams, LightOnByDefaultIsNotStored)
{
    CAcquisitionParams params;
    params.m_LightOnByDefault = 1;
    params.m_StoreCycle = 0xFFFFFFFFu;
    CArchive ar;
    params.Serialize(ar);
    CArchive in(ar.GetBuffer());
    CAcquisitionParams back;
    back.m_LightOnByDefault = 1;
    back.Serialize(in);
    EXPECT_EQ(back.m_LightOnByDefault, 0);
    EXPECT_EQ(back.m_StoreCycle, 0xFFFFFFFFu);
}

TEST(AcquisitionParams, ImageSizesUseIntegerDivisionAndGuardBinning)
{
    CAcquisitionParams params;
    params.m_CellBinning = 3;
    EXPECT_EQ(params.CellImageSize(), CSize(530, 353));
    EXPECT_EQ(params.LaserImageSize(), CSize(795, 530));
    params.m_LaserBinning = 0;  // as a crafted file could hold
    EXPECT_EQ(params.LaserImageSize(), CSize(1590, 1060));
}

TEST(Acquisition, RecordIsNameForceFlagThenParameters)
{
    CAcquisition acq(nullptr, nullptr);
    acq.SetTestPictureName("t.bmp");
    acq.m_ForceTestPicture = true;
    CArchive ar;
    acq.Serialize(ar);
    Bytes expected = {5, 't', '.', 'b', 'm', 'p', 'Y'};
    const Bytes params = DefaultParamsRecord();
    expected.insert(expected.end(), params.begin(), params.end());
    EXPECT_EQ(ar.GetBuffer(), expected);

    CArchive in(expected);
    CAcquisition back(nullptr, nullptr);
    back.Serialize(in);
    EXPECT_EQ(back.GetTestPictureName(), "t.bmp");
    EXPECT_TRUE(back.m_ForceTestPicture);
}

// Read as it stood, the window ended the program at the first cycle.
TEST(Acquisition, ReadingAWindowNoCameraDeliversGivesTheDefaultWindowWithItsReason)
{
    CAcquisition acq(nullptr, nullptr);
    acq.m_Params.m_XOrigin = 7;
    acq.m_Params.m_Width = 65535;
    acq.m_Params.m_Height = 65535;
    acq.m_Params.m_CellBinning = 3;
    CArchive ar;
    acq.Serialize(ar);

    CArchive in(ar.GetBuffer());
    CAcquisition back(nullptr, nullptr);
    back.Serialize(in);
    EXPECT_EQ(back.RefuseUndeliverableWindow(),
              "a 21845x21845 cell picture takes 910 MB, more than any camera delivers (512 MB); the camera "
              "window is the default one");
    const CAcquisitionParams defaults;
    EXPECT_EQ(back.m_Params.m_XOrigin, defaults.m_XOrigin);
    EXPECT_EQ(back.m_Params.m_Width, defaults.m_Width);
    EXPECT_EQ(back.m_Params.m_Height, defaults.m_Height);
    EXPECT_EQ(back.m_Params.m_CellBinning, 3);  // the rest as read
    EXPECT_EQ(back.RefuseUndeliverableWindow(), "");
}

}  // namespace

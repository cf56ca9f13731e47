// The .ndp record against bytes written by hand, its loading rules, and files that must be refused.

#include "datapoint/DataPointDocBytes.h"
#include "support/TempDir.h"

#include "framework/Archive.h"
#include "framework/ScriptedHost.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Writes through an archive constructed empty and returns its bytes. The reading tests construct
// CArchive from a byte vector instead, and Serialize then fills the document.
std::vector<BYTE> Store(CDataPointDoc& dp)
{
    CArchive ar;
    dp.Serialize(ar);
    return ar.GetBuffer();
}

// Writes the bytes exactly as given, with no framing, so truncated or crafted records reach Load
// unchanged.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Data point 7 with a comment, messages, stored cell (8-bit) and cone (1-bit) pictures, no laser
// picture, a laser path of three foci and a 3 × 2 preview.
struct AnnotatedDataPoint {
    // Each field set here lands in its own part of the record, so the hand-written Bytes below
    // checks every one of them in order.
    AnnotatedDataPoint()
    {
        dp.m_Directory = "/runs/R01/";
        dp.m_Number = 7;
        dp.m_Time = CTime(1700000000);
        dp.m_Elapsed = CTimeSpan(65);
        dp.m_Comment = "axon turns";
        dp.m_Messages = "Out of disk space";
        dp.m_ImagesSaved = true;
        dp.m_PreviewShrink = 10;
        dp.m_CellStored = true;
        dp.m_CellBits = 8;
        dp.m_LaserBits = 8;  // not stored: not written
        dp.m_ConeStored = true;
        dp.m_ConeBits = 1;
        dp.m_pLaserPath = MakeThreeFocusPath();
        // The six pixels follow the preview's two sizes in the record, one byte each, in buffer
        // order.
        dp.m_pPreview = std::make_unique<CImage>(3, 2, false, 8);
        const BYTE pixels[6] = {1, 2, 3, 250, 251, 252};
        std::copy(pixels, pixels + 6, dp.m_pPreview->Buffer8());
        dp.m_CellContrastLow = 12;
        dp.m_CellContrastHigh = 200;
        dp.m_LaserContrastLow = 1;
        dp.m_LaserContrastHigh = 2;
        dp.m_Params.m_CellBinning = 2;
        dp.m_Params.m_StoreCycle = 3;
    }

    // Takes the params as an argument, so the acquisition block follows whatever defaults
    // CAcquisitionParams has, plus the two values set in the constructor.
    static RecordBytes Bytes(const CAcquisitionParams& params)
    {
        RecordBytes b;
        // The header holds the directory, the number 7, a zero word, the time and the elapsed 65 s
        // as longs, then the comment and the messages.
        b.String("/runs/R01/").Word(7).Word(0).Long(1700000000).Long(65).String("axon turns").String("Out of disk space");
        // 'Y' is m_ImagesSaved; the long that follows is the preview shrink, 10.
        b.Byte('Y').Long(10);
        b.Byte('Y').Word(8);  // cell
        b.Byte('N');          // laser: no bits
        b.Byte('Y').Word(1);  // cone
        b.Byte('Y').Append(ThreeFocusPathBytes());
        // Preview width and height as longs, then 3 × 2 = 6 pixel bytes with no padding.
        b.Long(3).Long(2).Byte(1).Byte(2).Byte(3).Byte(250).Byte(251).Byte(252);
        // The contrast limits as words, in this order: cell low, cell high, laser low, laser high.
        b.Word(12).Word(200).Word(1).Word(2);
        b.Append(ParamsBytes(params));
        return b;
    }

    CDataPointDoc dp;
};

// A default data point: empty strings, number 0, the fixture clock's time, shrink 1, no pictures
// and no path, a 0 × 0 preview and zero contrasts.
RecordBytes PlainRecordBytes(const CAcquisitionParams& params)
{
    RecordBytes b;
    b.String("").Word(0).Word(0).Long(1700000000).Long(0).String("").String("");
    // Each absent part (cell, laser, cone, path) is a lone 'N' with nothing after it.
    b.Byte('N').Long(1).Byte('N').Byte('N').Byte('N').Byte('N');
    b.Long(0).Long(0);
    b.Word(0).Word(0).Word(0).Word(0);
    b.Append(ParamsBytes(params));
    return b;
}

// Members are built in declaration order, so the virtual clock is installed before the host that
// collects the document's messages. Both last for the whole test.
class DataPointRecordTest : public ::testing::Test {
protected:
    VirtualClock m_Clock{1700000000};
    ScopedClock m_UseClock{m_Clock};
    CScriptedHost m_Host;
};

TEST_F(DataPointRecordTest, PathAndPreviewRecordMatchesTheLayout)
{
    AnnotatedDataPoint a;
    EXPECT_EQ(Store(a.dp), AnnotatedDataPoint::Bytes(a.dp.m_Params).Get());
}

TEST_F(DataPointRecordTest, PlainDataPointWritesNoLaserBitsNoPathAndTwoZeroPreviewSizes)
{
    CDataPointDoc dp;
    EXPECT_EQ(Store(dp), PlainRecordBytes(dp.m_Params).Get());
}

// A cell picture smaller than the shrink in one direction: the preview keeps the sizes the division
// gives, one of them 0, and the shrink asked for; it was written as 0 × 0 with the shrink changed.
TEST_F(DataPointRecordTest, PreviewOfACellSmallerThanTheShrinkLostItsSizes)
{
    CDataPointDoc dp;
    dp.m_pCell = std::make_unique<CImage>(6, 4, true, 16);
    // Integer division of the 6 × 4 picture by 5 gives 1 × 0.
    dp.CreatePreview(5);
    ASSERT_NE(dp.m_pPreview, nullptr);
    EXPECT_EQ(dp.m_pPreview->Width(), 1u);
    EXPECT_EQ(dp.m_pPreview->Height(), 0u);

    RecordBytes b;
    b.String("").Word(0).Word(0).Long(1700000000).Long(0).String("").String("");
    b.Byte('N').Long(5).Byte('N').Byte('N').Byte('N').Byte('N');
    b.Long(1).Long(0);  // no pixel follows
    b.Word(0).Word(0).Word(0).Word(0);
    b.Append(ParamsBytes(dp.m_Params));
    EXPECT_EQ(Store(dp), b.Get());

    // Reading such a record creates no preview.
    CDataPointDoc read;
    // Reading a zero height consumes no pixel bytes. It creates no preview, yet keeps shrink 5.
    CArchive ar(b.Get());
    read.Serialize(ar);
    EXPECT_EQ(read.m_pPreview, nullptr);
    EXPECT_EQ(read.m_PreviewShrink, 5u);
}

TEST_F(DataPointRecordTest, ReadingTheHandWrittenRecordGivesTheFieldsAndLeavesPicturesToTheCache)
{
    AnnotatedDataPoint a;
    CDataPointDoc dp(a.dp.m_Params);  // holds a cell and a laser picture
    // Set so that the check below shows that reading clears it.
    dp.m_Active = true;
    CArchive ar(AnnotatedDataPoint::Bytes(a.dp.m_Params).Get());
    dp.Serialize(ar);
    // No bytes are left, so every field is read with exactly the width it was written with.
    EXPECT_EQ(ar.BytesLeft(), 0u);

    EXPECT_EQ(dp.m_Directory, "/runs/R01/");
    EXPECT_EQ(dp.m_Number, 7);
    EXPECT_EQ(dp.m_Time, CTime(1700000000));
    EXPECT_EQ(dp.m_Elapsed, CTimeSpan(65));
    EXPECT_EQ(dp.m_Comment, "axon turns");
    EXPECT_EQ(dp.m_Messages, "Out of disk space");
    EXPECT_TRUE(dp.m_ImagesSaved);
    EXPECT_EQ(dp.m_PreviewShrink, 10u);
    EXPECT_TRUE(dp.m_CellStored);
    EXPECT_EQ(dp.m_CellBits, 8);
    EXPECT_FALSE(dp.m_LaserStored);
    EXPECT_TRUE(dp.m_ConeStored);
    EXPECT_EQ(dp.m_ConeBits, 1);
    ASSERT_NE(dp.m_pLaserPath, nullptr);
    EXPECT_EQ(dp.m_pLaserPath->GetCount(), 3u);
    ASSERT_NE(dp.m_pLaserPath->FindByNumber(2), nullptr);
    EXPECT_NE(dp.m_pLaserPath->FindByNumber(2)->m_pCurve, nullptr);
    ASSERT_NE(dp.m_pPreview, nullptr);
    EXPECT_EQ(dp.m_pPreview->Width(), 3u);
    EXPECT_EQ(dp.m_pPreview->Height(), 2u);
    EXPECT_EQ(dp.m_pPreview->Buffer8()[3], 250);
    EXPECT_EQ(dp.m_CellContrastHigh, 200);
    EXPECT_EQ(dp.m_Params.m_CellBinning, 2);
    EXPECT_EQ(dp.m_Params.m_StoreCycle, 3u);
    // The cell and laser pictures made by the params constructor are gone after reading, and no
    // cone picture is created.
    EXPECT_FALSE(dp.m_Active);
    EXPECT_EQ(dp.m_pCell, nullptr);
    EXPECT_EQ(dp.m_pLaser, nullptr);
    EXPECT_EQ(dp.m_pCone, nullptr);
}

TEST_F(DataPointRecordTest, LoadingRulesForPreviewSizesAndUnusableBinnings)
{
    struct Case {
        DWORD width, height;
        LONG cellBinning;
        bool preview;
        bool defaults;
    };
    // Each case writes width × height pixel bytes of 9 and a params block with the given binning
    // and width 777. A width of 777 after reading means the stored params were kept; the default
    // width means they were replaced.
    const Case cases[] = {
        {0, 5, 2, false, false},  // a zero size creates no preview and reads no bytes
        {5, 0, 2, false, false},
        {1, 1, 4, true, false},
        {1, 1, 5, true, true},    // binning above 4: default parameters
        {1, 1, 0, true, true},    // binning below 1 as well
        {1, 1, -3, true, true},
    };
    for (const Case& c : cases) {
        CAcquisitionParams params;
        params.m_CellBinning = c.cellBinning;
        params.m_Width = 777;
        RecordBytes b;
        b.String("").Word(1).Word(0).Long(0).Long(0).String("").String("");
        b.Byte('N').Long(1).Byte('N').Byte('N').Byte('N').Byte('N');
        b.Long(c.width).Long(c.height);
        // The product here is 0 or 1, so zero-size cases write no pixel bytes.
        for (DWORD i = 0; i < c.width * c.height; ++i) b.Byte(9);
        b.Word(0).Word(0).Word(0).Word(0).Append(ParamsBytes(params));

        CDataPointDoc dp;
        // An earlier 2 × 2 preview, so that the zero-size cases show reading removes it rather
        // than keeping it.
        dp.m_pPreview = std::make_unique<CImage>(2, 2, true, 8);
        CArchive ar(b.Get());
        dp.Serialize(ar);
        // The params block is consumed in full even when its binning sends the document back to
        // defaults.
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_EQ(dp.m_pPreview != nullptr, c.preview) << c.width << "x" << c.height;
        EXPECT_EQ(dp.m_Params.m_Width, c.defaults ? CAcquisitionParams().m_Width : 777) << c.cellBinning;
    }
}

TEST_F(DataPointRecordTest, SaveWritesDataFileNamedByNumberAndLoadReadsItBack)
{
    TempDir dir;
    AnnotatedDataPoint a;
    // Save also stores the directory it was given in m_Directory and clears the modified flag.
    ASSERT_TRUE(a.dp.Save(dir.Directory()));
    EXPECT_EQ(a.dp.m_Directory, dir.Directory());
    EXPECT_FALSE(a.dp.IsModified());
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "Data0007.ndp", bytes));
    AnnotatedDataPoint expected;
    // The expected record carries the new directory, because Save changed the document before
    // writing it.
    expected.dp.m_Directory = dir.Directory();
    EXPECT_EQ(bytes, Store(expected.dp));

    CDataPointDoc loaded;
    ASSERT_TRUE(loaded.Load(dir.Directory(), 7));
    EXPECT_EQ(loaded.m_Comment, "axon turns");
    EXPECT_EQ(loaded.m_pLaserPath->GetCount(), 3u);

    // A missing file fails silently and changes only the directory and the number.
    CDataPointDoc missing;
    EXPECT_FALSE(missing.Load(dir.Directory(), 8));
    EXPECT_EQ(missing.m_Number, 8);
    // Unlike a truncated file, a missing file puts no message on the host.
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(DataPointRecordTest, TheFrameworkSavesAndOpensTheSameRecord)
{
    TempDir dir;
    AnnotatedDataPoint a;
    ASSERT_TRUE(a.dp.Save(dir.Directory()));
    // OnSaveDocument writes the same bytes as Save to a path of any name. OnOpenDocument takes the
    // number 7 from the record, not from the file name copy.ndp.
    ASSERT_TRUE(a.dp.OnSaveDocument(dir / "copy.ndp"));
    std::vector<BYTE> saved, copied;
    ASSERT_TRUE(ReadWholeFile(dir / "Data0007.ndp", saved));
    ASSERT_TRUE(ReadWholeFile(dir / "copy.ndp", copied));
    EXPECT_EQ(saved, copied);

    CDataPointDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(dir / "copy.ndp"));
    EXPECT_EQ(opened.m_Number, 7);
}

TEST_F(DataPointRecordTest, RecordThatCannotBeCreatedIsReportedAndTheDataPointStaysModified)
{
    TempDir dir;
    AnnotatedDataPoint a;
    // The flag is cleared first, so IsModified being true afterwards comes from the failed Save
    // itself.
    a.dp.SetModifiedFlag(false);
    // The trailing slash matters: the file name is appended straight to this string, as the
    // expected message shows.
    const std::string missing = dir / "gone/";
    EXPECT_FALSE(a.dp.Save(missing));
    EXPECT_TRUE(a.dp.IsModified());
    EXPECT_EQ(a.dp.m_Comment, "axon turns");
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    // The message starts with the method, the full file path and a colon. The host's diagnostic
    // text separately holds the "Unable to open file" line.
    EXPECT_EQ(m_Host.Messages()[0].text.rfind("CDataPointDoc::Save: " + missing + "Data0007.ndp: ", 0), 0u);
    EXPECT_NE(m_Host.DiagnosticText().find("Unable to open file\n"), CString::npos);
}

TEST_F(DataPointRecordTest, EveryTruncationIsRefusedWithTheFileNamedAndNothingHalfRead)
{
    TempDir dir;
    AnnotatedDataPoint a;
    const std::vector<BYTE> whole = AnnotatedDataPoint::Bytes(a.dp.m_Params).Get();
    // Tries every prefix from 0 bytes up to one byte short of the whole record, so every field is
    // cut at every possible point.
    for (size_t length = 0; length < whole.size(); ++length) {
        WriteBytes(dir / "Data0007.ndp", std::vector<BYTE>(whole.begin(), whole.begin() + length));
        m_Host.Clear();
        CDataPointDoc dp;
        ASSERT_FALSE(dp.Load(dir.Directory(), 7)) << length;
        ASSERT_EQ(m_Host.Messages().size(), 1u) << length;
        EXPECT_EQ(m_Host.Messages()[0].text.rfind("CDataPointDoc::Load: " + dir / "Data0007.ndp: ", 0), 0u);
        // A refused load keeps no path, preview or comment from the partial read. Of the inputs,
        // only the number passed to Load remains.
        EXPECT_EQ(dp.m_pLaserPath, nullptr);
        EXPECT_EQ(dp.m_pPreview, nullptr);
        EXPECT_TRUE(dp.m_Comment.empty());
        EXPECT_EQ(dp.m_Number, 7);
    }
}

TEST_F(DataPointRecordTest, CraftedSizesAndClassesAreRefusedBeforeAnythingIsAllocated)
{
    TempDir dir;
    // Writes the header up to the cone flag, so each tail starts at the path flag: 'N' followed by
    // the preview sizes, or 'Y' followed by a path.
    auto withTail = [](const RecordBytes& tail) {
        RecordBytes b;
        b.String("").Word(1).Word(0).Long(0).Long(0).String("").String("");
        b.Byte('N').Long(1).Byte('N').Byte('N').Byte('N');
        return b.Append(tail);
    };
    // The path cases follow ThreeFocusPathBytes: count, 0xFFFF, schema, name length, name. One
    // keeps a count of 0xFFFF, and the others name CHint or use schema 2 instead of CBeamStop with
    // schema 1. For the second case, 60000 × 60000 = 3,600,000,000 pixels would be needed, but
    // only one byte follows.
    const RecordBytes crafted[] = {
        withTail(RecordBytes().Byte('N').Long(0xFFFFFFFF).Long(0xFFFFFFFF)),       // preview of 2^64 pixels
        withTail(RecordBytes().Byte('N').Long(60000).Long(60000).Byte(1)),          // more pixels than bytes
        withTail(RecordBytes().Byte('Y').Word(0xFFFF).Word(0xFFFF)),                // path count beyond the file
        withTail(RecordBytes().Byte('Y').Word(1).Word(0xFFFF).Word(1).Word(5).Text("CHint")),      // wrong class
        withTail(RecordBytes().Byte('Y').Word(1).Word(0xFFFF).Word(2).Word(9).Text("CBeamStop")),  // schema 2
    };
    for (const RecordBytes& bytes : crafted) {
        WriteBytes(dir / "Data0001.ndp", bytes.Get());
        m_Host.Clear();
        CDataPointDoc dp;
        // Every crafted file fails with exactly one message naming the file.
        EXPECT_FALSE(dp.Load(dir.Directory(), 1));
        ASSERT_EQ(m_Host.Messages().size(), 1u);
        EXPECT_EQ(m_Host.Messages()[0].text.rfind("CDataPointDoc::Load: " + dir / "Data0001.ndp: ", 0), 0u);
    }
}

}  // namespace

// The run record against bytes written by hand, reading a run as the program opens it (also from
// another folder), and run files that must be refused.

#include "datapoint/DataPointDocBytes.h"
#include "RunFixture.h"

#include "framework/Archive.h"
#include "framework/DocTemplate.h"
#include "framework/View.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <fstream>

namespace {

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Data point 1 of the run: a comment and a laser path of three foci.
RecordBytes DataPointOneBytes(const CString& directory)
{
    RecordBytes b;
    b.String(directory).Word(1).Word(0).Long(1700000000).Long(0).String("first").String("");
    b.Byte('N').Long(10).Byte('Y').Word(16).Byte('N').Byte('N');
    b.Byte('Y').Append(ThreeFocusPathBytes());
    b.Long(0).Long(0).Word(0).Word(0).Word(0).Word(0);
    return b.Append(ParamsBytes(CAcquisitionParams()));
}

// A run of two data points; the second cannot be had ("N").
RecordBytes RunBytes(const CString& directory)
{
    RecordBytes b;
    b.Byte('Y').Long(1700000000).Long(-1).String(directory).Word(1).Word(2);
    b.Word(2).Byte('Y').Append(DataPointOneBytes(directory)).Byte('N');
    return b;
}

class RunRecordTest : public RunFixture {
protected:
    // An inactive run in directory holding data point 1 in memory.
    std::unique_ptr<CRunDoc> MakeRun(const CString& directory)
    {
        auto run = std::make_unique<CRunDoc>();
        run->m_RunStart = CTime(1700000000);
        run->m_RunDirectory = directory;
        run->m_StoreCounter = 1;
        run->m_DataPointCount = 2;
        CDataPointDoc* dp = run->m_DataPoints.Store(1, std::make_unique<CDataPointDoc>());
        dp->m_Directory = directory;
        dp->m_Number = 1;
        dp->m_Time = CTime(1700000000);
        dp->m_Comment = "first";
        dp->m_PreviewShrink = 10;
        dp->m_CellStored = true;
        dp->m_pLaserPath = MakeThreeFocusPath();
        return run;
    }

    // Opens path as File Open does.
    CRunDoc* Open(const CString& path)
    {
        return static_cast<CRunDoc*>(m_App.GetRunFormTemplate()->OpenDocumentFile(path.c_str()));
    }
};

TEST_F(RunRecordTest, RunWithAMissingDataPointMatchesTheLayout)
{
    ASSERT_NE(m_App.GetActiveRunDoc(), nullptr);  // the made run below stays inactive
    const CString directory = m_Dir.Directory();
    std::unique_ptr<CRunDoc> run = MakeRun(directory);
    CArchive ar;
    run->Serialize(ar);
    EXPECT_EQ(ar.GetBuffer(), RunBytes(directory).Get());
    EXPECT_TRUE(m_Host.Messages().empty());  // a missing data point file is no error
}

TEST_F(RunRecordTest, OpeningARunFileMakesAnInactiveRunThatShowsItsComments)
{
    CRunDoc* active = m_App.GetActiveRunDoc();
    const CString directory = m_Dir.Directory() + "copy/";
    std::filesystem::create_directory(directory);
    WriteBytes(directory + "R1.run", RunBytes("c:\\Morvax\\Data\\231114\\R01\\").Get());

    CRunDoc* run = Open(directory + "R1.run");
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->IsActive());
    EXPECT_TRUE(active->IsActive());
    EXPECT_EQ(run->m_RunDirectory, directory);  // the folder the file is in now
    EXPECT_EQ(run->GetDataPointCount(), 2);
    EXPECT_EQ(run->m_StoreCounter, 1);
    EXPECT_EQ(run->m_RunStart, CTime(1700000000));
    EXPECT_EQ(run->GetTitle(), directory + "R1.run");
    CDataPointDoc* dp = run->m_DataPoints.Lookup(1);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->m_pRunDoc, run);
    EXPECT_EQ(dp->m_pLaserPath->GetCount(), 3u);
    EXPECT_EQ(run->m_DataPoints.Lookup(2), nullptr);

    // A data point with a comment opens the text window with the comments and messages.
    EXPECT_TRUE(run->m_CommentsVisible);
    EXPECT_TRUE(run->m_MessagesVisible);
    CEditView* text = run->GetTextView();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsReadOnly());
    EXPECT_EQ(text->GetWindowText(), "Picture 1/2   0:00:00\r\nfirst\r\n\r\n");
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(RunRecordTest, MovedRunReadsItsDataPointsAndPicturesFromItsNewFolder)
{
    const CString directory = m_Dir.Directory() + "moved/";
    std::filesystem::create_directory(directory);
    WriteBytes(directory + "R1.run", RunBytes("/elsewhere/R01/").Get());
    // Data point 2 was missing when the run was saved; its file is here now.
    CDataPointDoc second;
    second.m_Number = 2;
    second.m_Comment = "second";
    ASSERT_TRUE(second.Save(directory));
    CImage cell(CAcquisitionParams().CellImageSize().cx, CAcquisitionParams().CellImageSize().cy, true, 16);
    cell.Set16(3, 4, 0xABCD);
    ASSERT_TRUE(cell.WriteTGA(directory + "Cell0001.TGA"));

    CRunDoc* run = Open(directory + "R1.run");
    ASSERT_NE(run, nullptr);
    const CImage* read = run->m_DataPoints.Lookup(1)->GetCellImage();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Get16(3, 4), 0xABCD);
    CDataPointDoc* dp2 = nullptr;
    ASSERT_TRUE(run->GetDataPoint(2, dp2));
    EXPECT_EQ(dp2->m_Comment, "second");
    EXPECT_EQ(dp2->m_pRunDoc, run);
    EXPECT_FALSE(run->GetDataPoint(3, dp2));
}

TEST_F(RunRecordTest, SavedRunReadsBackWithItsDataPoints)
{
    CRunDoc* run = m_App.GetActiveRunDoc();
    for (int i = 0; i < 3; ++i) run->AddDataPoint(NewDataPoint());
    run->m_DataPoints.Lookup(2)->m_Comment = "two";
    ASSERT_TRUE(run->Save());
    const CString runFile = run->GetRunDirectory(false) + "R1.run";

    CRunDoc* reopened = Open(runFile);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, run);
    EXPECT_EQ(reopened->GetDataPointCount(), 3);
    EXPECT_EQ(reopened->m_DataPoints.GetCount(), 3u);
    EXPECT_EQ(reopened->m_DataPoints.Lookup(2)->m_Comment, "two");
    EXPECT_EQ(reopened->m_DataPoints.Lookup(3)->m_Elapsed, CTimeSpan(0));
    EXPECT_FALSE(reopened->m_DataPoints.Lookup(3)->m_Active);
    EXPECT_NE(reopened->m_DataPoints.Lookup(3)->GetCellImage(), nullptr);
}

TEST_F(RunRecordTest, SavingASparseRunTakesTheMissingDataPointsThatItsFolderHolds)
{
    // A run claiming 65535 data points holds data point 1; its folder has the files of 3 and 12345.
    const CString directory = m_Dir.Directory();
    std::unique_ptr<CRunDoc> run = MakeRun(directory);
    run->m_DataPointCount = 0xFFFF;
    for (const WORD number : {3, 12345}) {
        CDataPointDoc dp;
        dp.m_Number = number;
        dp.m_Comment = std::to_string(number);
        ASSERT_TRUE(dp.Save(directory));
    }
    CArchive out;
    run->Serialize(out);

    CArchive in(out.GetBuffer());
    CRunDoc reread;
    reread.Serialize(in);
    EXPECT_EQ(reread.GetDataPointCount(), 0xFFFF);
    EXPECT_EQ(reread.m_DataPoints.GetCount(), 3u);
    EXPECT_EQ(reread.m_DataPoints.Lookup(1)->m_Comment, "first");
    EXPECT_EQ(reread.m_DataPoints.Lookup(3)->m_Comment, "3");
    EXPECT_EQ(reread.m_DataPoints.Lookup(12345)->m_Comment, "12345");
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(RunRecordTest, TruncatedAndCraftedRunFilesAreRefusedWithTheFileNamed)
{
    const CString path = m_Dir.Directory() + "R1.run";
    const std::vector<BYTE> whole = RunBytes("/r/").Get();
    std::vector<std::vector<BYTE>> files;
    for (size_t length = 0; length < whole.size(); ++length)
        files.emplace_back(whole.begin(), whole.begin() + length);
    // More data points stored than the run counts; a huge table claimed by a short file.
    files.push_back(RecordBytes().Byte('Y').Long(0).Long(-1).String("").Word(0).Word(1).Word(2).Byte('N').Byte('N').Get());
    files.push_back(RecordBytes().Byte('Y').Long(0).Long(-1).String("").Word(0).Word(0xFFFF).Word(0xFFFF).Byte('Y').Get());
    for (const std::vector<BYTE>& bytes : files) {
        WriteBytes(path, bytes);
        m_Host.Clear();
        EXPECT_EQ(Open(path), nullptr) << bytes.size();
        ASSERT_EQ(m_Host.Messages().size(), 1u) << bytes.size();
        EXPECT_EQ(m_Host.Messages()[0].text.rfind("CRunDoc::OnOpenDocument: " + path + ": ", 0), 0u);
    }
    EXPECT_TRUE(m_App.GetRunFormTemplate()->GetDocuments().empty());
}

}  // namespace

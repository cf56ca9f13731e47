// "Send..." of a run: enabled once the run has a file, and the mail carries the run file and
// the files of its folder.

#include "RunFixture.h"

#include "framework/StdIds.h"

#include <algorithm>

namespace {

class RunSendMailTest : public RunFixture {};

TEST_F(RunSendMailTest, AttachesTheRunFileFirstAndThenEveryFileOfItsFolder)
{
    m_App.m_StoreDataPoints = true;
    CRunDoc* run = m_App.GetActiveRunDoc();
    ASSERT_NE(run, nullptr);
    run->AddDataPoint(NewDataPoint());
    EXPECT_FALSE(run->QueryCommand(ID_FILE_SEND_MAIL).m_bEnabled);

    ASSERT_TRUE(run->DoSave(run->GetSaveAsPath()));
    EXPECT_TRUE(run->QueryCommand(ID_FILE_SEND_MAIL).m_bEnabled);
    const std::vector<CString> files = run->GetMailAttachments();
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files.front(), run->GetPathName());
    const CString directory = run->GetRunDirectory(false);
    for (const char* name : {"Data0001.ndp", "Cell0001.TGA"})
        EXPECT_NE(std::find(files.begin(), files.end(), directory + name), files.end()) << name;
    EXPECT_EQ(std::count(files.begin(), files.end(), run->GetPathName()), 1);
}

}  // namespace

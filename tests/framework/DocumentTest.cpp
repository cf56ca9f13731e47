/*
 * Checks the document framework end to end: opening a file through a multi-document template,
 * reporting failed opens and saves through the scripted host, writing whole records, routing view
 * updates, moving views between documents and keeping the recent-file list. The fixture gives each
 * test its own temporary folder, an MDI main frame set as the application's main window, and a
 * template that joins the values document, an MDI child frame and the values view. Documents come
 * from the template's OpenDocumentFile, so each test can then inspect the frame's child windows
 * and the host's messages.
 */
#include "framework/Archive.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/ScriptedHost.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

namespace {

// A document of a count followed by that many 32-bit values.
class CValuesDoc : public CDocument {
    DECLARE_DYNCREATE(CValuesDoc)
public:
    // Storing writes the count as a DWORD and then each LONG. Loading reads the count and asks the
    // archive, through Require, to confirm that count × 4 bytes remain before the vector is
    // resized. The huge-file case below expects Require's message, which names 2147483647 at byte
    // 4 against the 4 bytes left.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << static_cast<DWORD>(m_Values.size());
            for (LONG v : m_Values) ar << v;
            return;
        }
        DWORD count = 0;
        ar >> count;
        ar.Require(count, sizeof(LONG), "value count");
        m_Values.resize(count);
        for (LONG& v : m_Values) ar >> v;
    }
    void DeleteContents() override { m_Values.clear(); }
    std::vector<LONG> m_Values;
};
IMPLEMENT_DYNCREATE(CValuesDoc, CDocument)

class CValuesView : public CView {
    DECLARE_DYNCREATE(CValuesView)
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* sender, LPARAM hint, CObject*) override { m_Hints.push_back({sender, hint}); }
    std::vector<std::pair<CView*, LPARAM>> m_Hints;
};
IMPLEMENT_DYNCREATE(CValuesView, CView)

struct Documents : ::testing::Test {
    void SetUp() override
    {
        // Naming the folder after the process id and the test name keeps concurrent runs and
        // separate tests out of each other's files; TearDown removes it with everything it holds.
        dir = std::filesystem::temp_directory_path() /
              ("morvax-doc-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // The tests read the child frames and the active child of this frame, so it is loaded as
        // the application's main window before the template is registered.
        app.m_pMainWnd = main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0));
        tmpl = new CMultiDocTemplate(0, RUNTIME_CLASS(CValuesDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CValuesView));
        app.AddDocTemplate(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    CString Path(const char* name) const { return (dir / name).string(); }
    static void WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
    {
        ASSERT_TRUE(WriteFileAtomically(path, bytes));
    }

    CScriptedHost host;
    CWinApp app{"Test"};
    CMDIFrameWnd* main = nullptr;
    CMultiDocTemplate* tmpl = nullptr;
    std::filesystem::path dir;
};

TEST_F(Documents, OpenReadsTheRecordAndNamesTheDocumentAfterTheFile)
{
    const CString path = Path("three.val");
    // The bytes are little-endian, as the save test shows: a count of 2, then the value 1, then
    // four 0xFF bytes that read back as -1.
    WriteBytes(path, {2, 0, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    auto* doc = DynamicDowncast<CValuesDoc>(tmpl->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_Values, (std::vector<LONG>{1, -1}));
    EXPECT_EQ(doc->GetTitle(), "three.val");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(main->MDIGetActive()->GetWindowText(), "three.val");
    EXPECT_TRUE(host.Messages().empty());
}

TEST_F(Documents, CorruptedOrMissingFileIsReportedAndLeavesNoDocumentOrWindow)
{
    const CString truncated = Path("truncated.val");
    // Two bytes are too few even for the four-byte count, so the read fails at byte 0.
    WriteBytes(truncated, {3, 0});
    const CString huge = Path("huge.val");
    // The count bytes give 2147483647 while only one value follows; Require rejects this at byte
    // 4, where 4 bytes are left.
    WriteBytes(huge, {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0, 0, 0});
    const struct {
        CString path;
        CString message;
    } cases[] = {
        {truncated, "CValuesDoc::OnOpenDocument: " + truncated + ": unexpected end of file at byte 0"},
        {huge, "CValuesDoc::OnOpenDocument: " + huge + ": value count 2147483647 at byte 4 exceeds the 4 bytes left"},
        {Path("missing.val"), "CValuesDoc::OnOpenDocument: " + Path("missing.val") + ": No such file or directory"},
    };
    // Messages are cleared before each case, and every failed open must leave no document in the
    // template, no child frame and no active child.
    for (const auto& c : cases) {
        host.Clear();
        EXPECT_EQ(tmpl->OpenDocumentFile(c.path.c_str()), nullptr);
        EXPECT_EQ(host.MessageTexts(), std::vector<CString>{c.message});
        EXPECT_EQ(tmpl->GetDocumentCount(), 0u);
        EXPECT_TRUE(main->GetChildFrames().empty());
        EXPECT_EQ(main->MDIGetActive(), nullptr);
    }
}

TEST_F(Documents, SaveWritesTheWholeRecordAndClearsTheModifiedFlag)
{
    auto* doc = DynamicDowncast<CValuesDoc>(tmpl->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Untitled1");
    // 258 is 0x102, so after the count 1 it is stored as 0x02, 0x01, 0, 0.
    doc->m_Values = {258};
    doc->SetModifiedFlag();
    const CString path = Path("saved.val");
    ASSERT_TRUE(doc->DoSave(path));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 0, 0, 0, 0x02, 0x01, 0, 0}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(app.GetRecentFileList(), std::vector<CString>{});  // no list loaded: none kept
}

TEST_F(Documents, FailedSaveKeepsTheOldFileTheDataAndTheModifiedFlag)
{
    const CString path = Path("keep.val");
    const std::vector<BYTE> old = {1, 0, 0, 0, 7, 0, 0, 0};
    WriteBytes(path, old);
    auto* doc = DynamicDowncast<CValuesDoc>(tmpl->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    // 100000 values make a record of 400004 bytes, far past the 4096-byte limit set below.
    doc->m_Values.assign(100000, 5);
    doc->SetModifiedFlag();

    // A file size limit makes the write fail part way (also for a privileged user).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = 4096;
    // Ignoring SIGXFSZ turns a write over the limit into a failed write call instead of a signal
    // that ends the process.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool saved_ok = doc->DoFileSave();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(host.DiagnosticText(), "Unable to open file\n");
    EXPECT_EQ(host.MessageTexts(), std::vector<CString>{"CValuesDoc::OnSaveDocument: " + path + ": File too large"});
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The old eight bytes are still on disk, and the document keeps its unsaved values and its
    // modified flag.
    EXPECT_EQ(bytes, old);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_Values.size(), 100000u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(Documents, UpdateAllViewsSkipsTheSenderAndViewsCanMoveBetweenDocuments)
{
    auto* first = DynamicDowncast<CValuesDoc>(tmpl->OpenDocumentFile(nullptr));
    // ID_WINDOW_NEW opens a second frame on the active document, which then has two views.
    ASSERT_TRUE(main->OnCmdMsg(ID_WINDOW_NEW));
    ASSERT_EQ(first->GetViewCount(), 2u);
    auto* a = static_cast<CValuesView*>(first->GetViews()[0]);
    auto* b = static_cast<CValuesView*>(first->GetViews()[1]);
    a->m_Hints.clear();
    b->m_Hints.clear();
    first->UpdateAllViews(a, 4);
    EXPECT_TRUE(a->m_Hints.empty());
    EXPECT_EQ(b->m_Hints, (std::vector<std::pair<CView*, LPARAM>>{{a, 4}}));

    // Moving a view: the old document keeps its other view, the new one gets this one.
    CValuesDoc second;
    second.m_bAutoDelete = false;
    first->RemoveView(b);
    second.AddView(b);
    EXPECT_EQ(b->GetDocument(), &second);
    EXPECT_EQ(first->GetViews(), std::vector<CView*>{a});
    second.RemoveView(b);
    first->AddView(b);

    // The last view leaving deletes an auto-delete document with its windows.
    first->OnCloseDocument();
    EXPECT_EQ(tmpl->GetDocumentCount(), 0u);
    EXPECT_TRUE(main->GetChildFrames().empty());
}

TEST_F(Documents, RecentFilesAreKeptNewestFirstInTheSettings)
{
    app.LoadStdProfileSettings(4);
    // Five names overfill a list of four, so a is dropped; the second c moves to the front instead
    // of appearing twice, giving c, e, d, b.
    for (const char* name : {"a", "b", "c", "d", "e", "c"}) app.AddToRecentFileList(Path(name));
    EXPECT_EQ(app.GetRecentFileList(), (std::vector<CString>{Path("c"), Path("e"), Path("d"), Path("b")}));
    EXPECT_EQ(host.m_Settings.GetString("Recent File List", "File1", ""), Path("c"));
    app.LoadStdProfileSettings(4);
    EXPECT_EQ(app.GetRecentFileList().size(), 4u);
    EXPECT_TRUE(main->QueryCommand(ID_FILE_MRU_FILE1 + 3).m_bEnabled);
    app.AddToRecentFileList(Path("a"));
    EXPECT_EQ(app.GetRecentFileList().front(), Path("a"));
}

}  // namespace

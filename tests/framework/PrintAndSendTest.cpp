// The framework's printing of views (command states, the page loop, the text view's pages) and the
// document's "Send..." through the host.

#include "framework/Archive.h"
#include "framework/Document.h"
#include "framework/RecordingDC.h"
#include "framework/ScriptedHost.h"
#include "framework/StdIds.h"
#include "framework/View.h"
#include "support/EmptyView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A job of the recording device context: 10-pixel lines (10 points at 72 pixels per inch), six
// pixels a character, on a page of 100 columns and 50 lines.
struct TextJob {
    // The job prints as it is constructed; its callback counts each request for a further page and
    // agrees to all of them.
    explicit TextJob(const CString& text, UINT from = 1, UINT to = CPrintInfo::kUnknownPageCount)
    {
        // The view is a member, not a heap object, so it must not delete itself.
        view.m_bAutoDelete = false;
        view.SetWindowText(text);
        info.m_rectDraw = CRect(0, 0, 600, 500);
        info.m_nFromPage = from;
        // kUnknownPageCount as the last page prints to the end of the text.
        info.m_nToPage = to;
        // PrintPages returns the number of pages printed and calls the callback before each page
        // after the first.
        printed = view.PrintPages(dc, info, [this] {
            ++newPages;
            return true;
        });
    }
    std::vector<DrawCall> Lines() const { return dc.CallsOf(DrawCall::Text); }

    CEditView view;
    CRecordingDC dc;
    CPrintInfo info;
    UINT printed = 0;
    int newPages = 0;
};

CString NumberedLines(int count, const char* end = "\n")
{
    CString text;
    for (int i = 1; i <= count; ++i) text += Format("line %d%s", i, end);
    return text;
}

TEST(Printing, PrintCommandsAreEnabledExactlyWhenTheActiveViewCanPrint)
{
    EmptyView drawn;
    drawn.m_bAutoDelete = false;
    CEditView text;
    text.m_bAutoDelete = false;
    // Each print command's state follows whether the view can print: the edit view can and
    // EmptyView cannot.
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_DIRECT}) {
        EXPECT_FALSE(drawn.QueryCommand(id).m_bEnabled) << id;
        EXPECT_TRUE(text.QueryCommand(id).m_bEnabled) << id;
    }
}

TEST(Printing, TextViewPrintsItsLinesInTheFixedPitchFontPageByPage)
{
    // 130 lines at 50 a page give pages of 50, 50 and 30; 250 characters wrap at the 100 columns
    // into lines of 100, 100 and 50; a range of 1 to 9 over 10 lines prints the one page there is.
    const struct {
        const char* name;
        CString text;
        UINT from, to;
        UINT pages;           // printed
        size_t lines;         // drawn
        CString firstLine;    // of the first page printed
        CString lastLine;
    } cases[] = {
        {"three pages", NumberedLines(130), 1, CPrintInfo::kUnknownPageCount, 3, 130, "line 1", "line 130"},
        {"exactly one page", NumberedLines(50), 1, CPrintInfo::kUnknownPageCount, 1, 50, "line 1", "line 50"},
        {"CR LF line ends", NumberedLines(3, "\r\n"), 1, CPrintInfo::kUnknownPageCount, 1, 3, "line 1", "line 3"},
        {"the second page only", NumberedLines(130), 2, 2, 1, 50, "line 51", "line 100"},
        {"a range beyond the text", NumberedLines(10), 1, 9, 1, 10, "line 1", "line 10"},
        {"a long line wrapped at the page width", CString(250, 'x'), 1, CPrintInfo::kUnknownPageCount, 1, 3,
         CString(100, 'x'), CString(50, 'x')},
        {"an empty text still gives a page", CString(), 1, CPrintInfo::kUnknownPageCount, 1, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextJob job(c.text, c.from, c.to);
        EXPECT_EQ(job.printed, c.pages);
        EXPECT_EQ(job.newPages, static_cast<int>(c.pages) - 1);
        const std::vector<DrawCall> lines = job.Lines();
        ASSERT_EQ(lines.size(), c.lines);
        if (lines.empty()) continue;
        EXPECT_EQ(lines.front().text, c.firstLine);
        EXPECT_EQ(lines.back().text, c.lastLine);
        // The first line starts at the top left of the draw rectangle, in a fixed-pitch font 10
        // pixels high.
        EXPECT_EQ(lines.front().points[0], CPoint(0, 0));
        EXPECT_TRUE(lines.front().font.fixedPitch);
        EXPECT_EQ(lines.front().font.height, 10);
    }
}

TEST(Printing, EveryPageStartsAtTheTopOfThePrintableArea)
{
    TextJob job(NumberedLines(60));
    const std::vector<DrawCall> lines = job.Lines();
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines[49].points[0], CPoint(0, 490));
    EXPECT_EQ(lines[50].text, "line 51");
    EXPECT_EQ(lines[50].points[0], CPoint(0, 0));
}

TEST(Printing, ThePrinterRefusingANewPageEndsTheJob)
{
    CEditView view;
    view.m_bAutoDelete = false;
    view.SetWindowText(NumberedLines(130));
    CRecordingDC dc;
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 600, 500);
    // Refusing the second page ends the job after one page, which holds 50 of the 130 lines.
    EXPECT_EQ(view.PrintPages(dc, info, [] { return false; }), 1u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Text).size(), 50u);
}

// A host whose mail program is given by the test.
struct MailHost : CScriptedHost {
    // Records each list of attachments; an empty refusal means success, and any other text is
    // returned as the failure.
    bool SendMail(const std::vector<CString>& files, CString& failure) override
    {
        sent.push_back(files);
        failure = refusal;
        return refusal.empty();
    }
    std::vector<std::vector<CString>> sent;
    CString refusal;
};

// A document whose file holds its text.
struct TextDoc : CDocument {
    void Serialize(CArchive& ar) override
    {
        // Storing writes only the text's bytes, with no length or end mark, so the file holds
        // exactly the text; loading reads nothing.
        if (ar.IsStoring()) ar.Write(text.data(), text.size());
    }
    CString text;
};

// A document with its file in a folder of its own, and the mail host.
struct SendMail : ::testing::Test {
    // The document is given a path in the test's own folder, so the send command has a file to
    // attach.
    SendMail()
    {
        doc.m_bAutoDelete = false;
        doc.SetPathName(dir / "notes.txt", false);
    }
    MailHost host;
    TempDir dir;
    TextDoc doc;
};

TEST_F(SendMail, IsEnabledForADocumentWithAFileAndAttachesIt)
{
    TextDoc untitled;
    untitled.m_bAutoDelete = false;
    // Without a path the command is disabled; with one, running it hands the host exactly that
    // file and reports no message.
    EXPECT_FALSE(untitled.QueryCommand(ID_FILE_SEND_MAIL).m_bEnabled);
    EXPECT_TRUE(doc.QueryCommand(ID_FILE_SEND_MAIL).m_bEnabled);
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILE_SEND_MAIL));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], std::vector<CString>{dir / "notes.txt"});
    EXPECT_TRUE(host.MessageTexts().empty());
}

TEST_F(SendMail, AModifiedDocumentIsSavedBeforeItIsSent)
{
    doc.text = "changed";
    doc.SetModifiedFlag();
    // Sending a modified document first saves it, so the file holds the new text and the flag is
    // cleared.
    doc.OnCmdMsg(ID_FILE_SEND_MAIL);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    std::ifstream file(dir / "notes.txt");
    std::string saved;
    std::getline(file, saved);
    EXPECT_EQ(saved, "changed");
}

TEST_F(SendMail, ADocumentThatCannotBeSavedIsNotSent)
{
    // The missing folder does not exist, so the save fails; nothing is sent and the document stays
    // modified.
    doc.SetPathName(dir / "missing/notes.txt", false);
    doc.SetModifiedFlag();
    doc.OnCmdMsg(ID_FILE_SEND_MAIL);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SendMail, AMissingMailProgramIsReportedWithTheHostsReason)
{
    // The host's reason becomes the reported message unchanged.
    host.refusal = "No mail program is configured on this desktop.";
    doc.OnCmdMsg(ID_FILE_SEND_MAIL);
    EXPECT_EQ(host.MessageTexts(), std::vector<CString>{"No mail program is configured on this desktop."});
}

}  // namespace

/*
 * Checks that the main frame builds its toolbar, status bar and docking as the resources describe,
 * that failing to create either bar makes LoadFrame fail with a diagnostic and no user message,
 * and that the menu, accelerator and string resources agree with one another. Each test first
 * constructs a scripted host and an application, because the frame reports through the host, and
 * the expected window title equals the application's name.
 */
#include "framework/ScriptedHost.h"
#include "framework/WinApp.h"
#include "ui/MainFrm.h"
#include "ui/Resources.h"

#include <gtest/gtest.h>

namespace {

struct MainFrame : ::testing::Test {
    CScriptedHost host;
    CWinApp app{"Morvax"};
};

TEST_F(MainFrame, CreatesTheToolBarInOrderAndTheStatusPanesWithTheirFirstTexts)
{
    auto* frame = new CMainFrame;
    // Asserted rather than expected, because every later check reads the frame's bars, which do
    // not exist if loading fails.
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app.m_pMainWnd = frame;
    EXPECT_EQ(frame->GetStyle(), 0x01CF8000u);
    EXPECT_EQ(frame->GetWindowText(), "Morvax");

    // Button command IDs in toolbar order, where each 0 is a separator, so the grouping and the
    // order of the buttons are checked together.
    const std::vector<UINT> expected = {32782, 57601, 57603, 0,     57635, 57634, 57637, 0,     57607, 0,     57664,
                                        57669, 0,     32784, 32785, 32830, 0,     32773, 32816, 0,     32779, 32780,
                                        32836, 0,     32806, 32812, 32843, 32844, 0,     32805, 32803, 32804};
    EXPECT_EQ(frame->GetToolBar().GetButtons(), expected);
    EXPECT_EQ(frame->GetToolBar().GetDockingStyle(), CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->GetToolBar().GetDockedSide(), CBRS_ALIGN_TOP);
    EXPECT_EQ(frame->GetDockingStyle(), CBRS_ALIGN_ANY);

    const CStatusBar& bar = frame->GetStatusBar();
    // The pane at index 0 carries the separator ID and three indicator panes follow; their first
    // texts are compared including the trailing spaces, so any change to the padding fails here.
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(0), ID_SEPARATOR);
    EXPECT_EQ(bar.GetItemID(1), 32788u);
    EXPECT_EQ(bar.GetItemID(2), 32787u);
    EXPECT_EQ(bar.GetItemID(3), 32783u);
    EXPECT_EQ(bar.GetPaneText(1), CString(40, ' '));
    EXPECT_EQ(bar.GetPaneText(2), "X: 0.0 Y: 0.0   W: 0.0 H: 0.0    D: 0.0   A: 0.0" + CString(22, ' '));
    EXPECT_EQ(bar.GetPaneText(3), "X: 0.0 Y: 0.0" + CString(16, ' '));
    EXPECT_TRUE(host.Diagnostics().empty());

    // The bars can be hidden from the View menu.
    EXPECT_EQ(frame->QueryCommand(ID_VIEW_STATUS_BAR).m_nCheck, 1);
    // Sending the command flips the check mark from 1 to 0, which is how hiding the status bar
    // shows in the View menu.
    frame->OnCmdMsg(ID_VIEW_STATUS_BAR);
    EXPECT_EQ(frame->QueryCommand(ID_VIEW_STATUS_BAR).m_nCheck, 0);
}

TEST_F(MainFrame, BarsThatCannotBeCreatedStopTheMainWindowWithADiagnostic)
{
    struct Case {
        const CRuntimeClass* failing;
        const char* diagnostic;
    };
    const Case cases[] = {{RUNTIME_CLASS(CToolBar), "Failed to create toolbar\n"},
                          {RUNTIME_CLASS(CStatusBar), "Failed to create status bar\n"}};
    for (const Case& c : cases) {
        // A fresh host for each case; the expectations below read the diagnostic and the messages
        // from this inner host, so the frame's output goes to it while it lives.
        CScriptedHost failing;
        failing.FailCreation(c.failing);
        auto* frame = new CMainFrame;
        EXPECT_FALSE(frame->LoadFrame(IDR_MAINFRAME));
        EXPECT_FALSE(frame->IsWindow());
        EXPECT_EQ(failing.DiagnosticText(), c.diagnostic);
        EXPECT_TRUE(failing.Messages().empty());
        // The frame was never given to the application here, so the test deletes it after each
        // case.
        delete frame;
    }
}

TEST(Resources, MenusCarryTheCommandsAndTheirShortcuts)
{
    const AcceleratorTable* keys = AfxFindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(keys, nullptr);
    // Returns an empty string for a command that has no accelerator, so a missing shortcut shows
    // up as a failed comparison.
    auto keyOf = [&](UINT id) {
        for (const Accelerator& a : keys->entries)
            if (a.command == id) return a.key;
        return CString();
    };
    EXPECT_EQ(keyOf(ID_PLAY), "F3");
    EXPECT_EQ(keyOf(ID_ONE_PICTURE), "F4");

    // Every command of the application's table is in the menu bar.
    std::vector<UINT> found;
    // std::function lets the lambda call itself for popup submenus; only the IDs of leaf items are
    // collected.
    std::function<void(const std::vector<MenuItem>&)> collect = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.IsPopup()) collect(item.items);
            else found.push_back(item.id);
        }
    };
    const MenuResource* menu = AfxFindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    collect(menu->items);
    // Each listed ID must appear somewhere in the menu tree; neither the order nor any extra items
    // are checked.
    for (UINT id : {57664u, 32773u, 32780u, 32836u, 32857u, 32816u, 32819u, 32822u, 32837u, 32840u, 32841u, 32842u,
                    32784u, 32785u, 57600u, 57601u, 57606u, 32830u, 32805u, 32803u, 32804u})
        EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id;

    // Tool tips are the part after the line feed of each button's string.
    for (UINT id : AfxFindToolBar(IDR_MAINFRAME)->buttons) {
        if (id == ID_SEPARATOR) continue;
        const CString text = AfxLoadString(id);
        // Every non-separator toolbar button needs a string with a line feed, since its tool tip
        // is taken from after it.
        EXPECT_NE(text.find('\n'), CString::npos) << id;
    }
    // For ID_PLAY, the text after the first line feed is exactly Play.
    EXPECT_EQ(AfxLoadString(ID_PLAY).substr(AfxLoadString(ID_PLAY).find('\n') + 1), "Play");
    EXPECT_EQ(AfxLoadString(IDS_MUTEX_NAME), "MorvaxMutex");
}

}  // namespace

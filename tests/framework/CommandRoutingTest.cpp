/*
 * Builds an MDI application from test classes and checks how commands travel. A command passes
 * from the active view through its document, template, child frame and main frame to the
 * application. The tests check which target handles it, how update handlers set enabling and check
 * marks, and how titles follow documents as children open and close. Each handler appends a tag to
 * g_Calls, so a test can read back which one ran. Before each test, the fixture loads the main
 * frame, registers the template and opens one untitled document.
 */
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/ScriptedHost.h"
#include "framework/View.h"
#include "framework/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kShared = 40001;     // handled by every target on the route
constexpr UINT kAppOnly = 40002;    // handled by the application only
constexpr UINT kNobody = 40003;
constexpr UINT kChecked = 40004;    // update handler in the document, command in the application
constexpr UINT kEnabledOnly = 40005;  // update handler only (kept enabled), no command anywhere

// Cleared in SetUp, so each test sees only its own calls.
std::vector<std::string> g_Calls;

class CRouteDoc : public CDocument {
    DECLARE_DYNCREATE(CRouteDoc)
public:
    CRouteDoc()
    {
        MapCommand(kShared, [] { g_Calls.push_back("doc"); });
        // Enabling follows m_Enabled while the check is always set, so a test flips the member to
        // change the command's state.
        MapUpdate(kChecked, [this](CCmdUI* ui) {
            ui->Enable(m_Enabled);
            ui->SetCheck(1);
        });
    }
    bool m_Enabled = false;
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)

class CRouteView : public CView {
    DECLARE_DYNCREATE(CRouteView)
public:
    CRouteView() { MapCommand(kShared, [] { g_Calls.push_back("view"); }); }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CRouteView, CView)

class CRouteChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CRouteChild)
public:
    CRouteChild() { MapCommand(kShared, [] { g_Calls.push_back("child"); }); }
};
IMPLEMENT_DYNCREATE(CRouteChild, CMDIChildWnd)

class CRouteMain : public CMDIFrameWnd {
public:
    // Has no DECLARE_DYNCREATE, so its runtime class, and its name on the route, is
    // CMDIFrameWnd's.
    CRouteMain() { MapCommand(kShared, [] { g_Calls.push_back("main"); }); }
};

class CRouteTemplate : public CMultiDocTemplate {
public:
    CRouteTemplate()
        : CMultiDocTemplate(0, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CRouteChild), RUNTIME_CLASS(CRouteView))
    {
        MapCommand(kShared, [] { g_Calls.push_back("template"); });
    }
};

class CRouteApp : public CWinApp {
public:
    CRouteApp() : CWinApp("Route")
    {
        MapCommand(kShared, [] { g_Calls.push_back("app"); });
        MapCommand(kAppOnly, [] { g_Calls.push_back("app only"); });
        MapCommand(kChecked, [] { g_Calls.push_back("checked"); });
        MapUpdate(kEnabledOnly, [](CCmdUI* ui) { ui->Enable(true); });
    }
};

struct CommandRouting : ::testing::Test {
    void SetUp() override
    {
        g_Calls.clear();
        main = new CRouteMain;
        // The main frame is loaded and set as m_pMainWnd before any document opens, because the
        // child frames of the tests are looked up through main.
        ASSERT_TRUE(main->LoadFrame(0));
        app.m_pMainWnd = main;
        tmpl = new CRouteTemplate;
        app.AddDocTemplate(tmpl);
        // Opening with nullptr makes a new document with a CRouteChild frame and a CRouteView
        // view.
        doc = static_cast<CRouteDoc*>(tmpl->OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
    }

    CScriptedHost host;
    CRouteApp app;
    CRouteMain* main = nullptr;
    CRouteTemplate* tmpl = nullptr;
    CRouteDoc* doc = nullptr;
};

TEST_F(CommandRouting, RouteRunsViewDocumentTemplateChildMainApplication)
{
    std::vector<std::string> route;
    // Names come from each target's runtime class, so CRouteTemplate, which declares none of its
    // own, shows as CMultiDocTemplate.
    for (CCmdTarget* target : main->GetRoute()) route.push_back(target->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(route, (std::vector<std::string>{"CRouteView", "CRouteDoc", "CMultiDocTemplate", "CRouteChild",
                                               "CMDIFrameWnd", "CWinApp"}));

    // The first target with a handler executes, and only that one.
    EXPECT_TRUE(main->OnCmdMsg(kShared));
    EXPECT_EQ(g_Calls, std::vector<std::string>{"view"});
}

TEST_F(CommandRouting, CommandsReachTheApplicationWithoutAnActiveChild)
{
    // Closing the only document leaves no active child, so the route starts at the main frame.
    // There, "main" handles kShared, and kAppOnly still reaches the application.
    doc->OnCloseDocument();
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_TRUE(main->OnCmdMsg(kShared));
    EXPECT_TRUE(main->OnCmdMsg(kAppOnly));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"main", "app only"}));
}

TEST_F(CommandRouting, UpdateHandlersDecideEnablingAndCheckMarks)
{
    struct Case {
        UINT id;
        bool enabled;
        int check;
    };
    // A check of -1 means no update handler set one. kChecked is disabled because the document's
    // update handler decides its state, even though the application has a handler for the command.
    const Case cases[] = {
        {kAppOnly, true, -1},      // a handler and no update handler: enabled
        {kNobody, false, -1},      // no handler anywhere: disabled
        {kChecked, false, 1},      // the document's update handler wins over the app's handler
        {kEnabledOnly, true, -1},  // update handler without a command handler
    };
    for (const Case& c : cases) {
        const CCmdUI state = main->QueryCommand(c.id);
        EXPECT_EQ(state.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(state.m_nCheck, c.check) << c.id;
    }
    doc->m_Enabled = true;
    EXPECT_TRUE(main->QueryCommand(kChecked).m_bEnabled);
    // With no handler anywhere on the route, OnCmdMsg reports false.
    EXPECT_FALSE(main->OnCmdMsg(kNobody));
}

TEST_F(CommandRouting, ClosingTheActiveChildActivatesTheNextAndUpdatesTitles)
{
    doc->SetTitle("First");
    EXPECT_EQ(main->GetWindowText(), "First");  // main frame without a title of its own
    // A second document opens in a new child that becomes active, and the main frame takes the
    // active document's title.
    CRouteDoc* second = static_cast<CRouteDoc*>(tmpl->OpenDocumentFile(nullptr));
    second->SetTitle("Second");
    EXPECT_EQ(main->GetActiveDocument(), second);
    EXPECT_EQ(main->GetWindowText(), "Second");

    // Closing it activates the remaining child and removes the document from the template.
    second->OnCloseDocument();
    EXPECT_EQ(main->GetActiveDocument(), doc);
    EXPECT_EQ(tmpl->GetDocuments(), std::vector<CDocument*>{doc});
    EXPECT_EQ(main->GetWindowText(), "First");
}

TEST_F(CommandRouting, NewWindowShowsTheSameDocumentInAnotherNumberedFrame)
{
    doc->SetTitle("Run");
    // ID_WINDOW_NEW adds another frame and view for the active document. While two frames show it,
    // their titles get " (1)" and " (2)".
    ASSERT_TRUE(main->OnCmdMsg(ID_WINDOW_NEW));
    ASSERT_EQ(doc->GetViewCount(), 2u);
    std::vector<CString> titles;
    for (CMDIChildWnd* child : main->GetChildFrames()) titles.push_back(child->GetWindowText());
    EXPECT_EQ(titles, (std::vector<CString>{"Run (1)", "Run (2)"}));

    // Closing one window keeps the document; closing the last one deletes it.
    main->MDIGetActive()->DestroyWindow();
    EXPECT_EQ(doc->GetViewCount(), 1u);
    EXPECT_EQ(main->GetChildFrames().front()->GetWindowText(), "Run");
    // Destroying a document's last frame removes the document from the template.
    main->MDIGetActive()->DestroyWindow();
    EXPECT_EQ(tmpl->GetDocumentCount(), 0u);
}

}  // namespace

// TERM, INT and HUP end the program from any state without a question, writing the modified runs.

#include "UiScript.h"
#include "app/Morvax.h"
#include "beam/BeamStopDlg.h"
#include "framework/DocTemplate.h"
#include "platform/InstanceLock.h"
#include "qt/QtDialog.h"
#include "qt/QtHost.h"
#include "qt/QtWndPeer.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

class TerminationSignalTest : public ::testing::TestWithParam<int> {
protected:
    TerminationSignalTest()
    {
        host.EndOnTerminationSignals();
        app.emplace();
        app->SetArguments(static_cast<int>(std::size(arguments)), const_cast<char**>(arguments));
        // Whatever goes wrong, the test ends: it relies on nothing of the code under test (which
        // may be what hangs), it fails and ends the test program.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "%s.%s: FAILED: the program did not end within 15 s\n", test->test_suite_name(),
                         test->name());
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        });
        watchdog.setSingleShot(true);
        watchdog.start(15000);
    }

    QAction* MenuAction(const QString& text) const
    {
        auto* window = dynamic_cast<QMainWindow*>(QtWndPeer::WindowOf(app->m_pMainWnd));
        for (QAction* top : window->menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* action : menu->actions())
                    if (action->text() == text) return action;
        return nullptr;
    }

    // A run that was never saved, with a change: closing asks whether to save it. (The first run is
    // the active one, which saves itself without asking.)
    void OpenModifiedRun()
    {
        MenuAction("&New")->trigger();
        MenuAction("&New")->trigger();
        for (CDocument* doc : app->GetRunFormTemplate()->GetDocuments())
            if (auto* run = DynamicDowncast<CRunDoc>(doc); run && !run->IsActive()) run->SetModifiedFlag();
    }

    // Opens the laser focus template dialog and types a position into it.
    void OpenDialogAndType()
    {
        script.Step([] { return true; }, [this] { MenuAction("Beamstop Template")->trigger(); })
            .Step([] { return dynamic_cast<QtDialogWindow*>(QApplication::activeModalWidget()) != nullptr; },
                  [] {
                      auto* edit = QApplication::activeModalWidget()->findChild<QLineEdit*>(
                          QString("control%1").arg(IDC_FOCUS_POSITION_X));
                      ASSERT_NE(edit, nullptr);
                      QTest::keyClicks(edit, "77");
                  });
    }

    // Runs the program until it ends; then its shutdown.
    void RunToTheEnd()
    {
        EXPECT_EQ(app->Run(), 0);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(app->GetBeamStopTemplate().m_PositionX, 0);  // the cancelled dialog changed nothing
        parameterFile = app->GetParameterFilePath();
        app.reset();
    }

    // The parameter file was written and the instance lock released.
    void ExpectShutdownDone()
    {
        EXPECT_TRUE(std::filesystem::exists(parameterFile));
        InstanceLock next;
        EXPECT_TRUE(next.Acquire("MorvaxMutex"));
    }

    TempDir dir;
    ScopedWorkingDirectory cwd{dir};
    CQtHost host;
    const char* arguments[2] = {"morvax", "--devices=none"};
    std::optional<CMorvaxApp> app;
    UiScript script;
    QTimer watchdog;
    CString parameterFile;
};

TEST_P(TerminationSignalTest, WithADialogOpenTheDialogIsCancelledAndTheProgramEnds)
{
    ASSERT_TRUE(app->InitInstance());
    OpenDialogAndType();
    script.Step([] { return true; }, [] { ::raise(GetParam()); });
    RunToTheEnd();
    ExpectShutdownDone();
}

TEST_P(TerminationSignalTest, AModifiedReopenedRunIsWrittenWithoutAQuestionWhenSomebodyCouldAnswer)
{
    host.SetUserPresent(true);
    ASSERT_TRUE(app->InitInstance());
    OpenModifiedRun();  // a run that has no file yet: said on standard error, never prompted for
    // A run saved and opened again, then changed: its file goes away, so that only the signal's save
    // brings it back.
    MenuAction("&New")->trigger();
    CRunDoc* run = nullptr;
    for (CDocument* doc : app->GetRunFormTemplate()->GetDocuments())
        if (auto* candidate = DynamicDowncast<CRunDoc>(doc); candidate && !candidate->IsModified()) run = candidate;
    ASSERT_NE(run, nullptr);
    const CString path = dir / "R1.run";
    ASSERT_TRUE(run->DoSave(path));
    run->OnCloseDocument();
    run = DynamicDowncast<CRunDoc>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(run, nullptr);
    run->SetModifiedFlag();
    std::filesystem::remove(path);
    OpenDialogAndType();
    script.Step([] { return true; }, [] { ::raise(GetParam()); });  // a question would wait for the watchdog
    testing::internal::CaptureStderr();
    RunToTheEnd();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(said.find("Saved " + path + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Not saved: "), std::string::npos) << said;
    ExpectShutdownDone();
}

TEST_P(TerminationSignalTest, WithoutADisplayAModifiedRunEndsWithoutAQuestion)
{
    ASSERT_TRUE(app->InitInstance());
    OpenModifiedRun();
    script.Step([] { return true; }, [] { ::raise(GetParam()); });
    RunToTheEnd();
    ExpectShutdownDone();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "TERM" : info.param == SIGINT ? "INT" : "HUP");
                         });

}  // namespace

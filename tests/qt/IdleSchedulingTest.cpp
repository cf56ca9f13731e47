// The Qt host's idle scheduling: the application's next due time is honoured (the processor rests
// until shortly before it), user input wakes the idle pass at once, and the idle passes go on while a
// modal message box is open.

#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/WinApp.h"
#include "platform/Clock.h"
#include "qt/QtHost.h"
#include "qt/QtWndPeer.h"
#include "resource/Resource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// An application whose idle handler notes when it runs and does what the test asks of it.
class IdleProbeApp : public CWinApp {
public:
    struct Pass {
        qint64 ms;       // since the run started
        LONG count;      // the count the host passed
        bool modalOpen;  // a modal window was open
    };

    bool OnIdle(LONG count) override
    {
        passes.push_back({clock.elapsed(), count, QApplication::activeModalWidget() != nullptr});
        if (onPass) onPass(passes.size());
        return more;
    }
    uint64_t GetNextIdleTime() override { return next; }

    // Milliseconds on the clock the host schedules by.
    static uint64_t Now() { return CurrentClock().Milliseconds(); }
    // Ends the run loop: the main window goes.
    void End()
    {
        more = false;
        next = kNoIdleWork;
        onPass = nullptr;
        if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    }

    QElapsedTimer clock;
    std::vector<Pass> passes;
    std::function<void(size_t)> onPass;  // called with the number of passes so far
    bool more = false;
    uint64_t next = kNoIdleWork;
};

class IdleSchedulingTest : public ::testing::Test {
protected:
    IdleSchedulingTest()
    {
        auto* frame = new CFrameWnd;
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        app.m_pMainWnd = frame;
        // A run that does not end by itself fails here, not by the test program's timeout.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the idle passes did not reach their end";
            app.End();
        });
    }

    void RunLoop()
    {
        watchdog.start(20000);
        app.clock.start();
        host.Run(app);
        watchdog.stop();
    }

    CQtHost host;
    IdleProbeApp app;
    QTimer watchdog;
};

TEST_F(IdleSchedulingTest, NextDueTimeIsHonouredAndTheProcessorRestsUntilShortlyBefore)
{
    constexpr qint64 kDueInMs = 600;
    constexpr qint64 kLeadMs = 20;  // the host's millisecond cadence starts this long before
    qint64 due = 0;
    app.onPass = [&](size_t n) {
        if (n == 1) {
            due = app.passes.back().ms + kDueInMs;
            app.next = IdleProbeApp::Now() + kDueInMs;
        } else if (app.passes.back().ms >= due) {
            app.End();
        }
    };
    RunLoop();
    ASSERT_GE(app.passes.size(), 2u);
    // Nothing between the first pass and the lead before the due time; the due time itself is met
    // (a loaded machine may be late, but not by a rest of a second).
    EXPECT_GE(app.passes[1].ms, due - kLeadMs - 5);
    EXPECT_GE(app.passes.back().ms, due);
    EXPECT_LT(app.passes.back().ms, due + 300);
}

TEST_F(IdleSchedulingTest, UserInputWakesTheIdlePassAtOnce)
{
    app.onPass = [&](size_t n) {
        if (n == 1) {
            // Nothing is due: the host would rest a second. A key press arrives.
            QCoreApplication::postEvent(QtWndPeer::WindowOf(app.m_pMainWnd),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        } else {
            app.End();
        }
    };
    RunLoop();
    ASSERT_EQ(app.passes.size(), 2u);
    EXPECT_EQ(app.passes[1].count, 0);  // the first pass after input again
    EXPECT_LT(app.passes[1].ms - app.passes[0].ms, 500);
}

// A message box left open during an experiment cost cycles of pictures and guiding.
TEST_F(IdleSchedulingTest, IdlePassesGoOnBehindAModalMessageBox)
{
    app.more = true;  // busy: the passes would follow each other at once
    qint64 boxOpened = -1, boxClosed = -1;
    app.onPass = [&](size_t n) {
        if (n == 1) {
            QTimer::singleShot(0, [&] {
                // The box is closed from inside its own loop, after 300 ms.
                QTimer::singleShot(300, [] {
                    if (QWidget* box = QApplication::activeModalWidget()) box->close();
                });
                boxOpened = app.clock.elapsed();
                AfxMessageBox("A question", MB_OK);
                boxClosed = app.clock.elapsed();
            });
        } else if (boxClosed >= 0) {
            app.End();
        }
    };
    RunLoop();
    ASSERT_GE(boxClosed, boxOpened + 300);
    // The passes go on while the box is open, and after it.
    const auto whileOpen = std::count_if(app.passes.begin(), app.passes.end(), [&](const IdleProbeApp::Pass& pass) {
        return pass.modalOpen && pass.ms > boxOpened && pass.ms < boxClosed;
    });
    EXPECT_GT(whileOpen, 0);
    EXPECT_GE(app.passes.back().ms, boxClosed);
}

}  // namespace

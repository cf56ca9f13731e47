#pragma once
// The program as main() starts it, on the Qt host, in a directory of its own, with no per-user
// settings left by an earlier test.

#include "app/Morvax.h"
#include "qt/QtHost.h"
#include "qt/QtWndPeer.h"
#include "support/TempDir.h"
#include "ui/MainFrm.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <gtest/gtest.h>

struct QtProgram : ::testing::Test {
    QtProgram()
    {
        QSettings("VORT", "Morvax").clear();
        app.SetArguments(static_cast<int>(std::size(arguments)), const_cast<char**>(arguments));
    }

    QMainWindow* Window() const { return dynamic_cast<QMainWindow*>(QtWndPeer::WindowOf(app.m_pMainWnd)); }
    CMainFrame& Frame() const { return *static_cast<CMainFrame*>(app.m_pMainWnd); }

    QAction* MenuAction(const QString& text) const
    {
        for (QAction* top : Window()->menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* action : menu->actions())
                    if (action->text() == text) return action;
        return nullptr;
    }

    TempDir dir;
    ScopedWorkingDirectory cwd{dir};
    CQtHost host;
    const char* arguments[2] = {"morvax", "--devices=none"};
    CMorvaxApp app;
};

#pragma once
// Drives the user interface from a timer while a modal loop runs (a dialog, a message box): each
// step waits until its condition holds, then acts outside the timer, so an action that opens a
// nested modal loop does not stop the script. A script that stalls fails and closes what is open.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class UiScript {
public:
    UiScript()
    {
        m_Timer.setInterval(5);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Tick(); });
        m_Clock.start();
        m_Timer.start();
    }

    // Runs act once ready() holds (after the steps before it).
    UiScript& Step(std::function<bool()> ready, std::function<void()> act)
    {
        m_Steps.push_back({std::move(ready), std::move(act)});
        return *this;
    }

    bool Finished() const { return m_Next == m_Steps.size(); }

private:
    struct Entry {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void Tick()
    {
        if (m_Next < m_Steps.size() && m_Steps[m_Next].ready()) {
            QTimer::singleShot(0, m_Steps[m_Next].act);
            ++m_Next;
            m_Clock.restart();
        } else if (m_Clock.elapsed() > 10000) {
            ADD_FAILURE() << "UI script stalled at step " << m_Next;
            m_Next = m_Steps.size();
            for (int i = 0; i < 10; ++i)
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    }

    QTimer m_Timer;
    QElapsedTimer m_Clock;
    std::vector<Entry> m_Steps;
    size_t m_Next = 0;
};

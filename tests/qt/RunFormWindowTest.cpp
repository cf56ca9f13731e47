// The run form on Qt: its controls from the form's table, the buttons and the slider reaching the
// form, and the repeat steps of the idle loop on the virtual clock.

#include "QtProgram.h"

#include "datapoint/DataPointDoc.h"
#include "framework/Frame.h"
#include "platform/Clock.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"
#include "ui/RunForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// This fixture adds a virtual clock, installed for the test's lifetime, to the program fixture. It
// also keeps the run form's widget so controls can be found by id.
struct RunFormWindow : QtProgram {
    // The active run with count small data points a second apart, kept in memory.
    CRunForm& RecordRun(int count)
    {
        // EXPECT rather than ASSERT is used here because gtest's ASSERT macros need a function
        // that returns void, and this one returns a reference.
        EXPECT_TRUE(app.InitInstance());
        app.m_StoreDataPoints = false;
        app.m_ImageCacheSize = count;
        CRunDoc* run = app.GetActiveRunDoc();
        CAcquisitionParams params;
        params.m_Width = 12;
        params.m_Height = 8;
        params.m_SeparateLaserImage = 0;
        for (int n = 0; n < count; ++n) {
            // The clock moves 1 s before each point, so the points lie a second apart; the second
            // one shows "00:00:01".
            clock.AdvanceSeconds(1);
            run->AddDataPoint(std::make_unique<CDataPointDoc>(params));
        }
        // The form is the run's first view; DynamicDowncast yields null if that view is no
        // CRunForm.
        auto* form = DynamicDowncast<CRunForm>(run->GetFirstView());
        EXPECT_NE(form, nullptr);
        widget = QtWndPeer::Of(form)->Widget();
        // Pending events are handled before the caller reads the widgets.
        QCoreApplication::processEvents();
        return *form;
    }

    template <typename T>
    T* Control(int id) const
    {
        // Controls carry object names "control<id>"; a missing one gives null.
        return widget->findChild<T*>(QString("control%1").arg(id));
    }

    QString Number() const { return Control<QLineEdit>(IDC_SHOWN_NUMBER)->text(); }

    // The clock is declared before useClock and members are built in declaration order, so the
    // clock exists when it is installed.
    VirtualClock clock{1700000000};
    ScopedClock useClock{clock};
    QWidget* widget = nullptr;
};

TEST_F(RunFormWindow, ShowsEveryControlOfTheFormAndTheFrameFitsIt)
{
    CRunForm& form = RecordRun(3);
    const std::vector<std::pair<int, QString>> buttons = {
        {IDC_REPEAT_BACK_10, "<--"}, {IDC_STEP_BACK_10, "<<"}, {IDC_REPEAT_BACK, "<-"},        {IDC_STEP_BACK, "<"},
        {IDC_STEP_FORWARD, ">"},     {IDC_REPEAT_FORWARD, "->"}, {IDC_STEP_FORWARD_10, ">>"}, {IDC_REPEAT_FORWARD_10, "-->"},
        {IDC_LOAD, "Load"},          {IDC_NEW, "New"},
    };
    for (const auto& [id, text] : buttons) {
        auto* button = Control<QPushButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), text);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(Control<QCheckBox>(IDC_AUTO_LOAD)->text(), "Auto Load");
    QSlider* slider = Control<QSlider>(IDC_DATA_POINT_SLIDER);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->minimum(), 1);
    // The slider runs from 1 to the number of data points, here 3.
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_TRUE(Control<QLineEdit>(IDC_TIME_TEXT)->isReadOnly());

    // The whole form shows in its frame.
    CRect rect;
    form.GetParentFrame()->GetWindowRect(&rect);
    // The frame's outer rectangle must match the form widget's size.
    EXPECT_EQ(QSize(rect.Width(), rect.Height()), widget->size());
    for (const auto& [id, text] : buttons)
        EXPECT_TRUE(widget->rect().contains(Control<QPushButton>(id)->geometry())) << id;
}

TEST_F(RunFormWindow, ButtonsAndSliderMoveThroughTheRun)
{
    CRunForm& form = RecordRun(5);
    QSlider* slider = Control<QSlider>(IDC_DATA_POINT_SLIDER);
    // The form starts at point 1, so one step forward must show 2.
    form.m_CurrentNumber = 1;
    QTest::mouseClick(Control<QPushButton>(IDC_STEP_FORWARD), Qt::LeftButton);
    EXPECT_EQ(Number(), "2");
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(Control<QLineEdit>(IDC_TIME_TEXT)->text(), "00:00:01");

    // Keys on the slider move it step by step, and the form follows each move.
    slider->setFocus();
    // End moves the slider to its maximum of 5; events are processed before the form is checked.
    QTest::keyClick(slider, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.m_CurrentNumber, 5);
    EXPECT_EQ(Number(), "5");
    QTest::keyClick(slider, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(Number(), "4");

    // A drag of the handle moves the form once, when the handle is let go.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QPoint handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle);
    // The move is sent with the left button held to x = 2, dragging the slider to its minimum of 1
    // while the form still shows 4.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, handle.y()), slider->mapToGlobal(QPointF(2, handle.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &move);
    QCoreApplication::processEvents();
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(Number(), "4");
    // Only the release moves the form, here to point 1.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, handle.y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(Number(), "1");

    QTest::mouseClick(Control<QCheckBox>(IDC_AUTO_LOAD), Qt::LeftButton);
    EXPECT_TRUE(form.m_AutoLoad);
}

TEST_F(RunFormWindow, RepeatButtonStepsOnTheClockUntilTheRunEnds)
{
    // Each repeat step falls due 25 clock units after the last; the test advances the virtual
    // clock by exactly that between idle calls.
    app.m_PlaybackSpeed = 25;
    CRunForm& form = RecordRun(3);
    form.m_CurrentNumber = 1;
    QTest::mouseClick(Control<QPushButton>(IDC_REPEAT_FORWARD), Qt::LeftButton);
    EXPECT_TRUE(form.IsRepeating());
    // Repeat steps happen only in OnIdle, and only once the clock has reached the next due time.
    app.OnIdle(0);
    EXPECT_EQ(Number(), "0");  // not yet due
    clock.Advance(25);
    app.OnIdle(0);
    EXPECT_EQ(Number(), "2");
    clock.Advance(25);
    app.OnIdle(0);
    EXPECT_EQ(Number(), "3");
    clock.Advance(25);
    app.OnIdle(0);
    // At point 3, the last of the run, the next due step ends the repeat and the number stays 3.
    EXPECT_FALSE(form.IsRepeating());
    EXPECT_EQ(Number(), "3");

    // A double click on "<" repeats backwards; ">" stops it.
    QTest::mouseDClick(Control<QPushButton>(IDC_STEP_BACK), Qt::LeftButton);
    // A double click on "<" sets the backward repeat mode; one due step then moves from 3 to 2.
    EXPECT_EQ(form.m_RepeatMode, CRunForm::kRepeatBack);
    clock.Advance(25);
    app.OnIdle(0);
    EXPECT_EQ(Number(), "2");
    QTest::mouseClick(Control<QPushButton>(IDC_STEP_FORWARD), Qt::LeftButton);
    EXPECT_FALSE(form.IsRepeating());
}

}  // namespace

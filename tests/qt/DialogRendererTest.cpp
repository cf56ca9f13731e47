/*
 * Drives the Qt rendering of dialog templates with scripted steps that run while DoModal's loop is
 * running. CSettingsDlg exchanges an edit field, a check box, a radio group and a progress control
 * with its members, checks the count's range, and maps its Export button to a loop that moves the
 * progress bar. The helpers find the open dialog, leaving message boxes aside, and its controls by
 * the object name "control" plus the id. The program-level tests open real dialogs through their
 * commands and measure widths, column heights and the alignment of related controls.
 */
#include "QtProgram.h"
#include "UiScript.h"
#include "framework/Dialog.h"
#include "qt/QtHost.h"
#include "resource/Resource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Each id becomes the widget name "control<id>" that Control() looks up.
constexpr int IDC_COUNT = 1030;
constexpr int IDC_FLAG = 1053;
constexpr int IDC_MODE_A = 1034;
constexpr int IDC_MODE_B = 1036;
constexpr int IDC_PROGRESS = 1069;
constexpr int IDC_EXPORT = 1070;

// Each CS_GROUP starts a group. The radio group is therefore IDC_MODE_A and IDC_MODE_B, and the
// progress control begins the next group.
const DialogTemplate kTemplate{
    142,
    "Settings",
    {200, 120},
    {
        {ControlKind::Static, IDC_STATIC, "Image cache size"},
        {ControlKind::Edit, IDC_COUNT, ""},
        {ControlKind::CheckBox, IDC_FLAG, "Hardware access"},
        {ControlKind::RadioButton, IDC_MODE_A, "fix", CS_GROUP},
        {ControlKind::RadioButton, IDC_MODE_B, "relative"},
        {ControlKind::Progress, IDC_PROGRESS, "", CS_GROUP},
        {ControlKind::PushButton, IDC_EXPORT, "Export"},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};

class CSettingsDlg : public CDialog {
public:
    // The Export button's id is routed to OnExport while the dialog is open.
    CSettingsDlg() : CDialog(kTemplate) { MapCommand(IDC_EXPORT, &CSettingsDlg::OnExport); }

    // The defaults are what DDX writes into the widgets when the dialog opens. 10 is inside the
    // accepted range.
    int m_Count = 10;
    bool m_Flag = false;
    int m_Mode = 0;
    // Holds the bar's value as read back right after each SetPos.
    std::vector<int> m_ProgressShown;

protected:
    // DDV_MinMaxInt follows the DDX_Text of the same field. A value out of 1..100 is refused with
    // the range message, and the dialog stays open with that field focused.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_COUNT, m_Count);
        DDV_MinMaxInt(pDX, m_Count, 1, 100);
        DDX_Check(pDX, IDC_FLAG, m_Flag);
        // m_Mode is the index within the group that starts at IDC_MODE_A: 0 is "fix", 1 is
        // "relative".
        DDX_Radio(pDX, IDC_MODE_A, m_Mode);
        // Binds m_Progress to the widget, so that OnExport can move it.
        DDX_Control(pDX, IDC_PROGRESS, m_Progress);
    }

    // A long loop: the progress bar shows each step before the loop ends.
    void OnExport()
    {
        // A range of 0..3 for the three steps below.
        m_Progress.SetRange(0, 3);
        for (int i = 1; i <= 3; ++i) {
            m_Progress.SetPos(i);
            // The name is the literal control name for IDC_PROGRESS (1069). The value is read back
            // inside the loop without processing events, so a recorded value means SetPos reached
            // the widget at once.
            if (auto* bar = QApplication::activeModalWidget()->findChild<QProgressBar*>("control1069"))
                m_ProgressShown.push_back(bar->value());
        }
    }

    CProgressCtrl m_Progress;
};

// Gives the active modal widget only when it is not a message box, and null otherwise.
QWidget* Dialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<QMessageBox*>(modal) ? modal : nullptr;
}

template <typename T>
T* Control(int id)
{
    // Gives null when no dialog is open or no child of that type carries the name.
    return Dialog() ? Dialog()->findChild<T*>(QString("control%1").arg(id)) : nullptr;
}

// The text is selected first, so the keystrokes replace it. The ASSERT returns from this function
// only, not from the test.
void Type(int id, const char* text)
{
    QLineEdit* edit = Control<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(DialogRenderer, RefusedOkShowsTheRangeMessageAndKeepsTheDialogOpen)
{
    CQtHost host;
    CSettingsDlg dlg;
    QStringList messages;
    bool stayedOpen = false;
    bool focusOnRefused = false;

    UiScript script;
    // 500 lies above the range of 1..100, so OK is refused with a message box.
    script.Step([] { return Dialog() && Dialog()->isVisible(); },
                [] {
                    Type(IDC_COUNT, "500");
                    Control<QPushButton>(IDOK)->click();
                })
        .Step([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  messages << box->text();
                  box->button(QMessageBox::Ok)->click();
              })
        .Step([] { return Dialog() != nullptr; },
              [&] {
                  // After the box closes, the dialog must still be showing and not ended.
                  stayedOpen = Dialog()->isVisible() && !dlg.IsEnded();
                  // The refused field is focused with its text selected.
                  focusOnRefused = Control<QLineEdit>(IDC_COUNT)->selectedText() == "500";
                  // 50 is accepted. The click turns the flag from false to true, and "relative"
                  // makes m_Mode 1.
                  Type(IDC_COUNT, "50");
                  Control<QCheckBox>(IDC_FLAG)->click();
                  Control<QRadioButton>(IDC_MODE_B)->click();
                  Control<QPushButton>(IDOK)->click();
              });

    // IDOK comes only from the second, accepted OK.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(messages, QStringList{"Please enter an integer between 1 and 100."});
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnRefused);
    EXPECT_EQ(dlg.m_Count, 50);
    EXPECT_TRUE(dlg.m_Flag);
    EXPECT_EQ(dlg.m_Mode, 1);
}

TEST(DialogRenderer, OtherButtonsReachTheDialogAndProgressShowsDuringTheLoop)
{
    CQtHost host;
    CSettingsDlg dlg;
    bool radioExclusive = false;
    UiScript script;
    script.Step([] { return Dialog() && Dialog()->isVisible(); },
                [] { Control<QPushButton>(IDC_EXPORT)->click(); })
        .Step([&] { return !dlg.m_ProgressShown.empty(); },
              [&] {
                  // Values set by the dialog reach the widgets: radio group from m_Mode 0.
                  radioExclusive = Control<QRadioButton>(IDC_MODE_A)->isChecked() &&
                                   !Control<QRadioButton>(IDC_MODE_B)->isChecked();
                  // Escape cancels, so DoModal returns IDCANCEL.
                  QTest::keyClick(Dialog(), Qt::Key_Escape);
              });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // One value for each of the three loop steps, in order.
    EXPECT_EQ(dlg.m_ProgressShown, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(radioExclusive);
}

// Every dialog of the program shows its title, numbers of seven digits and whole paths, and its
// columns end at about the same height (no large empty area).
TEST_F(QtProgram, DialogsAreWideEnoughForTheirTitlesAndValuesAndHaveNoLargeGaps)
{
    ASSERT_TRUE(app.InitInstance());
    struct Case {
        UINT command;
        int field;            // 0: none
        const char* widest;   // what the field must show whole; nullptr: its own text
    };
    const Case cases[] = {
        {ID_GENERAL_PROPERTIES, IDC_TEST_PICTURE_NAME, nullptr}, {ID_REFERENCE_IMAGE, 0, nullptr},
        {ID_GUIDING, IDC_FLOOD_FILL_OUTSIDE_SIZE, "10000000"},   {ID_DATA_EXTRACTION, 0, nullptr},
        {ID_BEAMSTOP_TEMPLATE, IDC_FOCUS_POSITION_X, "-1000000"}, {ID_BEAM_GUIDING, IDC_SAMPLING_FREQUENCY, "1000000"},
    };
    // The lowest controls of the two halves may differ by up to 3 rows, that is 90 pixels.
    constexpr int kRowHeight = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        UiScript script;
        script.Step([] { return Dialog() && Dialog()->isVisible(); }, [&] {
            QWidget* dialog = Dialog();
            QFont bold = dialog->font();
            bold.setBold(true);
            // The title, measured in bold, needs 100 pixels to spare.
            EXPECT_GE(dialog->width(), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 100);
            if (c.field) {
                QLineEdit* edit = Control<QLineEdit>(c.field);
                ASSERT_NE(edit, nullptr);
                const QString widest = c.widest ? QString(c.widest) : edit->text();
                // 8 pixels are added to the text width for the edit field's own margins.
                EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(widest) + 8) << widest.toStdString();
            }
            // The lowest field, label or box of each half of the dialog (the buttons aside).
            int lowest[2] = {0, 0};
            for (QWidget* child : dialog->findChildren<QWidget*>()) {
                // Hidden widgets, push buttons and the dialog's direct children are left out.
                if (!child->isVisible() || qobject_cast<QPushButton*>(child) || child->parentWidget() == dialog) continue;
                const QRect at(child->mapTo(dialog, QPoint(0, 0)), child->size());
                // A control belongs to the left or right half by its centre's x position.
                int& half = lowest[at.center().x() < dialog->width() / 2 ? 0 : 1];
                half = std::max(half, at.bottom());
            }
            // Only a dialog with controls in both halves is compared.
            if (lowest[0] > 0 && lowest[1] > 0) {
                EXPECT_LE(std::abs(lowest[0] - lowest[1]), 3 * kRowHeight);
            }
            // Escape closes the dialog before the next case opens its own.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The command opens the dialog modally; the script runs inside its loop.
        app.OnCmdMsg(c.command);
        EXPECT_TRUE(script.Finished());
    }
}

// Sections stay whole and pairs stay on one row: the laser picture's check boxes ended up alone at
// the top of another column, and "1. Edge filter. Start:" ended one column with "Stop:" in the next.
TEST_F(QtProgram, DialogsKeepEachSectionInOneColumnAndPairsOnOneRow)
{
    ASSERT_TRUE(app.InitInstance());
    auto place = [](int id) {
        QWidget* control = Dialog()->findChild<QWidget*>(QString("control%1").arg(id));
        EXPECT_NE(control, nullptr) << id;
        // A missing control gives (-1, -1), so the comparisons below fail as well as the EXPECT.
        return control ? control->mapTo(Dialog(), QPoint(0, 0)) : QPoint(-1, -1);
    };
    struct Case {
        UINT command;
        std::vector<std::pair<int, int>> sameRow, sameColumn;
    };
    const Case cases[] = {
        {ID_GUIDING,
         {{IDC_EDGE_FILTER_START, IDC_EDGE_FILTER_STOP},
          {IDC_MEDIAN_LEVEL, IDC_MEDIAN_SIZE},
          {IDC_FILL_GAPS_FROM_STEP4, IDC_FILL_GAPS_TO_STEP4},
          {IDC_FILL_GAPS_FROM_STEP6, IDC_FILL_GAPS_TO_STEP6}},
         {}},
        {ID_IMAGE_ACQUISITION, {}, {{IDC_SEPARATE_LASER_IMAGE, IDC_LASER_OPTIMIZE_CONTRAST}, {IDC_SEPARATE_LASER_IMAGE, IDC_LASER_8BIT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        UiScript script;
        script.Step([] { return Dialog() && Dialog()->isVisible(); }, [&] {
            // An equal y puts both controls on one row; an equal x puts them in one column.
            for (const auto& [a, b] : c.sameRow) EXPECT_EQ(place(a).y(), place(b).y()) << a << " " << b;
            for (const auto& [a, b] : c.sameColumn) EXPECT_EQ(place(a).x(), place(b).x()) << a << " " << b;
            QTest::keyClick(Dialog(), Qt::Key_Escape);
        });
        app.OnCmdMsg(c.command);
        EXPECT_TRUE(script.Finished());
    }
}

}  // namespace

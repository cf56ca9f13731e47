#include "framework/Dialog.h"
#include "qt/QtHost.h"
#include "UiScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int IDC_COUNT = 1030;
constexpr int IDC_FLAG = 1053;
constexpr int IDC_MODE_A = 1034;
constexpr int IDC_MODE_B = 1036;
constexpr int IDC_PROGRESS = 1069;
constexpr int IDC_EXPORT = 1070;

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
    CSettingsDlg() : CDialog(kTemplate) { MapCommand(IDC_EXPORT, &CSettingsDlg::OnExport); }

    int m_Count = 10;
    bool m_Flag = false;
    int m_Mode = 0;
    std::vector<int> m_ProgressShown;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_COUNT, m_Count);
        DDV_MinMaxInt(pDX, m_Count, 1, 100);
        DDX_Check(pDX, IDC_FLAG, m_Flag);
        DDX_Radio(pDX, IDC_MODE_A, m_Mode);
        DDX_Control(pDX, IDC_PROGRESS, m_Progress);
    }

    // A long loop: the progress bar shows each step before the loop ends.
    void OnExport()
    {
        m_Progress.SetRange(0, 3);
        for (int i = 1; i <= 3; ++i) {
            m_Progress.SetPos(i);
            if (auto* bar = QApplication::activeModalWidget()->findChild<QProgressBar*>("control1069"))
                m_ProgressShown.push_back(bar->value());
        }
    }

    CProgressCtrl m_Progress;
};

QWidget* Dialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && !qobject_cast<QMessageBox*>(modal) ? modal : nullptr;
}

template <typename T>
T* Control(int id)
{
    return Dialog() ? Dialog()->findChild<T*>(QString("control%1").arg(id)) : nullptr;
}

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
                  stayedOpen = Dialog()->isVisible() && !dlg.IsEnded();
                  // The refused field is focused with its text selected.
                  focusOnRefused = Control<QLineEdit>(IDC_COUNT)->selectedText() == "500";
                  Type(IDC_COUNT, "50");
                  Control<QCheckBox>(IDC_FLAG)->click();
                  Control<QRadioButton>(IDC_MODE_B)->click();
                  Control<QPushButton>(IDOK)->click();
              });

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
                  QTest::keyClick(Dialog(), Qt::Key_Escape);
              });

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_ProgressShown, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(radioExclusive);
}

}  // namespace

/*
 * Drives CSettingsDlg through CScriptedHost, which plays a queued script against the next modal
 * dialog. In a script, Text and Value set controls, Press clicks a button and Then runs checks on
 * the open dialog. DoDataExchange ties each control to a member. Opening the dialog shows the
 * members, and OK validates the controls and copies them back. A refused value shows a standard
 * message and keeps the dialog open. The host records the dialogs shown and the message texts, and
 * a script that ends without closing the dialog cancels it.
 */
#include "framework/Dialog.h"
#include "framework/ScriptedHost.h"

#include <gtest/gtest.h>


namespace {

constexpr int IDC_COUNT = 1030;
constexpr int IDC_NAME = 1000;
constexpr int IDC_FLAG = 1053;
constexpr int IDC_MODE_A = 1034;
constexpr int IDC_NUMBER_A = 1035;
constexpr int IDC_MODE_B = 1036;
constexpr int IDC_VOLTAGE = 1026;
constexpr int IDC_EXPORT = 1070;
constexpr int IDC_PROGRESS = 1069;

// Holds template id 142, the caption and the size, then the controls in order. CS_GROUP on radio A
// starts the group and CS_GROUP on IDC_VOLTAGE ends it. DDX_Radio therefore counts A as 0 and B as
// 1, passing over the edit between them.
const DialogTemplate kTemplate{
    142,
    "Settings",
    {200, 120},
    {
        {ControlKind::Static, IDC_STATIC, "Count"},
        {ControlKind::Edit, IDC_COUNT, ""},
        {ControlKind::Edit, IDC_NAME, ""},
        {ControlKind::CheckBox, IDC_FLAG, "Flag"},
        {ControlKind::RadioButton, IDC_MODE_A, "A", CS_GROUP},
        {ControlKind::Edit, IDC_NUMBER_A, ""},
        {ControlKind::RadioButton, IDC_MODE_B, "B"},
        {ControlKind::Edit, IDC_VOLTAGE, "", CS_GROUP},
        {ControlKind::Progress, IDC_PROGRESS, ""},
        {ControlKind::PushButton, IDC_EXPORT, "Export"},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};

class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(kTemplate) { MapCommand(IDC_EXPORT, &CSettingsDlg::OnExport); }

    int m_Count = 10;
    CString m_Name = "root";
    bool m_Flag = true;
    int m_Mode = 1;
    float m_Voltage = -5.0f;
    std::vector<int> m_ProgressSeen;

protected:
    // Exchanges run in this order, and each DDV checks the value its DDX just read. When a check
    // fails, members already written in this pass are put back, as the check-box test shows.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_COUNT, m_Count);
        DDV_MinMaxInt(pDX, m_Count, 1, 100);
        DDX_Text(pDX, IDC_NAME, m_Name);
        DDX_Check(pDX, IDC_FLAG, m_Flag);
        DDX_Radio(pDX, IDC_MODE_A, m_Mode);
        DDX_Text(pDX, IDC_VOLTAGE, m_Voltage);
        DDV_MinMaxFloat(pDX, m_Voltage, -10.0f, 10.0f);
        DDX_Control(pDX, IDC_PROGRESS, m_Progress);
    }

    // A long operation with progress, ending the dialog itself.
    void OnExport()
    {
        // Validates and copies the controls first. A refused value returns here, leaving the
        // dialog open and the progress bar untouched.
        if (!UpdateData(true)) return;
        m_Progress.SetRange(0, 3);
        for (int i = 1; i <= 3; ++i) {
            m_Progress.SetPos(i);
            m_ProgressSeen.push_back(m_Progress.GetPos());
        }
        EndDialog(IDOK);
    }

    // Attached to the IDC_PROGRESS control by DDX_Control in DoDataExchange.
    CProgressCtrl m_Progress;
};

TEST(Dialog, ControlsShowTheMembersWhenOpened)
{
    CScriptedHost host;
    CSettingsDlg dlg;
    host.QueueDialog().Then([](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Settings");
        EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), "10");
        EXPECT_EQ(d.GetDlgItemText(IDC_NAME), "root");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_FLAG), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MODE_A), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MODE_B), 1u);  // the edit between the radios is skipped
        EXPECT_EQ(d.GetDlgItemText(IDC_VOLTAGE), "-5");
    });
    // The script only checks and never presses a button, so the dialog ends cancelled.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(host.Dialogs().size(), 1u);
    EXPECT_EQ(host.Dialogs()[0].templateId, 142u);
    EXPECT_TRUE(host.MessageTexts().empty());
}

TEST(Dialog, OkTakesTheEditedValues)
{
    CScriptedHost host;
    CSettingsDlg dlg;
    // The spaces around 42 are accepted. Setting radio A to 1 moves the group's choice away from
    // B.
    host.QueueDialog()
        .Text(IDC_COUNT, " 42 ")
        .Text(IDC_NAME, "/data/")
        .Value(IDC_FLAG, 0)
        .Value(IDC_MODE_A, 1)
        .Text(IDC_VOLTAGE, "2.5")
        .Press(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Count, 42);
    EXPECT_EQ(dlg.m_Name, "/data/");
    EXPECT_FALSE(dlg.m_Flag);
    EXPECT_EQ(dlg.m_Mode, 0);  // clicking A unchecked B
    EXPECT_EQ(dlg.m_Voltage, 2.5f);
}

TEST(Dialog, RefusedValueKeepsTheDialogOpenWithTheStandardMessage)
{
    struct Case {
        int control;
        const char* text;
        const char* message;
    };
    // A value out of range gives the range message. Text that is not wholly an integer, empty
    // text, or a number too large for int gives the plain message. For the float field, a comma or
    // "nan" is not a number.
    const Case cases[] = {
        {IDC_COUNT, "500", "Please enter an integer between 1 and 100."},
        {IDC_COUNT, "0", "Please enter an integer between 1 and 100."},
        {IDC_COUNT, "12abc", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_VOLTAGE, "10.5", "Please enter a number between -10 and 10."},
        {IDC_VOLTAGE, "1,5", "Please enter a number."},
        {IDC_VOLTAGE, "nan", "Please enter a number."},
    };
    for (const Case& c : cases) {
        CScriptedHost host;
        CSettingsDlg dlg;
        // The refused OK leaves the dialog open; the script corrects the value and presses OK again.
        host.QueueDialog()
            .Text(c.control, c.text)
            .Press(IDOK)
            .Then([](CDialog& d) { EXPECT_FALSE(d.IsEnded()); })
            .Text(c.control, "7")
            .Press(IDOK);
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.text;
        EXPECT_EQ(host.MessageTexts(), std::vector<CString>{c.message}) << c.text;
        // The count is 7 only when it was the field corrected; otherwise it keeps its 10.
        EXPECT_EQ(dlg.m_Count, c.control == IDC_COUNT ? 7 : 10);
    }
}

// The bool check box once handed a local to the restore list; a later refused field wrote through it.
TEST(Dialog, ValueRefusedAfterACheckBoxPutsTheCheckBoxMemberBack)
{
    CScriptedHost host;
    CSettingsDlg dlg;
    // The flag is cleared but the voltage is refused, so after Cancel, m_Flag is back to true.
    host.QueueDialog().Value(IDC_FLAG, 0).Text(IDC_VOLTAGE, "10.5").Press(IDOK).Press(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(host.MessageTexts().size(), 1u);
    EXPECT_TRUE(dlg.m_Flag);
}

TEST(Dialog, ARefusedDialogWhoseScriptEndsIsCancelled)
{
    CScriptedHost host;
    CSettingsDlg dlg;
    // The refused OK leaves the dialog open, and when the script ends it is cancelled.
    host.QueueDialog().Text(IDC_COUNT, "101").Press(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(host.MessageTexts().size(), 1u);
}

TEST(Dialog, OtherButtonsRunTheirHandlersAndMayEndTheDialog)
{
    CScriptedHost host;
    CSettingsDlg dlg;
    // IDC_EXPORT's handler validates, steps the progress bar from 1 to 3 and ends the dialog with
    // IDOK itself.
    host.QueueDialog().Text(IDC_COUNT, "3").Press(IDC_EXPORT);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Count, 3);
    EXPECT_EQ(dlg.m_ProgressSeen, (std::vector<int>{1, 2, 3}));
}

TEST(Dialog, HeadlessHostCancelsDialogsAndAnswersWithTheFirstButton)
{
    // Without a CScriptedHost, DoModal returns IDCANCEL, and the default answer is the first
    // button: IDYES for Yes/No/Cancel and IDOK for OK.
    CSettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_OK | MB_ICONEXCLAMATION), IDOK);
}

}  // namespace

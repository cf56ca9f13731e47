/*
 * Tests the data extraction dialog alone and through CGuiding::EditDataExtraction, which must copy
 * its two check boxes back into the guiding object on OK only. Each test queues a script on
 * CScriptedHost before the dialog opens. The host plays the script while the modal dialog runs:
 * Then inspects the controls, Value sets one, and Press ends the dialog with that button.
 */
#include "datapoint/ExtractDataDlg.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "resource/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ExtractDataDlg, StartsWithBothSwitchesOffAndShowsItsTexts)
{
    CScriptedHost host;
    CExtractDataDlg dlg;
    // Both switches are zero straight after construction, before any data exchange has run.
    EXPECT_EQ(dlg.m_AxonArea, 0);
    EXPECT_EQ(dlg.m_CellArea, 0);
    host.QueueDialog()
        .Then([](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Data extraction parameters");
            EXPECT_EQ(d.GetTemplateId(), 152u);
            EXPECT_EQ(d.GetDlgItemText(IDC_AXON_AREA), "Axon area");
            EXPECT_EQ(d.GetDlgItemText(IDC_CELL_AREA), "Cell area");
            std::vector<CString> texts;
            // Static labels have no control id to query, so the text of every control is gathered
            // and each label is looked up in that list.
            for (const ControlState& c : d.GetControls()) texts.push_back(c.text);
            for (const char* text : {"x   Grown distance", "Extracted data", "OK", "Cancel"})
                EXPECT_NE(std::find(texts.begin(), texts.end(), CString(text)), texts.end()) << text;
        })
        .Press(IDCANCEL);
    // DoModal returns the id of the button the script pressed.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(ExtractDataDlg, TheGuidingSwitchesAreShownAndTakenBackOnOkOnly)
{
    CScriptedHost host;
    CGuiding guiding;
    guiding.m_AxonArea = true;
    guiding.m_CellArea = false;
    host.QueueDialog()
        .Then([](CDialog& d) {
            EXPECT_EQ(d.GetControlValue(IDC_AXON_AREA), 1);
            EXPECT_EQ(d.GetControlValue(IDC_CELL_AREA), 0);
        })
        .Value(IDC_AXON_AREA, 0)
        .Value(IDC_CELL_AREA, 1)
        .Press(IDCANCEL);
    // Cancel ends the dialog, so the edited check boxes must not reach guiding.
    guiding.EditDataExtraction();
    EXPECT_TRUE(guiding.m_AxonArea);
    EXPECT_FALSE(guiding.m_CellArea);

    host.QueueDialog().Value(IDC_AXON_AREA, 0).Value(IDC_CELL_AREA, 1).Press(IDOK);
    guiding.EditDataExtraction();
    EXPECT_FALSE(guiding.m_AxonArea);
    EXPECT_TRUE(guiding.m_CellArea);
}

}  // namespace

/*
 * Checks that a text view frame created at (30, 40), 640 by 480, is resized on its initial update
 * and that the view attaches to the active run.
 */
#include "RunFixture.h"

#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "ui/MyEditView.h"

namespace {

using MyEditViewTest = RunFixture;

TEST_F(MyEditViewTest, InitialUpdateSizesItsFrameTo450WithoutMovingIt)
{
    CRunDoc* run = m_App.GetActiveRunDoc();
    CDocTemplate* tmpl = m_App.GetRunTextTemplate();
    CFrameWnd* frame = tmpl->CreateNewFrame(run, nullptr);
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(30, 40, 640, 480);
    tmpl->InitialUpdateFrame(frame, run, true);
    CRect rect;
    frame->GetWindowRect(&rect);
    // The left and top edges stay at 30 and 40, and 480 - 30 and 490 - 40 give the 450 by 450
    // frame.
    EXPECT_EQ(rect, CRect(30, 40, 480, 490));
    auto* view = DynamicDowncast<CMyEditView>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), run);
    // The run shows its texts in the text view it has.
    EXPECT_EQ(run->GetTextView(), view);
}

}  // namespace

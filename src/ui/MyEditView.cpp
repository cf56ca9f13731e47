/*
 * Sizes the text window's frame at the initial update; with no parent frame nothing is resized.
 */
#include "ui/MyEditView.h"

#include "framework/Frame.h"

IMPLEMENT_DYNCREATE(CMyEditView, CEditView)

void CMyEditView::OnInitialUpdate()
{
    CEditView::OnInitialUpdate();
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowPos(nullptr, 0, 0, kFrameSide, kFrameSide, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

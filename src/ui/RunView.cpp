/*
 * Registers the run view for dynamic creation and hands out its document typed as a run document.
 */
#include "ui/RunView.h"

#include "run/RunDoc.h"

IMPLEMENT_DYNCREATE(CRunView, CView)

CRunDoc* CRunView::GetDocument() const
{
    return DynamicDowncast<CRunDoc>(m_pDocument);
}

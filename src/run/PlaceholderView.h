#pragma once
// An empty view of any document: what a view of no particular kind needs (tests give it roles).

#include "framework/View.h"

class CPlaceholderView : public CView {
    DECLARE_DYNCREATE(CPlaceholderView)
public:
    CPlaceholderView() = default;
    void OnDraw(CDC*) override {}
};

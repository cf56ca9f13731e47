#pragma once
// An empty view: stands in for the run form and the data point view in their document templates
// until those views exist.

#include "framework/View.h"

class CPlaceholderView : public CView {
    DECLARE_DYNCREATE(CPlaceholderView)
public:
    CPlaceholderView() = default;
    void OnDraw(CDC*) override {}
};

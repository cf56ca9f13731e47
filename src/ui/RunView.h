#pragma once
// A plain view of a run document: it draws nothing (the run is shown by its form, its text window
// and the windows of its data points).

#include "framework/View.h"

class CRunDoc;

class CRunView : public CView {
    DECLARE_DYNCREATE(CRunView)
public:
    CRunView() = default;
    CRunDoc* GetDocument() const;
    void OnDraw(CDC*) override {}
};

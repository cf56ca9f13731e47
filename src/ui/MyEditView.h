#pragma once
// The run's text window: a read-only text view of the comments and messages of a run's data points,
// or of its laser path table, in a 450 × 450 frame.

#include "framework/View.h"

class CMyEditView : public CEditView {
    DECLARE_DYNCREATE(CMyEditView)
public:
    static constexpr int kFrameSide = 450;

    CMyEditView() = default;
    // The edit view's initialisation, then the frame takes its size (not moved, not activated).
    void OnInitialUpdate() override;
};

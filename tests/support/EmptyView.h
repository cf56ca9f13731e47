#pragma once
// A view that draws nothing, for tests that give a view a role of its own.

#include "framework/View.h"

class EmptyView : public CView {
public:
    void OnDraw(CDC*) override {}
};

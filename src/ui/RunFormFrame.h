#pragma once
// The child frame around a run's form.

#include "framework/Frame.h"

class CRunFormFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CRunFormFrame)
public:
    CRunFormFrame() = default;
};

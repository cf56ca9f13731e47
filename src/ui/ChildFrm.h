#pragma once
// The child frame around the data point views (and the text views' frames).

#include "framework/Frame.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame() = default;
};

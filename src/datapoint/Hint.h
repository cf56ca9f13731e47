#pragma once
// Update hint that a data point passes to its views, so that views can skip work that does not
// concern them.

#include "framework/Geometry.h"
#include "framework/Object.h"

class CHint : public CObject {
    DECLARE_DYNAMIC(CHint)
public:
    // Codes understood by the data point view.
    enum Code {
        kVisibleAreaChanged = 2,  // repaint only views that mark the other views
        kNewPreview = 3,          // repaint only preview views
        kPicturesChanged = 4,     // rebuild the composed picture, then repaint
    };

    CHint(int code, LONG left, LONG top, LONG right, LONG bottom) : m_Rect(left, top, right, bottom), m_Code(code) {}

    CRect m_Rect;  // area concerned; no receiver reads it
    int m_Code;
};

#pragma once
// Data exchange between a window's controls and member variables (DDX_), and range validation
// (DDV_). Loading puts the values into the controls; saving parses and validates them. The
// first value refused ends the exchange: the user is told with the standard message ("Please
// enter an integer between 0 and 100."), that control gets the focus, and UpdateData returns
// false (a dialog then stays open) with every member as it was before the exchange: a refused
// OK changes nothing, so a Cancel after it leaves the members as they were when the dialog opened.

#include "framework/String.h"
#include "framework/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // Makes id the control that a later DDV_ refers to; false when the window has no such control
    // (a programming error, written to the diagnostic output) or the exchange has failed.
    bool PrepareCtrl(int id);
    // Refuses the value of the last control: message, focus, exchange ends.
    void Fail(const CString& message);
    bool HasFailed() const { return m_bFailed; }
    // A DDV_ check runs only when saving, after its DDX_ succeeded.
    bool IsValidating() const { return m_bSaveAndValidate && !m_bFailed; }
    // Saving: member is about to take a control's value; RestoreMembers puts the old one back.
    template <typename T>
    void KeepOldValue(T& member)
    {
        if (m_bSaveAndValidate) m_Restore.push_back([&member, old = member] { member = old; });
    }
    // Every member kept, back to its value before the exchange (latest first).
    void RestoreMembers();

    bool m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;

private:
    bool m_bFailed = false;
    std::vector<std::function<void()>> m_Restore;
};

// Edits: numbers are written with printf formats ("%d", "%u", floats "%.6g", doubles "%.15g",
// always with a decimal point) and parsed strictly (blanks around the value allowed, nothing else).
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);     // also LONG
void DDX_Text(CDataExchange* pDX, int id, UINT& value);    // also DWORD
void DDX_Text(CDataExchange* pDX, int id, int16_t& value);
void DDX_Text(CDataExchange* pDX, int id, WORD& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// Check boxes: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// Radio groups: id is the first radio button of the group; value is the index of the checked
// one among the group's radio buttons (-1 none).
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Slider position.
void DDX_Slider(CDataExchange* pDX, int id, int& value);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, int16_t value, int16_t minVal, int16_t maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);

// A slider or progress bar of a dialog or form, addressed like a control object.
class CControlRef {
public:
    void Attach(CWnd* owner, int id) { m_pOwner = owner; m_nID = id; }
    int GetDlgCtrlID() const { return m_nID; }
    void EnableWindow(bool enable = true);

protected:
    CWnd* m_pOwner = nullptr;
    int m_nID = 0;
};

class CSliderCtrl : public CControlRef {
public:
    void SetRange(int minPos, int maxPos, bool redraw = false);
    void SetRangeMin(int minPos, bool redraw = false);
    void SetRangeMax(int maxPos, bool redraw = false);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
};

class CProgressCtrl : public CControlRef {
public:
    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    int SetPos(int pos);  // returns the previous position
    int GetPos() const;
};

// Attaches a control object to the control id.
void DDX_Control(CDataExchange* pDX, int id, CControlRef& control);

/*
 * Moves values between member variables and a window's controls, in the direction
 * m_bSaveAndValidate chooses. Each DDX_ call starts with PrepareCtrl, which skips the call after a
 * failure or for an unknown control, and otherwise remembers the control for focusing. When
 * saving, text is parsed and checked against the member's type, and the member is handed to
 * KeepOldValue before it is overwritten; that puts it on the restore list that RestoreMembers
 * replays. DDV_ checks act only while validating and report through Fail. The control wrappers
 * forward to their owning window by id.
 */
#include "framework/DataExchange.h"

#include "framework/Host.h"
#include "framework/Wnd.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// The value without surrounding blanks and tabs.
std::string_view Trimmed(const CString& text)
{
    // Only spaces and tabs are removed. The view points into text, so it is valid only while text
    // lives.
    std::string_view v(text);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

bool ParseInteger(const CString& text, long long minVal, long long maxVal, long long& value)
{
    std::string_view v = Trimmed(text);
    // std::from_chars does not accept a leading '+', so one is skipped here; " +12 " parses as 12.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return false;
    long long parsed = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
    // The whole trimmed text must be a number within the bounds: "12x" fails the end check, and
    // 300 fails BYTE's 0 to 255.
    if (ec != std::errc() || end != v.data() + v.size() || parsed < minVal || parsed > maxVal) return false;
    value = parsed;
    return true;
}

bool ParseDouble(const CString& text, double& value)
{
    std::string_view v = Trimmed(text);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
    // The infinity and NaN spellings that from_chars accepts are rejected by the finiteness check.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// printf "%.<digits>g", always with a decimal point, whatever the process's locale.
CString FormatGeneral(double value, int digits)
{
    char buffer[64];
    // std::to_chars ignores the locale, so the decimal mark is always '.'. A float 0.1 with 6
    // digits gives "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return CString(buffer, result.ptr);
}

template <typename T>
void ExchangeInteger(CDataExchange* pDX, int id, T& value, const char* parseMessage)
{
    if (!pDX->PrepareCtrl(id)) return;
    CWnd* wnd = pDX->m_pDlgWnd;
    if (!pDX->m_bSaveAndValidate) {
        // Loading only writes the text; the member and the restore list stay untouched.
        if constexpr (std::is_signed_v<T>) wnd->SetDlgItemText(id, Format("%lld", static_cast<long long>(value)));
        else wnd->SetDlgItemText(id, Format("%llu", static_cast<unsigned long long>(value)));
        return;
    }
    long long parsed = 0;
    // The bounds come from T itself, so "-1" fails for UINT and 70000 fails for int16_t, each with
    // its own message.
    if (!ParseInteger(wnd->GetDlgItemText(id), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), parsed)) {
        pDX->Fail(parseMessage);
        return;
    }
    // The old value is kept only after parsing succeeded, just before the member changes.
    pDX->KeepOldValue(value);
    value = static_cast<T>(parsed);
}

template <typename T>
void ExchangeFloat(CDataExchange* pDX, int id, T& value, int digits)
{
    if (!pDX->PrepareCtrl(id)) return;
    CWnd* wnd = pDX->m_pDlgWnd;
    if (!pDX->m_bSaveAndValidate) {
        wnd->SetDlgItemText(id, FormatGeneral(value, digits));
        return;
    }
    double parsed = 0;
    if (!ParseDouble(wnd->GetDlgItemText(id), parsed) ||
        std::fabs(parsed) > static_cast<double>(std::numeric_limits<T>::max())) {
        pDX->Fail("Please enter a number.");
        return;
    }
    pDX->KeepOldValue(value);
    value = static_cast<T>(parsed);
}

template <typename T>
void CheckIntegerRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    // Nothing happens while loading, or when the value lies within the inclusive bounds.
    if (!pDX->IsValidating() || (value >= minVal && value <= maxVal)) return;
    if constexpr (std::is_signed_v<T>)
        pDX->Fail(Format("Please enter an integer between %lld and %lld.", static_cast<long long>(minVal),
                         static_cast<long long>(maxVal)));
    else
        pDX->Fail(Format("Please enter an integer between %llu and %llu.", static_cast<unsigned long long>(minVal),
                         static_cast<unsigned long long>(maxVal)));
}

template <typename T>
void CheckFloatRange(CDataExchange* pDX, T value, T minVal, T maxVal, int digits)
{
    if (!pDX->IsValidating() || (value >= minVal && value <= maxVal)) return;
    pDX->Fail("Please enter a number between " + FormatGeneral(minVal, digits) + " and " +
              FormatGeneral(maxVal, digits) + ".");
}

// Index range [begin, end) of the radio group that starts with the control id.
bool RadioGroup(const std::vector<ControlState>& controls, int id, size_t& begin, size_t& end)
{
    // The group starts at the control with that id and runs up to the next control with CS_GROUP,
    // or to the end of the list. With controls R1, R2, R3 and E, where E has CS_GROUP, id R1 gives
    // [0, 3).
    for (begin = 0; begin < controls.size() && controls[begin].id != id; ++begin) {
    }
    if (begin == controls.size() || controls[begin].kind != ControlKind::RadioButton) return false;
    for (end = begin + 1; end < controls.size() && !(controls[end].style & CS_GROUP); ++end) {
    }
    return true;
}

}  // namespace

bool CDataExchange::PrepareCtrl(int id)
{
    // After a failure every later DDX_ call does nothing, so the members after the rejected
    // control keep their values.
    if (m_bFailed) return false;
    if (!m_pDlgWnd->FindControl(id)) {
        TRACE("%s: data exchange with control %d, which it does not have\n",
              m_pDlgWnd->GetRuntimeClass()->m_lpszClassName, id);
        return false;
    }
    // Remembered so that Fail can focus the control whose value the DDX_ or DDV_ call that follows
    // rejects.
    m_idLastControl = id;
    return true;
}

void CDataExchange::RestoreMembers()
{
    // Restorers run newest first, so a member recorded twice ends up with its oldest value.
    for (auto it = m_Restore.rbegin(); it != m_Restore.rend(); ++it) (*it)();
    m_Restore.clear();
}

void CDataExchange::Fail(const CString& message)
{
    // Only the first failure shows a message and moves the focus.
    if (m_bFailed) return;
    m_bFailed = true;
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    m_pDlgWnd->FocusControl(m_idLastControl);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (!pDX->PrepareCtrl(id)) return;
    // The string is kept in both directions, unlike the numeric text exchanges, which keep it only
    // when saving.
    pDX->KeepOldValue(value);
    if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    ExchangeInteger(pDX, id, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value)
{
    ExchangeInteger(pDX, id, value, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int id, int16_t& value)
{
    ExchangeInteger(pDX, id, value, "Please enter an integer between -32768 and 32767.");
}

void DDX_Text(CDataExchange* pDX, int id, WORD& value)
{
    ExchangeInteger(pDX, id, value, "Please enter an integer between 0 and 65535.");
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value)
{
    ExchangeInteger(pDX, id, value, "Please enter an integer between 0 and 255.");
}

void DDX_Text(CDataExchange* pDX, int id, float& value)
{
    ExchangeFloat(pDX, id, value, std::numeric_limits<float>::digits10);
}

void DDX_Text(CDataExchange* pDX, int id, double& value)
{
    ExchangeFloat(pDX, id, value, std::numeric_limits<double>::digits10);
}

namespace {

// Check boxes of int and bool members alike: only the member itself goes on the restore list.
template <typename T>
void ExchangeCheck(CDataExchange* pDX, int id, T& value)
{
    if (!pDX->PrepareCtrl(id)) return;
    pDX->KeepOldValue(value);
    if (!pDX->m_bSaveAndValidate) {
        // Loading passes the member as an int, so a bool member gives 0 or 1.
        pDX->m_pDlgWnd->SetControlValue(id, static_cast<int>(value));
        return;
    }
    const int check = pDX->m_pDlgWnd->GetControlValue(id);
    // For a bool member only exactly 1 counts as checked, so a value of 2 reads as false.
    if constexpr (std::is_same_v<T, bool>) value = check == 1;
    else value = check;
}

}  // namespace

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    ExchangeCheck(pDX, id, value);
}

void DDX_Check(CDataExchange* pDX, int id, bool& value)
{
    ExchangeCheck(pDX, id, value);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    if (!pDX->PrepareCtrl(id)) return;
    CWnd* wnd = pDX->m_pDlgWnd;
    size_t begin = 0;
    size_t end = 0;
    if (!RadioGroup(wnd->GetControls(), id, begin, end)) {
        TRACE("%s: control %d does not start a radio group\n", wnd->GetRuntimeClass()->m_lpszClassName, id);
        return;
    }
    std::vector<int> radios;
    // Only radio buttons in the range count, and a button's position among them is the member's
    // value.
    for (size_t i = begin; i < end; ++i)
        if (wnd->GetControls()[i].kind == ControlKind::RadioButton) radios.push_back(wnd->GetControls()[i].id);
    if (pDX->m_bSaveAndValidate) {
        pDX->KeepOldValue(value);
        // The value is -1 when no button is checked; when several are checked, the last one wins.
        value = -1;
        for (size_t k = 0; k < radios.size(); ++k)
            if (wnd->GetControlValue(radios[k]) != 0) value = static_cast<int>(k);
    } else {
        // Loading checks the button at index value and clears the rest; a value out of range
        // clears them all.
        for (size_t k = 0; k < radios.size(); ++k) wnd->SetControlValue(radios[k], static_cast<int>(k) == value ? 1 : 0);
    }
}

void DDX_Slider(CDataExchange* pDX, int id, int& value)
{
    if (!pDX->PrepareCtrl(id)) return;
    pDX->KeepOldValue(value);
    if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->GetControlValue(id);
    else pDX->m_pDlgWnd->SetControlValue(id, value);
}

void DDX_Control(CDataExchange* pDX, int id, CControlRef& control)
{
    // Unlike the other exchanges, this ignores the failed state and attaches in either direction.
    if (pDX->m_pDlgWnd->FindControl(id)) control.Attach(pDX->m_pDlgWnd, id);
    else TRACE("%s: no control %d to attach\n", pDX->m_pDlgWnd->GetRuntimeClass()->m_lpszClassName, id);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* pDX, LONG value, LONG minVal, LONG maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxShort(CDataExchange* pDX, int16_t value, int16_t minVal, int16_t maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckIntegerRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal)
{
    CheckFloatRange(pDX, value, minVal, maxVal, std::numeric_limits<float>::digits10);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    CheckFloatRange(pDX, value, minVal, maxVal, std::numeric_limits<double>::digits10);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    // Nothing happens while loading; a value exactly maxChars long passes.
    if (pDX->IsValidating() && value.size() > static_cast<size_t>(maxChars))
        pDX->Fail(Format("Please enter no more than %d characters.", maxChars));
}

void CControlRef::EnableWindow(bool enable)
{
    // A control that is not attached does nothing.
    if (m_pOwner) m_pOwner->EnableControl(m_nID, enable);
}

void CSliderCtrl::SetRange(int minPos, int maxPos, bool)
{
    if (m_pOwner) m_pOwner->SetControlRange(m_nID, minPos, maxPos);
}

void CSliderCtrl::SetRangeMin(int minPos, bool redraw)
{
    // Reads the current maximum back from the window, so only the minimum changes.
    SetRange(minPos, GetRangeMax(), redraw);
}

void CSliderCtrl::SetRangeMax(int maxPos, bool redraw)
{
    SetRange(GetRangeMin(), maxPos, redraw);
}

int CSliderCtrl::GetRangeMin() const
{
    const ControlState* c = m_pOwner ? m_pOwner->FindControl(m_nID) : nullptr;
    // Gives 0 when the control is not attached or the window has no such control.
    return c ? c->rangeMin : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    const ControlState* c = m_pOwner ? m_pOwner->FindControl(m_nID) : nullptr;
    return c ? c->rangeMax : 0;
}

void CSliderCtrl::SetPos(int pos)
{
    if (m_pOwner) m_pOwner->SetControlValue(m_nID, pos);
}

int CSliderCtrl::GetPos() const
{
    return m_pOwner ? m_pOwner->GetControlValue(m_nID) : 0;
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (m_pOwner) m_pOwner->SetControlRange(m_nID, lower, upper);
}

int CProgressCtrl::SetPos(int pos)
{
    // Returns the position before the change, or 0 when the control is not attached.
    const int previous = GetPos();
    if (m_pOwner) m_pOwner->SetControlValue(m_nID, pos);
    return previous;
}

int CProgressCtrl::GetPos() const
{
    return m_pOwner ? m_pOwner->GetControlValue(m_nID) : 0;
}

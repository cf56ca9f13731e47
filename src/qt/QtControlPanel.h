#pragma once
// The one renderer of control tables: turns the controls of a dialog or form into widgets
// (labels, edits, check boxes, radio buttons, group boxes, sliders, progress bars, buttons) and
// keeps both sides in step. The window's control values show in the widgets; what the user does
// reaches the window as control edits and notifications (clicks, double clicks, slider release).
// Templates with control rectangles are placed as drawn (dialog units); templates without are
// laid out in table order: a label followed by a field makes one row (a label right after a field
// is its unit), a check box or lone label takes a row, consecutive buttons one row (OK and Cancel
// below everything), a group box heads what follows it; the rows flow into as many columns as the
// template's height asks for, breaking before headings and check boxes.

#include "framework/Wnd.h"

#include <QWidget>

#include <functional>
#include <map>

class QtControlPanel : public QWidget {
public:
    QtControlPanel(CWnd& wnd, QWidget* parent);

    // The window is gone: nothing is forwarded any more.
    void Detach() { m_pWnd = nullptr; }
    // Shows the window's value of one control (or of all).
    void Refresh(int id);
    void RefreshAll();
    void Focus(int id);
    // The widget of a control id, nullptr when there is none.
    QWidget* ControlWidget(int id) const;
    // Whether the controls were placed by their rectangles (else laid out in table order).
    bool IsPlaced() const { return m_bPlaced; }

    // Runs after every edit or notification the window was given (the window may be gone).
    std::function<void()> m_AfterInput;

    // Conversions of multi-line texts: the window keeps CR LF line ends, widgets show line feeds.
    static QString ToDisplayText(const CString& text);
    static CString FromDisplayText(const QString& text, bool crlf);
    // Whether a text's lines end with CR LF (also true for a text without line breaks).
    static bool UsesCrLf(const CString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeWidget(const DialogControl& control, QWidget* parent);
    void LayOutInOrder(const DialogTemplate& tmpl);
    void PlaceByRectangles(const DialogTemplate& tmpl);
    // Widths for fields laid out in table order, from what they hold; the caption's width.
    void SizeFields();
    int CaptionWidth(const CString& caption) const;
    void Apply(QWidget* widget, const ControlState& state);

    void Edited(int id, const CString& text);
    void Edited(int id, int value);
    void Notify(int id, int code);
    // After the widget has finished handling the current event.
    void NotifySoon(int id, int code);
    void AfterInput();

    CWnd* m_pWnd;
    std::map<int, QWidget*> m_Widgets;
    std::map<QObject*, int> m_Ids;
    bool m_bSyncing = false;
    bool m_bPlaced = false;
};

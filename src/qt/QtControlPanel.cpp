#include "qt/QtControlPanel.h"

#include "framework/Host.h"
#include "qt/QtMainWindow.h"
#include "qt/QtText.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

namespace {

bool IsField(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::Slider || kind == ControlKind::Progress;
}

bool IsButton(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton;
}

// Dialog units to pixels for the usual dialog font (6 x 13 pixel base units), as form views size.
QRect PixelsOf(const CRect& dlu)
{
    return QRect(dlu.left * 3 / 2, dlu.top * 13 / 8, dlu.Width() * 3 / 2, dlu.Height() * 13 / 8);
}

}  // namespace

QtControlPanel::QtControlPanel(CWnd& wnd, QWidget* parent) : QWidget(parent), m_pWnd(&wnd)
{
    if (const DialogTemplate* tmpl = wnd.GetTemplate()) {
        m_bPlaced = false;
        for (const DialogControl& control : tmpl->controls)
            if (!control.rect.IsRectEmpty()) m_bPlaced = true;
        if (m_bPlaced) PlaceByRectangles(*tmpl);
        else LayOutInOrder(*tmpl);
    }
    RefreshAll();
}

bool QtControlPanel::UsesCrLf(const CString& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

QString QtControlPanel::ToDisplayText(const CString& text)
{
    QString display = ToQString(text);
    display.replace("\r\n", "\n");
    return display;
}

CString QtControlPanel::FromDisplayText(const QString& text, bool crlf)
{
    QString copy = text;
    if (crlf) copy.replace("\n", "\r\n");
    return FromQString(copy);
}

QWidget* QtControlPanel::MakeWidget(const DialogControl& control, QWidget* parent)
{
    QWidget* widget = nullptr;
    const QString text = ToQString(control.text);
    const int id = control.id;
    switch (control.kind) {
    case ControlKind::Static:
        widget = new QLabel(text, parent);
        break;
    case ControlKind::Edit:
        if (control.style & CS_MULTILINE) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(control.style & CS_READONLY);
            connect(edit, &QPlainTextEdit::textChanged, edit, [this, id, edit] {
                const ControlState* state = m_pWnd ? m_pWnd->FindControl(id) : nullptr;
                Edited(id, FromDisplayText(edit->toPlainText(), !state || UsesCrLf(state->text)));
            });
            widget = edit;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(control.style & CS_READONLY);
            if (control.style & CS_NUMBER)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            connect(edit, &QLineEdit::textEdited, edit, [this, id](const QString& value) { Edited(id, FromQString(value)); });
            widget = edit;
        }
        break;
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, parent);
        connect(box, &QCheckBox::clicked, box, [this, id](bool checked) {
            Edited(id, checked ? 1 : 0);
            Notify(id, BN_CLICKED);
        });
        widget = box;
        break;
    }
    case ControlKind::RadioButton: {
        // The window keeps the group exclusive; the widget only reports the click.
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, radio, [this, id] {
            Edited(id, 1);
            Refresh(id);
            Notify(id, BN_CLICKED);
        });
        widget = radio;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, parent);
        break;
    case ControlKind::Slider: {
        const bool vertical = control.rect.Height() > control.rect.Width();
        auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        connect(slider, &QSlider::valueChanged, slider, [this, id](int value) { Edited(id, value); });
        slider->installEventFilter(this);
        widget = slider;
        break;
    }
    case ControlKind::Progress:
        widget = new QProgressBar(parent);
        break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        connect(button, &QPushButton::clicked, button, [this, id] { Notify(id, BN_CLICKED); });
        button->installEventFilter(this);
        widget = button;
        break;
    }
    }
    if (id != IDC_STATIC) {
        widget->setObjectName(QString("control%1").arg(id));
        m_Widgets.emplace(id, widget);
        m_Ids.emplace(widget, id);
    }
    return widget;
}

void QtControlPanel::PlaceByRectangles(const DialogTemplate& tmpl)
{
    for (const DialogControl& control : tmpl.controls) {
        QWidget* widget = MakeWidget(control, this);
        widget->setGeometry(PixelsOf(control.rect));
        if (control.kind == ControlKind::GroupBox) widget->lower();
    }
    setMinimumSize(PixelsOf(CRect(CPoint(0, 0), tmpl.size)).size());
}

void QtControlPanel::LayOutInOrder(const DialogTemplate& tmpl)
{
    auto* outer = new QVBoxLayout(this);
    QWidget* container = this;
    QBoxLayout* target = outer;
    QGridLayout* grid = nullptr;
    int row = 0;
    const std::vector<DialogControl>& controls = tmpl.controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& control = controls[i];
        if (control.kind == ControlKind::GroupBox) {
            auto* box = static_cast<QGroupBox*>(MakeWidget(control, this));
            outer->addWidget(box);
            container = box;
            target = new QVBoxLayout(box);
            grid = nullptr;
            continue;
        }
        if (IsButton(control.kind)) {
            size_t end = i;
            bool closes = false;
            while (end < controls.size() && IsButton(controls[end].kind)) {
                closes = closes || controls[end].id == IDOK || controls[end].id == IDCANCEL;
                ++end;
            }
            // The dialog's own buttons end any group and sit at the right.
            if (closes) {
                container = this;
                target = outer;
            }
            auto* buttons = new QHBoxLayout;
            if (closes) buttons->addStretch(1);
            for (size_t b = i; b < end; ++b) buttons->addWidget(MakeWidget(controls[b], container));
            target->addLayout(buttons);
            grid = nullptr;
            i = end - 1;
            continue;
        }
        if (!grid) {
            grid = new QGridLayout;
            grid->setColumnStretch(1, 1);
            target->addLayout(grid);
            row = 0;
        }
        QWidget* widget = MakeWidget(control, container);
        const bool labels = control.kind == ControlKind::Static || control.kind == ControlKind::RadioButton;
        if (labels && i + 1 < controls.size() && IsField(controls[i + 1].kind)) {
            grid->addWidget(widget, row, 0);
            grid->addWidget(MakeWidget(controls[++i], container), row, 1);
        } else if (IsField(control.kind)) {
            grid->addWidget(widget, row, 1);
        } else {
            grid->addWidget(widget, row, 0, 1, 2);
        }
        ++row;
    }
}

QWidget* QtControlPanel::ControlWidget(int id) const
{
    auto it = m_Widgets.find(id);
    return it == m_Widgets.end() ? nullptr : it->second;
}

void QtControlPanel::RefreshAll()
{
    for (const auto& [id, widget] : m_Widgets) Refresh(id);
}

void QtControlPanel::Refresh(int id)
{
    QWidget* widget = ControlWidget(id);
    const ControlState* state = m_pWnd ? m_pWnd->FindControl(id) : nullptr;
    if (!widget || !state) return;
    m_bSyncing = true;
    Apply(widget, *state);
    m_bSyncing = false;
}

void QtControlPanel::Apply(QWidget* widget, const ControlState& state)
{
    widget->setEnabled(state.enabled);
    const QString text = ToQString(state.text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->text() != text) edit->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        const QString display = ToDisplayText(state.text);
        if (multi->toPlainText() != display) multi->setPlainText(display);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setText(text);
        box->setTristate(state.value == 2);
        box->setCheckState(state.value == 2 ? Qt::PartiallyChecked : state.value ? Qt::Checked : Qt::Unchecked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        radio->setText(text);
        radio->setChecked(state.value != 0);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        slider->setRange(std::min(state.rangeMin, state.rangeMax), std::max(state.rangeMin, state.rangeMax));
        slider->setValue(state.value);
    } else if (auto* progress = qobject_cast<QProgressBar*>(widget)) {
        progress->setRange(std::min(state.rangeMin, state.rangeMax), std::max(state.rangeMin, state.rangeMax));
        progress->setValue(state.value);
        // Progress of a long operation shows while it runs, before the event loop is back.
        if (progress->isVisible()) progress->repaint();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(text);
    }
}

void QtControlPanel::Focus(int id)
{
    QWidget* widget = ControlWidget(id);
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

void QtControlPanel::Edited(int id, const CString& text)
{
    if (m_bSyncing || !m_pWnd) return;
    m_pWnd->ControlEdited(id, text);
    AfterInput();
}

void QtControlPanel::Edited(int id, int value)
{
    if (m_bSyncing || !m_pWnd) return;
    m_pWnd->ControlEdited(id, value);
}

void QtControlPanel::Notify(int id, int code)
{
    if (m_bSyncing || !m_pWnd) return;
    m_pWnd->ControlNotify(id, code);
    AfterInput();
}

void QtControlPanel::AfterInput()
{
    if (m_AfterInput) m_AfterInput();
    QtUpdateCommandsSoon();
}

bool QtControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto it = m_Ids.find(watched);
    if (it == m_Ids.end()) return QWidget::eventFilter(watched, event);
    const int id = it->second;
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QPushButton*>(watched)) {
        // A double click is one notification, not a second click.
        Notify(id, BN_DOUBLECLICKED);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QSlider*>(watched)) {
        // The slider lets the mouse go once Qt has handled the release.
        QMetaObject::invokeMethod(this, [this, id] { Notify(id, NM_RELEASEDCAPTURE); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

#include "qt/QtControlPanel.h"

#include "framework/Host.h"
#include "framework/Resources.h"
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
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

bool IsField(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::Slider || kind == ControlKind::Progress;
}

bool IsButton(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton;
}

// A label that goes on the row of the field before it: the second half of a pair ("From ... to",
// "Start: ... Stop:", "Level: ... %   Size:"), which begins in lower case or with a sign.
bool ContinuesRow(const CString& previousLabel, const CString& label)
{
    if (label.empty() || previousLabel.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(label[0]);
    if (std::islower(first) || std::ispunct(first)) return true;
    const CString start = "Start:";
    return label == "Stop:" && previousLabel.size() >= start.size() &&
           previousLabel.compare(previousLabel.size() - start.size(), start.size(), start) == 0;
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
    if (!m_bPlaced) SizeFields();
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
        if (m_bPlaced) {
            widget = new QGroupBox(text, parent);
        } else {
            // In table order a group box has no extent: it heads what follows it.
            auto* heading = new QLabel(text, parent);
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            widget = heading;
        }
        break;
    case ControlKind::Slider: {
        const bool vertical = control.rect.Height() > control.rect.Width();
        auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        connect(slider, &QSlider::valueChanged, slider, [this, id, slider](int value) {
            if (m_bSyncing || !m_pWnd) return;
            Edited(id, value);
            // Keys, the wheel and clicks beside the handle move the slider without a drag: each
            // move is complete, as the release that ends a drag.
            if (!slider->isSliderDown()) NotifySoon(id, NM_RELEASEDCAPTURE);
        });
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
        // "What's This?" shows the control's prompt when it has one, else its label.
        const CString prompt = CommandPrompt(AfxLoadString(static_cast<UINT>(id)));
        widget->setWhatsThis(ToQString(prompt.empty() ? control.text : prompt));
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
    // One row: a label, its field and the field's unit (and the second half of a pair); or one
    // widget across; or a row of buttons.
    struct Row {
        QWidget* label = nullptr;
        QWidget* field = nullptr;
        QWidget* unit = nullptr;
        QWidget* pairLabel = nullptr;
        QWidget* pairField = nullptr;
        CString labelText;
        QWidget* across = nullptr;
        std::vector<QWidget*> buttons;
        bool startsSection = false;  // a heading: a column may begin here
        bool heading = false;        // never the last row of a column
    };
    std::vector<Row> rows;
    std::vector<QWidget*> dialogButtons;
    const std::vector<DialogControl>& controls = tmpl.controls;
    auto fieldAt = [&](size_t i) { return i < controls.size() && IsField(controls[i].kind); };
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& control = controls[i];
        Row row;
        if (IsButton(control.kind)) {
            size_t end = i;
            bool closes = false;
            while (end < controls.size() && IsButton(controls[end].kind)) {
                closes = closes || controls[end].id == IDOK || controls[end].id == IDCANCEL;
                ++end;
            }
            for (size_t b = i; b < end; ++b) row.buttons.push_back(MakeWidget(controls[b], this));
            // The dialog's own buttons go below everything, at the right.
            if (closes) dialogButtons.insert(dialogButtons.end(), row.buttons.begin(), row.buttons.end());
            else rows.push_back(row);
            i = end - 1;
            continue;
        }
        QWidget* widget = MakeWidget(control, this);
        if (IsField(control.kind)) {
            row.field = widget;
        } else if (control.kind != ControlKind::GroupBox && fieldAt(i + 1)) {
            if (!rows.empty() && rows.back().field && !rows.back().unit && !rows.back().pairField &&
                ContinuesRow(rows.back().labelText, control.text)) {
                rows.back().pairLabel = widget;
                rows.back().pairField = MakeWidget(controls[++i], this);
                continue;
            }
            row.label = widget;
            row.labelText = control.text;
            row.field = MakeWidget(controls[++i], this);
        } else {
            row.across = widget;
            // A heading and what follows up to the next one stay in one column.
            row.heading = row.startsSection = control.kind == ControlKind::GroupBox;
        }
        // A label right after a field, not itself labelling one, is the field's unit ("ms").
        if (row.field && i + 1 < controls.size() && controls[i + 1].kind == ControlKind::Static && !fieldAt(i + 2))
            row.unit = MakeWidget(controls[++i], this);
        rows.push_back(row);
    }
    // Rows flow into as many columns as the template's height asks for, sections whole: the
    // columns are made just tall enough for that. Only a section taller than a column goes on in
    // the next one.
    constexpr int kRowHeight = 30;
    const int rowCount = static_cast<int>(rows.size());
    const int rowsThatFit = std::max(10, static_cast<int>(tmpl.size.cy) * 13 / 8 / kRowHeight);
    const int columnCount = std::max(1, (rowCount + rowsThatFit - 1) / rowsThatFit);
    auto sectionSize = [&](size_t first) {
        size_t end = first + 1;
        while (end < rows.size() && !rows[end].startsSection) ++end;
        return static_cast<int>(end - first);
    };
    auto columnsFor = [&](int height) {
        int columns = 1, used = 0;
        for (size_t first = 0; first < rows.size(); first += static_cast<size_t>(sectionSize(first))) {
            const int size = sectionSize(first);
            if (used > 0 && used + size > height) {
                ++columns;
                used = 0;
            }
            used += size;
            for (; used > height; used -= height) ++columns;
        }
        return columns;
    };
    int height = std::max(1, (rowCount + columnCount - 1) / columnCount);
    while (columnsFor(height) > columnCount) ++height;

    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;  // its spacing is its grids' too: columns are set apart below
    outer->addLayout(columns);
    QGridLayout* grid = nullptr;
    int used = 0;
    for (size_t next = 0; next < rows.size(); ++next) {
        const Row& row = rows[next];
        const int left = height - used;
        const bool breakHere = used >= height || (row.startsSection && used > 0 && sectionSize(next) > left);
        if (!grid || breakHere) {
            auto* column = new QVBoxLayout;
            grid = new QGridLayout;
            grid->setColumnStretch(1, 1);
            grid->setColumnStretch(4, 1);
            column->addLayout(grid);
            column->addStretch(1);
            if (columns->count() > 0) columns->addSpacing(18);
            columns->addLayout(column, 1);
            used = 0;
        }
        const int at = grid->rowCount();
        if (row.across) {
            grid->addWidget(row.across, at, 0, 1, 5);
        } else if (!row.buttons.empty()) {
            auto* buttons = new QHBoxLayout;
            for (QWidget* button : row.buttons) buttons->addWidget(button);
            grid->addLayout(buttons, at, 0, 1, 5);
        } else {
            if (row.label) grid->addWidget(row.label, at, 0);
            grid->addWidget(row.field, at, 1);
            if (row.unit) grid->addWidget(row.unit, at, 2);
            if (row.pairField) {
                grid->addWidget(row.pairLabel, at, 3);
                grid->addWidget(row.pairField, at, 4);
            }
        }
        ++used;
    }
    if (!dialogButtons.empty()) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (QWidget* button : dialogButtons) buttons->addWidget(button);
        outer->addLayout(buttons);
    }
    // At least as wide as the template and its caption; wider when the rows need it.
    const int width = std::max(static_cast<int>(tmpl.size.cx) * 3 / 2, CaptionWidth(tmpl.caption));
    outer->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

int QtControlPanel::CaptionWidth(const CString& caption) const
{
    // The window's buttons and frame take about as much again as a short caption.
    constexpr int kTitleBarExtra = 140;
    QFont font = this->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(ToQString(caption)) + kTitleBarExtra;
}

void QtControlPanel::SizeFields()
{
    // Numbers get room for eight characters ("-1000000"), texts for the whole text as far as
    // sensible (longer ones scroll); what the field holds when the window opens decides.
    constexpr int kNumberChars = 8, kTextMinChars = 20, kTextMaxChars = 64, kMarginChars = 2;
    const QFontMetrics metrics(font());
    const int charWidth = metrics.horizontalAdvance('0');
    for (const auto& [id, widget] : m_Widgets) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (!edit) continue;
        const QString text = edit->text();
        bool number = false;
        text.trimmed().toDouble(&number);
        const int textWidth = metrics.horizontalAdvance(text) + kMarginChars * charWidth;
        const int width = number ? std::max(kNumberChars * charWidth + kMarginChars * charWidth, textWidth)
                                 : std::clamp(textWidth, kTextMinChars * charWidth, kTextMaxChars * charWidth);
        edit->setMinimumWidth(width);
        edit->setCursorPosition(0);  // a long path shows from its beginning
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

void QtControlPanel::NotifySoon(int id, int code)
{
    QMetaObject::invokeMethod(this, [this, id, code] { Notify(id, code); }, Qt::QueuedConnection);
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
    if (event->type() == QEvent::MouseButtonRelease) {
        // The slider lets the mouse go once Qt has handled the release (a drag of its handle; a
        // click beside the handle has been told as a move).
        if (auto* slider = qobject_cast<QSlider*>(watched); slider && slider->isSliderDown())
            NotifySoon(id, NM_RELEASEDCAPTURE);
    }
    return QWidget::eventFilter(watched, event);
}

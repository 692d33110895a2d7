/*
 * Translates Qt signals and events into id-and-code notifications for a dialog's owner, converting
 * text between Qt strings and the ANSI code page on the way. A spin keeps its number only as the
 * edit's text: a step reads it through GetPos and writes it back through SetPos, and the text
 * change then reaches the owner. The combo mutes its selection signal with a counter while the
 * program changes it. The tip relay and the key filter are event filters, and what they handle
 * goes no further.
 */
#include "platform/controls.h"

#include <algorithm>
#include <charconv>

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/gdi.h"

namespace morvane {

namespace {

// A popup (a combo's list, a context menu) takes the focus only for a
// moment; the focus comes back when it closes.
bool LeavesForGood(const QFocusEvent* event)
{
    // The reason covers the moment a popup opens; the second test covers focus lost for another
    // reason while a popup is still showing.
    return event->reason() != Qt::PopupFocusReason && QApplication::activePopupWidget() == nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int32_t> ParseDialogInt(const std::string& text)
{
    std::string_view s(text);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    // Blanks were dropped before the sign and none are skipped after it, so " -7 " gives -7 but "-
    // 7" is refused.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A lone sign leaves an empty text here, which all_of would accept, so emptiness is tested
    // first.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Any run of digits is a number; one beyond 32 bits stands at the limit
    // of its sign.
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // The bound is one past INT32_MAX so that -2147483648 comes out exact. Stopping there also
        // keeps a long run from overflowing 64 bits: 99999999999 stops at 9999999999 and is
        // clamped to 2147483647.
        if (value > int64_t{INT32_MAX} + 1)
            break;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// --- CEditBox -----------------------------------------------------------------

CEditBox::CEditBox(int32_t id, QWidget* parent) : QLineEdit(parent)
{
    SetDlgCtrlID(id);
    setObjectName(QString::number(id));
    connect(this, &QLineEdit::textChanged, this, [this] { Notify(EN_CHANGE); });
}

void CEditBox::SetWindowText(const std::string& text) { setText(AnsiToQString(text)); }

std::string CEditBox::GetWindowText() const { return QStringToAnsi(text()); }

void CEditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!LeavesForGood(event))
        return;
    // The hook may rewrite the text, so an owner that reads it on EN_KILLFOCUS gets the final one.
    OnLeaving();
    Notify(EN_KILLFOCUS);
}

// --- CSpinEdit ----------------------------------------------------------------

class CSpinEdit::CBuddyEdit : public CEditBox {
public:
    CBuddyEdit(int32_t id, CSpinEdit* spin) : CEditBox(id, spin), m_spin(spin) {}
    // The spin goes before its edit; the edit may still lose the focus then.
    void Detach() { m_spin = nullptr; }

protected:
    void OnLeaving() override
    {
        if (m_spin == nullptr)
            return;
        // Only a number is clamped; other text is the owner's to refuse.
        std::optional<int32_t> value = m_spin->GetPos();
        // The two differ only when the typed number is out of range. With 0..100, "250" parses to
        // 250 while GetPos gives 100, so the text becomes "100"; "007" equals 7 both ways and
        // stays as typed, with no extra EN_CHANGE.
        if (value && ParseDialogInt(GetWindowText()) != value)
            m_spin->SetPos(*value);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_spin != nullptr && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            // The key ends here: neither the line edit nor a parent widget gets to act on it.
            m_spin->Step(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
        CEditBox::keyPressEvent(event);
    }

private:
    CSpinEdit* m_spin;
};

CSpinEdit::CSpinEdit(int32_t editId, int32_t spinId, QWidget* parent)
    : QWidget(parent), m_edit(new CBuddyEdit(editId, this)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this)), m_spinId(spinId)
{
    setObjectName(QString::number(spinId));
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (auto [button, arrow] : {std::pair{m_up, Qt::UpArrow}, std::pair{m_down, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        // A held arrow emits clicked repeatedly, and each one is a full Step.
        button->setAutoRepeat(true);
        // The edit keeps the focus while the arrows step its number, so the
        // number is applied when the user leaves the edit, not at each step.
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the height hint lets the two arrows share the edit's height instead of making
        // the row taller.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        arrows->addWidget(button);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit);
    row->addLayout(arrows);
    setFocusProxy(m_edit);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// QWidget's destructor deletes the edit after this body has run, so the pointer is still good
// here, and the edit forgets the spin before the spin's members are gone.
CSpinEdit::~CSpinEdit() { static_cast<CBuddyEdit*>(m_edit)->Detach(); }

// The limits are kept in the order given, since Step takes its direction from it. The text is not
// touched: a number now out of range stays visible until a step, a SetPos or the loss of focus.
void CSpinEdit::SetRange(int32_t low, int32_t high)
{
    m_low = low;
    m_high = high;
}

void CSpinEdit::SetPos(int32_t value)
{
    // std::clamp needs its low bound first, and the range may run downwards, so the limits are
    // sorted here.
    value = std::clamp(value, std::min(m_low, m_high), std::max(m_low, m_high));
    m_edit->setText(QString::number(value));
}

std::optional<int32_t> CSpinEdit::GetPos() const
{
    std::optional<int32_t> value = ParseDialogInt(m_edit->GetWindowText());
    if (value)
        value = std::clamp(*value, std::min(m_low, m_high), std::max(m_low, m_high));
    return value;
}

void CSpinEdit::Step(int32_t direction)
{
    // The arrows move towards the second limit; past a limit they stop, or
    // go round to the other one when the control wraps.
    int64_t toward = m_high >= m_low ? direction : -direction;
    // With SetRange(10, 0) the up arrow turns +1 into -1, so 5 becomes 4. The sorted limits then
    // serve both directions.
    int32_t lowest = std::min(m_low, m_high);
    int32_t highest = std::max(m_low, m_high);
    // The sum is 64-bit so that a step from INT32_MAX cannot overflow. Text that is no number
    // counts as the first limit: with 0..100, up gives 1.
    int64_t next = int64_t{GetPos().value_or(m_low)} + toward;
    // In 0..100, a step up from 100 makes 101, which becomes 0 when wrapping and 100 otherwise.
    if (next > highest)
        next = m_wrap ? lowest : highest;
    else if (next < lowest)
        next = m_wrap ? highest : lowest;
    SetPos(static_cast<int32_t>(next));
}

// --- CComboBoxCtrl ------------------------------------------------------------

CComboBoxCtrl::CComboBoxCtrl(int32_t id, bool editable, QWidget* parent) : QComboBox(parent)
{
    SetDlgCtrlID(id);
    setObjectName(QString::number(id));
    setEditable(editable);
    // Enter in the edit accepts the text; it never adds an item.
    setInsertPolicy(QComboBox::NoInsert);
    // This signal also fires for changes made by code, so the methods below raise m_quiet around
    // theirs. It is a count, not a flag, so nested calls stay muted until the outermost ends.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (m_quiet == 0)
            Notify(CBN_SELCHANGE);
    });
    // Qt emits activated only for the user's choices, so it needs no m_quiet test.
    connect(this, &QComboBox::activated, this, [this] { Notify(CBN_SELENDOK); });
    // A drop-down list has no line edit to connect to. textEdited, unlike textChanged, stays
    // silent when SetWindowText sets the text.
    if (editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Notify(CBN_EDITCHANGE); });
}

int32_t CComboBoxCtrl::AddString(const std::string& text)
{
    // Qt selects the first item added to an empty box, which would otherwise go out as
    // CBN_SELCHANGE.
    ++m_quiet;
    addItem(AnsiToQString(text));
    --m_quiet;
    return count() - 1;
}

void CComboBoxCtrl::ResetContent()
{
    ++m_quiet;
    clear();
    --m_quiet;
}

void CComboBoxCtrl::SetCurSel(int32_t index)
{
    ++m_quiet;
    // Any index outside the list clears the selection.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    --m_quiet;
}

int32_t CComboBoxCtrl::FindStringExact(int32_t after, const std::string& text) const
{
    QString wanted = AnsiToQString(text);
    int n = count();
    // The search starts after `after` and goes round to the start.
    int start = after >= 0 && after < n ? after + 1 : 0;
    // With four items and `after` 1 the order is 2, 3, 0, 1, so the item at `after` is tried last.
    // An empty list skips the loop and with it the division by zero.
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        if (itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::string CComboBoxCtrl::GetLBText(int32_t index) const
{
    return index >= 0 && index < count() ? QStringToAnsi(itemText(index)) : std::string();
}

std::string CComboBoxCtrl::GetWindowText() const { return QStringToAnsi(currentText()); }

void CComboBoxCtrl::SetWindowText(const std::string& text)
{
    if (isEditable()) {
        // Only the text changes; the selected index stays, so GetCurSel may name an item with
        // another text.
        lineEdit()->setText(AnsiToQString(text));
        return;
    }
    // A drop-down list shows only its items: the text selects the item.
    SetCurSel(FindStringExact(-1, text));
}

void CComboBoxCtrl::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (LeavesForGood(event))
        Notify(CBN_KILLFOCUS);
}

// --- CToolTipRelay ------------------------------------------------------------

CToolTipRelay::CToolTipRelay(QObject* parent) : QObject(parent) {}

CToolTipRelay::~CToolTipRelay() = default;

void CToolTipRelay::AddTool(QWidget* control, const std::string& text)
{
    if (control == nullptr)
        return;
    // The filter and the cleanup are set up once per control. Erasing on destruction keeps a later
    // widget at the same address from inheriting the tip; by then the pointer serves only as a
    // key.
    if (m_tips.count(control) == 0) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject* gone) { m_tips.erase(gone); });
    }
    m_tips[control] = text;
}

std::string CToolTipRelay::TipOf(const QWidget* control) const
{
    auto it = m_tips.find(control);
    return m_active && it != m_tips.end() ? it->second : std::string();
}

bool CToolTipRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto* control = static_cast<QWidget*>(watched);
    std::string tip = TipOf(control);
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), AnsiToQString(tip), control);
    // The event is consumed even without a tip, so a tip set on the widget through Qt never shows.
    return true;
}

// --- CEnterKeyFilter ----------------------------------------------------------

CEnterKeyFilter::CEnterKeyFilter(QWidget* scope) : QObject(scope), m_scope(scope)
{
    // The program's filter sees every key before its receiver does, as a
    // message loop's pre-translation does.
    qApp->installEventFilter(this);
}

CEnterKeyFilter::~CEnterKeyFilter() { qApp->removeEventFilter(this); }

void CEnterKeyFilter::TakeEscape(std::function<void()> handler)
{
    m_takesEscape = true;
    m_onEscape = std::move(handler);
}

bool CEnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a key to the native window object before the widget; only the widget's delivery
    // counts, so the handler does not run for both.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool escape = key == Qt::Key_Escape && m_takesEscape;
    if (!enter && !escape)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // isAncestorOf is false across window borders, which leaves keys in popups and child dialogs
    // alone.
    if (receiver != m_scope && !m_scope->isAncestorOf(receiver))
        return false;
    const std::function<void()>& handler = enter ? m_onEnter : m_onEscape;
    if (handler)
        handler();
    return true;
}

}  // namespace morvane

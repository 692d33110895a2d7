/*
 * Reads and validates dialog fields, and decides which tab of a modal sheet is live. The field
 * readers share one pattern: convert the widget's text to bytes, parse all of it, and write the
 * output value only on success; otherwise they show a message through Refuse and return false. The
 * sheet acts on a false from UpdateData(true) by undoing the tab change or ignoring OK. m_current
 * holds the last page accepted, while m_switching mutes the tab signal when the sheet itself moves
 * tabs. Pages are added before DoModal, which picks and initializes the first one.
 */
#include "app/propertysheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/msgbox.h"
#include "app/strings.h"
#include "platform/gdi.h"
#include "platform/modal.h"

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A whole field as a decimal integer with an optional sign; false for
// anything else or beyond 64 bits.
bool ParseWholeInt(std::string_view text, int64_t& out)
{
    // from_chars takes neither leading blanks nor a plus sign, so both go first: " +42 " is parsed
    // as 42.
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end pointer must reach the end of the text, or "12a" would pass as 12; a number beyond
    // 64 bits fails on ec.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string Substitute(std::string text, const std::string& first, const std::string& second)
{
    size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, first);
    at = text.find("%2");
    if (at != std::string::npos)
        text.replace(at, 2, second);
    return text;
}

}  // namespace

// --- CPropertyPage ------------------------------------------------------------

CPropertyPage::CPropertyPage(const std::string& caption) : m_caption(caption) {}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Initialize()
{
    if (m_initialized)
        return;
    // Set before the two calls below, because a settings page's UpdateData does nothing while
    // IsInitialized() is false and the new controls would stay unfilled.
    m_initialized = true;
    OnInitDialog();
    UpdateData(false);
}

void CPropertyPage::Refuse(QWidget* field, const std::string& message)
{
    MsgBox(this, message, nullptr, MB_OK | MB_ICONEXCLAMATION);
    if (field != nullptr) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

bool CPropertyPage::ReadInt(QLineEdit* field, int32_t& value, int64_t low, int64_t high)
{
    int64_t v = 0;
    // The default bounds mean no stated range, so the message then names no limits. Callers keep
    // both bounds within 32 bits, since the accepted value is narrowed to int32_t.
    const bool ranged = low != INT32_MIN || high != INT32_MAX;
    if (!ParseWholeInt(Text(field), v) || v < low || v > high) {
        Refuse(field, ranged ? Substitute(LoadString(IDS_PARSE_INT_RANGE), std::to_string(low), std::to_string(high))
                             : LoadString(IDS_PARSE_INT));
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

bool CPropertyPage::ReadUnsigned(QLineEdit* field, uint32_t& value, uint32_t high)
{
    int64_t v = 0;
    // Parsing in 64 bits lets 4294967295 through and still sees -1 as negative instead of wrapping
    // it.
    if (!ParseWholeInt(Text(field), v) || v < 0 || v > int64_t{high}) {
        Refuse(field, high == UINT32_MAX ? LoadString(IDS_PARSE_UINT)
                                         : Substitute(LoadString(IDS_PARSE_INT_RANGE), "0", std::to_string(high)));
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool CPropertyPage::ReadDouble(QLineEdit* field, double& value, double low, double high)
{
    std::string text = Text(field);
    // The view points into the local string, which must outlive the parse.
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double v = 0.0;
    auto result = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // from_chars accepts "inf" and "nan". NaN compares false with both bounds and would slip
    // through the range test below, so non-finite values are refused here.
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || !std::isfinite(v)) {
        Refuse(field, LoadString(IDS_PARSE_REAL));
        return false;
    }
    if (v < low || v > high) {
        Refuse(field, Substitute(LoadString(IDS_PARSE_REAL_RANGE), FormatDouble(low), FormatDouble(high)));
        return false;
    }
    value = v;
    return true;
}

bool CPropertyPage::CheckLength(QWidget* field, const std::string& text, int32_t maximum)
{
    // Counts bytes of the converted text; a negative maximum means no limit. With a maximum of 5,
    // five bytes pass and six are refused.
    if (maximum >= 0 && static_cast<int64_t>(text.size()) > maximum) {
        Refuse(field, Substitute(LoadString(IDS_PARSE_STRING_SIZE), std::to_string(maximum), ""));
        return false;
    }
    return true;
}

bool CPropertyPage::ReadText(QLineEdit* field, std::string& value, int32_t maximum)
{
    std::string text = Text(field);
    if (!CheckLength(field, text, maximum))
        return false;
    value = std::move(text);
    return true;
}

void CPropertyPage::SetText(QLineEdit* field, const std::string& text)
{
    const QString q = AnsiToQString(text);
    // Setting the text of a line edit moves the cursor and clears its selection and undo history,
    // so an equal text is left alone.
    if (field->text() != q)
        field->setText(q);
}

std::string CPropertyPage::Text(const QLineEdit* field) { return QStringToAnsi(field->text()); }

std::string CPropertyPage::FormatDouble(double value)
{
    char buffer[64];
    // Gives the shortest digits that read back as the same double, so a value shown and read
    // unedited does not drift: 0.1 stays "0.1".
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

// --- CPropertySheet -------------------------------------------------------------

CPropertySheet::CPropertySheet(const std::string& caption, QWidget* parent, int32_t firstPage)
    : QDialog(parent), m_firstPage(firstPage)
{
    setWindowTitle(AnsiToQString(caption));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setObjectName(QStringLiteral("IDOK"));
    m_cancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    // The lambda calls the virtual OnOkCommand, so a derived sheet's override runs on the click.
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOkCommand(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
    // Adding the first tab makes it current and emits currentChanged; muted, so no page is
    // initialized before DoModal chooses one.
    m_switching = true;
    m_tabs->addTab(page, AnsiToQString(page->Caption()));
    m_switching = false;
}

int32_t CPropertySheet::GetActiveIndex() const { return m_current < 0 ? 0 : m_current; }

bool CPropertySheet::SetActivePage(int32_t index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    m_tabs->setCurrentIndex(index);
    // The tab signal runs synchronously, so m_current is settled by now; it differs from index
    // when the page being left refused a field.
    return m_current == index;
}

void CPropertySheet::OnTabChanged(int index)
{
    if (m_switching || index < 0)
        return;
    // The tab widget has already moved when this runs, so a refusal has to move it back. Leaving
    // page 0 for 2 with a bad field returns to 0, and m_current never changes.
    if (m_current >= 0 && m_current != index && !GetPage(m_current)->UpdateData(true)) {
        // The page left refused a field: stay on it.
        m_switching = true;
        m_tabs->setCurrentIndex(m_current);
        m_switching = false;
        return;
    }
    m_current = index;
    GetPage(index)->Initialize();
}

int CPropertySheet::DoModal()
{
    if (m_pages.empty())
        return IDCANCEL;
    // A first page of 7 among three pages opens page 2, and -1 opens page 0. The empty check above
    // keeps the upper bound from falling below the lower.
    const int32_t first = std::clamp(m_firstPage, 0, GetPageCount() - 1);
    m_switching = true;
    m_tabs->setCurrentIndex(first);
    m_switching = false;
    m_current = first;
    // Called directly because the tab signal was muted, and would not fire anyway if this tab was
    // already current.
    GetPage(first)->Initialize();
    return ModalUi().RunDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPropertySheet::OnOkCommand()
{
    // Checking the active page is enough: the others shown were validated when they were left.
    if (m_current >= 0 && !GetPage(m_current)->UpdateData(true))
        return;
    for (CPropertyPage* page : m_pages) {
        // A page never shown has no controls and no edits, so it has nothing to store.
        if (page->IsInitialized())
            page->OnOK();
    }
    done(QDialog::Accepted);
}

}  // namespace morvane

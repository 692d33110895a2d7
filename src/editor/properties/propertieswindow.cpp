/*
 * Runs the floating window that shows one property page at a time and writes its edits back. The
 * frame wraps a glyph window in a target object and passes requests to the sheet, which commits
 * the page being left, swaps in the page for the object kind and loads it. The Symbol page keeps
 * name, character and code in step as one of them is typed, and reaches the sheet's rename through
 * a callback. A commit has to run before the page code, the symbol's glyph index or the target
 * changes, because it uses them to find what to write to.
 */
#include "editor/properties/propertieswindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "editor/properties/propertystrings.h"
#include "model/encoding.h"
#include "model/glyph.h"
#include "platform/gdi.h"
#include "shell/documentfont.h"

namespace morvane {

namespace {

// The codes the Symbol page shows: one byte.
constexpr int32_t kSymbolCodes = 256;

// Null without an active font and also for a font that has no encoding, so callers need a single
// check.
const CEncodingVector* ActiveEncoding()
{
    CDocumentFont* font = GetActiveFont();
    return font != nullptr ? font->encoding.get() : nullptr;
}

// No font, no encoding and a code without a name all give the same empty string.
std::string EncodingName(int32_t code)
{
    const CEncodingVector* encoding = ActiveEncoding();
    const char* name = encoding != nullptr ? encoding->NameAt(code) : nullptr;
    return name != nullptr ? name : "";
}

// A name the list leaves out: a period followed by decimal digits only.
bool IsNumberedPlaceholder(const std::string& name)
{
    // ".123" matches while ".notdef" and "12" do not. The length test keeps a lone "." out, since
    // a search that finds no character after the period would otherwise count as digits only.
    return name.size() > 1 && name[0] == '.' && name.find_first_not_of("0123456789", 1) == std::string::npos;
}

// An optional sign and the leading digits ("12ab" is 12, "ab" is 0),
// saturated.
int64_t LeadingInteger(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Capping after each digit keeps the product small: at most 1,000,000,000 * 10 + 9, far inside
    // 64 bits, however many digits were pasted in.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), 1'000'000'000);
    return negative ? -value : value;
}

}  // namespace

ObjectPageChoice PageForObjectKind(int32_t kind)
{
    switch (kind) {
    case 0:
    case 10: return {PAGE_GLYPH, PROP_SUBKIND_NONE};
    case 1: return {PAGE_NODE, PROP_SUBKIND_NONE};
    case 2: return {PAGE_GUIDE, PROP_SUBKIND_HORIZONTAL};
    case 3: return {PAGE_GUIDE, PROP_SUBKIND_VERTICAL};
    case 4: return {PAGE_HINT, PROP_SUBKIND_HORIZONTAL};
    case 5: return {PAGE_HINT, PROP_SUBKIND_VERTICAL};
    case 6:
    case 7: return {PAGE_METRICS, PROP_SUBKIND_NONE};
    case 8:
    case 9: return {PAGE_BASELINE, PROP_SUBKIND_NONE};
    case 11: return {PAGE_SELECTION, PROP_SUBKIND_NONE};
    // The defaults carry PAGE_NONE, for which ObjectPage has no page, so the sheet falls back to
    // the None page.
    default: return {};
    }
}

// ---- None page ---------------------------------------------------------------

CVoidPropertyPage::CVoidPropertyPage(QWidget* parent) : CModelessPage(parent)
{
    setObjectName(QString::number(IDD_PROP_NONE));
    setMinimumSize(200, 60);
}

// ---- Symbol page -------------------------------------------------------------

CSymbolPropertyPage::CSymbolPropertyPage(QWidget* parent) : CModelessPage(parent)
{
    setObjectName(QString::number(IDD_PROP_SYMBOL));
    auto* grid = new QGridLayout(this);
    m_nameCombo = new CComboBoxCtrl(IDC_SYMBOL_NAME, true, this);
    // A name is typed as it stands: no list entry completes it.
    m_nameCombo->setCompleter(nullptr);
    m_charEdit = new CEditBox(IDC_SYMBOL_CHAR, this);
    m_charEdit->setMaxLength(1);
    m_codeEdit = new CEditBox(IDC_SYMBOL_CODE, this);
    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(m_nameCombo, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Char:", this), 1, 0);
    grid->addWidget(m_charEdit, 1, 1);
    grid->addWidget(new QLabel("Code:", this), 1, 2);
    grid->addWidget(m_codeEdit, 1, 3);
    auto notify = [this](int32_t id, uint32_t code) { OnNotify(id, code); };
    // The handlers are attached once all three controls exist, because ReadControls and
    // WriteControls touch the three together whichever one sent the notice.
    m_nameCombo->SetNotifyHandler(notify);
    m_charEdit->SetNotifyHandler(notify);
    m_codeEdit->SetNotifyHandler(notify);
    // The list holds the names of the encoding active at this moment; a different encoding needs
    // another call.
    FillNameList();
}

void CSymbolPropertyPage::OnApply() { Commit(); }

void CSymbolPropertyPage::Commit()
{
    // Nothing is committed until the sheet has set its callback, so the page also works alone.
    if (m_commit)
        m_commit();
}

void CSymbolPropertyPage::ReadControls()
{
    m_name = m_nameCombo->GetWindowText();
    m_char = m_charEdit->GetWindowText();
    m_codeText = m_codeEdit->GetWindowText();
}

void CSymbolPropertyPage::WriteControls()
{
    // The old flag is put back rather than cleared, so a call made while an update is already
    // running does not end that update's suppression early. While it is set, OnNotify ignores
    // changes that come from these writes.
    const bool updating = m_updating;
    m_updating = true;
    m_nameCombo->SetWindowText(m_name);
    m_charEdit->SetWindowText(m_char);
    m_codeEdit->SetWindowText(m_codeText);
    m_updating = updating;
}

void CSymbolPropertyPage::OnNotify(int32_t id, uint32_t code)
{
    switch (id) {
    case IDC_SYMBOL_CODE:
        if (code == EN_CHANGE && !m_updating) {
            ReadControls();
            CodeTyped();
        } else if (code == EN_KILLFOCUS) {
            // Leaving the box shows the normalized code: "300" stayed visible while typing and now
            // turns into 255. This happens before the commit, which may reload the page.
            WriteControls();
            Commit();
        }
        break;
    case IDC_SYMBOL_CHAR:
        if (code == EN_CHANGE && !m_updating) {
            ReadControls();
            CharacterTyped();
        } else if (code == EN_KILLFOCUS) {
            Commit();
        }
        break;
    case IDC_SYMBOL_NAME:
        if (code == CBN_EDITCHANGE && !m_updating) {
            ReadControls();
            // Code and character follow the name, but the name box is not rewritten, which would
            // disturb the typing.
            LookupCodeByName();
            m_dirty = true;
        } else if (code == CBN_SELENDOK) {
            m_dirty = true;
            // The name is taken from the chosen list entry, not from the edit field, and is
            // committed at once instead of waiting for the focus to leave.
            const int32_t selected = m_nameCombo->GetCurSel();
            if (selected >= 0) {
                m_name = m_nameCombo->GetLBText(selected);
                LookupCodeByName();
                Commit();
            }
        } else if (code == CBN_KILLFOCUS) {
            Commit();
        }
        break;
    default: break;
    }
}

void CSymbolPropertyPage::CodeTyped()
{
    const size_t first = m_codeText.find_first_not_of(' ');
    m_codeText = first == std::string::npos ? std::string() : m_codeText.substr(first);
    // An emptied box means no code at all (-1), which differs from text without digits: "ab" reads
    // as 0.
    if (m_codeText.empty()) {
        m_code = -1;
        m_name.clear();
        m_char.clear();
    } else {
        const int64_t value = LeadingInteger(m_codeText);
        // Clamps to 0..255: -5 gives 0, 65 stays 65, 255 and 300 both give 255.
        m_code = value < 1 ? 0 : value > kSymbolCodes - 2 ? kSymbolCodes - 1 : static_cast<int32_t>(value);
        m_codeText = std::to_string(m_code);
        // Code 0 gives a string of one NUL byte, not an empty one. Code 65 gives "A".
        m_char = std::string(1, static_cast<char>(m_code));
        m_name = EncodingName(m_code);
    }
    // The code box keeps what was typed until it is left.
    m_updating = true;
    m_charEdit->SetWindowText(m_char);
    m_nameCombo->SetWindowText(m_name);
    // Clearing the flag outright is fine here, since OnNotify calls this method only while it is
    // not set.
    m_updating = false;
    m_dirty = true;
}

void CSymbolPropertyPage::CharacterTyped()
{
    if (m_char.empty()) {
        m_code = -1;
        m_name.clear();
        m_codeText.clear();
    } else {
        // The cast to unsigned maps bytes above 127 to 128..255; a plain signed char would give
        // negative codes.
        m_code = static_cast<uint8_t>(m_char[0]);
        m_codeText = std::to_string(m_code);
        m_char = m_char.substr(0, 1);
        m_name = EncodingName(m_code);
    }
    WriteControls();
    // With the box limited to one character, the selection lets the next key replace the character
    // instead of being refused.
    m_charEdit->selectAll();
    m_dirty = true;
}

void CSymbolPropertyPage::LookupCodeByName()
{
    const CEncodingVector* encoding = ActiveEncoding();
    int32_t code = -1;
    // A name the encoding lacks clears code and character but leaves m_name alone, so a glyph can
    // still be given a name outside the encoding.
    if (encoding == nullptr || m_name.empty() || encoding->FindName(m_name.c_str(), code) == 0 || code < 0) {
        m_code = -1;
        m_codeText.clear();
        m_char.clear();
    } else {
        m_code = code;
        m_codeText = std::to_string(code);
        m_char = std::string(1, static_cast<char>(code));
    }
    // During an update only the fields change; the boxes are left to whoever is writing them.
    if (m_updating)
        return;
    m_updating = true;
    m_codeEdit->SetWindowText(m_codeText);
    m_charEdit->SetWindowText(m_char);
    m_updating = false;
}

void CSymbolPropertyPage::FillNameList()
{
    m_updating = true;
    // Emptying the list can take the typed text with it, so the text is saved here and put back
    // after the fill.
    const std::string typed = m_nameCombo->GetWindowText();
    m_nameCombo->ResetContent();
    if (GetActiveFont() != nullptr) {
        for (int32_t code = 0; code < kSymbolCodes; ++code) {
            const std::string name = EncodingName(code);
            if (!name.empty() && !IsNumberedPlaceholder(name))
                m_nameCombo->AddString(name);
        }
    }
    m_nameCombo->SetWindowText(typed);
    m_updating = false;
}

void CSymbolPropertyPage::LoadSymbol(int32_t glyphIndex)
{
    CDocumentFont* font = GetActiveFont();
    const CGlyph* glyph = font != nullptr && glyphIndex != -1 ? font->GlyphAt(glyphIndex) : nullptr;
    m_name.clear();
    m_char.clear();
    m_codeText.clear();
    m_code = -1;
    if (glyph != nullptr) {
        m_name = glyph->Name() != nullptr ? glyph->Name() : "";
        m_code = font->SlotOfGlyph(glyphIndex);
        // A slot outside 0..255, or none, leaves the code and character boxes empty, though m_code
        // keeps the value.
        if (m_code >= 0 && m_code < kSymbolCodes) {
            m_codeText = std::to_string(m_code);
            m_char = std::string(1, static_cast<char>(m_code));
        }
    }
    for (QWidget* control : {static_cast<QWidget*>(m_nameCombo), static_cast<QWidget*>(m_charEdit),
                             static_cast<QWidget*>(m_codeEdit)})
        control->setEnabled(glyph != nullptr);
    // Unsaved typing is dropped here, so a caller that wants it kept commits first. The write that
    // follows is suppressed and does not mark the page dirty again.
    m_dirty = false;
    WriteControls();
}

// Only the name is written to the glyph. A typed code or character counts through the encoding
// name it was translated to.
int32_t CSymbolPropertyPage::CommitRename(int32_t glyphIndex)
{
    CDocumentFont* font = GetActiveFont();
    const CGlyph* glyph = font != nullptr && glyphIndex != -1 ? font->GlyphAt(glyphIndex) : nullptr;
    if (glyph == nullptr || !m_dirty)
        return 0;
    if (m_name == (glyph->Name() != nullptr ? glyph->Name() : "")) {
        m_dirty = false;
        return 0;
    }
    // The question may run its own event loop, in which a focus change could commit again or
    // another symbol be requested. The sheet tests this flag in both places and backs off.
    m_renaming = true;
    int32_t other = -1;
    bool replace = false;
    // Finding the glyph itself under the name is no conflict. Without a question handler the
    // answer stays false.
    if (font->FindGlyphIndex(m_name.c_str(), other) != 0 && other != glyphIndex)
        replace = m_askReplace && m_askReplace();
    const bool renamed = font->RenameGlyph(glyphIndex, m_name.c_str(), replace);
    m_renaming = false;
    // Cleared even when the rename was refused, so leaving the page does not try the same name
    // again.
    m_dirty = false;
    return renamed ? 1 : 0;
}

// ---- Sheet -------------------------------------------------------------------

CCommonPropertySheet::CCommonPropertySheet(QWidget* parent)
    : CModelessPropertySheet(parent),
      m_symbol(new CSymbolPropertyPage),
      m_none(new CVoidPropertyPage),
      m_node(new CNodeProp),
      m_guide(new CGuideProp),
      m_hint(new CHintProp),
      m_glyph(new CGlyphProp),
      m_selection(new CPropSelection),
      m_metrics(new CPropMetrics),
      m_baseline(new CPropBase)
{
    for (CModelessPage* page : std::initializer_list<CModelessPage*>{m_symbol, m_none, m_node, m_guide, m_hint,
                                                                      m_glyph, m_selection, m_metrics, m_baseline})
        AddPage(page);
    m_symbol->SetCommit([this] { CommitSymbolPage(); });
    // Matches the initial PAGE_NONE in m_pageCode; the two must agree, as pages are swapped only
    // when the code differs.
    CModelessPropertySheet::ShowPage(m_none);
    // One size for every page: the window is placed on the screen at the
    // size it keeps.
    HoldLargestPageSize();
}

CParentProperty* CCommonPropertySheet::ObjectPage(int32_t code) const
{
    switch (code) {
    case PAGE_GLYPH: return m_glyph;
    case PAGE_NODE: return m_node;
    case PAGE_GUIDE: return m_guide;
    case PAGE_HINT: return m_hint;
    case PAGE_BASELINE: return m_baseline;
    case PAGE_METRICS: return m_metrics;
    case PAGE_SELECTION: return m_selection;
    default: return nullptr;
    }
}

void CCommonPropertySheet::ShowObjectPage(int32_t kind, IPropertyTarget* frame, int32_t index)
{
    // Must precede the load below, which points the page at another object; typed values would
    // otherwise be lost.
    CommitCurrentPage();
    m_objectFrame = frame;
    if (frame == nullptr || frame->Glyph() == nullptr) {
        ShowNonePage();
        return;
    }
    const ObjectPageChoice choice = PageForObjectKind(kind);
    CParentProperty* page = ObjectPage(choice.page);
    if (page == nullptr) {
        ShowNonePage();
        return;
    }
    frame->SetCurrentObject(kind, index);
    // Going from a horizontal to a vertical guide keeps the same page and only reloads it with the
    // other sub-kind.
    if (choice.page != m_pageCode) {
        ReplacePage(page);
        m_pageCode = choice.page;
    }
    // Kinds such as 6 and 7 share both page and sub-kind, so the page is told the kind itself
    // before it loads.
    page->SetObjectKind(kind);
    page->LoadFromObject(frame, index, choice.subKind);
}

void CCommonPropertySheet::ShowSymbolPage(int32_t glyphIndex)
{
    // The rename question may be open.
    if (m_symbol->Renaming())
        return;
    // Renames the previous glyph, so it has to run while m_symbolGlyph still holds the old index.
    CommitCurrentPage();
    if (m_pageCode != PAGE_SYMBOL) {
        ReplacePage(m_symbol);
        m_pageCode = PAGE_SYMBOL;
    }
    m_symbol->LoadSymbol(glyphIndex);
    m_symbolGlyph = glyphIndex;
}

void CCommonPropertySheet::RefreshSymbolPage()
{
    // Reloading discards a name that was typed but not yet committed.
    if (m_pageCode == PAGE_SYMBOL && m_symbolGlyph != -1)
        m_symbol->LoadSymbol(m_symbolGlyph);
}

void CCommonPropertySheet::ShowNonePage()
{
    // m_symbolGlyph keeps its value afterwards; CommitSymbolPage tests the page code, so the old
    // index is not renamed from here.
    CommitCurrentPage();
    if (m_pageCode != PAGE_NONE) {
        ReplacePage(m_none);
        m_pageCode = PAGE_NONE;
    }
}

void CCommonPropertySheet::ReplacePage(CModelessPage* page) { CModelessPropertySheet::ShowPage(page); }

void CCommonPropertySheet::CommitCurrentPage()
{
    // Relies on the numbering: object pages start at PAGE_GLYPH (60), and a page of another sort
    // needs a lower code.
    if (m_pageCode >= PAGE_GLYPH)
        ApplyObjectPage();
    else if (m_pageCode == PAGE_SYMBOL)
        CommitSymbolPage();
}

bool CCommonPropertySheet::ApplyObjectPage()
{
    // The page shown writes into the object it loaded, whatever the glyph
    // window's current object is by now.
    CParentProperty* page = ObjectPage(m_pageCode);
    return page != nullptr && page->ApplyToObject();
}

int32_t CCommonPropertySheet::CommitSymbolPage()
{
    // The page calls this through its callback as well, so it can arrive while a rename is still
    // asking its question.
    if (m_pageCode != PAGE_SYMBOL || m_symbolGlyph == -1 || m_symbol->Renaming())
        return 0;
    if (m_symbol->CommitRename(m_symbolGlyph) == 0)
        return 0;
    CDocumentFont* font = GetActiveFont();
    return font != nullptr ? font->RefreshChart() : 0;
}

void CCommonPropertySheet::ForgetFrame(IPropertyTarget* frame)
{
    if (frame == nullptr)
        return;
    // Walks the codes 60 to 66 without a null check, so the range must stay free of gaps. Pending
    // edits are not written here; commit before calling.
    for (int32_t code = PAGE_GLYPH; code <= PAGE_SELECTION; ++code)
        ObjectPage(code)->ForgetFrame(frame);
    if (m_objectFrame == frame)
        m_objectFrame = nullptr;
}

// ---- Frame -------------------------------------------------------------------

CPropertiesFrame::CPropertiesFrame(QWidget* owner)
    : CMiniFrameWnd(owner, PropertyString(IDS_PROP_TITLE)), m_sheet(new CCommonPropertySheet)
{
    SetClient(m_sheet);
    m_sheet->SetEnterHandler([this] { Hide(); });
}

// The sheet and its pages keep the bare pointer, so the target has to live until it is passed to
// ForgetFrame.
void CPropertiesFrame::ShowObject(int32_t kind, IPropertyTarget* frame, int32_t index)
{
    m_sheet->ShowObjectPage(kind, frame, index);
}

void CPropertiesFrame::ShowObject(int32_t kind, CCompleteEditFrame* frame, int32_t index)
{
    if (frame == nullptr) {
        m_sheet->ShowObjectPage(kind, nullptr, index);
        return;
    }
    // The same window keeps its target object, so pointers the pages hold to it stay valid between
    // calls.
    if (m_target == nullptr || m_target->EditFrame() != frame) {
        // The page left is committed to the window it was loaded from
        // before that window's target goes.
        m_sheet->CommitCurrentPage();
        if (m_target != nullptr)
            m_sheet->ForgetFrame(m_target.get());
        // The assignment destroys the old target, which is why the pages were made to forget it
        // first.
        m_target = std::make_unique<CEditFrameTarget>(frame);
    }
    m_sheet->ShowObjectPage(kind, m_target.get(), index);
}

void CPropertiesFrame::ShowSymbol(int32_t glyphIndex) { m_sheet->ShowSymbolPage(glyphIndex); }

void CPropertiesFrame::RefreshSymbol() { m_sheet->RefreshSymbolPage(); }

void CPropertiesFrame::ShowNone() { m_sheet->ShowNonePage(); }

void CPropertiesFrame::Hide()
{
    // The handler replaces the plain hide and has to hide the window itself.
    if (m_hide)
        m_hide();
    else
        hide();
}

void CPropertiesFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event makes Qt keep the window open, so it is only hidden and its pages keep
    // their state.
    event->ignore();
    Hide();
}

}  // namespace morvane

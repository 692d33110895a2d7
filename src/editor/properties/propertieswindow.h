#pragma once
// The properties window: a small floating frame showing one page at a time,
// the page of the object selected in the glyph window, the Symbol page of a
// glyph of the font chart (which renames and recodes it), or the empty
// page. Values typed into a page reach the glyph when the page is
// committed: a field left, Enter, a page's Apply button, or the window
// switching to another page. Closing the window only hides it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/properties/frametarget.h"
#include "editor/properties/glyphpages.h"
#include "editor/properties/outlinepages.h"
#include "editor/properties/parentproperty.h"
#include "platform/controls.h"
#include "platform/modelesssheet.h"

namespace morvane {

enum : int32_t {
    IDD_PROP_SYMBOL = 175,
    IDD_PROP_NONE = 509,
    IDC_SYMBOL_NAME = 1031,
    IDC_SYMBOL_CODE = 1275,
    IDC_SYMBOL_CHAR = 1277,
};

// Page codes of the sheet.
enum : int32_t {
    PAGE_NONE = 0,
    PAGE_SYMBOL = 1,
    PAGE_GLYPH = 60,
    PAGE_NODE = 61,
    PAGE_GUIDE = 62,
    PAGE_HINT = 63,
    PAGE_BASELINE = 64,
    PAGE_METRICS = 65,
    PAGE_SELECTION = 66,
};

// The page code and sub-kind an object kind (of WM_OBJECTSELECTED) is
// shown with; PAGE_NONE for a kind no page shows.
struct ObjectPageChoice {
    int32_t page = PAGE_NONE;
    int32_t subKind = PROP_SUBKIND_NONE;
};
ObjectPageChoice PageForObjectKind(int32_t kind);

class CVoidPropertyPage : public CModelessPage {
public:
    explicit CVoidPropertyPage(QWidget* parent = nullptr);
};

class CSymbolPropertyPage : public CModelessPage {
public:
    explicit CSymbolPropertyPage(QWidget* parent = nullptr);

    // Fills the fields from the glyph of the active font (-1: none).
    void LoadSymbol(int32_t glyphIndex);
    // Gives the glyph the name typed when it was changed; non-zero when the
    // glyph took the new name.
    int32_t CommitRename(int32_t glyphIndex);
    // The names of the font's current encoding, in code order.
    void FillNameList();
    // The code and character of the name typed.
    void LookupCodeByName();

    // Asks whether a glyph that has the new name already is replaced
    // (true) or kept under a new name; without it the answer is no.
    void SetReplaceQuestion(std::function<bool()> ask) { m_askReplace = std::move(ask); }
    // What commits the page (the sheet's CommitSymbolPage).
    void SetCommit(std::function<void()> commit) { m_commit = std::move(commit); }

    void OnApply() override;

    CComboBoxCtrl* NameCombo() const { return m_nameCombo; }
    CEditBox* CharEdit() const { return m_charEdit; }
    CEditBox* CodeEdit() const { return m_codeEdit; }
    bool Dirty() const { return m_dirty; }
    bool Renaming() const { return m_renaming; }
    int32_t Code() const { return m_code; }
    const std::string& NameText() const { return m_name; }
    const std::string& CharText() const { return m_char; }
    const std::string& CodeText() const { return m_codeText; }

private:
    void OnNotify(int32_t id, uint32_t code);
    void ReadControls();
    void WriteControls();
    void CodeTyped();
    void CharacterTyped();
    void Commit();

    bool m_dirty = false;
    bool m_updating = false;
    int32_t m_code = -1;
    bool m_renaming = false;
    std::string m_name;
    std::string m_char;
    std::string m_codeText;
    CEditBox* m_charEdit;
    CEditBox* m_codeEdit;
    CComboBoxCtrl* m_nameCombo;
    std::function<bool()> m_askReplace;
    std::function<void()> m_commit;
};

class CCommonPropertySheet : public CModelessPropertySheet {
public:
    explicit CCommonPropertySheet(QWidget* parent = nullptr);

    // Shows the page of an object of the glyph window (kind as in
    // WM_OBJECTSELECTED, index of the node, guide or hint); the None page
    // for a window without a glyph or a kind no page shows.
    void ShowObjectPage(int32_t kind, IPropertyTarget* frame, int32_t index);
    void ShowSymbolPage(int32_t glyphIndex);
    void RefreshSymbolPage();
    void ShowNonePage();
    void ReplacePage(CModelessPage* page);
    void CommitCurrentPage();
    // The object page shown writes its values into the object it loaded;
    // true when the glyph changed.
    bool ApplyObjectPage();
    int32_t CommitSymbolPage();
    // The glyph window is going away.
    void ForgetFrame(IPropertyTarget* frame);

    int32_t PageCode() const { return m_pageCode; }
    int32_t SymbolGlyphIndex() const { return m_symbolGlyph; }
    IPropertyTarget* ObjectFrame() const { return m_objectFrame; }
    CParentProperty* ObjectPage(int32_t code) const;

    CSymbolPropertyPage& SymbolPage() { return *m_symbol; }
    CVoidPropertyPage& NonePage() { return *m_none; }
    CNodeProp& NodePage() { return *m_node; }
    CGuideProp& GuidePage() { return *m_guide; }
    CHintProp& HintPage() { return *m_hint; }
    CGlyphProp& GlyphPage() { return *m_glyph; }
    CPropSelection& SelectionPage() { return *m_selection; }
    CPropMetrics& MetricsPage() { return *m_metrics; }
    CPropBase& BaselinePage() { return *m_baseline; }

private:
    int32_t m_pageCode = PAGE_NONE;
    int32_t m_symbolGlyph = -1;
    IPropertyTarget* m_objectFrame = nullptr;
    CSymbolPropertyPage* m_symbol;
    CVoidPropertyPage* m_none;
    CNodeProp* m_node;
    CGuideProp* m_guide;
    CHintProp* m_hint;
    CGlyphProp* m_glyph;
    CPropSelection* m_selection;
    CPropMetrics* m_metrics;
    CPropBase* m_baseline;
};

class CPropertiesFrame : public CMiniFrameWnd {
public:
    explicit CPropertiesFrame(QWidget* owner);

    CCommonPropertySheet* Sheet() const { return m_sheet; }

    void ShowObject(int32_t kind, IPropertyTarget* frame, int32_t index);
    // An object of a glyph window.
    void ShowObject(int32_t kind, CCompleteEditFrame* frame, int32_t index);
    void ShowSymbol(int32_t glyphIndex);
    void RefreshSymbol();
    void ShowNone();

    // What hides the window (closing it, Enter); without it the window
    // hides itself.
    void SetHideHandler(std::function<void()> hide) { m_hide = std::move(hide); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Hide();

    CCommonPropertySheet* m_sheet;
    std::function<void()> m_hide;
    // The glyph window last shown, as the pages' target.
    std::unique_ptr<CEditFrameTarget> m_target;
};

}  // namespace morvane

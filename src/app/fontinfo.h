#pragma once
// The Font Info sheet: four pages that edit the document font's names,
// copyright, version and identification, and vertical metrics. Each page
// loads its fields from the font when it is first shown; on OK a page that
// was edited stores its fields into the font, and a page that was not
// edited (or never shown) leaves the font as it is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/fontinforules.h"
#include "app/propertysheet.h"

namespace morvane {

class CFontObject;

// A page of the sheet: the font (not owned; null for none) and the edit
// notices that mark the page modified.
class CFontInfoPage : public CPropertyPage {
public:
    CFontInfoPage(const std::string& caption, CFontObject* font) : CPropertyPage(caption), m_font(font) {}
    // Whether OK stored this page's fields into the font.
    bool Stored() const { return m_stored; }
    // A page stores only when it was edited: opening it and pressing OK
    // leaves the font as it is.
    void OnOK() final;

    // The page's table of controls; the control of a row's name (null
    // before the page was shown).
    virtual const CSettingsForm& Form() const = 0;
    QWidget* Control(std::string_view name) const { return Form().Control(name); }

protected:
    // While the controls are being filled, their change notices are not edits.
    class Filling {
    public:
        explicit Filling(CFontInfoPage& page) : m_page(page), m_was(page.m_filling) { page.m_filling = true; }
        ~Filling() { m_page.m_filling = m_was; }

    private:
        CFontInfoPage& m_page;
        bool m_was;
    };
    bool IsFilling() const { return m_filling; }
    // Any change of a control by the user marks the page modified.
    void Edited()
    {
        if (!m_filling)
            SetModified();
    }

    // The page's fields into the font.
    virtual void Store(CFontObject& font) = 0;

    CFontObject* m_font;

private:
    bool m_stored = false;
    bool m_filling = false;
};

// A page driven by its settings table over its fields F: the fields loaded
// from the font when the page is first shown and stored by OK when edited.
template <class F>
class CFontInfoTablePage : public CFontInfoPage {
public:
    const F& Fields() const { return m_fields; }
    const CSettingsForm& Form() const override { return m_table.Form(); }

    bool UpdateData(bool save) override
    {
        if (!IsInitialized() || !m_table.Form().IsBuilt())
            return true;
        if (save)
            return m_table.Save(m_fields, *this);
        Filling filling(*this);
        m_table.Load(m_fields, *this);
        return true;
    }

protected:
    using Load = void (*)(const CFontObject&, F&);
    using Save = void (*)(const F&, CFontObject&);
    // A rule of a button: composes fields from the others and the font;
    // false: nothing composed, the controls left as they are.
    using Rule = bool (*)(CFontObject&, F&);

    CFontInfoTablePage(const std::string& caption, CFontObject* font, CSettingsTable<F> table, Load load, Save store)
        : CFontInfoPage(caption, font), m_table(std::move(table)), m_load(load), m_store(store)
    {
    }

    // The action of a button row: the page is edited, its fields are read
    // (a refused one stops the button), composed by the rule and shown.
    static typename SettingRow<F>::Action Composes(Rule rule)
    {
        return [rule](F&, QWidget* page) { static_cast<CFontInfoTablePage&>(*page).Compose(rule); };
    }

    void OnInitDialog() override
    {
        m_table.Build(this, m_fields);
        m_table.Form().OnEdit(this, [this] { Edited(); });
        if (m_font == nullptr) {
            WithoutFont();
            return;
        }
        m_load(*m_font, m_fields);
    }
    // Without a font the page loads nothing and takes no edits.
    virtual void WithoutFont() { setEnabled(false); }
    void Store(CFontObject& font) override { m_store(m_fields, font); }

private:
    void Compose(Rule rule)
    {
        if (m_font == nullptr)
            return;
        SetModified();
        if (!UpdateData(true))
            return;
        if (rule(*m_font, m_fields))
            UpdateData(false);
    }

    F m_fields;
    CSettingsTable<F> m_table;
    Load m_load;
    Save m_store;
};

// Dialog 308 "Names": "familyName", "weight", "italic", "width",
// "styleName", "buildStyleName", "fontName", "fullName", "menuName",
// "monospaced", "symbol" and "buildNames".
class CFI_Names : public CFontInfoTablePage<FontNamesFields> {
public:
    explicit CFI_Names(CFontObject* font);

private:
    static CSettingsTable<FontNamesFields> Table();
};

// Dialog 520 "Copyright": "createdBy", "year", "copyright",
// "buildCopyright" and "notice".
class CFI_Copyright : public CFontInfoTablePage<FontCopyrightFields> {
public:
    explicit CFI_Copyright(CFontObject* font);

private:
    static CSettingsTable<FontCopyrightFields> Table();
};

// Dialog 522 "Version and Identification": "version", "revision",
// "versionRecord" (shown, following the two before it), "ttVersionRecord",
// "recalcTtVersion", "ttUniqueIdRecord", "recalcTtUniqueId",
// "type1UniqueId", "xuid" and "vendor".
class CFI_Version : public CFontInfoTablePage<FontVersionFields> {
public:
    explicit CFI_Version(CFontObject* font);

protected:
    void OnInitDialog() override;

private:
    static CSettingsTable<FontVersionFields> Table();
    void UpdateVersionLabel();
};

// Dialog 525 "Vertical Metrics": the choice of automatic or custom values
// ("vmetricsAutomatic", "vmetricsCustom"), the eight values (named as the
// fields they edit) and "recalculate".
class CFI_VMetrics : public CFontInfoTablePage<FontVMetricsFields> {
public:
    explicit CFI_VMetrics(CFontObject* font);

protected:
    void OnInitDialog() override;
    void WithoutFont() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static CSettingsTable<FontVMetricsFields> Table();
};

class CFontInfo : public CPropertySheet {
public:
    CFontInfo(CFontObject* font, const std::string& caption, QWidget* parent, int32_t firstPage);

    // Whether OK stored anything into the font.
    bool StoredChanges() const;

    CFI_Names& NamesPage() { return *m_names; }
    CFI_Copyright& CopyrightPage() { return *m_copyright; }
    CFI_Version& VersionPage() { return *m_version; }
    CFI_VMetrics& VMetricsPage() { return *m_vmetrics; }

private:
    void AddFontPages();

    CFontObject* m_font;
    CFI_Names* m_names = nullptr;
    CFI_Copyright* m_copyright = nullptr;
    CFI_Version* m_version = nullptr;
    CFI_VMetrics* m_vmetrics = nullptr;
};

// What the Font Info command tells the rest of the program; each may be left
// empty.
struct FontInfoHost {
    // After OK changed the font's display name: the windows showing it
    // refresh their titles (the chart and the glyph window) or take the font
    // again (the metrics window).
    std::function<void()> nameChanged;
    // After OK stored anything into the font: the document is modified.
    std::function<void()> fontChanged;
};

// The Font Info command on the font (nothing without one): the sheet with
// the caption "Font Info" on its first page. Answers IDOK or IDCANCEL.
int RunFontInfo(CFontObject* font, const FontInfoHost& host = {});

}  // namespace morvane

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

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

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

protected:
    // Any later change of the control by the user marks the page modified.
    void WatchEdits(QLineEdit* edit);
    void WatchEdits(QPlainTextEdit* edit);
    void WatchEdits(QComboBox* combo);
    void WatchEdits(QCheckBox* box);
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

// Dialog 308 "Names".
class CFI_Names : public CFontInfoPage {
public:
    explicit CFI_Names(CFontObject* font) : CFontInfoPage("Names", font) {}
    bool UpdateData(bool save) override;
    const FontNamesFields& Fields() const { return m_fields; }

protected:
    void OnInitDialog() override;
    void Store(CFontObject& font) override;

private:
    void OnBuildStyleName();
    void OnBuildNames();

    FontNamesFields m_fields;
    QLineEdit* m_family = nullptr;
    QComboBox* m_weight = nullptr;
    QCheckBox* m_italic = nullptr;
    QComboBox* m_width = nullptr;
    QLineEdit* m_style = nullptr;
    QLineEdit* m_fontName = nullptr;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_menuName = nullptr;
    QCheckBox* m_monospaced = nullptr;
    QCheckBox* m_symbol = nullptr;
    QPushButton* m_buildStyle = nullptr;
    QPushButton* m_buildNames = nullptr;
};

// Dialog 520 "Copyright".
class CFI_Copyright : public CFontInfoPage {
public:
    explicit CFI_Copyright(CFontObject* font) : CFontInfoPage("Copyright", font) {}
    bool UpdateData(bool save) override;

protected:
    void OnInitDialog() override;
    void Store(CFontObject& font) override;

private:
    FontCopyrightFields m_fields;
    QLineEdit* m_createdBy = nullptr;
    QLineEdit* m_year = nullptr;
    QPlainTextEdit* m_copyright = nullptr;
    QPlainTextEdit* m_notice = nullptr;
    QPushButton* m_build = nullptr;
};

// Dialog 522 "Version and Identification".
class CFI_Version : public CFontInfoPage {
public:
    explicit CFI_Version(CFontObject* font) : CFontInfoPage("Version and Identification", font) {}
    bool UpdateData(bool save) override;

protected:
    void OnInitDialog() override;
    void Store(CFontObject& font) override;

private:
    void UpdateVersionLabel();

    FontVersionFields m_fields;
    QLineEdit* m_version = nullptr;
    QLineEdit* m_revision = nullptr;
    QLabel* m_versionRecord = nullptr;
    QLineEdit* m_ttVersion = nullptr;
    QPushButton* m_ttVersionRecalc = nullptr;
    QLineEdit* m_ttUniqueId = nullptr;
    QPushButton* m_ttUniqueIdRecalc = nullptr;
    QLineEdit* m_type1UniqueId = nullptr;
    QLineEdit* m_xuid = nullptr;
    QComboBox* m_vendor = nullptr;
};

// Dialog 525 "Vertical Metrics", driven by its settings table: the choice
// of automatic or custom values ("vmetricsAutomatic", "vmetricsCustom"),
// the eight values (named as the fields they edit) and "recalculate".
class CFI_VMetrics : public CFontInfoPage {
public:
    explicit CFI_VMetrics(CFontObject* font);
    bool UpdateData(bool save) override;
    const FontVMetricsFields& Fields() const { return m_fields; }
    // The table's rows; the control of a row's name (null before the page
    // was shown).
    const CSettingsForm& Form() const { return m_table.Form(); }
    QWidget* Control(std::string_view name) const { return m_table.Form().Control(name); }

protected:
    void OnInitDialog() override;
    void Store(CFontObject& font) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static CSettingsTable<FontVMetricsFields> Table();
    void OnRecalculate();

    FontVMetricsFields m_fields;
    CSettingsTable<FontVMetricsFields> m_table;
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

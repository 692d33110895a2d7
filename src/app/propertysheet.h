#pragma once
// Property sheets: a modal dialog of tabbed pages with OK and Cancel. Each
// page holds copies of the values it edits; it builds and fills its
// controls when it is first shown, reads them back (validating each field)
// when it is left and when OK is pressed, and stores into its target only
// on OK. A field that does not validate is refused with the standard
// message and the sheet stays on that page with the field focused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "shell/settingstable.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace morvane {

class CPropertySheet;

// A control named by its dialog id, so scripts and tests find it by that id.
template <class W>
W* WithControlId(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A page's fields refuse what does not validate with the standard message,
// for its own code and for a settings table it is driven by.
class CPropertyPage : public QWidget, protected ISettingFields {
public:
    // The caption is the tab text (bytes in the Windows ANSI code page).
    explicit CPropertyPage(const std::string& caption);
    ~CPropertyPage() override;

    const std::string& Caption() const { return m_caption; }
    // Whether the page was shown (and its controls built) since the sheet
    // opened.
    bool IsInitialized() const { return m_initialized; }
    // Any edit of the page's values marks it modified.
    void SetModified(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    // Builds and fills the controls the first time; later calls do nothing.
    void Initialize();

    // Copies the values into the controls (save false), or reads and
    // validates the controls into the values (save true; false when a field
    // was refused, the user told and the field focused).
    virtual bool UpdateData(bool save) = 0;
    // Stores the values into their target, after the sheet's OK.
    virtual void OnOK() {}

protected:
    // Builds the controls and loads the values; the base then fills them.
    virtual void OnInitDialog() = 0;

    // Field readers for UpdateData(true): each refuses the field, with the
    // standard message, when the text is not a number in range.
    bool ReadInt(QLineEdit* field, int32_t& value, int64_t low = INT32_MIN, int64_t high = INT32_MAX);
    bool ReadUnsigned(QLineEdit* field, uint32_t& value, uint32_t high = UINT32_MAX);
    bool ReadDouble(QLineEdit* field, double& value, double low, double high);
    // Refuses a text of more than maximum characters.
    bool ReadText(QLineEdit* field, std::string& value, int32_t maximum = -1);
    bool CheckLength(QWidget* field, const std::string& text, int32_t maximum);
    // Shows the standard validation message and focuses the field.
    void Refuse(QWidget* field, const std::string& message);

    static void SetText(QLineEdit* field, const std::string& text);
    static std::string Text(const QLineEdit* field);
    static std::string FormatDouble(double value);

    bool ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high) override
    {
        return ReadInt(field, value, low, high);
    }
    bool ReadReal(QLineEdit* field, double& value, double low, double high) override
    {
        return ReadDouble(field, value, low, high);
    }
    std::string FormatReal(double value) const override { return FormatDouble(value); }
    void SetFieldText(QLineEdit* field, const std::string& text) override { SetText(field, text); }
    bool CheckText(QWidget* field, const std::string& text, int32_t maximum) override
    {
        return CheckLength(field, text, maximum);
    }

private:
    std::string m_caption;
    bool m_initialized = false;
    bool m_modified = false;
};

// A page driven by a settings table over values of type V: it works on a
// copy of the values, its fields refused with the standard messages, and
// stores what its rows edit only when asked to (CopyTo).
template <class V>
class CSettingsPage : public CPropertyPage {
public:
    CSettingsPage(const std::string& caption, CSettingsTable<V> table, const V& values)
        : CPropertyPage(caption), m_table(std::move(table)), m_values(values)
    {
    }

    bool UpdateData(bool save) override
    {
        if (!IsInitialized() || !m_table.Form().IsBuilt())
            return true;
        if (save)
            return m_table.Save(m_values, *this);
        m_table.Load(m_values, *this);
        return true;
    }
    // The rows' fields of the page's values into the target.
    void CopyTo(V& target) const { m_table.CopyTo(target, m_values); }
    const V& Values() const { return m_values; }
    // The control of that name; null before the page was shown.
    QWidget* Control(std::string_view name) const { return m_table.Form().Control(name); }

protected:
    void OnInitDialog() override { m_table.Build(this, m_values); }

private:
    CSettingsTable<V> m_table;
    V m_values;
};

class CPropertySheet : public QDialog {
public:
    // The sheet opens on the page firstPage (clamped into the pages added).
    CPropertySheet(const std::string& caption, QWidget* parent, int32_t firstPage);
    ~CPropertySheet() override;

    // The sheet does not own the pages' values; it owns the page widgets.
    void AddPage(CPropertyPage* page);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    CPropertyPage* GetPage(int32_t index) const { return m_pages[static_cast<size_t>(index)]; }
    int32_t GetActiveIndex() const;
    // Switches pages as a click on a tab does: the page left must validate.
    bool SetActivePage(int32_t index);

    // Runs the sheet through the modal seam; IDOK or IDCANCEL.
    int DoModal();

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QTabWidget* Tabs() const { return m_tabs; }

protected:
    // OK: the active page validates, then every shown page stores (OnOK)
    // and the sheet closes with IDOK.
    virtual void OnOkCommand();

private:
    void OnTabChanged(int index);

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<CPropertyPage*> m_pages;
    int32_t m_firstPage = 0;
    int32_t m_current = -1;
    bool m_switching = false;
};

}  // namespace morvane

#pragma once
// CParentProperty: the base of the properties window's object pages. A page
// loads its fields from one object of a glyph window (LoadFromObject) and
// writes them back into that same object (ApplyToObject): the glyph window,
// glyph and object it loaded are kept and checked before anything is
// written, so a value typed after the window's current object moved on
// never lands in another object. An apply that finds nothing to change
// sends no change notice.
//
// Each page is its settings table (CTableProperty): a row per control, the
// controls named by their dialog ids. Its fields never refuse with a
// message: a number out of a field's range is clamped into it, and a field
// that holds no number keeps the value it had (a decimal one reads as not
// given, and the page then applies nothing).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editor/properties/propertytarget.h"
#include "platform/controls.h"
#include "platform/modelesssheet.h"
#include "shell/settingstable.h"

namespace morvane {

class CGlyph;

// Sub-kinds of the guide and hint pages.
enum : int32_t {
    PROP_SUBKIND_NONE = 0,
    PROP_SUBKIND_HORIZONTAL = 1,
    PROP_SUBKIND_VERTICAL = 2,
};

class CParentProperty : public CModelessPage, protected ISettingFields {
public:
    CParentProperty(int32_t templateId, const std::string& title, QWidget* parent = nullptr);

    int32_t TemplateId() const { return m_templateId; }
    const std::string& Title() const { return m_title; }

    // Fills the fields from the object (index: node, guide or hint row;
    // sub-kind: the guide or hint axis) and remembers it as the object the
    // page applies to.
    virtual void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind);
    // Writes the fields into the object loaded; true when the glyph changed.
    virtual bool ApplyToObject() { return false; }
    void SetObjectKind(int32_t kind) { m_objectKind = kind; }
    int32_t ObjectKind() const { return m_objectKind; }

    // The window the page shows an object of (null: none).
    IPropertyTarget* Frame() const { return m_frame; }
    // The window is going away: the page forgets it and applies nothing more.
    void ForgetFrame(IPropertyTarget* frame);

    // What the page's controls call to have the page applied (a field
    // left, an Apply button); without a handler the page applies itself.
    void SetApplyRequest(std::function<void()> request) { m_applyRequest = std::move(request); }

    void OnApply() override { ApplyToObject(); }

    // The page's table: its rows and their controls.
    virtual const CSettingsForm& Form() const = 0;
    // The control of a row by the id it is named by, as the widget it is (a
    // spin row's edit), and a spin row's spin edit.
    template <class W = QWidget>
    W* Control(int32_t id) const
    {
        return static_cast<W*>(Form().Control(std::to_string(id)));
    }
    CSpinEdit* Spin(int32_t id) const { return Form().Spin(std::to_string(id)); }

protected:
    // The controls' notifications: their ids and EN_/CBN_/BN_ codes.
    virtual void OnNotify(int32_t, uint32_t) {}

    // The fields of the page's table: numbers clamped into the row's range,
    // decimals shown with one place.
    bool ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high) override;
    bool ReadReal(QLineEdit* field, double& value, double low, double high) override;
    std::string FormatReal(double value) const override;
    void SetFieldText(QLineEdit* field, const std::string& text) override;
    bool CheckText(QWidget* field, const std::string& text, int32_t maximum) override;

    void RequestApply();
    // The glyph of the object loaded while its window still shows that
    // glyph; null otherwise.
    CGlyph* LoadedGlyph() const;
    // The loaded glyph while it can be edited: its window still shows it
    // and edits one of its masters (master gets it); else null.
    CGlyph* EditableGlyph(int32_t& master) const;
    int32_t LoadedIndex() const { return m_index; }
    int32_t LoadedSubKind() const { return m_subKind; }

private:
    int32_t m_templateId;
    std::string m_title;
    int32_t m_objectKind = 0;
    IPropertyTarget* m_frame = nullptr;
    int32_t m_glyphIndex = -1;
    CGlyph* m_glyph = nullptr;
    int32_t m_index = -1;
    int32_t m_subKind = 0;
    std::function<void()> m_applyRequest;
};

// The values of a page that shows only texts.
struct NoFields {};

// A page that is its settings table over the values V it shows: built from
// the table's rows, its controls' notifications reaching OnNotify, the
// values shown (ShowFields) and read back (ReadFields) through the rows.
template <class V>
class CTableProperty : public CParentProperty {
public:
    const CSettingsForm& Form() const override { return m_table.Form(); }
    const V& Fields() const { return m_fields; }

protected:
    CTableProperty(int32_t templateId, const std::string& title, CSettingsTable<V> table, QWidget* parent)
        : CParentProperty(templateId, title, parent), m_table(std::move(table))
    {
        m_table.Build(this, m_fields);
        m_table.Form().Hear([this](int32_t id, uint32_t code) { OnNotify(id, code); });
    }

    void ShowFields() { m_table.Load(m_fields, *this); }
    // false when a decimal field holds no number: the values as they were.
    bool ReadFields() { return m_table.Save(m_fields, *this); }
    // One row's control into value (which keeps its value when the field
    // holds no number); false as ReadFields.
    bool ReadRow(int32_t id, double& value)
    {
        const CSettingsForm& form = m_table.Form();
        for (size_t row = 0; row < form.RowCount(); ++row)
            if (form.Shape(row).name == std::to_string(id))
                return form.Read(row, value, *this);
        return false;
    }
    void SetText(int32_t id, const std::string& text) { m_table.Form().SetText(std::to_string(id), text); }

    V m_fields{};

private:
    CSettingsTable<V> m_table;
};

// A design coordinate as the 16-bit value it is stored as, clamped rather
// than wrapped.
int16_t ClampToShort(int64_t value);

}  // namespace morvane

#pragma once
// Pages of settings described once: one table per page, a row per control
// (its kind, name, label, tooltip, range, items and the field it edits).
// Building the page, showing the values, reading and validating them,
// storing them into their target and the tooltips all walk the table.
// Controls carry the row's name as their object name, so scripts and tests
// find them by it.
//
// A row's value travels as a double, which holds every 32-bit integer
// exactly: a check box is 0 or 1, a combo box or radio group the index of
// its choice, an edit field its number. A text row's value travels as a
// string beside them (bytes in the Windows ANSI code page).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QObject;
class QWidget;

namespace morvane {

class CSpinEdit;

enum class SettingKind {
    Check,    // a check box
    Integer,  // an edit field taking a whole number in [low, high]
    Real,     // an edit field taking a number in [low, high]
    Combo,    // a drop-down list of items
    Radio,    // a group of radio buttons, one per item
    Button,   // a push button that runs the row's action
    Text,        // an edit field taking a line of text of at most maxLength characters
    Lines,       // an edit field taking several lines of text
    TextChoice,  // a drop-down list of suggestions whose text may be edited (at most maxLength characters)
    Display,     // a text shown, not edited; it reads back as shown
    Spin,     // a number field with its up-down arrows (the platform's spin edit)
    List,     // a drop-down list of items (the platform's), notifying under its id
    Label,    // a text the page sets
};

// How a row looks and where it sits; made by the functions below and
// adjusted by the chained setters.
struct SettingShape {
    SettingKind kind = SettingKind::Check;
    // The control's object name (for a radio group, of the group's first
    // button unless itemNames names each).
    std::string name;
    // The text of a check box or button, or of the label beside an edit
    // field or combo box ("&" marks the key; the label's buddy is the
    // control). Empty: no label.
    std::string label;
    std::string tip;
    double low = INT32_MIN;
    double high = INT32_MAX;
    // The items of a combo box, the texts of a radio group's buttons.
    std::vector<std::string> items;
    // The object names of a radio group's buttons.
    std::vector<std::string> itemNames;
    // The group box the row sits in (a SettingGroup's name); empty: the page.
    std::string group;
    // The check box row whose state enables this row's control and label.
    std::string enabledBy;
    // On the line of the row before, after its controls.
    bool beside = false;
    // The label on a line of its own above the control.
    bool labelAbove = false;
    // The cell in a group laid out as a table (1-based, after the headers).
    int cellRow = 0, cellColumn = 0;
    // The most characters a text row takes; -1: any number.
    int32_t maxLength = -1;
    // A text after the control (a unit such as "%").
    std::string unit;
    // An edit field whose text is shown but not edited.
    bool readOnly = false;
    // The control spans the rest of its line.
    bool wide = false;
    // The dialog id the control notifies under (a radio group's button k
    // under id + k); 0: none.
    int32_t id = 0;
    // A spin field's arrows: their id (and object name), and whether they
    // go round from one limit to the other.
    int32_t spinId = 0;
    bool wrap = false;
    // A spin field that takes a decimal number (its arrows step the whole
    // part), read and shown through the page's real-number hooks.
    bool decimal = false;
    // A radio group's buttons on one line.
    bool across = false;
    // The text a label row shows until the page sets its own.
    std::string text;

    SettingShape In(std::string_view groupName) const;
    SettingShape Beside() const;
    SettingShape LabelAbove() const;
    SettingShape EnabledBy(std::string_view checkName) const;
    SettingShape At(int row, int column) const;
    SettingShape Named(std::vector<std::string> names) const;
    SettingShape Unit(std::string_view text) const;
    SettingShape ReadOnly() const;
    SettingShape Wide() const;
    SettingShape Id(int32_t controlId) const;
    SettingShape Wrapping() const;
    SettingShape Decimal() const;
    SettingShape Across() const;
};

SettingShape CheckSetting(std::string_view name, std::string_view label, std::string_view tip);
// An integer field; the default range is any 32-bit value.
SettingShape IntegerSetting(std::string_view name, std::string_view label, std::string_view tip,
                            int64_t low = INT32_MIN, int64_t high = INT32_MAX);
SettingShape RealSetting(std::string_view name, std::string_view label, std::string_view tip, double low,
                         double high);
SettingShape ComboSetting(std::string_view name, std::string_view label, std::string_view tip,
                          std::vector<std::string> items);
SettingShape RadioSetting(std::string_view name, std::string_view tip, std::vector<std::string> items);
SettingShape ButtonSetting(std::string_view name, std::string_view label, std::string_view tip);
SettingShape TextSetting(std::string_view name, std::string_view label, std::string_view tip, int32_t maxLength = -1);
SettingShape LinesSetting(std::string_view name, std::string_view label, std::string_view tip);
SettingShape TextChoiceSetting(std::string_view name, std::string_view label, std::string_view tip,
                               std::vector<std::string> items, int32_t maxLength = -1);
SettingShape DisplaySetting(std::string_view name, std::string_view label, std::string_view tip);
// A spin field named by its edit's id, which it notifies under (EN_CHANGE,
// EN_KILLFOCUS), its arrows by spinId. A number typed out of [low, high]
// reads clamped into it; a text that is no number leaves the row's value
// as it was (a decimal one is the page's to refuse).
SettingShape SpinSetting(int32_t editId, int32_t spinId, std::string_view label, std::string_view tip, int32_t low,
                         int32_t high);
// A drop-down list named by its id, which it notifies under (the CBN_
// codes); a choice the page shows notifies nothing.
SettingShape ListSetting(int32_t id, std::string_view label, std::string_view tip, std::vector<std::string> items);
// A text the page sets (SetText), named by its id, beside its label when it
// has one.
SettingShape LabelSetting(int32_t id, std::string_view label, std::string_view tip, std::string_view text);

// A group box of a page; with column or row headers its rows sit in the
// cells of a table under them.
struct SettingGroup {
    std::string name;
    std::string caption;
    std::vector<std::string> columns;
    std::vector<std::string> rows;
};

// What reading and showing the fields asks of the page: the refusal of a
// field that does not validate (the page tells the user and focuses it)
// and the text of a number.
class ISettingFields {
public:
    virtual ~ISettingFields() = default;
    // false (the field refused) when the text is not a whole number in
    // [low, high].
    virtual bool ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high) = 0;
    virtual bool ReadReal(QLineEdit* field, double& value, double low, double high) = 0;
    virtual std::string FormatReal(double value) const = 0;
    virtual void SetFieldText(QLineEdit* field, const std::string& text) = 0;
    // false (the field refused) when the text has more than maximum
    // characters; maximum -1 takes any text.
    virtual bool CheckText(QWidget* field, const std::string& text, int32_t maximum) = 0;
};

// The controls of a table's rows on a page, whatever the values' type.
class CSettingsForm {
public:
    CSettingsForm(std::vector<SettingShape> shapes, std::vector<SettingGroup> groups);

    // Builds the controls on the page (which gets a layout of its own);
    // clicked runs with a button row's index. Check boxes that enable
    // other rows do so from then on.
    void Build(QWidget* page, std::function<void(size_t row)> clicked);
    bool IsBuilt() const { return m_built; }

    size_t RowCount() const { return m_shapes.size(); }
    const SettingShape& Shape(size_t row) const { return m_shapes[row]; }
    // The control of a row (a radio group's first button); null before Build.
    QWidget* Control(size_t row) const { return row < m_controls.size() ? m_controls[row] : nullptr; }
    // The control named so (a radio group's buttons each by their name).
    QWidget* Control(std::string_view name) const;

    // A row's value into its control; nothing for a button row.
    void Show(size_t row, double value, ISettingFields& fields);
    // A row's control into value (which comes in as the row's value);
    // false when the field was refused. A button or label row reads nothing
    // and answers true.
    bool Read(size_t row, double& value, ISettingFields& fields) const;
    // Each row with an enabling check box follows the box's state.
    void Enable();

    // A text row's text into its control (a multi-line text's lines end in
    // '\n'); nothing for another row.
    void ShowText(size_t row, const std::string& text);
    // A text row's control into text; false when the field was refused (a
    // text too long). Another row reads nothing and answers true.
    bool ReadText(size_t row, std::string& text, ISettingFields& fields) const;
    // After Build: every change of a row's value in its control calls
    // edited (context ends the connections).
    void OnEdit(QObject* context, const std::function<void()>& edited);
    // The rows' notifications to the handler, under their ids: a spin
    // field's (EN_CHANGE, EN_KILLFOCUS), a list's (CBN_ codes), and the
    // click (BN_CLICKED) of a check box, radio button or button with an id.
    void Hear(std::function<void(int32_t id, uint32_t code)> handler);
    // A spin row's spin edit (Control is its edit, which carries the row's
    // name); null for another row or before Build.
    CSpinEdit* Spin(std::string_view name) const;
    // A label row's text.
    void SetText(std::string_view name, const std::string& text);

private:
    std::vector<SettingShape> m_shapes;
    std::vector<SettingGroup> m_groups;
    std::vector<QWidget*> m_controls;
    std::vector<QWidget*> m_labels;
    std::vector<std::vector<QWidget*>> m_radios;
    bool m_built = false;
    std::map<size_t, CSpinEdit*> m_spins;
};

// How a row reaches its field in the values: get and set the value, and
// copy between two sets of values what get and set do not carry (a button
// row's field). set may touch only part of the field (bits of a word).
template <class V>
struct SettingAccess {
    std::function<double(const V&)> get;
    std::function<void(V&, double)> set;
    std::function<void(V& to, const V& from)> copy;
};

// A whole field of the values (an integer or a real).
template <class V, class T>
SettingAccess<V> MemberSetting(T V::*member)
{
    return {[member](const V& values) { return static_cast<double>(values.*member); },
            [member](V& values, double value) { values.*member = static_cast<T>(value); },
            {}};
}

// One bit of an integer field: 1 when set; the other bits are kept.
template <class V, class T>
SettingAccess<V> BitSetting(T V::*member, T bit)
{
    return {[member, bit](const V& values) { return (values.*member & bit) != 0 ? 1.0 : 0.0; },
            [member, bit](V& values, double value) {
                values.*member = static_cast<T>(value != 0 ? (values.*member | bit) : (values.*member & ~bit));
            },
            {}};
}

// A field a button edits: copied whole.
template <class V, class T>
SettingAccess<V> CarriedSetting(T V::*member)
{
    return {{}, {}, [member](V& to, const V& from) { to.*member = from.*member; }};
}

// How a text row reaches its field in the values.
template <class V>
struct SettingTextAccess {
    std::function<std::string(const V&)> get;
    std::function<void(V&, std::string)> set;
};

// A whole text field of the values.
template <class V>
SettingTextAccess<V> TextMemberSetting(std::string V::*member)
{
    return {[member](const V& values) { return values.*member; },
            [member](V& values, std::string text) { values.*member = std::move(text); }};
}

template <class V>
struct SettingRow {
    using Action = std::function<void(V& values, QWidget* page)>;
    SettingRow(SettingShape rowShape, SettingAccess<V> rowAccess = {}, Action rowClicked = nullptr)
        : shape(std::move(rowShape)), access(std::move(rowAccess)), clicked(std::move(rowClicked))
    {
    }
    // A text row.
    SettingRow(SettingShape rowShape, SettingTextAccess<V> rowText)
        : shape(std::move(rowShape)), text(std::move(rowText))
    {
    }

    SettingShape shape;
    SettingAccess<V> access;
    // A button row's action on the page's values.
    Action clicked;
    SettingTextAccess<V> text;
};

// A page's table over values of type V.
template <class V>
class CSettingsTable {
public:
    CSettingsTable(std::vector<SettingRow<V>> rows, std::vector<SettingGroup> groups = {})
        : m_rows(std::move(rows)), m_form(Shapes(m_rows), std::move(groups))
    {
    }

    // Builds the controls on the page; a button edits values (which must
    // outlive the page).
    void Build(QWidget* page, V& values)
    {
        m_form.Build(page, [this, page, &values](size_t row) {
            if (m_rows[row].clicked)
                m_rows[row].clicked(values, page);
        });
    }
    CSettingsForm& Form() { return m_form; }
    const CSettingsForm& Form() const { return m_form; }

    // The values into the controls, and the enabled rows after them.
    void Load(const V& values, ISettingFields& fields)
    {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].access.get)
                m_form.Show(i, m_rows[i].access.get(values), fields);
            else if (m_rows[i].text.get)
                m_form.ShowText(i, m_rows[i].text.get(values));
        m_form.Enable();
    }
    // The controls into the values; at the first field refused, false and
    // the values as they were.
    bool Save(V& values, ISettingFields& fields) const
    {
        V read = values;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            double value = m_rows[i].access.get ? m_rows[i].access.get(read) : 0.0;
            if (!m_form.Read(i, value, fields))
                return false;
            if (m_rows[i].access.set)
                m_rows[i].access.set(read, value);
            std::string text;
            if (!m_form.ReadText(i, text, fields))
                return false;
            if (m_rows[i].text.set)
                m_rows[i].text.set(read, std::move(text));
        }
        values = read;
        return true;
    }
    // What the rows edit, from one set of values into another.
    void CopyTo(V& to, const V& from) const
    {
        for (const SettingRow<V>& row : m_rows) {
            if (row.access.copy)
                row.access.copy(to, from);
            else if (row.access.get && row.access.set)
                row.access.set(to, row.access.get(from));
            else if (row.text.get && row.text.set)
                row.text.set(to, row.text.get(from));
        }
    }

private:
    static std::vector<SettingShape> Shapes(const std::vector<SettingRow<V>>& rows)
    {
        std::vector<SettingShape> shapes;
        shapes.reserve(rows.size());
        for (const SettingRow<V>& row : rows)
            shapes.push_back(row.shape);
        return shapes;
    }

    std::vector<SettingRow<V>> m_rows;
    CSettingsForm m_form;
};

}  // namespace morvane

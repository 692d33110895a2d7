/*
 * Turns a table of setting descriptions into a page of Qt controls and moves values between those
 * controls and the caller. The setting functions and the chained modifiers make the shapes; Build
 * then creates the widgets and records them by row index, the key that showing, reading and
 * enabling share. Numbers go through Show and Read, texts through ShowText and ReadText, and
 * ISettingFields does the formatting and checking of typed fields. Build has to run before the
 * rest, since the others look up the widgets it recorded.
 */
#include "shell/settingstable.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

SettingShape MakeShape(SettingKind kind, std::string_view name, std::string_view label, std::string_view tip)
{
    SettingShape shape;
    shape.kind = kind;
    shape.name = name;
    shape.label = label;
    shape.tip = tip;
    return shape;
}

// A choice's index from a row's value, within count choices.
int ChoiceIndex(double value, size_t count)
{
    // The value is cut to a whole number and held within the list: of 3 choices, 7 gives 2, -1
    // gives 0 and 1.9 gives 1. Without choices, or for a value that is not finite, the answer is
    // 0, which also keeps count - 1 from wrapping round.
    if (count == 0 || !std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(count - 1)));
}

// The kinds whose value is a text.
bool IsTextKind(SettingKind kind)
{
    // These kinds exchange their value through ShowText and ReadText; Show and Read pass over
    // them.
    return kind == SettingKind::Text || kind == SettingKind::Lines || kind == SettingKind::TextChoice ||
           kind == SettingKind::Display;
}

// A copy of the shape with one member set.
template <class T>
SettingShape With(const SettingShape& shape, T SettingShape::*member, T value)
{
    // T is deduced from both the member and the value, so the two types must match exactly. That
    // is why the callers turn a string_view into a std::string first.
    SettingShape s = shape;
    s.*member = std::move(value);
    return s;
}

}  // namespace

// Like the modifiers after it, this answers a changed copy and leaves the shape it is called on
// alone. Calls can therefore be chained, and one base shape can serve several rows.
SettingShape SettingShape::In(std::string_view groupName) const
{
    return With(*this, &SettingShape::group, std::string(groupName));
}

SettingShape SettingShape::Beside() const { return With(*this, &SettingShape::beside, true); }

SettingShape SettingShape::LabelAbove() const { return With(*this, &SettingShape::labelAbove, true); }

// The name is looked up when Build and Enable run, so the check box may stand before or after this
// row in the table.
SettingShape SettingShape::EnabledBy(std::string_view checkName) const
{
    return With(*this, &SettingShape::enabledBy, std::string(checkName));
}

SettingShape SettingShape::At(int row, int column) const
{
    SettingShape s = *this;
    s.cellRow = row;
    s.cellColumn = column;
    return s;
}

// Names the single buttons of a Radio row, in the order of its items. A button past the end of the
// list gets the row's name and its index instead.
SettingShape SettingShape::Named(std::vector<std::string> names) const
{
    return With(*this, &SettingShape::itemNames, std::move(names));
}

SettingShape SettingShape::Unit(std::string_view unitText) const
{
    return With(*this, &SettingShape::unit, std::string(unitText));
}

SettingShape SettingShape::ReadOnly() const { return With(*this, &SettingShape::readOnly, true); }

SettingShape SettingShape::Wide() const { return With(*this, &SettingShape::wide, true); }

SettingShape SettingShape::Id(int32_t controlId) const { return With(*this, &SettingShape::id, controlId); }

SettingShape SettingShape::Wrapping() const { return With(*this, &SettingShape::wrap, true); }

SettingShape SettingShape::Decimal() const { return With(*this, &SettingShape::decimal, true); }

SettingShape SettingShape::Across() const { return With(*this, &SettingShape::across, true); }

SettingShape CheckSetting(std::string_view name, std::string_view label, std::string_view tip)
{
    return MakeShape(SettingKind::Check, name, label, tip);
}

SettingShape IntegerSetting(std::string_view name, std::string_view label, std::string_view tip, int64_t low,
                            int64_t high)
{
    SettingShape s = MakeShape(SettingKind::Integer, name, label, tip);
    // The limits are kept as doubles, which hold whole numbers exactly up to 2^53; Read turns them
    // back into integers.
    s.low = static_cast<double>(low);
    s.high = static_cast<double>(high);
    return s;
}

SettingShape RealSetting(std::string_view name, std::string_view label, std::string_view tip, double low,
                         double high)
{
    SettingShape s = MakeShape(SettingKind::Real, name, label, tip);
    s.low = low;
    s.high = high;
    return s;
}

SettingShape ComboSetting(std::string_view name, std::string_view label, std::string_view tip,
                          std::vector<std::string> items)
{
    SettingShape s = MakeShape(SettingKind::Combo, name, label, tip);
    s.items = std::move(items);
    return s;
}

SettingShape RadioSetting(std::string_view name, std::string_view tip, std::vector<std::string> items)
{
    // The row has no label of its own: the buttons carry the item texts, and a heading has to come
    // from the group's caption.
    SettingShape s = MakeShape(SettingKind::Radio, name, {}, tip);
    s.items = std::move(items);
    return s;
}

SettingShape ButtonSetting(std::string_view name, std::string_view label, std::string_view tip)
{
    return MakeShape(SettingKind::Button, name, label, tip);
}

SettingShape TextSetting(std::string_view name, std::string_view label, std::string_view tip, int32_t maxLength)
{
    SettingShape s = MakeShape(SettingKind::Text, name, label, tip);
    // The length is checked when ReadText runs; the edit itself is not limited, so a longer text
    // can be typed.
    s.maxLength = maxLength;
    return s;
}

SettingShape LinesSetting(std::string_view name, std::string_view label, std::string_view tip)
{
    return MakeShape(SettingKind::Lines, name, label, tip);
}

SettingShape TextChoiceSetting(std::string_view name, std::string_view label, std::string_view tip,
                               std::vector<std::string> items, int32_t maxLength)
{
    SettingShape s = MakeShape(SettingKind::TextChoice, name, label, tip);
    s.items = std::move(items);
    s.maxLength = maxLength;
    return s;
}

SettingShape DisplaySetting(std::string_view name, std::string_view label, std::string_view tip)
{
    return MakeShape(SettingKind::Display, name, label, tip);
}

SettingShape SpinSetting(int32_t editId, int32_t spinId, std::string_view label, std::string_view tip, int32_t low,
                         int32_t high)
{
    // The row is named after its edit's id in decimal: editId 1005 is found as "1005", by Control
    // as well as by Spin.
    SettingShape s = MakeShape(SettingKind::Spin, std::to_string(editId), label, tip);
    s.id = editId;
    s.spinId = spinId;
    s.low = low;
    s.high = high;
    return s;
}

SettingShape ListSetting(int32_t id, std::string_view label, std::string_view tip, std::vector<std::string> items)
{
    SettingShape s = MakeShape(SettingKind::List, std::to_string(id), label, tip);
    s.id = id;
    s.items = std::move(items);
    return s;
}

SettingShape LabelSetting(int32_t id, std::string_view label, std::string_view tip, std::string_view text)
{
    // Named by its id like a spin row, which is the name SetText needs to replace the text later.
    SettingShape s = MakeShape(SettingKind::Label, std::to_string(id), label, tip);
    s.id = id;
    s.text = text;
    return s;
}

// --- CSettingsForm -------------------------------------------------------------------

CSettingsForm::CSettingsForm(std::vector<SettingShape> shapes, std::vector<SettingGroup> groups)
    : m_shapes(std::move(shapes)), m_groups(std::move(groups))
{
}

// Walks the shapes in order, choosing the block and grid cell for each row, then making its label,
// control and unit. The page must not have a layout yet, as one is installed here. A second call
// does nothing, even with another page or handler. The widgets are children of the page or of its
// group boxes, so Qt deletes them with it.
void CSettingsForm::Build(QWidget* page, std::function<void(size_t row)> clicked)
{
    if (m_built)
        return;
    m_built = true;
    auto* layout = new QVBoxLayout(page);
    // A block is the page's or a group box's grid; rows go on its lines.
    struct Block {
        QWidget* parent = nullptr;
        QGridLayout* grid = nullptr;
        int nextLine = 0;
        bool table = false;
    };
    // A map keeps its elements in place as others are added, so block can point into it while
    // further groups are made.
    std::map<std::string, Block> groups;
    Block pageBlock;
    // No real group should have this name: it makes the first row differ from it, even a page row
    // with an empty group, so block is set before it is used.
    std::string current = "\n";  // no block yet
    Block* block = nullptr;
    int line = 0, column = 0;

    // The lists are sized to the shapes up front, so a row that ends up without a control still
    // has its entry, a null one.
    m_controls.assign(m_shapes.size(), nullptr);
    m_labels.assign(m_shapes.size(), nullptr);
    m_radios.assign(m_shapes.size(), {});
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        const SettingShape& s = m_shapes[i];
        if (s.group != current) {
            current = s.group;
            if (s.group.empty()) {
                // Page rows after a group start a grid of their own.
                pageBlock = Block{page, new QGridLayout, 0, false};
                layout->addLayout(pageBlock.grid);
                block = &pageBlock;
            } else if (auto found = groups.find(s.group); found != groups.end()) {
                // A group that comes back goes on in its first box. With rows in the groups "",
                // "A", "" and "A", the page gets a grid, box A and a second grid, and the last row
                // lands in box A, above that second grid.
                block = &found->second;
            } else {
                // A group missing from m_groups still gets its box, without a caption or headings.
                const auto g = std::find_if(m_groups.begin(), m_groups.end(),
                                            [&](const SettingGroup& each) { return each.name == s.group; });
                auto* box = new QGroupBox(g != m_groups.end() ? AnsiToQString(g->caption) : QString(), page);
                Block made{box, new QGridLayout(box), 0, false};
                if (g != m_groups.end() && (!g->columns.empty() || !g->rows.empty())) {
                    made.table = true;
                    for (size_t c = 0; c < g->columns.size(); ++c)
                        made.grid->addWidget(new QLabel(AnsiToQString(g->columns[c]), box), 0, static_cast<int>(c) + 1);
                    for (size_t r = 0; r < g->rows.size(); ++r)
                        made.grid->addWidget(new QLabel(AnsiToQString(g->rows[r]), box), static_cast<int>(r) + 1, 0);
                }
                layout->addWidget(box);
                block = &groups.emplace(s.group, made).first->second;
            }
        }
        QWidget* parent = block->parent;
        // In a table the shape names its cell and the running line count is not used. Elsewhere a
        // row takes the next line, unless it is beside: then it carries on at the line and column
        // where the row before it stopped, so it belongs right after a row of the same block.
        if (block->table) {
            line = s.cellRow;
            column = s.cellColumn;
        } else if (!s.beside) {
            line = block->nextLine++;
            column = 0;
        }
        auto place = [&](QWidget* w) {
            // A column span of -1 reaches to the grid's right edge. The column moves on after each
            // widget: a label at 0, its field at 1 and a unit at 2 leave 3 for a row placed beside
            // them.
            block->grid->addWidget(w, line, column, 1, s.wide ? -1 : 1);
            ++column;
        };

        QLabel* label = nullptr;
        // Check boxes and buttons show the label as their own text, and radio rows have none, so
        // these kinds get no separate label widget.
        const bool labelled = !s.label.empty() &&
                              (s.kind == SettingKind::Integer || s.kind == SettingKind::Real || s.kind == SettingKind::Combo ||
                               IsTextKind(s.kind) || s.kind == SettingKind::Spin || s.kind == SettingKind::List ||
                               s.kind == SettingKind::Label);
        if (labelled) {
            label = new QLabel(AnsiToQString(s.label), parent);
            if (s.labelAbove) {
                block->grid->addWidget(label, line, 0, 1, -1);
                line = block->nextLine++;
                column = 0;
            } else {
                place(label);
            }
        }

        QWidget* control = nullptr;
        switch (s.kind) {
        case SettingKind::Check: {
            auto* box = new QCheckBox(AnsiToQString(s.label), parent);
            control = box;
            place(box);
            break;
        }
        case SettingKind::Integer:
        case SettingKind::Real:
            control = new QLineEdit(parent);
            place(control);
            break;
        case SettingKind::Combo: {
            auto* combo = new QComboBox(parent);
            for (const std::string& item : s.items)
                combo->addItem(AnsiToQString(item));
            control = combo;
            place(combo);
            break;
        }
        case SettingKind::Radio: {
            // Qt makes radio buttons with the same parent exclude one another; a group for each
            // row keeps two radio rows in one box independent.
            auto* exclusive = new QButtonGroup(parent);
            for (size_t k = 0; k < s.items.size(); ++k) {
                auto* radio = new QRadioButton(AnsiToQString(s.items[k]), parent);
                radio->setObjectName(AnsiToQString(k < s.itemNames.size() ? s.itemNames[k] : s.name + std::to_string(k)));
                radio->setToolTip(AnsiToQString(s.tip));
                exclusive->addButton(radio);
                // The first button stays where the row begins and the later ones go below it. In a
                // table or an Across row they follow one another along the line instead.
                if (k > 0 && !block->table && !s.across) {
                    line = block->nextLine++;
                    column = 0;
                }
                place(radio);
                m_radios[i].push_back(radio);
            }
            // The first button stands for the whole row, so code that must reach them all goes
            // through m_radios.
            control = m_radios[i].empty() ? nullptr : m_radios[i].front();
            break;
        }
        case SettingKind::Button: {
            auto* button = new QPushButton(AnsiToQString(s.label), parent);
            // The row index is captured by value, as the loop variable is gone when the click
            // comes. An empty handler is allowed.
            QObject::connect(button, &QPushButton::clicked, page, [clicked, i] {
                if (clicked)
                    clicked(i);
            });
            control = button;
            place(button);
            break;
        }
        case SettingKind::Text:
            control = new QLineEdit(parent);
            place(control);
            break;
        case SettingKind::Lines:
            control = new QPlainTextEdit(parent);
            place(control);
            break;
        case SettingKind::TextChoice: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // Without this, pressing Enter in the edit would add the typed text to the list of
            // choices.
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& item : s.items)
                combo->addItem(AnsiToQString(item));
            control = combo;
            place(combo);
            break;
        }
        case SettingKind::Spin: {
            auto* spin = new CSpinEdit(s.id, s.spinId, parent);
            spin->SetRange(static_cast<int32_t>(s.low), static_cast<int32_t>(s.high));
            spin->SetWrap(s.wrap);
            place(spin);
            m_spins[i] = spin;
            // The edit is the control: it carries the row's name and tip and
            // is the label's buddy.
            control = spin->Edit();
            break;
        }
        case SettingKind::List: {
            auto* list = new CComboBoxCtrl(s.id, false, parent);
            for (const std::string& item : s.items)
                list->AddString(item);
            control = list;
            place(list);
            break;
        }
        case SettingKind::Label:
            // The text may be long: it takes the rest of its line.
            control = new QLabel(AnsiToQString(s.text), parent);
            // The span runs to the grid's edge whether or not the row is marked wide.
            block->grid->addWidget(control, line, column++, 1, -1);
            break;
        case SettingKind::Display:
            control = new QLabel(parent);
            place(control);
            break;
        }
        if (!s.unit.empty())
            place(new QLabel(AnsiToQString(s.unit), parent));
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit != nullptr && s.readOnly)
            edit->setReadOnly(true);
        if (auto* lines = qobject_cast<QPlainTextEdit*>(control); lines != nullptr && s.readOnly)
            lines->setReadOnly(true);
        // Only a Radio row without items gets here with no control. Its entry stays null, which
        // the other methods take as nothing to do.
        if (control == nullptr)
            continue;
        // Radio buttons were named one by one above; naming the control here would overwrite the
        // first button's name.
        if (s.kind != SettingKind::Radio)
            control->setObjectName(AnsiToQString(s.name));
        control->setToolTip(AnsiToQString(s.tip));
        if (label != nullptr) {
            // With its control as buddy the label shows the key, not the "&".
            label->setBuddy(control);
            label->setToolTip(AnsiToQString(s.tip));
        }
        m_controls[i] = control;
        m_labels[i] = label;
    }
    // The stretch takes up the spare height, so the rows stay together at the top of the page.
    layout->addStretch();

    // A check box that enables rows makes them follow it.
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        if (m_shapes[i].kind != SettingKind::Check)
            continue;
        const bool enables = std::any_of(m_shapes.begin(), m_shapes.end(),
                                         [&](const SettingShape& s) { return s.enabledBy == m_shapes[i].name; });
        // The signal comes when the check changes, not for the state it starts in, so the caller
        // has to call Enable() once to set the first state. The lambda holds this form, which must
        // live as long as the page can still signal.
        if (enables)
            QObject::connect(static_cast<QCheckBox*>(m_controls[i]), &QCheckBox::toggled, page, [this] { Enable(); });
    }
}

QWidget* CSettingsForm::Control(std::string_view name) const
{
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        // Single radio buttons are matched by their own object names. The name of a whole Radio
        // row leads to its first button, and where names repeat, the earliest row wins.
        for (QWidget* radio : m_radios[i])
            if (QStringToAnsi(radio->objectName()) == name)
                return radio;
        if (m_shapes[i].name == name)
            return Control(i);
    }
    return nullptr;
}

void CSettingsForm::Show(size_t row, double value, ISettingFields& fields)
{
    // A row without a control is skipped, so a caller can run over the whole table.
    QWidget* control = Control(row);
    if (control == nullptr)
        return;
    const SettingShape& s = m_shapes[row];
    switch (s.kind) {
    case SettingKind::Check:
        static_cast<QCheckBox*>(control)->setChecked(value != 0);
        break;
    case SettingKind::Integer:
        // The fraction is cut off, not rounded: 12.7 shows as 12.
        fields.SetFieldText(static_cast<QLineEdit*>(control), std::to_string(static_cast<int64_t>(value)));
        break;
    case SettingKind::Real:
        fields.SetFieldText(static_cast<QLineEdit*>(control), fields.FormatReal(value));
        break;
    case SettingKind::Combo:
        static_cast<QComboBox*>(control)->setCurrentIndex(ChoiceIndex(value, s.items.size()));
        break;
    case SettingKind::Radio:
        if (!m_radios[row].empty())
            static_cast<QRadioButton*>(m_radios[row][static_cast<size_t>(ChoiceIndex(value, m_radios[row].size()))])
                ->setChecked(true);
        break;
    case SettingKind::Button:
    case SettingKind::Text:
    case SettingKind::Lines:
    case SettingKind::TextChoice:
    case SettingKind::Display:
        break;
    case SettingKind::Spin: {
        CSpinEdit* spin = m_spins.at(row);
        // A value that is not finite shows as the low limit, since it can't be clamped and
        // converted to an integer.
        const double number = std::isfinite(value) ? std::clamp(value, s.low, s.high) : s.low;
        // The position holds whole numbers, so a decimal row writes its text afterwards: 2.5 in a
        // range of 0 to 10 sets position 2, then the field text for 2.5. In the other order the
        // position could replace the fraction.
        spin->SetPos(static_cast<int32_t>(number));
        if (s.decimal)
            fields.SetFieldText(spin->Edit(), fields.FormatReal(value));
        break;
    }
    case SettingKind::List:
        static_cast<CComboBoxCtrl*>(control)->SetCurSel(ChoiceIndex(value, s.items.size()));
        break;
    case SettingKind::Label:
        break;
    }
}

// Answers false only when a field check refuses the input. A row without a control, or of a kind
// with no number, answers true and leaves value as the caller set it, so a default survives.
bool CSettingsForm::Read(size_t row, double& value, ISettingFields& fields) const
{
    QWidget* control = Control(row);
    if (control == nullptr)
        return true;
    const SettingShape& s = m_shapes[row];
    switch (s.kind) {
    case SettingKind::Check:
        value = static_cast<QCheckBox*>(control)->isChecked() ? 1 : 0;
        return true;
    case SettingKind::Integer: {
        // The number is read into a 32-bit integer, although the limits are passed as 64-bit ones.
        int32_t number = 0;
        if (!fields.ReadInteger(static_cast<QLineEdit*>(control), number, static_cast<int64_t>(s.low),
                                static_cast<int64_t>(s.high)))
            return false;
        value = number;
        return true;
    }
    case SettingKind::Real:
        return fields.ReadReal(static_cast<QLineEdit*>(control), value, s.low, s.high);
    case SettingKind::Combo:
        // Qt gives -1 when nothing is selected; that reads as the first choice, unlike a radio
        // row, where -1 is kept.
        value = std::max(0, static_cast<QComboBox*>(control)->currentIndex());
        return true;
    case SettingKind::Radio: {
        // No button checked reads as -1.
        value = -1;
        for (size_t k = 0; k < m_radios[row].size(); ++k)
            if (static_cast<QRadioButton*>(m_radios[row][k])->isChecked())
                value = static_cast<double>(k);
        return true;
    }
    case SettingKind::Button:
    case SettingKind::Text:
    case SettingKind::Lines:
    case SettingKind::TextChoice:
    case SettingKind::Display:
        return true;
    case SettingKind::Spin: {
        CSpinEdit* spin = m_spins.at(row);
        if (s.decimal)
            return fields.ReadReal(spin->Edit(), value, s.low, s.high);
        // When the spin edit has no number to give, the caller's value stays and the row still
        // counts as read.
        if (std::optional<int32_t> number = spin->GetPos())
            value = *number;
        return true;
    }
    case SettingKind::List:
        value = std::max(0, static_cast<CComboBoxCtrl*>(control)->GetCurSel());
        return true;
    case SettingKind::Label:
        return true;
    }
    return true;
}

void CSettingsForm::Enable()
{
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        const SettingShape& s = m_shapes[i];
        if (s.enabledBy.empty() || Control(i) == nullptr)
            continue;
        // A name that leads to no check box leaves the row enabled. Only the check's own tick
        // counts, not whether it is enabled: if A enables B and B enables C, clearing A greys B,
        // while C still follows B's tick.
        auto* check = qobject_cast<QCheckBox*>(Control(s.enabledBy));
        const bool on = check == nullptr || check->isChecked();
        Control(i)->setEnabled(on);
        // Control(i) is just the first button of a radio row, so the others are reached here, and
        // the label is greyed along with its control.
        for (QWidget* radio : m_radios[i])
            radio->setEnabled(on);
        if (m_labels[i] != nullptr)
            m_labels[i]->setEnabled(on);
    }
}

void CSettingsForm::ShowText(size_t row, const std::string& text)
{
    QWidget* control = Control(row);
    if (control == nullptr)
        return;
    // A control already showing the text is left alone: setting it again
    // would report an edit and move the cursor.
    const QString q = AnsiToQString(text);
    switch (m_shapes[row].kind) {
    case SettingKind::Text:
        if (auto* edit = static_cast<QLineEdit*>(control); edit->text() != q)
            edit->setText(q);
        break;
    case SettingKind::Lines:
        if (auto* edit = static_cast<QPlainTextEdit*>(control); edit->toPlainText() != q)
            edit->setPlainText(q);
        break;
    case SettingKind::TextChoice:
        if (auto* combo = static_cast<QComboBox*>(control); combo->currentText() != q)
            combo->setEditText(q);
        break;
    case SettingKind::Display:
        // A label has no cursor and reports no edits, so it needs no comparison first.
        static_cast<QLabel*>(control)->setText(q);
        break;
    default:
        break;
    }
}

bool CSettingsForm::ReadText(size_t row, std::string& text, ISettingFields& fields) const
{
    QWidget* control = Control(row);
    if (control == nullptr)
        return true;
    switch (m_shapes[row].kind) {
    case SettingKind::Text:
        text = QStringToAnsi(static_cast<QLineEdit*>(control)->text());
        break;
    case SettingKind::Lines:
        text = QStringToAnsi(static_cast<QPlainTextEdit*>(control)->toPlainText());
        break;
    case SettingKind::TextChoice:
        text = QStringToAnsi(static_cast<QComboBox*>(control)->currentText());
        break;
    case SettingKind::Display:
        text = QStringToAnsi(static_cast<QLabel*>(control)->text());
        break;
    default:
        return true;
    }
    // The text has been overwritten by the time it is checked, so a false answer does not mean
    // that the caller still holds the old one.
    return fields.CheckText(control, text, m_shapes[row].maxLength);
}

// Call this after Build, since before it there are no controls to connect, and once, since a
// second call would report each edit twice. The connections end when the context object is
// destroyed.
void CSettingsForm::OnEdit(QObject* context, const std::function<void()>& edited)
{
    auto call = [edited] { edited(); };
    for (size_t i = 0; i < m_controls.size(); ++i) {
        QWidget* control = m_controls[i];
        if (control == nullptr)
            continue;
        switch (m_shapes[i].kind) {
        case SettingKind::Check:
            // toggled also comes when code changes the tick, so a Show that alters it calls edited
            // just as a click does.
            QObject::connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, context, call);
            break;
        case SettingKind::Integer:
        case SettingKind::Real:
        case SettingKind::Text:
            QObject::connect(static_cast<QLineEdit*>(control), &QLineEdit::textChanged, context, call);
            break;
        case SettingKind::Combo:
        case SettingKind::TextChoice:
            QObject::connect(static_cast<QComboBox*>(control), &QComboBox::currentTextChanged, context, call);
            break;
        case SettingKind::Radio:
            // Moving the choice from one button to another toggles both, so edited runs twice and
            // should bear being repeated.
            for (QWidget* radio : m_radios[i])
                QObject::connect(static_cast<QRadioButton*>(radio), &QRadioButton::toggled, context, call);
            break;
        case SettingKind::Lines:
            QObject::connect(static_cast<QPlainTextEdit*>(control), &QPlainTextEdit::textChanged, context, call);
            break;
        case SettingKind::Spin:
            QObject::connect(m_spins.at(i)->Edit(), &QLineEdit::textChanged, context, call);
            break;
        case SettingKind::List:
            QObject::connect(static_cast<QComboBox*>(control), &QComboBox::currentIndexChanged, context, call);
            break;
        case SettingKind::Button:
        case SettingKind::Display:
        case SettingKind::Label:
            break;
        }
    }
}

// Passes notices on by control id, as a dialog's command handler would get them. Rows with id 0
// are left out, and so are kinds not named in the switch, such as plain fields and combos.
void CSettingsForm::Hear(std::function<void(int32_t id, uint32_t code)> handler)
{
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        const SettingShape& s = m_shapes[i];
        QWidget* control = Control(i);
        if (control == nullptr || s.id == 0)
            continue;
        // The helper refers to the handler only during this call; the connected lambda has its own
        // copy, so it stays valid after Hear returns. Unlike toggled, clicked does not come from
        // setChecked, so Show causes no notice.
        auto clicks = [&handler](QWidget* button, int32_t id) {
            QObject::connect(static_cast<QAbstractButton*>(button), &QAbstractButton::clicked, button,
                             [handler, id] { handler(id, BN_CLICKED); });
        };
        switch (s.kind) {
        case SettingKind::Spin:
            m_spins.at(i)->SetNotifyHandler(handler);
            break;
        case SettingKind::List:
            static_cast<CComboBoxCtrl*>(control)->SetNotifyHandler(handler);
            break;
        case SettingKind::Check:
        case SettingKind::Button:
            clicks(control, s.id);
            break;
        case SettingKind::Radio:
            // The buttons take consecutive ids from the row's own: with id 1200, three buttons
            // report 1200, 1201 and 1202. Those ids must stay free of other controls.
            for (size_t k = 0; k < m_radios[i].size(); ++k)
                clicks(m_radios[i][k], s.id + static_cast<int32_t>(k));
            break;
        default:
            break;
        }
    }
}

CSpinEdit* CSettingsForm::Spin(std::string_view name) const
{
    // Compares the row's name, the edit id in decimal, and not the spin id.
    for (const auto& [row, spin] : m_spins)
        if (m_shapes[row].name == name)
            return spin;
    return nullptr;
}

void CSettingsForm::SetText(std::string_view name, const std::string& text)
{
    // The loop does not stop at the first match, so all Label rows of that name get the text; a
    // row of another kind with the same name is left alone.
    for (size_t i = 0; i < m_shapes.size(); ++i)
        if (m_shapes[i].kind == SettingKind::Label && m_shapes[i].name == name && Control(i) != nullptr)
            static_cast<QLabel*>(Control(i))->setText(AnsiToQString(text));
}

}  // namespace morvane

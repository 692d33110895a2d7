// A page of settings built from its table: every control found by its name
// with its tooltip, values shown and read back through the rows' fields,
// a refused field keeping every value, bits of a word kept apart, rows
// enabled by their check box and a button editing the page's values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "shell/settingstable.h"

namespace morvane {
namespace {

// Defaults chosen to show unwanted writes: bit 0x10 of flags belongs to no row, and untouched has
// no row at all, so a save or copy that took whole words or the whole struct would be noticed.
struct Values {
    int16_t step = 10;
    uint16_t flags = 0x10;
    double ratio = 2.5;
    int32_t size = 1;
    int32_t mode = 0;
    int32_t extra = 0;
    std::string face = "Arial";
    int32_t untouched = 99;
};

// Reads numbers as the page would, refusing and recording what it refused.
class Fields : public ISettingFields {
public:
    // One entry for each refusal, in order. Nothing here empties it, so a test that saves again
    // with the same object has to clear it first.
    std::vector<std::string> refused;

    // Parses into 64 bits so that a number too large for the target is still compared with the
    // limits before it is narrowed. The value is written on success alone; empty text fails
    // through ok.
    bool ReadInteger(QLineEdit* field, int32_t& value, int64_t low, int64_t high) override
    {
        bool ok = false;
        const long long v = field->text().trimmed().toLongLong(&ok);
        if (!ok || v < low || v > high) {
            // The limits go into the entry so that a test also sees which range the row passed, as
            // in "step -32768..32767".
            refused.push_back(field->objectName().toStdString() + " " + std::to_string(low) + ".." +
                              std::to_string(high));
            return false;
        }
        value = static_cast<int32_t>(v);
        return true;
    }
    bool ReadReal(QLineEdit* field, double& value, double low, double high) override
    {
        bool ok = false;
        const double v = field->text().trimmed().toDouble(&ok);
        if (!ok || v < low || v > high) {
            refused.push_back(field->objectName().toStdString());
            return false;
        }
        value = v;
        return true;
    }
    // QString::number with its default format drops trailing zeros, so 2.5 is shown as "2.5".
    std::string FormatReal(double value) const override { return QString::number(value).toStdString(); }
    void SetFieldText(QLineEdit* field, const std::string& text) override
    {
        field->setText(QString::fromStdString(text));
    }
    // A negative maximum means no limit. The limit itself is still accepted: "Thin" passes a
    // maximum of 4. The size counts bytes, which equal characters for the ASCII texts used here.
    bool CheckText(QWidget* field, const std::string& text, int32_t maximum) override
    {
        if (maximum >= 0 && text.size() > static_cast<size_t>(maximum)) {
            refused.push_back(field->objectName().toStdString() + " " + std::to_string(maximum));
            return false;
        }
        return true;
    }
};

// snap and show are two bits, 0x01 and 0x04, of the one flags word, and both size and face are
// enabled by snap. The last argument declares the groups that rows name with In.
CSettingsTable<Values> Table()
{
    // A row joins a control's description to the field of Values it edits. The face row has a
    // third part, the function its button runs on the values that were given to Build.
    return CSettingsTable<Values>(
        {
            {IntegerSetting("step", "&Step:", "The step", INT16_MIN, INT16_MAX).In("box"), MemberSetting(&Values::step)},
            {CheckSetting("snap", "S&nap", "Snap to the step").In("box"), BitSetting(&Values::flags, uint16_t{0x01})},
            {CheckSetting("show", "Sh&ow", "Show the step").In("box").Beside(),
             BitSetting(&Values::flags, uint16_t{0x04})},
            {RealSetting("ratio", "&Ratio:", "The ratio", 0.0, 10.0), MemberSetting(&Values::ratio)},
            {ComboSetting("size", "Si&ze:", "The size", {"small", "large"}).EnabledBy("snap"),
             MemberSetting(&Values::size)},
            {RadioSetting("mode", "The mode", {"&One", "&Two", "T&hree"}).Named({"one", "two", "three"}),
             MemberSetting(&Values::mode)},
            {ButtonSetting("face", "Choose...", "The face").EnabledBy("snap"), CarriedSetting(&Values::face),
             [](Values& v, QWidget*) { v.face = "Courier"; }},
            {IntegerSetting("extra", "", "Cell").In("grid").At(1, 2), MemberSetting(&Values::extra)},
        },
        {{"box", "Box", {}, {}}, {"grid", "Grid", {"A", "B"}, {"Row"}}});
}

// The table's controls built on a page and showing the values.
struct Page {
    // The order of these four members matters twice: the tests unpack them by position with a
    // structured binding, and the widget is destroyed before the values and the table that its
    // controls work on.
    CSettingsTable<Values> table = Table();
    Values values;
    QWidget widget;
    Fields fields;
    Page()
    {
        // Build comes first because Load fills the controls it makes. Build also gets the values,
        // which the face button later changes directly.
        table.Build(&widget, values);
        table.Load(values, fields);
    }
};

// Searches by object name and type through all levels of children, so controls inside a group are
// found too. A control of another class under that name counts as missing.
template <class W>
W* Find(QWidget& page, const char* name)
{
    W* w = page.findChild<W*>(QString::fromLatin1(name));
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function returning
    // void.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(SettingsTable, BuildsNamedControlsShowsAndReadsTheValues)
{
    Page p;
    // The binding goes by position, so page here is the member called widget.
    auto& [table, values, page, fields] = p;

    // Every control by its name, with its tooltip; keyed labels have their
    // control as buddy.
    for (const char* name : {"step", "snap", "show", "ratio", "size", "one", "two", "three", "face", "extra"})
        ASSERT_NE(table.Form().Control(name), nullptr) << name;
    EXPECT_EQ(Find<QLineEdit>(page, "step")->toolTip(), "The step");
    // The three radio buttons come from one row, so a single button carries the tooltip of the
    // whole row.
    EXPECT_EQ(Find<QRadioButton>(page, "two")->toolTip(), "The mode");
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->text().contains(u'&')) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }

    // What Load shows of the defaults: size 1 is the second choice, mode 0 the first button, and
    // flags 0x10 leaves bit 0x01 clear, so snap is unchecked.
    EXPECT_EQ(Find<QLineEdit>(page, "step")->text(), "10");
    EXPECT_EQ(Find<QLineEdit>(page, "ratio")->text(), "2.5");
    EXPECT_FALSE(Find<QCheckBox>(page, "snap")->isChecked());
    EXPECT_EQ(Find<QComboBox>(page, "size")->currentIndex(), 1);
    EXPECT_TRUE(Find<QRadioButton>(page, "one")->isChecked());

    // The lowest number the row takes; the limit itself has to be accepted.
    Find<QLineEdit>(page, "step")->setText("-32768");
    Find<QCheckBox>(page, "snap")->setChecked(true);
    Find<QCheckBox>(page, "show")->setChecked(true);
    Find<QRadioButton>(page, "three")->setChecked(true);
    Find<QLineEdit>(page, "extra")->setText("7");
    ASSERT_TRUE(table.Save(values, fields));
    EXPECT_EQ(values.step, -32768);
    // 0x10 from before plus 0x01 for snap and 0x04 for show gives 0x15; the bit without a row
    // survives the save.
    EXPECT_EQ(values.flags, 0x15);
    EXPECT_EQ(values.mode, 2);
    EXPECT_EQ(values.extra, 7);

    // Into a target only the rows' fields and bits go.
    Values target;
    // Bits 0x01 and 0x04 are clear and others are set. Copying just the two row bits gives 0xF2 |
    // 0x05 = 0xF7, while copying the whole word would give 0x15.
    target.flags = 0xF2;
    target.untouched = 5;
    table.CopyTo(target, values);
    EXPECT_EQ(target.step, -32768);
    EXPECT_EQ(target.flags, 0xF7);
    EXPECT_EQ(target.mode, 2);
    EXPECT_EQ(target.untouched, 5);
}

// Save takes all rows or none: one bad field makes it return false with the valid changes of other
// rows left out as well.
TEST(SettingsTable, ARefusedFieldKeepsEveryValue)
{
    struct Case {
        const char* field;
        const char* text;
        const char* refused;
    };
    // One above INT16_MAX, text that is no number, a real above 10.0, and an empty field. The
    // extra row was given no limits, so its refusal shows the full 32-bit range.
    const Case cases[] = {
        {"step", "32768", "step -32768..32767"},
        {"step", "x", "step -32768..32767"},
        {"ratio", "10.5", "ratio"},
        {"extra", "", "extra -2147483648..2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + std::string("=") + c.text);
        Page p;
        auto& [table, values, page, fields] = p;
        // A valid change waiting beside the bad field. The snap row stands before ratio and extra,
        // so a save that wrote row by row would leave flags at 0x11 in those cases.
        Find<QCheckBox>(page, "snap")->setChecked(true);
        Find<QLineEdit>(page, c.field)->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(table.Save(values, fields));
        EXPECT_EQ(fields.refused, std::vector<std::string>{c.refused});
        EXPECT_EQ(values.flags, 0x10);
        EXPECT_EQ(values.step, 10);
    }
}

TEST(SettingsTable, RowsFollowTheirCheckBoxAndButtonsEditThePageValues)
{
    Page p;
    auto& [table, values, page, fields] = p;
    auto* combo = Find<QComboBox>(page, "size");
    auto* button = Find<QPushButton>(page, "face");
    QLabel* sizeLabel = nullptr;
    // The label is found through its buddy, the combo box it belongs to.
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->buddy() == combo)
            sizeLabel = label;
    ASSERT_NE(sizeLabel, nullptr);
    // The snap bit is clear in the defaults, so the dependent rows start disabled, the label
    // together with its control.
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(sizeLabel->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    Find<QCheckBox>(page, "snap")->click();
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(sizeLabel->isEnabled());
    EXPECT_TRUE(button->isEnabled());

    // Qt ignores click() on a disabled button, so this works only after snap was checked. The new
    // face is in the values at once, without a Save.
    button->click();
    EXPECT_EQ(values.face, "Courier");
    Values target;
    table.CopyTo(target, values);
    EXPECT_EQ(target.face, "Courier");
}

// Text rows: a line with a length limit, several lines, an editable choice
// and a text only shown, beside a number.
struct Texts {
    std::string name = "Ann";
    std::string notes = "one\ntwo";
    std::string kind = "Bold";
    std::string shown = "v1";
    int32_t count = 3;
};

// The limits are 5 for name and 4 for kind, and "Bold" fills the latter exactly. The notes row is
// given no limit.
CSettingsTable<Texts> TextTable()
{
    return CSettingsTable<Texts>({
        {TextSetting("name", "&Name:", "The name", 5), TextMemberSetting(&Texts::name)},
        {LinesSetting("notes", "N&otes:", "The notes"), TextMemberSetting(&Texts::notes)},
        {TextChoiceSetting("kind", "&Kind:", "The kind", {"Regular", "Bold"}, 4), TextMemberSetting(&Texts::kind)},
        {DisplaySetting("shown", "Shown:", "What is shown"), TextMemberSetting(&Texts::shown)},
        {IntegerSetting("count", "&Count:", "The count", 0, 9), MemberSetting(&Texts::count)},
    });
}

TEST(SettingsTable, TextRowsShowReadAndRefuseTooLongTexts)
{
    CSettingsTable<Texts> table = TextTable();
    Texts values;
    QWidget page;
    Fields fields;
    table.Build(&page, values);
    int edits = 0;
    // Registered after Build, when the controls exist, and before the first Load, so that filling
    // them is counted.
    table.Form().OnEdit(&page, [&edits] { ++edits; });
    table.Load(values, fields);
    EXPECT_EQ(edits, 4);  // the four edited rows filled; the shown text is no edit

    EXPECT_EQ(Find<QLineEdit>(page, "name")->text(), "Ann");
    EXPECT_EQ(Find<QPlainTextEdit>(page, "notes")->toPlainText(), "one\ntwo");
    auto* kind = Find<QComboBox>(page, "kind");
    EXPECT_TRUE(kind->isEditable());
    EXPECT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->currentText(), "Bold");
    EXPECT_EQ(Find<QLabel>(page, "shown")->text(), "v1");
    EXPECT_EQ(Find<QLineEdit>(page, "count")->text(), "3");
    EXPECT_EQ(Find<QPlainTextEdit>(page, "notes")->toolTip(), "The notes");
    for (const char* name : {"name", "notes", "kind", "shown"}) {
        QWidget* control = table.Form().Control(name);
        ASSERT_NE(control, nullptr) << name;
        bool labelled = false;
        for (QLabel* label : page.findChildren<QLabel*>())
            labelled = labelled || label->buddy() == control;
        EXPECT_TRUE(labelled) << name;
    }
    // Showing the same values again edits nothing.
    table.Load(values, fields);
    EXPECT_EQ(edits, 4);

    Find<QLineEdit>(page, "name")->setText("Bea");
    Find<QPlainTextEdit>(page, "notes")->setPlainText("three");
    // Not one of the listed choices, which an editable row accepts, and just four letters long,
    // the row's limit.
    kind->setEditText("Thin");
    Find<QLineEdit>(page, "count")->setText("4");
    // Four controls changed, one call for each: 4 + 4.
    EXPECT_EQ(edits, 8);
    ASSERT_TRUE(table.Save(values, fields));
    EXPECT_EQ(values.name, "Bea");
    EXPECT_EQ(values.notes, "three");
    EXPECT_EQ(values.kind, "Thin");
    EXPECT_EQ(values.shown, "v1");
    EXPECT_EQ(values.count, 4);
    Texts target;
    // Save does not read the shown text back, but CopyTo still carries it, so "other" gives way to
    // "v1".
    target.shown = "other";
    table.CopyTo(target, values);
    EXPECT_EQ(target.name, "Bea");
    EXPECT_EQ(target.kind, "Thin");
    EXPECT_EQ(target.shown, "v1");

    // A text longer than its row takes is refused, every value kept.
    struct Case {
        const char* field;
        const char* text;
        const char* refused;
    };
    const Case cases[] = {{"name", "Claire", "name 5"}, {"kind", "Heavy", "kind 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Puts the saved texts back into the controls, so that the too long text of the previous
        // case is not refused a second time.
        table.Load(values, fields);
        fields.refused.clear();
        // The cast gives null for the combo box, whose text is set through another method.
        if (auto* edit = qobject_cast<QLineEdit*>(table.Form().Control(c.field)))
            edit->setText(c.text);
        else
            static_cast<QComboBox*>(table.Form().Control(c.field))->setEditText(c.text);
        // A valid change in a later row, which must be held back too: count stays at the 4 saved
        // above.
        Find<QLineEdit>(page, "count")->setText("5");
        const Texts kept = values;
        EXPECT_FALSE(table.Save(values, fields));
        EXPECT_EQ(fields.refused, std::vector<std::string>{c.refused});
        EXPECT_EQ(values.name, kept.name);
        EXPECT_EQ(values.kind, kept.kind);
        EXPECT_EQ(values.count, 4);
    }
}

}  // namespace
}  // namespace morvane

// The rows of a table built from the platform's dialog controls: spin
// fields that clamp, keep their value when they hold no number or leave a
// decimal to the page, lists and buttons that notify under their ids,
// texts the page sets, and radio buttons on one line.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "platform/controls.h"
#include "shell/settingstable.h"

namespace morvane {
namespace {

struct Values {
    int32_t x = 5;
    double angle = 12.5;
    int32_t choice = 1;
    bool on = false;
    int32_t mode = 0;
};

// Numbers as a property page reads them: clamped, never refused with a
// message; a decimal that is no number is not given.
class Fields : public ISettingFields {
public:
    bool ReadInteger(QLineEdit*, int32_t&, int64_t, int64_t) override { return false; }
    bool ReadReal(QLineEdit* field, double& value, double low, double high) override
    {
        bool ok = false;
        const double v = field->text().trimmed().toDouble(&ok);
        if (ok)
            value = std::clamp(v, low, high);
        return ok;
    }
    std::string FormatReal(double value) const override { return QString::number(value, 'f', 1).toStdString(); }
    void SetFieldText(QLineEdit* field, const std::string& text) override
    {
        field->setText(QString::fromStdString(text));
    }
    bool CheckText(QWidget*, const std::string&, int32_t) override { return true; }
};

struct Page {
    CSettingsTable<Values> table{{
        {LabelSetting(100, "Kind:", "The kind", "none yet")},
        {SpinSetting(101, 201, "&X:", "The x", -10, 10).Wrapping(), MemberSetting(&Values::x)},
        {SpinSetting(102, 202, "&Angle:", "The angle", -45, 45).Decimal(), MemberSetting(&Values::angle)},
        {ListSetting(103, "&Choice:", "The choice", {"first", "second", "third"}), MemberSetting(&Values::choice)},
        {CheckSetting("104", "&On", "Whether on").Id(104), MemberSetting(&Values::on)},
        {RadioSetting("110", "The mode", {"&A", "&B", "&C"}).Named({"110", "111", "112"}).Id(110).Across(),
         MemberSetting(&Values::mode)},
        {ButtonSetting("120", "&Go", "Goes").Id(120)},
    }};
    Values values;
    QWidget widget;
    Fields fields;
    std::vector<std::pair<int32_t, uint32_t>> heard;
    Page()
    {
        table.Build(&widget, values);
        table.Form().Hear([this](int32_t id, uint32_t code) { heard.emplace_back(id, code); });
        table.Load(values, fields);
    }
    QLineEdit* Edit(const char* name) const
    {
        return static_cast<QLineEdit*>(table.Form().Control(name));
    }
};

TEST(SettingsControls, SpinFieldsClampKeepTheirValueWithoutANumberAndLeaveDecimalsToThePage)
{
    Page p;
    CSpinEdit* x = p.table.Form().Spin("101");
    ASSERT_NE(x, nullptr);
    // The edit carries the row's name and tip; the arrows their own id.
    EXPECT_EQ(x->Edit(), p.Edit("101"));
    EXPECT_EQ(x->objectName(), "201");
    EXPECT_EQ(p.Edit("101")->toolTip(), "The x");
    EXPECT_EQ(p.table.Form().Spin("103"), nullptr);
    EXPECT_EQ(x->Lower(), -10);
    EXPECT_EQ(x->Upper(), 10);
    EXPECT_TRUE(x->Wraps());
    EXPECT_EQ(p.Edit("101")->text(), "5");
    EXPECT_EQ(p.Edit("102")->text(), "12.5");

    const struct {
        const char* x;
        const char* angle;
        bool read;
        int32_t wantX;
        double wantAngle;
    } cases[] = {
        {"7", "30", true, 7, 30.0},      {"99", "-90", true, 10, -45.0}, {"x", "3.25", true, 5, 3.25},
        {"", " 1 ", true, 5, 1.0},       {"-3", "steep", false, 5, 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.angle);
        Values values;
        p.Edit("101")->setText(c.x);
        p.Edit("102")->setText(c.angle);
        EXPECT_EQ(p.table.Save(values, p.fields), c.read);
        EXPECT_EQ(values.x, c.wantX);
        EXPECT_EQ(values.angle, c.wantAngle);
    }
    // A value out of the range shows clamped; a decimal's arrows step its
    // whole part.
    Values far;
    far.x = -70000;
    far.angle = 73.0;
    p.table.Load(far, p.fields);
    EXPECT_EQ(p.Edit("101")->text(), "-10");
    EXPECT_EQ(p.Edit("102")->text(), "73.0");
    x->Step(-1);
    EXPECT_EQ(p.Edit("101")->text(), "10");
}

TEST(SettingsControls, RowsNotifyUnderTheirIdsWhatTheUserDoesNotWhatThePageShows)
{
    Page p;
    p.widget.show();
    p.heard.clear();
    Values values;
    values.x = 4;
    values.choice = 2;
    values.mode = 1;
    p.table.Load(values, p.fields);
    p.table.Form().Spin("101")->SetPos(3);
    using Heard = std::vector<std::pair<int32_t, uint32_t>>;
    // Only the fields' texts change (a decimal's twice: its whole part,
    // then its text): a choice the page shows is quiet.
    EXPECT_EQ(p.heard, (Heard{{101, EN_CHANGE}, {102, EN_CHANGE}, {102, EN_CHANGE}, {101, EN_CHANGE}}));
    EXPECT_EQ(static_cast<CComboBoxCtrl*>(p.table.Form().Control("103"))->GetCurSel(), 2);
    EXPECT_TRUE(static_cast<QRadioButton*>(p.table.Form().Control("111"))->isChecked());

    p.heard.clear();
    static_cast<CComboBoxCtrl*>(p.table.Form().Control("103"))->setCurrentIndex(0);
    static_cast<QCheckBox*>(p.table.Form().Control("104"))->click();
    static_cast<QRadioButton*>(p.table.Form().Control("112"))->click();
    static_cast<QPushButton*>(p.table.Form().Control("120"))->click();
    EXPECT_EQ(p.heard, (Heard{{103, CBN_SELCHANGE}, {104, BN_CLICKED}, {112, BN_CLICKED}, {120, BN_CLICKED}}));
    ASSERT_TRUE(p.table.Save(values, p.fields));
    EXPECT_EQ(values.choice, 0);
    EXPECT_TRUE(values.on);
    EXPECT_EQ(values.mode, 2);

    // The radio buttons stand on one line.
    const int y = p.table.Form().Control("110")->y();
    EXPECT_EQ(p.table.Form().Control("111")->y(), y);
    EXPECT_EQ(p.table.Form().Control("112")->y(), y);
    EXPECT_GT(p.table.Form().Control("112")->x(), p.table.Form().Control("110")->x());
}

TEST(SettingsControls, ALabelRowShowsItsTextUntilThePageSetsItsOwn)
{
    Page p;
    auto* text = qobject_cast<QLabel*>(p.table.Form().Control("100"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "none yet");
    EXPECT_EQ(text->toolTip(), "The kind");
    p.table.Form().SetText("100", "Curve");
    EXPECT_EQ(text->text(), "Curve");
    // Its caption stands beside it; the spin field's label takes its key.
    QLabel* caption = nullptr;
    QLabel* xLabel = nullptr;
    for (QLabel* label : p.widget.findChildren<QLabel*>()) {
        if (label->text() == "Kind:")
            caption = label;
        if (label->text() == "&X:")
            xLabel = label;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(xLabel, nullptr);
    EXPECT_EQ(caption->buddy(), text);
    EXPECT_EQ(xLabel->buddy(), p.Edit("101"));
}

}  // namespace
}  // namespace morvane

/*
 * Checks the configure page: the places and tab order of its controls, its start values, how edits
 * and radio groups keep to their range, and how settings get in and out. Settings reach a control
 * by its object name and property name, and the page gives them back together as one
 * ConfigureValues, which can be set on another page. Text typed into a spin edit may be out of
 * range until the focus leaves, so the helpers type and take the focus away as two separate steps.
 */
#include "ui/configure/ConfigurePage.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/RangeSpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The named control that a widget of the focus chain belongs to, or none.
QString ControlOf(QWidget* w, const ConfigurePage& page)
{
    // The focus may be on an inner part, such as a radio button or the edit line of a spin edit.
    // The climb ends at the named widget directly on the page; a chain that leaves the page
    // without meeting one gives an empty name.
    for (; w && w != &page; w = w->parentWidget())
        if (!w->objectName().isEmpty() && w->parentWidget() == &page)
            return w->objectName();
    return {};
}

TEST(ConfigurePage, ControlsSitAtTheirPlacesInTabOrder)
{
    ConfigurePage page;
    page.resize(592, 400);
    page.show();
    struct Place
    {
        const char* name;
        QRect at;
    };
    // The order of the rows is also the expected tab order, so moving a row changes what the test
    // demands.
    const Place places[] = {
        {"cbDeleteToRecycle", {420, 40, 145, 17}}, {"seFuzzFactor", {208, 56, 61, 21}},
        {"seImageRatio", {208, 116, 69, 21}},      {"rgListCreationOptions", {12, 40, 137, 89}},
        {"cbBaseIsParent", {12, 150, 170, 17}},    {"cbCheckRatio", {208, 84, 97, 17}},
        {"cbCheckSet", {208, 144, 135, 17}},       {"rgScanFor", {12, 180, 157, 89}},
        {"cbMarkIfCRC", {208, 176, 135, 17}},
    };
    QStringList wanted;
    for (const Place& p : places) {
        auto* w = page.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.at) << p.name;
        wanted << QString::fromLatin1(p.name);
    }

    QStringList order;
    QWidget* w = page.findChild<QWidget*>(QStringLiteral("cbDeleteToRecycle"));
    // The focus chain is a ring without a beginning, so the walk starts at the first control
    // wanted. Several inner widgets may belong to one control, which is noted once. The guard ends
    // the walk if a control is not in the chain, where it would otherwise go round for ever.
    for (int guard = 0; guard < 100 && order.size() < wanted.size(); ++guard, w = w->nextInFocusChain()) {
        const QString name = ControlOf(w, page);
        if (wanted.contains(name) && !order.contains(name))
            order << name;
    }
    EXPECT_EQ(order, wanted);

    EXPECT_EQ(page.Panel7->geometry(), QRect(0, 0, 592, 31));
    // QRect::right() is the last column inside the rectangle. The page's last column is 591, so
    // the shape ends one pixel before the edge.
    EXPECT_EQ(page.Shape6->geometry().right(), 592 - 2);
    EXPECT_EQ(page.Label15->text(), QString::fromUtf8("配置:"));
    EXPECT_EQ(page.cbCheckSet->toolTip(), QString::fromUtf8("删除错误列表"));
}

TEST(ConfigurePage, StartsWithTheDesignValues)
{
    ConfigurePage page;
    // The defaults of the structure and those of the controls must agree, so a change to one needs
    // the same change in the other.
    EXPECT_TRUE(page.Values() == ConfigureValues{});
    EXPECT_EQ(page.seImageRatio->text(), QStringLiteral("0.05"));
    EXPECT_EQ(page.rgScanFor->Button(0)->text(), QString::fromUtf8("灵敏 (图片和文件)"));
}

void LeaveFocus(QWidget* w)
{
    // The event is sent by hand, so the test does not depend on the window really having the
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

QLineEdit* TextOf(RangeSpinEdit* edit)
{
    return edit->findChild<QLineEdit*>();
}

void Type(RangeSpinEdit* edit, const char* keys)
{
    // The selection makes the first key replace the old text. With no keys to type, the old text
    // stays.
    TextOf(edit)->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(keys));
}

TEST(ConfigurePage, SpinEditsStepAndCorrectToTheirRange)
{
    ConfigurePage page;
    RangeSpinEdit* fuzz = page.seFuzzFactor;
    RangeSpinEdit* ratio = page.seImageRatio;

    // A step that would pass the end of the range stops there: from 98 the value goes to 100, and
    // from 3 down to 0. The ratio moves by 0.01, so three steps from 0.05 give 0.08.
    fuzz->stepBy(1);
    EXPECT_EQ(fuzz->value(), 25);
    fuzz->setValue(98);
    fuzz->stepBy(1);
    EXPECT_EQ(fuzz->value(), 100);
    fuzz->setValue(3);
    fuzz->stepBy(-1);
    EXPECT_EQ(fuzz->value(), 0);
    ratio->stepBy(3);
    EXPECT_DOUBLE_EQ(ratio->value(), 0.08);

    struct Case
    {
        RangeSpinEdit* edit;
        const char* typed;
        double want;
    };
    // A refused key does not stop the ones after it: "2.5" loses its point and leaves 25, and
    // "x0.5" loses its letter and leaves 0.5.
    const Case cases[] = {
        {fuzz, "150", 100},     // past the top: the top, once the focus goes
        {fuzz, "2.5", 25},      // whole numbers refuse the separator
        {fuzz, "-7", 7},        // no sign where the range has no negatives
        {ratio, "6000", 5000},  //
        {ratio, "1.234", 1.23}, // two decimals at most
        {ratio, "x0.5", 0.5},   // letters are refused at the key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.edit, c.typed);
        LeaveFocus(c.edit);
        EXPECT_DOUBLE_EQ(c.edit->value(), c.want);
        // The text shown has to be corrected as well, not just the value behind it.
        EXPECT_EQ(c.edit->text(), c.edit->textFromValue(c.want));
    }

    // An emptied edit comes back with a value in range, not with nothing.
    Type(fuzz, "");
    // Typing nothing has left the text in place, so the edit is emptied here directly.
    TextOf(fuzz)->clear();
    LeaveFocus(fuzz);
    EXPECT_FALSE(fuzz->text().isEmpty());
    EXPECT_GE(fuzz->value(), 0);
}

TEST(ConfigurePage, RadioGroupsAllowNoItemAndHoldTheirIndexInRange)
{
    ConfigurePage page;
    RadioGroup* scan = page.rgScanFor;
    // The last item is 2, so 9 comes down to 2; -1 stands for no item, and -5 comes up to it. The
    // rows run one after another on the same group, so going from -1 to 2 also tests leaving the
    // empty state.
    const struct
    {
        int set;
        int want;
    } cases[] = {{1, 1}, {-1, -1}, {2, 2}, {9, 2}, {-5, -1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(scan->setProperty("ItemIndex", c.set));
        EXPECT_EQ(scan->property("ItemIndex").toInt(), c.want);
        // Counting the buttons shows that their state follows the index: exactly one is on, or
        // none at -1.
        int checked = 0;
        for (int i = 0; i < scan->Count(); ++i)
            checked += scan->Button(i)->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, c.want < 0 ? 0 : 1);
    }
    // After no item, a click selects one again and the group stays exclusive.
    scan->SetItemIndex(-1);
    scan->Button(2)->click();
    scan->Button(1)->click();
    EXPECT_EQ(scan->ItemIndex(), 1);
    EXPECT_FALSE(scan->Button(2)->isChecked());
}

TEST(ConfigurePage, SettingsReachEveryControlByNameAndProperty)
{
    ConfigurePage page;
    // setProperty() returns true only for a property the control declares. For an unknown name it
    // returns false and merely attaches a dynamic value, so a renamed property is caught by the
    // check in the loop.
    const struct
    {
        const char* name;
        const char* property;
        QVariant value;
    } stored[] = {
        {"rgListCreationOptions", "ItemIndex", -1}, {"rgScanFor", "ItemIndex", 2},
        {"cbBaseIsParent", "checked", false},       {"seFuzzFactor", "Value", 150.0},
        {"cbCheckRatio", "checked", false},         {"seImageRatio", "Value", 1.5},
        {"cbCheckSet", "checked", false},           {"cbMarkIfCRC", "checked", false},
        {"cbDeleteToRecycle", "checked", true},
    };
    for (const auto& s : stored) {
        auto* control = page.findChild<QObject*>(QString::fromLatin1(s.name));
        ASSERT_NE(control, nullptr) << s.name;
        EXPECT_TRUE(control->setProperty(s.property, s.value)) << s.name;
    }
    ConfigureValues want;
    want.ListCreationOption = -1;
    want.ScanFor = 2;
    want.BaseIsParent = false;
    want.FuzzFactor = 100; // a stored 150 comes back as the top of the range
    want.CheckRatio = false;
    want.ImageRatio = 1.5;
    want.CheckSet = false;
    want.MarkIfCRC = false;
    want.DeleteToRecycle = true;
    const ConfigureValues v = page.Values();
    EXPECT_TRUE(v == want);

    // A second page, still at its defaults, shows that SetValues() carries each setting over, the
    // group without a selected item included.
    ConfigurePage other;
    other.SetValues(v);
    EXPECT_TRUE(other.Values() == want);
}

} // namespace

/*
 * Drives a whole program window through open, close and destroy to check that the configure page's
 * settings survive in quorvane.ini. A test puts values in through SetValues, through typed keys or
 * by writing the ini beforehand, then looks at the stored lines or at what the page's Values()
 * returns. The ini is the only link between one window and the next, so Close and Destroy must
 * come before the file is read or a second window is opened.
 */
#include "ui/util/WindowFixture.h"

#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "ui/widgets/RangeSpinEdit.h"
#include "util/FileBytes.h"

#include <gtest/gtest.h>

#include <QTest>

#include <string>

namespace {

using ConfigureSettingsTest = qvtest::WindowFixture;

TEST_F(ConfigureSettingsTest, TheNineValuesAreWrittenAndComeBack)
{
    Open();
    ConfigureValues set;
    // The fuzz factor, the ratio and the four switches set to false differ from the
    // ConfigureValues defaults of 20, 0.05 and true, so a setting that was never stored cannot
    // pass as restored.
    set.DeleteToRecycle = true;
    set.FuzzFactor = 35;
    set.ImageRatio = 0.5;
    set.ListCreationOption = -1;
    set.BaseIsParent = false;
    set.CheckRatio = false;
    set.CheckSet = false;
    set.ScanFor = 2;
    set.MarkIfCRC = false;
    Window().findChild<ConfigurePage*>()->SetValues(set);
    ASSERT_TRUE(Close());
    Destroy();

    const std::string ini = qvtest::ReadFileBytes(ProgramFile("quorvane.ini"));
    // The line end is part of each search text, so a stored 350 would not be taken for 35.
    for (const char* line :
         {"rgListCreationOptions_ItemIndex=-1\r\n", "rgScanFor_ItemIndex=2\r\n", "cbBaseIsParent_Checked=False\r\n",
          "seFuzzFactor_Value=35\r\n", "cbCheckRatio_Checked=False\r\n", "seImageRatio_Value=0.5\r\n",
          "cbCheckSet_Checked=False\r\n", "cbMarkIfCRC_Checked=False\r\n", "cbDeleteToRecycle_Checked=True\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;

    Open();
    EXPECT_TRUE(Window().findChild<ConfigurePage*>()->Values() == set);
}

// The user types into a spin edit and closes the window at once, the edit still focused.
TEST_F(ConfigureSettingsTest, AValueTypedJustBeforeTheCloseIsKept)
{
    struct TypedCase
    {
        const char* text;
        const char* line;
    };
    // The second text is above the upper limit: 150 has to be stored as 100.
    for (const TypedCase& c :
         {TypedCase{"35", "seFuzzFactor_Value=35\r\n"}, TypedCase{"150", "seFuzzFactor_Value=100\r\n"}}) {
        SCOPED_TRACE(c.text);
        Open();
        Trigger("taConfigure");
        RangeSpinEdit* edit = Window().findChild<ConfigurePage*>()->seFuzzFactor;
        edit->setFocus();
        // Selecting everything first makes the typed text replace the old value. In the second
        // round the edit starts from the 35 saved in the first.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, c.text);
        ASSERT_TRUE(Close());
        Destroy();
        const std::string ini = qvtest::ReadFileBytes(ProgramFile("quorvane.ini"));
        EXPECT_NE(ini.find(c.line), std::string::npos) << ini;
    }
    Open();
    Trigger("taConfigure");
    RangeSpinEdit* ratio = Window().findChild<ConfigurePage*>()->seImageRatio;
    QTest::keyClick(ratio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ratio, "0.5");
    // The window is still open here, so the typed text must count without a close or a change of
    // focus.
    EXPECT_EQ(Window().findChild<ConfigurePage*>()->Values().ImageRatio, 0.5); // what the search takes too
}

TEST_F(ConfigureSettingsTest, StoredValuesOutsideTheRangesComeBackWithinThem)
{
    WriteProgramFile("quorvane.ini", "[TfMain]\r\nseFuzzFactor_Value=150\r\nseImageRatio_Value=-3\r\n"
                                     "rgScanFor_ItemIndex=9\r\nrgListCreationOptions_ItemIndex=-4\r\n");
    Open();
    const ConfigureValues v = Window().findChild<ConfigurePage*>()->Values();
    // The results are the nearest limits and not the defaults: 150 gives 100 where the default is
    // 20, and -3 gives 0 where it is 0.05.
    EXPECT_EQ(v.FuzzFactor, 100);
    EXPECT_EQ(v.ImageRatio, 0);
    EXPECT_EQ(v.ScanFor, 2);
    EXPECT_EQ(v.ListCreationOption, -1);
}

} // namespace

#include "ui/util/WindowFixture.h"

#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "util/FileBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ConfigureSettingsTest = qvtest::WindowFixture;

TEST_F(ConfigureSettingsTest, TheNineValuesAreWrittenAndComeBack)
{
    Open();
    ConfigureValues set;
    set.DeleteToRecycle = true;
    set.FuzzFactor = 35;
    set.ImageRatio = 0.5;
    set.ListCreationOption = -1;
    set.BaseIsParent = false;
    set.CheckRatio = false;
    set.CheckSet = false;
    set.ScanFor = 2;
    set.MarkIfCRC = false;
    Window().pConfigure->SetValues(set);
    ASSERT_TRUE(Close());
    Destroy();

    const std::string ini = qvtest::ReadFileBytes(ProgramFile("quorvane.ini"));
    for (const char* line :
         {"rgListCreationOptions_ItemIndex=-1\r\n", "rgScanFor_ItemIndex=2\r\n", "cbBaseIsParent_Checked=False\r\n",
          "seFuzzFactor_Value=35\r\n", "cbCheckRatio_Checked=False\r\n", "seImageRatio_Value=0.5\r\n",
          "cbCheckSet_Checked=False\r\n", "cbMarkIfCRC_Checked=False\r\n", "cbDeleteToRecycle_Checked=True\r\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;

    Open();
    EXPECT_TRUE(Window().pConfigure->Values() == set);
}

TEST_F(ConfigureSettingsTest, StoredValuesOutsideTheRangesComeBackWithinThem)
{
    WriteProgramFile("quorvane.ini", "[TfMain]\r\nseFuzzFactor_Value=150\r\nseImageRatio_Value=-3\r\n"
                                     "rgScanFor_ItemIndex=9\r\nrgListCreationOptions_ItemIndex=-4\r\n");
    Open();
    const ConfigureValues v = Window().pConfigure->Values();
    EXPECT_EQ(v.FuzzFactor, 100);
    EXPECT_EQ(v.ImageRatio, 0);
    EXPECT_EQ(v.ScanFor, 2);
    EXPECT_EQ(v.ListCreationOption, -1);
}

} // namespace

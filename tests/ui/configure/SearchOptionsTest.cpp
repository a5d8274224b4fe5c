/*
 * Checks how CopyPageToManager turns the values of the configure page into the search properties
 * of a TTWCatalogManager. Each test builds ConfigureValues by hand and copies them into a manager,
 * then compares properties through Read and ExpectEqual or directly. No window is involved. The
 * manager may carry state from one copy to the next, so a test that wants a clean result needs a
 * new manager.
 */
#include "ui/configure/SearchOptions.h"

#include "engine/tree/TTWCatalogManager.h"

#include <gtest/gtest.h>

namespace {

// Read and the expected rows below fill this by position. Several bools stand side by side, so a
// changed member order would still compile but compare the wrong properties.
struct ManagerProperties
{
    std::int32_t MaxErrors;
    bool CheckImgRatio;
    double ImgRatioDiff;
    bool CheckSet;
    bool CompareIsParent;
    bool MarkIfCRC;
    bool ScanForImages;
    bool ScanForFiles;
    TBaseCompareOption BCListOption;
};

ManagerProperties Read(const TTWCatalogManager& m)
{
    return {m.MaxErrors, m.CheckImgRatio, m.ImgRatioDiff, m.CheckSet,    m.CompareIsParent,
            m.MarkIfCRC, m.ScanForImages, m.ScanForFiles, m.BCListOption};
}

// Comparing member by member makes a failure name the property that is off. The ratio is compared
// with the small tolerance EXPECT_DOUBLE_EQ allows for floating point.
void ExpectEqual(const ManagerProperties& got, const ManagerProperties& want)
{
    EXPECT_EQ(got.MaxErrors, want.MaxErrors);
    EXPECT_EQ(got.CheckImgRatio, want.CheckImgRatio);
    EXPECT_DOUBLE_EQ(got.ImgRatioDiff, want.ImgRatioDiff);
    EXPECT_EQ(got.CheckSet, want.CheckSet);
    EXPECT_EQ(got.CompareIsParent, want.CompareIsParent);
    EXPECT_EQ(got.MarkIfCRC, want.MarkIfCRC);
    EXPECT_EQ(got.ScanForImages, want.ScanForImages);
    EXPECT_EQ(got.ScanForFiles, want.ScanForFiles);
    EXPECT_EQ(got.BCListOption, want.BCListOption);
}

TEST(SearchOptions, ThePageDefaultsGiveTheDocumentedSearch)
{
    TTWCatalogManager manager;
    CopyPageToManager(ConfigureValues{}, manager);
    ExpectEqual(Read(manager), {20, true, 0.05, true, false, true, true, true, bcNormal});
}

TEST(SearchOptions, EveryControlReachesItsProperty)
{
    struct Case
    {
        const char* what;
        ConfigureValues page;
        ManagerProperties want;
    };
    // The cases change one thing and leave the rest at the page's defaults.
    const auto fuzz = static_cast<std::int32_t>(kFuzzFactorDefault.initial);
    const double ratio = kImageRatioDefault.initial;
    // Starts from new default values on each call, so no case sees the change made by another.
    const auto page = [](auto change) {
        ConfigureValues v;
        change(v);
        return v;
    };
    // A fuzz factor of 37.9 must arrive as 37, where rounding would give 38. ScanFor 1 clears only
    // ScanForFiles, 2 clears only ScanForImages, and -1 leaves both on.
    const Case cases[] = {
        {"fuzz factor is cut, not rounded",
         page([](auto& v) { v.FuzzFactor = 37.9; }),
         {37, true, ratio, true, false, true, true, true, bcNormal}},
        {"everything off or inverted",
         page([](auto& v) {
             v.FuzzFactor = 0;
             v.ImageRatio = 4999.99;
             v.CheckRatio = false;
             v.CheckSet = false;
             // This one goes over inverted: false here gives CompareIsParent true, the fifth value
             // of the expected row.
             v.BaseIsParent = false;
             v.MarkIfCRC = false;
         }),
         {0, false, 4999.99, false, true, false, true, true, bcNormal}},
        {"pictures only",
         page([](auto& v) { v.ScanFor = 1; }),
         {fuzz, true, ratio, true, false, true, true, false, bcNormal}},
        {"files only",
         page([](auto& v) { v.ScanFor = 2; }),
         {fuzz, true, ratio, true, false, true, false, true, bcNormal}},
        {"no scan item is pictures and files",
         page([](auto& v) { v.ScanFor = -1; }),
         {fuzz, true, ratio, true, false, true, true, true, bcNormal}},
        {"ignore old",
         page([](auto& v) { v.ListCreationOption = 1; }),
         {fuzz, true, ratio, true, false, true, true, true, bcIgnoreOld}},
        {"compare all",
         page([](auto& v) { v.ListCreationOption = 2; }),
         {fuzz, true, ratio, true, false, true, true, true, bcCompareAll}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manager shared between the cases could pass on its list option, because a
        // ListCreationOption of -1 does not overwrite it.
        TTWCatalogManager manager;
        CopyPageToManager(c.page, manager);
        ExpectEqual(Read(manager), c.want);
    }
}

TEST(SearchOptions, NoListItemKeepsThePreviousSearchesOption)
{
    TTWCatalogManager manager;
    ConfigureValues v;
    v.ListCreationOption = 2;
    CopyPageToManager(v, manager);
    // With -1 the copy leaves BCListOption alone, so the bcCompareAll set by the 2 before it
    // stays.
    v.ListCreationOption = -1;
    CopyPageToManager(v, manager);
    EXPECT_EQ(manager.BCListOption, bcCompareAll);

    // The same values on a new manager give bcNormal, which shows that -1 keeps whatever the
    // manager had and does not select bcCompareAll itself.
    TTWCatalogManager fresh;
    CopyPageToManager(v, fresh);
    EXPECT_EQ(fresh.BCListOption, bcNormal);
}

TEST(SearchOptions, TheRecycleBinChoiceTouchesNoProperty)
{
    TTWCatalogManager a;
    TTWCatalogManager b;
    ConfigureValues v;
    CopyPageToManager(v, a);
    // Only this value differs between the two copies, so equal properties mean it had no effect on
    // the nine that are read.
    v.DeleteToRecycle = true;
    CopyPageToManager(v, b);
    ExpectEqual(Read(a), Read(b));
}

} // namespace

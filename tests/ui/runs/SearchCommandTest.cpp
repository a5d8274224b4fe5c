/*
 * Runs the duplicate search from the window and checks its settings, its summary box, its log
 * lines and the state of the window during and after it. Files come either from memory, with
 * made-up signatures, or from sample pictures that are analysed first. The tests step into a
 * running search through the manager's callbacks and through a hook that is called while a box is
 * shown. Found groups are turned into plain sorted values, so that the results of two separate
 * managers can be compared.
 */
#include "ui/util/WindowFixture.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "engine/tree/TWExceptions.h"
#include "platform/DriveTable.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/configure/SearchOptions.h"
#include "ui/logs/LogLines.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/RangeSpinEdit.h"
#include "util/SyntheticSignatures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compared as a whole, with the blanks at its end.
const char* const kNothingToCompare = "没有新的图片可以比较。             ";

// Builds the complete text of the closing box. The time is passed as text because a real search's
// duration cannot be foreseen; tests that have one compare only the part before it or search for
// pieces.
std::string Summary(int groups, int dupes, const char* time, int marked)
{
    return "扫描文件完成:\r\n      找到相同图片 " + std::to_string(groups) + " 个，其它相似的" + std::to_string(dupes) +
           "个\r\n时间" + time + ".\r\n" + std::to_string(marked) + " 删除有标记的文件。      ";
}

// A group as plain values: its head's path, then each member's path, distance and exact flag.
using GroupValues = std::pair<std::string, std::vector<std::tuple<std::string, int, bool>>>;

// Paths replace the pointers, which would differ between two managers holding the same files.
// Sorting the members and then the groups removes the order in which they were found.
std::vector<GroupValues> Groups(const TTWCatalogManager& m)
{
    std::vector<GroupValues> groups;
    for (const std::unique_ptr<TTWDupeParent>& g : m.DupeGroups) {
        // The list may hold empty entries, which are no groups.
        if (!g)
            continue;
        GroupValues v{g->FileNode->GetFullPath(), {}};
        for (const TTWDupeChild* c : g->Children)
            v.second.emplace_back(c->FileNode->GetFullPath(), c->Errors, c->ExactMatch);
        // Has to come before the move into the list, and before the groups are sorted, since
        // members take part in comparing two groups with the same head.
        std::sort(v.second.begin(), v.second.end());
        groups.push_back(std::move(v));
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

// Adds ready-made duplicates to the window fixture, so that most searches here need neither
// picture files nor an analysis.
class SearchCommandTest : public qvtest::WindowFixture
{
  protected:
    TTWCatalogManager& Manager() { return Window().Manager(); }

    // `pairs` pairs of exact copies held in memory only: first every left file, then every right
    // one, so the search meets the left files first and finds one group at each.
    void AddMemoryPairs(int pairs)
    {
        TTWCatalog* db = Manager().AddCatalog();
        db->Name = "Memory";
        db->FileName = "C:\\memory.qdb";
        TTWRootNode* root = db->AddRoot();
        // The path is assigned directly and the files are added by hand; no such folder is created
        // on the fake drive.
        root->Path = "C:\\memory";
        root->RootFolder->Name = root->Path;
        root->FolderType = ftStandard;
        // A fixed seed gives the same signatures in every run, so the numbers of groups the tests
        // expect stay the same.
        std::mt19937_64 rng(5);
        std::vector<std::array<std::uint8_t, 100>> signatures;
        for (int i = 0; i < pairs; ++i)
            signatures.push_back(qvtest::detail::RandomSignature(rng));
        for (const char* side : {"left", "right"})
            for (int i = 0; i < pairs; ++i) {
                TTWFileNode* f = root->RootFolder->AddFile(side + std::to_string(i) + ".jpg");
                // Equal within a pair and different between pairs: left3.jpg and right3.jpg both
                // get CRC 1003, size 5003 and signature 3, while pair 4 has 1004 and 5004.
                f->CRC = 1000 + i;
                f->Size = 5000 + i;
                f->Width = 300;
                f->Height = 200;
                // Has to agree with the size above: 300 / 200 = 1.5.
                f->Ratio = 1.5;
                f->Signature.Assign(signatures[static_cast<std::size_t>(i)].data());
            }
        // The files were added without a scan, so the counts and the tree are brought up to date
        // here.
        Manager().UpdateCounts();
        Window().Databases().RefreshDatabaseTree();
    }

    std::vector<std::string> Messages() const { return ui.MessageTexts(); }
};

// The engine's complaint does not cut the command short: the summary with zeros follows, the log
// gets its end line and the window is free again.
TEST_F(SearchCommandTest, NothingToCompareShowsTheEnginesErrorThenAZeroSummary)
{
    Open();
    const int first = static_cast<int>(LogLines().size());
    Trigger("taDoScan");
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], kNothingToCompare);
    EXPECT_EQ(Messages()[1], Summary(0, 0, "0:0:00", 0));
    EXPECT_EQ(ui.messages[1].type, qv::MsgDlgType::Information);
    EXPECT_EQ(ui.messages[1].buttons, unsigned{qv::mbOK});

    const QStringList lines = LogLines().mid(first);
    // The start line, a rule, the summary's four lines, a second rule and the end line.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(" - 启动开始查找    ")));
    const QString rule(51, QLatin1Char('='));
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], QString::fromUtf8("扫描文件完成:"));
    EXPECT_EQ(lines[3], QString::fromUtf8("      找到相同图片 0 个，其它相似的0个"));
    EXPECT_EQ(lines[4], QString::fromUtf8("时间0:0:00."));
    EXPECT_EQ(lines[5], QString::fromUtf8("0 删除有标记的文件。      "));
    EXPECT_EQ(lines[6], rule);
    EXPECT_TRUE(lines[7].endsWith(QString::fromUtf8(" - 查找图片完成     ")));
    // Something must stand before the " - ", namely the time of the event.
    EXPECT_FALSE(lines[7].startsWith(QLatin1Char(' ')));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(Action("taDatabases")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Uses values that can be told apart in the manager, and searches twice to see what an empty
// choice does. No files are needed, because the settings arrive even when there is nothing to
// compare.
TEST_F(SearchCommandTest, ThePageIsCopiedIntoTheManagerAtEachStart)
{
    Open();
    ConfigurePage& page = *Window().findChild<ConfigurePage*>();
    page.seFuzzFactor->setValue(35);
    page.seImageRatio->setValue(0.5);
    page.cbCheckRatio->setChecked(false);
    page.cbCheckSet->setChecked(false);
    page.cbBaseIsParent->setChecked(false);
    page.cbMarkIfCRC->setChecked(false);
    page.rgScanFor->SetItemIndex(2);
    page.rgListCreationOptions->SetItemIndex(2);
    Trigger("taDoScan");
    // An index of -1 leaves the group without a chosen item.
    page.rgListCreationOptions->SetItemIndex(-1);
    page.rgScanFor->SetItemIndex(-1);
    Trigger("taDoScan");

    const TTWCatalogManager& m = Manager();
    EXPECT_EQ(m.MaxErrors, 35);
    EXPECT_DOUBLE_EQ(m.ImgRatioDiff, 0.5);
    EXPECT_FALSE(m.CheckImgRatio);
    EXPECT_FALSE(m.CheckSet);
    // The opposite of its check box: cleared on the page means true in the manager.
    EXPECT_TRUE(m.CompareIsParent);
    EXPECT_FALSE(m.MarkIfCRC);
    EXPECT_TRUE(m.ScanForImages);
    EXPECT_TRUE(m.ScanForFiles);
    EXPECT_EQ(m.BCListOption, bcCompareAll); // no item: the previous search's option
}

// An error thrown while groups are being reported must not lose the results so far. The summary
// comes first, then the error box, and the manager ends up idle.
TEST_F(SearchCommandTest, AFailingHandlerStillGetsTheSummaryBeforeTheError)
{
    Open();
    AddMemoryPairs(3);
    // Throws at the first of three possible groups, so the summary speaks of 1 group and 1 similar
    // file, not 3.
    Manager().OnDupeFound = [](TTWDupeParent*) { throw ETWException("the list failed"); };
    std::vector<std::string> errorsWhileSummaryShown;
    bool busyWhileSummaryShown = true;
    ui.whileMessageShown = [&](const qv::MessageDlgRequest&) {
        // A copy made while the summary is open. If it is empty and one error exists at the end,
        // the error was shown after the summary.
        errorsWhileSummaryShown = ui.errors;
        busyWhileSummaryShown = !Action("taDatabases")->isEnabled() || QApplication::overrideCursor() != nullptr;
    };
    Trigger("taDoScan");

    ASSERT_EQ(Messages().size(), 1u);
    // Cut off where the time begins, since the duration varies. The number of marked files stands
    // behind it and so is not compared here.
    EXPECT_EQ(Messages()[0].substr(0, Messages()[0].find("时间")),
              Summary(1, 1, "", 1).substr(0, Summary(1, 1, "", 1).find("时间")));
    EXPECT_TRUE(errorsWhileSummaryShown.empty());
    EXPECT_FALSE(busyWhileSummaryShown);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], "the list failed.");
    EXPECT_TRUE(LogLines().contains(QString::fromUtf8("      找到相同图片 1 个，其它相似的1个")));
    EXPECT_TRUE(LogLines().last().endsWith(QString::fromUtf8(" - 查找图片完成     ")));
    EXPECT_TRUE(Action("taDoScan")->isEnabled());
    EXPECT_EQ(Manager().State, stIdle);
}

TEST_F(SearchCommandTest, DuringASearchRunsAndFreeingAreHeldBackWhileCancelAndReviewWork)
{
    Open();
    // Twelve pairs, because the search must still have work left when it first lets the window
    // act, at the tenth file.
    AddMemoryPairs(12);
    Window().findChild<ConfigurePage*>()->rgListCreationOptions->SetItemIndex(2);
    // These would change or replace the data being searched, or leave the page, and must be
    // disabled during the search; the names in the second list must stay enabled.
    const char* heldBack[] = {"taRefreshDatabases", "taForceRefresh", "taAnalyzeAll", "taForceAnalyze", "taDoScan",
                              "taAddDatabase",      "taRemDatabase",  "taAddFolder",  "taRemFolder",    "taApplyFolder",
                              "taApplyDatabase",    "taDatabases",    "taCompare",    "taConfigure",    "taLogs"};
    const char* usable[] = {"taCancel", "taAbout", "taTWMarkDelete", "taTWDeleteMarked", "taSaveLog"};
    // Both start with the value that fails, so a timer that never fires cannot pass for success.
    bool checked = false;
    bool closed = true;
    std::size_t messagesBeforeClose = 0;
    // Posted at the first file; it runs when the search lets the window work (at its tenth file).
    Manager().OnDupeProgress = [&, inner = Manager().OnDupeProgress](std::int32_t current, std::int32_t max) {
        // Posts the timer once only. Its function uses this test's local variables by reference,
        // which works because the trigger returns only after the search has ended.
        if (current == 1)
            QTimer::singleShot(0, &Window(), [&] {
                checked = true;
                for (const char* name : heldBack)
                    EXPECT_FALSE(Action(name)->isEnabled()) << name;
                for (const char* name : usable)
                    EXPECT_TRUE(Action(name)->isEnabled()) << name;
                // Read right before the attempt to close, so that exactly two more boxes are
                // expected: the refusal and the summary.
                messagesBeforeClose = ui.messages.size();
                closed = Window().close();
                Trigger("taCancel");
            });
        inner(current, max);
    };
    Trigger("taDoScan");

    EXPECT_TRUE(checked);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Window().isVisible());
    // The close box's refusal, then the summary of the ten groups found before the cancel.
    ASSERT_EQ(ui.messages.size(), messagesBeforeClose + 2);
    EXPECT_EQ(ui.messages[messagesBeforeClose].type, qv::MsgDlgType::Information);
    const std::string summary = Messages().back();
    // Ten left files were handled before the cancel, each with one copy on the right: 10 groups,
    // 10 similar files, 10 marked.
    EXPECT_NE(summary.find("找到相同图片 10 个，其它相似的10个"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\n10 删除有标记的文件。"), std::string::npos) << summary;
    for (const char* name : heldBack)
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    // Closing was refused only because of the running search; now it works.
    EXPECT_TRUE(Close());
}

// Does the same work twice, through the window's commands and directly on a second manager, and
// expects the same groups.
TEST_F(SearchCommandTest, PhotoFolderGroupsEqualTheEnginesOwnSearch)
{
    const fs::path samples = fs::path(QV_TEST_DATA_DIR) / "pictures";
    const fs::path pics = drive.mkdir("pics");
    for (const auto& e : fs::directory_iterator(samples))
        fs::copy_file(e.path(), pics / e.path().filename());
    // An exact copy under another name, so that at least one group is certain whatever the samples
    // contain.
    fs::copy_file(samples / "baseline420.jpg", pics / "copy of baseline.jpg");
    drive.mkdir("dbs");

    // Used for both managers, so that they start from the same folder and settings.
    const auto addFolder = [](TTWCatalogManager& m) {
        TTWCatalog* db = m.AddCatalog();
        db->Name = "Photos";
        db->FileName = "C:\\dbs\\Photos.qdb";
        TTWRootNode* root = db->AddRoot();
        root->FolderType = ftStandard;
        root->SetPath("C:\\pics");
    };
    Open();
    addFolder(Manager());
    Window().Databases().RefreshDatabaseTree();
    // The search compares signatures, which the files get from the analysis, so this order
    // matters.
    Trigger("taAnalyzeAll");
    Trigger("taDoScan");
    const std::vector<GroupValues> shown = Groups(Manager());

    TTWCatalogManager direct;
    addFolder(direct);
    // The second manager shares nothing with the window's and has to scan and analyse for itself
    // before it can search.
    direct.RefreshAll();
    direct.AnalyzeAll(true, true);
    CopyPageToManager(ConfigureValues{}, direct); // the page as it starts
    direct.OnDupeFound = [](TTWDupeParent*) {};   // bound, as the window's is
    std::int32_t groups = 0, dupes = 0, marked = 0;
    TDateTime elapsed = 0;
    direct.FindDupes(groups, dupes, marked, elapsed);

    // Keeps the comparison below from passing with two empty lists.
    EXPECT_GE(groups, 2);
    EXPECT_EQ(shown, Groups(direct));
    const std::string summary = Messages().back();
    EXPECT_NE(summary.find("找到相同图片 " + std::to_string(groups) + " 个，其它相似的" + std::to_string(dupes) + "个"),
              std::string::npos)
        << summary;
}

} // namespace

#include "ui/review/DupeReview.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeListColumns.h"
#include "ui/services/UiServices.h"
#include "ui/util/ScriptedUiServices.h"
#include "ui/widgets/TreeListAdapter.h"
#include "ui/widgets/TreeListCell.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DirectoryList.h"

#include "PictureWriter.h"
#include "util/FileBytes.h"
#include "util/ScopedEnv.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

// Three groups over real pictures in C:\pics, each file a picture of its own width so that the
// panes show which file they hold:
//   b0: m01 m02     b1: m11 m12 m13     b2: m21
class ReviewTest : public ::testing::Test
{
  protected:
    ReviewTest() : dataHome("XDG_DATA_HOME", drive.str() + "/data"), scope(services)
    {
        TTWRootNode* root = manager.AddCatalog()->AddRoot();
        root->Path = "C:\\pics";
        root->VolumeLabel = "PHOTOS";
        root->RootFolder->Name = "C:\\pics";
        folder = root->RootFolder;
        std::filesystem::create_directories(drive.path() / "pics");

        host.resize(800, 600);
        list = new TreeListAdapter(&host);
        list->setGeometry(0, 0, 800, 200);
        panes = new TPicturePanes(&host);
        panes->setGeometry(0, 200, 800, 400);
        review = new TDupeReview(manager, list, panes, &host);
        review->DeleteToRecycle = [this] { return recycle; };
        review->LogEvents = [this](const std::vector<std::string>& texts) {
            logged.insert(logged.end(), texts.begin(), texts.end());
        };
        host.show();
        QCoreApplication::processEvents();
    }
    ~ReviewTest() override { review->ClearDupeList(); }

    TTWFileNode* File(const std::string& name, bool onDisk = true)
    {
        const int width = 40 + static_cast<int>(files.size());
        if (onDisk)
            qvtools::WriteFile((drive.path() / "pics" / name).string(),
                               qvtools::EncodeJpeg(qvtools::PhotoLikePicture(width, 30, 2), {85, false, false, true}));
        TTWFileNode* file = folder->AddFile(name);
        qv::DirEntry scanned;
        if (qv::LookUpEntryExactly(file->GetFullPath(), scanned) == qv::ExactEntryKind::RegularFile) {
            file->Size = scanned.size;
            file->Date = scanned.date;
        }
        file->Width = width;
        file->Height = 30;
        file->Ratio = width / 30.0;
        files[name] = file;
        widths[width] = name;
        return file;
    }

    TTWDupeParent* Group(TTWFileNode* base, std::initializer_list<TTWFileNode*> members)
    {
        auto* group = manager.DupeGroups.emplace_back(std::make_unique<TTWDupeParent>(base)).get();
        for (TTWFileNode* m : members)
            group->AddChild(m)->Errors = 3;
        review->TWCatalogManager1DupeFound(group);
        return group;
    }

    void ThreeGroups()
    {
        Group(File("b0.jpg"), {File("m01.jpg"), File("m02.jpg")});
        Group(File("b1.jpg"), {File("m11.jpg"), File("m12.jpg"), File("m13.jpg")});
        Group(File("b2.jpg"), {File("m21.jpg")});
    }

    // The file name of a row, "" for none.
    static std::string NameOf(const QTreeWidgetItem* row)
    {
        const TTWFileNode* file = TDupeReview::FileOfNode(row);
        return file ? file->Name : "";
    }
    std::string Focused() const { return NameOf(list->Focused()); }
    std::string Shown(const TodaImage* image) const
    {
        const auto it = widths.find(image->Picture().width());
        return image->HasGraphic() && it != widths.end() ? it->second : "";
    }
    std::string Left() const { return Shown(panes->ImageBase); }
    std::string Right() const { return Shown(panes->ImageThumbs); }

    QTreeWidgetItem* Row(const std::string& name) const
    {
        for (int i = 0; i < list->TopLevelCount(); ++i) {
            QTreeWidgetItem* group = list->TopLevel(i);
            if (NameOf(group) == name)
                return group;
            for (int j = 0; j < group->childCount(); ++j)
                if (NameOf(group->child(j)) == name)
                    return group->child(j);
        }
        return nullptr;
    }

    // The rows as "b0(m01,m02) b1(...)".
    std::string Rows() const
    {
        std::string out;
        for (int i = 0; i < list->TopLevelCount(); ++i) {
            QTreeWidgetItem* group = list->TopLevel(i);
            out += (out.empty() ? "" : " ") + NameOf(group) + "(";
            for (int j = 0; j < group->childCount(); ++j)
                out += (j ? "," : "") + NameOf(group->child(j));
            out += ")";
        }
        return out;
    }

    bool OnDisk(const std::string& name) const { return std::filesystem::exists(drive.path() / "pics" / name); }

    qvtest::TempDriveC drive;
    qvtest::ScopedEnv dataHome;
    qvtest::ScriptedUiServices services;
    qv::UiServicesScope scope;
    TTWCatalogManager manager;
    TTWFolderNode* folder = nullptr;
    QWidget host;
    TreeListAdapter* list = nullptr;
    TPicturePanes* panes = nullptr;
    TDupeReview* review = nullptr;
    bool recycle = true;
    std::vector<std::string> logged;
    std::map<std::string, TTWFileNode*> files;
    std::map<int, std::string> widths;
};

} // namespace

TEST_F(ReviewTest, GroupsShowOnlyPresentFilesAndOneMarkPerFile)
{
    TTWFileNode* goneBase = File("gone-base.jpg");
    goneBase->Missing = true;
    Group(goneBase, {File("x1.jpg")});
    TTWFileNode* lonely = File("lonely-member.jpg");
    lonely->Missing = true;
    Group(File("y0.jpg"), {lonely});
    TTWFileNode* shared = File("shared.jpg");
    TTWFileNode* gone = File("z2.jpg");
    gone->Missing = true;
    Group(File("z0.jpg"), {File("z1.jpg"), gone, shared});
    Group(shared, {File("w1.jpg")});
    ASSERT_EQ(Rows(), "z0.jpg(z1.jpg,shared.jpg) shared.jpg(w1.jpg)");

    // The cells of a member row.
    QTreeWidgetItem* member = Row("z1.jpg");
    EXPECT_EQ(member->text(0).toStdString(), "C:\\pics\\z1.jpg");
    EXPECT_EQ(member->text(2), "3");
    EXPECT_EQ(member->text(4), QString::number(files["z1.jpg"]->Width));
    EXPECT_EQ(member->text(8), "PHOTOS");
    EXPECT_EQ(list->TopLevel(0)->text(2), "");

    // Marking the shared file on one row turns its delete cell red on both rows.
    list->SetFocused(list->TopLevel(0)->child(1));
    review->taTWMarkDeleteExecute();
    EXPECT_TRUE(shared->Marked);
    for (QTreeWidgetItem* row : {list->TopLevel(0)->child(1), list->TopLevel(1), list->TopLevel(1)->child(0)}) {
        TreeListCell cell{row, 1, {}, QFontMetrics(list->font()), false, false, {}, {}};
        review->tlDeleteCustomDrawCell(cell);
        EXPECT_EQ(cell.Color, NameOf(row) == "shared.jpg" ? QColor(Qt::red) : QColor()) << NameOf(row);
    }
}

TEST_F(ReviewTest, SelectingRowsShowsTheirFilesAndKeepsOneGroupOpen)
{
    ThreeGroups();
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* focused;
        const char* left;
        const char* right;
        const char* expanded; // the group rows open afterwards
    };
    auto open = [this] {
        std::string out;
        for (int i = 0; i < list->TopLevelCount(); ++i)
            if (list->TopLevel(i)->isExpanded())
                out += NameOf(list->TopLevel(i));
        return out;
    };
    const Step steps[] = {
        {"group row, side by side on", [this] { list->SetFocused(Row("b1.jpg")); }, "m11.jpg", "b1.jpg", "m11.jpg",
         "b1.jpg"},
        {"up from the first member", [this] { list->SetFocused(Row("b1.jpg")); }, "b1.jpg", "b1.jpg", "b1.jpg",
         "b1.jpg"},
        // Both panes show the focused row's group, also when its group row was never selected.
        {"member of a group opened by hand",
         [this] {
             list->Expand(Row("b0.jpg"), true);
             list->SetFocused(Row("m02.jpg"));
         },
         "m02.jpg", "b0.jpg", "m02.jpg", "b0.jpg"},
        {"group row, side by side off",
         [this] {
             panes->ApplySideBySide(false);
             list->SetFocused(Row("b2.jpg"));
         },
         "b2.jpg", "b0.jpg", "b2.jpg", "b2.jpg"},
        {"its member, side by side on again",
         [this] {
             panes->ApplySideBySide(true);
             list->SetFocused(Row("m21.jpg"));
         },
         "m21.jpg", "b2.jpg", "m21.jpg", "b2.jpg"},
        {"back up to the group row", [this] { list->SetFocused(Row("b2.jpg")); }, "b2.jpg", "b2.jpg", "b2.jpg",
         "b2.jpg"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Focused(), step.focused) << step.what;
        EXPECT_EQ(Left(), step.left) << step.what;
        EXPECT_EQ(Right(), step.right) << step.what;
        EXPECT_EQ(open(), step.expanded) << step.what;
    }
    EXPECT_EQ(panes->ImageBase->Tag, reinterpret_cast<quintptr>(files["b2.jpg"]));
    review->ClearDupeList();
    EXPECT_EQ(panes->ImageBase->Tag, 0u);
    EXPECT_FALSE(panes->ImageBase->HasGraphic());
    EXPECT_FALSE(panes->ImageThumbs->HasGraphic());
    EXPECT_EQ(list->TopLevelCount(), 0);
    EXPECT_TRUE(manager.DupeGroups.empty());
}

struct FocusCase
{
    const char* row;
    bool deleteFile; // F6, else F11
    const char* rows;
    const char* focused;
    const char* left;
    const char* right;
};

class FocusAfterRemoval : public ReviewTest, public ::testing::WithParamInterface<FocusCase>
{
};

TEST_P(FocusAfterRemoval, MovesAsTheListDoesAndShowsTheNewRow)
{
    const FocusCase& c = GetParam();
    ThreeGroups();
    QTreeWidgetItem* row = Row(c.row);
    list->SetFocused(row->parent() ? row->parent() : row);
    list->SetFocused(Row(c.row));
    if (c.deleteFile)
        review->taTWDeleteExecute();
    else
        review->taTWRemoveFromListExecute();
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Focused(), c.focused);
    EXPECT_EQ(Left(), c.left);
    EXPECT_EQ(Right(), c.right);
    EXPECT_EQ(OnDisk(c.row), !c.deleteFile);
    EXPECT_EQ(files[c.row]->Missing, c.deleteFile);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(manager.DupeGroups.size(), 3u); // only rows go
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FocusAfterRemoval,
    ::testing::Values(
        // the first member of a group that keeps others: its group row, whose base file shows on the right
        FocusCase{"m11.jpg", false, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m12.jpg,m13.jpg) b2.jpg(m21.jpg)", "b1.jpg",
                  "b1.jpg", "b1.jpg"},
        FocusCase{"m11.jpg", true, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m12.jpg,m13.jpg) b2.jpg(m21.jpg)", "b1.jpg",
                  "b1.jpg", "b1.jpg"},
        // a later member: the previous member
        FocusCase{"m13.jpg", false, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg) b2.jpg(m21.jpg)", "m12.jpg",
                  "b1.jpg", "m12.jpg"},
        FocusCase{"m13.jpg", true, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg) b2.jpg(m21.jpg)", "m12.jpg",
                  "b1.jpg", "m12.jpg"},
        // the only member: the whole group goes, the previous group is shown from its first member
        FocusCase{"m21.jpg", false, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg)", "m11.jpg", "b1.jpg",
                  "m11.jpg"},
        FocusCase{"m21.jpg", true, "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg)", "m11.jpg", "b1.jpg",
                  "m11.jpg"},
        // a whole group: the previous one, or for the first the next one
        FocusCase{"b1.jpg", false, "b0.jpg(m01.jpg,m02.jpg) b2.jpg(m21.jpg)", "m01.jpg", "b0.jpg", "m01.jpg"},
        FocusCase{"b0.jpg", false, "b1.jpg(m11.jpg,m12.jpg,m13.jpg) b2.jpg(m21.jpg)", "m11.jpg", "b1.jpg", "m11.jpg"},
        // deleting a base file takes the whole group although its members are present
        FocusCase{"b1.jpg", true, "b0.jpg(m01.jpg,m02.jpg) b2.jpg(m21.jpg)", "m01.jpg", "b0.jpg", "m01.jpg"}));

TEST_F(ReviewTest, DeletionGoesToTheTrashOrForGood)
{
    ThreeGroups();
    list->SetFocused(Row("b1.jpg"));
    list->SetFocused(Row("m12.jpg"));
    review->taTWDeleteExecute();
    EXPECT_FALSE(OnDisk("m12.jpg"));
    EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/files/m12.jpg"));
    EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/info/m12.jpg.trashinfo"));
    // The member left its group; the group and its other members stay.
    EXPECT_EQ(manager.DupeGroups[1]->Children.size(), 2u);

    recycle = false;
    list->SetFocused(Row("m13.jpg"));
    review->taTWDeleteExecute();
    EXPECT_FALSE(OnDisk("m13.jpg"));
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "data/Trash/files/m13.jpg"));
}

TEST_F(ReviewTest, ARefusedDeletionKeepsTheFileUnlessRetryIsAnswered)
{
    ThreeGroups();
    // A trash that cannot be made: every move to it fails, and nothing is deleted for good.
    std::filesystem::create_directories(drive.path() / "data");
    qvtools::WriteFile((drive.path() / "data/Trash").string(), {'x'});
    struct Answer
    {
        int answer;
        bool removed;
    };
    const Answer answers[] = {{qv::mrOk, false}, {qv::mrCancel, false}, {qv::mrRetry, true}};
    for (const Answer& a : answers) {
        services.messages.clear();
        services.messageAnswers = {a.answer};
        list->SetFocused(Row("b0.jpg"));
        list->SetFocused(Row("m02.jpg"));
        review->taTWDeleteExecute();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, "Windows 无法删除:\r\n            C:\\pics\\m02.jpg\r\n"
                                             "当它是，单击确定许可文件。          \r\n"
                                             "单出重试，必须把文件从数据库里删除。                    ");
        EXPECT_EQ(services.messages[0].buttons, unsigned{qv::mbOK | qv::mbRetry});
        EXPECT_TRUE(OnDisk("m02.jpg"));
        EXPECT_EQ(files["m02.jpg"]->Missing, a.removed) << a.answer;
        EXPECT_EQ(Row("m02.jpg") == nullptr, a.removed) << a.answer;
    }
    EXPECT_EQ(Focused(), "m01.jpg");
}

TEST_F(ReviewTest, DeleteAllMarkedRebuildsTheListWithDroppedRowsBack)
{
    ThreeGroups();
    files["m01.jpg"]->Marked = true;
    files["b2.jpg"]->Marked = true;
    list->SetFocused(Row("b1.jpg"));
    list->SetFocused(Row("m12.jpg"));
    review->taTWRemoveFromListExecute();
    ASSERT_EQ(Row("m12.jpg"), nullptr);
    // A refresh and an analysis since the search changed a listed file.
    TTWFileNode* changed = files["m13.jpg"];
    changed->Size += 1;
    changed->Date += 1;
    changed->Width = 4;
    changed->Ratio = 4.0 / 30;

    review->taTWDeleteMarkedExecute();
    EXPECT_EQ(Rows(), "b0.jpg(m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg)");
    // The row shows the file as it is now.
    const QTreeWidgetItem* row = Row("m13.jpg");
    EXPECT_EQ(row->text(tlSize), QString::number(changed->Size));
    EXPECT_EQ(row->text(tlWidth), "4");
    EXPECT_EQ(row->text(tlRatio), RatioText(changed->Ratio));
    EXPECT_EQ(row->text(tlDate), DateText(changed->Date));
    EXPECT_EQ(list->Focused(), nullptr);
    EXPECT_EQ(Right(), "m11.jpg"); // the panes keep their pictures
    for (const char* name : {"m01.jpg", "b2.jpg"}) {
        EXPECT_FALSE(OnDisk(name));
        EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/files" / name));
        EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/info" / (std::string(name) + ".trashinfo")));
        EXPECT_TRUE(files[name]->Missing);
    }
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ReviewTest, ARefusedBatchKeepsTheFilesOnDiskListed)
{
    ThreeGroups();
    std::filesystem::create_directories(drive.path() / "data");
    qvtools::WriteFile((drive.path() / "data/Trash").string(), {'x'});
    files["m01.jpg"]->Marked = true;
    files["m12.jpg"]->Marked = true;
    review->taTWDeleteMarkedExecute();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "在批量删除文件时，Windows 遇到了一个问题，\r\n"
                                         "所有有标记的文件，从数据库里删除时，可能没有被删除，\r\n"
                                         "请再一次分析数据库里所有的文件，使用数据库恢复正常。" +
                                             std::string(77, ' '));
    for (const char* name : {"m01.jpg", "m12.jpg"}) {
        EXPECT_TRUE(OnDisk(name));
        EXPECT_FALSE(files[name]->Missing);
    }
    EXPECT_EQ(Rows(), "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg) b2.jpg(m21.jpg)");
}

TEST_F(ReviewTest, ANameLeadingOutOfTheCatalogedFolderIsNeverDeleted)
{
    qvtools::WriteFile((drive.path() / "victim.jpg").string(), {'x'});
    Group(File("b.jpg"), {File("..\\victim.jpg", false)});
    list->SetFocused(list->TopLevel(0)->child(0));
    review->taTWDeleteExecute();
    EXPECT_TRUE(std::filesystem::exists(drive.path() / "victim.jpg"));
    // Reported as a deletion that failed (after the load error of the one-byte "picture").
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.back().text.rfind("Windows 无法删除:", 0), 0u);
    EXPECT_FALSE(files["..\\victim.jpg"]->Missing);
}

// A file rewritten since the scan is no longer the one the user looked at: F6 reports it as a
// deletion that failed, and OK keeps it on disk, in its database and in the list.
TEST_F(ReviewTest, F6OnAFileChangedSinceTheScanShowsTheBoxAndKeepsTheRow)
{
    ThreeGroups();
    list->SetFocused(Row("b0.jpg"));
    list->SetFocused(Row("m02.jpg"));
    qvtools::WriteFile((drive.path() / "pics/m02.jpg").string(), {'n', 'e', 'w'});
    services.messageAnswers = {qv::mrOk};
    review->taTWDeleteExecute();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text.rfind("Windows 无法删除:\r\n            C:\\pics\\m02.jpg\r\n", 0), 0u);
    EXPECT_EQ(services.messages[0].buttons, unsigned{qv::mbOK | qv::mbRetry});
    EXPECT_TRUE(OnDisk("m02.jpg"));
    EXPECT_FALSE(files["m02.jpg"]->Missing);
    EXPECT_NE(Row("m02.jpg"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "data/Trash/files/m02.jpg"));
    EXPECT_EQ(logged, std::vector<std::string>{" - 未删除：C:\\pics\\m02.jpg（文件在分析后已被修改）"});
}

// Deleting all marked files on a disk that changed: a marked file removed outside the program
// leaves its case twin alone, a rewritten one is refused and keeps its row, and the batch box
// tells the user that not everything went.
TEST_F(ReviewTest, DeleteAllMarkedRefusesChangedFilesAndShowsTheBatchBox)
{
    ThreeGroups();
    files["m01.jpg"]->Marked = true;
    files["m12.jpg"]->Marked = true;
    files["m21.jpg"]->Marked = true;
    const auto pics = drive.path() / "pics";
    std::filesystem::copy_file(pics / "m01.jpg", pics / "M01.jpg");
    std::filesystem::last_write_time(pics / "M01.jpg", std::filesystem::last_write_time(pics / "m01.jpg"));
    std::filesystem::remove(pics / "m01.jpg");
    qvtools::WriteFile((pics / "m12.jpg").string(), {'n', 'e', 'w'});

    review->taTWDeleteMarkedExecute();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text.rfind("在批量删除文件时，Windows 遇到了一个问题，", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(pics / "M01.jpg"));
    EXPECT_TRUE(OnDisk("m12.jpg"));
    EXPECT_FALSE(OnDisk("m21.jpg"));
    EXPECT_TRUE(files["m01.jpg"]->Missing);
    EXPECT_FALSE(files["m12.jpg"]->Missing);
    EXPECT_TRUE(files["m21.jpg"]->Missing);
    EXPECT_EQ(Rows(), "b0.jpg(m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg)");
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "data/Trash/files/M01.jpg"));
    EXPECT_FALSE(std::filesystem::exists(drive.path() / "data/Trash/files/m12.jpg"));
    EXPECT_EQ(logged, (std::vector<std::string>{" - 未删除：C:\\pics\\m01.jpg（文件已不存在）",
                                                " - 未删除：C:\\pics\\m12.jpg（文件在分析后已被修改）"}));
}

TEST_F(ReviewTest, CommandsWithoutAFocusedRowDoNothing)
{
    ThreeGroups();
    list->SetFocusedSilently(nullptr);
    review->taTWMarkDeleteExecute();
    review->taTWDeleteExecute();
    review->taTWRemoveFromListExecute();
    EXPECT_EQ(Rows(), "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m12.jpg,m13.jpg) b2.jpg(m21.jpg)");
    EXPECT_TRUE(services.messages.empty());
}

// A batch deletion while the picture of a marked file loads: the load of a file the batch took
// is dropped, not reported as a picture that cannot be read.
TEST_F(ReviewTest, DeleteAllMarkedDuringALoadShowsNoPictureError)
{
    ThreeGroups();
    files["m12.jpg"]->Marked = true;
    list->SetFocused(Row("b1.jpg"));
    ASSERT_EQ(Right(), "m11.jpg");
    QTimer::singleShot(0, review, [this] { review->taTWDeleteMarkedExecute(); });
    list->SetFocused(Row("m12.jpg"));               // its load lets the batch run
    EXPECT_FALSE(panes->ImageThumbs->HasGraphic()); // neither the file it loaded nor the one before
    EXPECT_FALSE(OnDisk("m12.jpg"));
    EXPECT_TRUE(files["m12.jpg"]->Missing);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(Rows(), "b0.jpg(m01.jpg,m02.jpg) b1.jpg(m11.jpg,m13.jpg) b2.jpg(m21.jpg)");
}

// After a batch no pane keeps a picture of a file it deleted, seen or hidden; a picture whose
// file stays is kept, and the rows left show their files again when selected.
TEST_F(ReviewTest, NoPaneKeepsAPictureTheBatchDeleted)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> marked;
        bool sideBySide; // when the batch runs; on again afterwards
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"the member shown", {"m12.jpg"}, true, "b1.jpg", ""},
        {"the member and its base", {"m12.jpg", "b1.jpg"}, true, "", ""},
        {"a base in the hidden left pane", {"b0.jpg"}, false, "", "m12.jpg"},
        {"files not shown", {"m02.jpg"}, true, "b1.jpg", "m12.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        review->ClearDupeList();
        files.clear();
        widths.clear();
        std::filesystem::remove_all(drive.path() / "pics");
        std::filesystem::create_directories(drive.path() / "pics");
        panes->ApplySideBySide(true);
        ThreeGroups();
        list->SetFocused(Row(c.sideBySide ? "m11.jpg" : "m01.jpg"));
        panes->ApplySideBySide(c.sideBySide);
        list->SetFocused(Row("m12.jpg"));
        ASSERT_EQ(Right(), "m12.jpg");
        ASSERT_EQ(Left(), c.sideBySide ? "b1.jpg" : "b0.jpg");
        for (const char* name : c.marked)
            files[name]->Marked = true;

        review->taTWDeleteMarkedExecute();
        EXPECT_EQ(Left(), c.left);
        EXPECT_EQ(Right(), c.right);
        for (const TodaImage* image : {panes->ImageBase, panes->ImageThumbs}) {
            const std::string& shown = panes->Shows(image);
            EXPECT_TRUE(shown.empty() || OnDisk(shown.substr(shown.rfind('\\') + 1))) << shown;
        }
        EXPECT_EQ(list->Focused(), nullptr);

        panes->ApplySideBySide(true);
        list->SetFocused(list->TopLevel(0)->child(0));
        EXPECT_EQ(Left(), NameOf(list->TopLevel(0)));
        EXPECT_EQ(Right(), NameOf(list->TopLevel(0)->child(0)));
    }
    EXPECT_TRUE(services.messages.empty());
}

namespace {

// Another program at work in the folders while all marked files are deleted, to the trash or
// for good: it starts as the first marked file goes.
class DeletionRace : public ReviewTest, public ::testing::WithParamInterface<bool>
{
  protected:
    DeletionRace() { recycle = GetParam(); }

    // A file of a few bytes as a scan lists it.
    TTWFileNode* Plain(TTWFolderNode* in, const std::filesystem::path& dir, const std::string& name)
    {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << "old " << name;
        // Analysed a day ago: a version saved now has another date.
        std::filesystem::last_write_time(dir / name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        TTWFileNode* file = in->AddFile(name);
        qv::DirEntry scanned;
        EXPECT_EQ(qv::LookUpEntryExactly(file->GetFullPath(), scanned), qv::ExactEntryKind::RegularFile);
        file->Size = scanned.size;
        file->Date = scanned.date;
        return file;
    }

    // Pairs of an unmarked base and a marked member; the members in the order a batch takes them.
    std::vector<TTWFileNode*> MarkedPairs(TTWFolderNode* in, const std::filesystem::path& dir, int count,
                                          const std::string& prefix)
    {
        std::vector<TTWFileNode*> members;
        for (int i = 0; i < count; ++i) {
            TTWFileNode* member = Plain(in, dir, prefix + std::to_string(i) + ".jpg");
            member->Marked = true;
            Group(Plain(in, dir, "base-" + prefix + std::to_string(i) + ".jpg"), {member});
        }
        for (TTWFileNode* f = in->FirstFile; f; f = f->Next)
            if (f->Marked)
                members.push_back(f);
        return members;
    }

    // Runs the batch while the work runs on a thread of its own, from the moment the first file
    // is gone from its name.
    void DeleteAllMarkedDuring(const std::filesystem::path& first, const std::function<void()>& work)
    {
        std::atomic<bool> over{false};
        std::thread other([&] {
            while (std::filesystem::exists(first) && !over)
                std::this_thread::yield();
            work();
        });
        review->taTWDeleteMarkedExecute();
        over = true;
        other.join();
    }

    // The contents of the files in the trash.
    std::multiset<std::string> Trashed() const
    {
        std::multiset<std::string> out;
        const auto trash = drive.path() / "data/Trash/files";
        if (std::filesystem::is_directory(trash))
            for (const auto& e : std::filesystem::directory_iterator(trash))
                out.insert(qvtest::ReadFileBytes(e.path()));
        return out;
    }
};

std::string Content(const std::filesystem::path& path)
{
    return std::filesystem::is_regular_file(path) ? qvtest::ReadFileBytes(path) : "<none>";
}

} // namespace

// New versions saved over marked files as editors save them (a new file renamed over the name)
// while the batch runs: every new version stays where it was saved, and none is in the trash.
TEST_P(DeletionRace, NewVersionsSavedDuringTheBatchAreKept)
{
    const auto pics = drive.path() / "pics";
    const std::vector<TTWFileNode*> marked = MarkedPairs(folder, pics, 1500, "m");
    ASSERT_EQ(marked.size(), 1500u);
    std::vector<std::string> saved;
    for (std::size_t i = marked.size() / 4; i < marked.size(); ++i)
        saved.push_back(marked[i]->Name);

    DeleteAllMarkedDuring(pics / marked[0]->Name, [&] {
        for (const std::string& name : saved) {
            std::ofstream(pics / ("." + name + ".new"), std::ios::binary) << "new " << name;
            std::filesystem::rename(pics / ("." + name + ".new"), pics / name);
        }
    });

    int lost = 0;
    for (const std::string& name : saved)
        lost += Content(pics / name) != "new " + name;
    EXPECT_EQ(lost, 0);
    for (std::size_t i = 0; i < marked.size() / 4; ++i)
        EXPECT_FALSE(OnDisk(marked[i]->Name)) << marked[i]->Name;
    for (const std::string& content : Trashed())
        EXPECT_EQ(content.rfind("old m", 0), 0u) << content;
    // In the trash: the old version of each file that went, nothing else.
    const auto went = std::count_if(marked.begin(), marked.end(), [](const TTWFileNode* f) { return f->Missing; });
    EXPECT_EQ(Trashed().size(), recycle ? static_cast<std::size_t>(went) : 0u);
    // Each file left in place is named in the log, as changed since the analysis.
    for (const std::string& line : logged)
        EXPECT_NE(line.find("（文件在分析后已被修改）"), std::string::npos) << line;
    for (const TTWFileNode* file : marked)
        EXPECT_EQ(file->Missing, !std::count_if(logged.begin(), logged.end(),
                                                [&](const std::string& line) {
                                                    return line.find(file->GetFullPath() + "（") != std::string::npos;
                                                }))
            << file->Name;
}

// A subfolder swapped for a link to a folder of identical copies while the batch runs: nothing
// behind the link goes.
TEST_P(DeletionRace, AFolderSwappedForALinkSendsNothingOutside)
{
    const auto pics = drive.path() / "pics";
    const auto outside = drive.path() / "outside";
    const std::vector<TTWFileNode*> first = MarkedPairs(folder, pics, 20, "r");
    const std::vector<TTWFileNode*> inSub = MarkedPairs(folder->AddFolder("sub"), pics / "sub", 300, "s");
    std::map<std::string, std::uint64_t> copies; // name -> inode
    std::filesystem::create_directories(outside);
    for (const auto& e : std::filesystem::directory_iterator(pics / "sub")) {
        std::filesystem::copy_file(e.path(), outside / e.path().filename());
        std::filesystem::last_write_time(outside / e.path().filename(), std::filesystem::last_write_time(e.path()));
        struct stat st
        {
        };
        ASSERT_EQ(stat((outside / e.path().filename()).c_str(), &st), 0);
        copies[e.path().filename().string()] = st.st_ino;
    }

    DeleteAllMarkedDuring(pics / first[0]->Name, [&] {
        std::filesystem::rename(pics / "sub", pics / "moved");
        std::filesystem::create_directory_symlink("../outside", pics / "sub");
    });

    for (const auto& [name, inode] : copies) {
        struct stat st
        {
        };
        EXPECT_TRUE(stat((outside / name).c_str(), &st) == 0 && st.st_ino == inode) << name;
    }
    for (const TTWFileNode* file : first)
        EXPECT_FALSE(OnDisk(file->Name)) << file->Name;
    // What stayed of the subfolder is named in the log.
    for (const TTWFileNode* file : inSub) {
        if (file->Missing)
            continue;
        EXPECT_EQ(
            std::count_if(logged.begin(), logged.end(),
                          [&](const std::string& line) { return line.find(file->GetFullPath()) != std::string::npos; }),
            1)
            << file->Name;
    }
}

INSTANTIATE_TEST_SUITE_P(TrashOrForGood, DeletionRace, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "ToTheTrash" : "ForGood"; });

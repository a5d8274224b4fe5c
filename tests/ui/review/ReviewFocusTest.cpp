#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeReview.h"
#include "ui/util/WindowFixture.h"
#include "ui/widgets/TreeListAdapter.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DirectoryList.h"

#include "PictureWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// What the user sees highlighted in the duplicate list is what the panes show and what the
// commands act on, also with keys typed while pictures load.

namespace {

namespace fs = std::filesystem;

const char kNotShownYet[] = "图片尚未显示，未删除；图片显示后再按 F6";

class ReviewFocus : public qvtest::WindowFixture
{
  protected:
    // The window on the duplicate page with one group per entry, of that many members: group g
    // is headed by "b<g>.jpg" with the members "m<g>-1.jpg", "m<g>-2.jpg" ... Every file is a
    // picture of a size of its own, so the panes show which file they hold; when `distinct` is
    // given, only that group's files have pictures of their own and all others share one.
    void OpenOnGroups(const std::vector<int>& members, int distinct = -1)
    {
        TfMain& w = Open();
        w.resize(900, 800);
        Trigger("taCompare");
        QApplication::processEvents();
        TTWCatalogManager& m = w.Manager();
        TTWRootNode* root = m.AddCatalog()->AddRoot();
        root->Path = "C:\\pics";
        root->RootFolder->Name = "C:\\pics";
        folder = root->RootFolder;
        drive.mkdir("pics");
        if (distinct >= 0)
            qvtools::WriteFile((drive.path() / "filler.jpg").string(), Jpeg(8, 8));
        for (int g = 0; g < static_cast<int>(members.size()); ++g) {
            const bool shared = distinct >= 0 && g != distinct;
            TTWFileNode* base = File("b" + std::to_string(g) + ".jpg", shared);
            auto* group = m.DupeGroups.emplace_back(std::make_unique<TTWDupeParent>(base)).get();
            for (int k = 1; k <= members[static_cast<std::size_t>(g)]; ++k)
                group->AddChild(File("m" + std::to_string(g) + "-" + std::to_string(k) + ".jpg", shared))->Errors = k;
            w.Manager().OnDupeFound(group);
        }
        list = w.findChild<TreeListAdapter*>("tlDupeList");
        list->setFocus();
        QApplication::processEvents();
    }

    static std::vector<std::uint8_t> Jpeg(int width, int height)
    {
        return qvtools::EncodeJpeg(qvtools::PhotoLikePicture(width, height, 3), {85, false, false, true});
    }

    TTWFileNode* File(const std::string& name, bool shared)
    {
        const fs::path path = drive.path() / "pics" / name;
        if (shared) {
            fs::create_hard_link(drive.path() / "filler.jpg", path);
        } else {
            const int i = static_cast<int>(sizes.size());
            const std::pair<int, int> size{16 + i % 64, 16 + i / 64};
            qvtools::WriteFile(path.string(), Jpeg(size.first, size.second));
            sizes[size] = name;
        }
        TTWFileNode* file = folder->AddFile(name);
        // As a scan would have listed it, so that deleting it is allowed.
        qv::DirEntry scanned;
        if (qv::LookUpEntryExactly(file->GetFullPath(), scanned) == qv::ExactEntryKind::RegularFile) {
            file->Size = scanned.size;
            file->Date = scanned.date;
        }
        return files[name] = file;
    }

    static std::string Name(const QTreeWidgetItem* row)
    {
        const TTWFileNode* file = TDupeReview::FileOfNode(row);
        return file ? file->Name.substr(0, file->Name.size() - 4) : "";
    }
    std::string Focused() const { return Name(list->Focused()); }
    std::string Highlighted() const
    {
        std::string names;
        for (const QTreeWidgetItem* row : list->selectedItems())
            names += (names.empty() ? "" : ",") + Name(row);
        return names;
    }
    std::string Shown(const TodaImage* image) const
    {
        const auto it = sizes.find({image->Picture().width(), image->Picture().height()});
        return image->HasGraphic() && it != sizes.end() ? it->second.substr(0, it->second.size() - 4) : "";
    }

    QTreeWidgetItem* Row(const std::string& name) const
    {
        for (int i = 0; i < list->TopLevelCount(); ++i) {
            QTreeWidgetItem* group = list->TopLevel(i);
            if (Name(group) == name)
                return group;
            for (int j = 0; j < group->childCount(); ++j)
                if (Name(group->child(j)) == name)
                    return group->child(j);
        }
        return nullptr;
    }

    void Click(const std::string& name)
    {
        QTreeWidgetItem* row = Row(name);
        ASSERT_NE(row, nullptr) << name;
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }
    void Key(Qt::Key key) { QTest::keyClick(list, key); }
    // Keys that arrive while the next load lets window messages run.
    void TypeAhead(Qt::Key key, int count)
    {
        for (int i = 0; i < count; ++i)
            QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }

    // The focused row alone is highlighted, the right pane shows its file and the left pane its
    // group's base file.
    void ExpectShowsFocused(const std::string& what) const
    {
        const QTreeWidgetItem* focused = list->Focused();
        ASSERT_NE(focused, nullptr) << what;
        EXPECT_EQ(Highlighted(), Focused()) << what;
        EXPECT_EQ(Shown(Window().Dupes().Panes().ImageThumbs), Focused()) << what;
        EXPECT_EQ(Shown(Window().Dupes().Panes().ImageBase), Name(focused->parent() ? focused->parent() : focused))
            << what;
    }
    std::string Marked() const
    {
        std::string names;
        for (const auto& [name, file] : files)
            if (file->Marked)
                names += (names.empty() ? "" : ",") + name;
        return names;
    }
    bool OnDisk(const std::string& name) const { return fs::exists(drive.path() / "pics" / (name + ".jpg")); }

    TfMain& Window() const { return *window; }

    TTWFolderNode* folder = nullptr;
    TreeListAdapter* list = nullptr;
    std::map<std::pair<int, int>, std::string> sizes;
    std::map<std::string, TTWFileNode*> files;
};

} // namespace

TEST_F(ReviewFocus, TheHighlightedRowIsTheShownRowTheCommandsActOn)
{
    OpenOnGroups({2, 3, 1, 2, 2});
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* focused;
    };
    const Step steps[] = {
        {"a click on a group row opens it on its first member", [this] { Click("b1"); }, "m1-1"},
        {"down to the next member", [this] { Key(Qt::Key_Down); }, "m1-2"},
        {"down to the last member", [this] { Key(Qt::Key_Down); }, "m1-3"},
        {"down onto the next group row", [this] { Key(Qt::Key_Down); }, "m2-1"},
        {"up onto its group row, whose base file shows already", [this] { Key(Qt::Key_Up); }, "b2"},
        {"up onto the closed group row above", [this] { Key(Qt::Key_Up); }, "m1-1"},
        {"a click on a group row below an open group, which closes", [this] { Click("b3"); }, "m3-1"},
        {"a click on a member row", [this] { Click("m3-2"); }, "m3-2"},
        {"a click on a group row above", [this] { Click("b0"); }, "m0-1"},
        {"F11 drops the first member: its group row", [this] { Key(Qt::Key_F11); }, "b0"},
        {"down to the group's last member", [this] { Key(Qt::Key_Down); }, "m0-2"},
        {"F6 deletes it and its group goes: the next group", [this] { Key(Qt::Key_F6); }, "m1-1"},
        {"F5 marks what is highlighted", [this] { Key(Qt::Key_F5); }, "m1-1"},
        {"down again", [this] { Key(Qt::Key_Down); }, "m1-2"},
        {"space marks it too", [this] { Key(Qt::Key_Space); }, "m1-2"},
        {"F11 drops a later member: the one before", [this] { Key(Qt::Key_F11); }, "m1-1"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Focused(), step.focused) << step.what;
        ExpectShowsFocused(step.what);
    }
    EXPECT_FALSE(OnDisk("m0-2"));
    for (const char* name : {"b0", "m0-1", "b1", "m1-1", "m1-2"})
        EXPECT_TRUE(OnDisk(name)) << name;
    EXPECT_EQ(Marked(), "m1-1.jpg,m1-2.jpg");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReviewFocus, TheFirstRowFocusedWithoutBeingShownIsShownOnAClick)
{
    OpenOnGroups({2, 1});
    ASSERT_EQ(Focused(), "b0");
    Click("b0");
    EXPECT_EQ(Focused(), "m0-1");
    ExpectShowsFocused("click on the focused first row");
}

// The left pane counts only while it is on the screen: side by side, F6 waits until it shows the
// focused row's group, which a click on that row brings about.
TEST_F(ReviewFocus, F6NeedsTheGroupsBaseFileOnTheLeftOnlyWhenItShows)
{
    OpenOnGroups({2, 3});
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Click("m0-1");
    Trigger("taTWViewSideBySide"); // off
    Click("b1");
    Key(Qt::Key_Down);
    ASSERT_EQ(Shown(Window().Dupes().Panes().ImageBase), "b0");
    Key(Qt::Key_F6);
    EXPECT_FALSE(OnDisk("m1-1")) << "side by side off, the hidden left pane's picture does not matter";
    EXPECT_EQ(ui.beeps, 0);

    Key(Qt::Key_Down);
    ASSERT_EQ(Focused(), "m1-2");
    Trigger("taTWViewSideBySide"); // on, the left pane still showing b0
    Key(Qt::Key_F6);
    EXPECT_TRUE(OnDisk("m1-2"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(StatusText(0).toStdString(), kNotShownYet);

    Click("m1-2");
    ExpectShowsFocused("a click on the focused row");
    EXPECT_EQ(StatusText(0).toStdString(), "空闲") << "taken back by the showing";
    Key(Qt::Key_F6);
    EXPECT_FALSE(OnDisk("m1-2"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.messages.empty());
}

class TypedAhead : public ReviewFocus, public ::testing::WithParamInterface<std::pair<int, const char*>>
{
};

// The keys posted before the click arrive while its first picture loads; each moves the focus
// one row on through the groups it opens: b1 m1-1 m1-2 m1-3 b2 m2-1 b3 m3-1 m3-2. A group row
// reached last opens on its first member once its base file shows.
TEST_P(TypedAhead, KeysTypedWhilePicturesLoadEndWithTheFocusedRowShown)
{
    const auto [keys, focused] = GetParam();
    OpenOnGroups({2, 3, 1, 2, 2});
    TypeAhead(Qt::Key_Down, keys);
    Click("b1");
    QApplication::processEvents();
    EXPECT_EQ(Focused(), focused);
    ExpectShowsFocused(std::to_string(keys) + " keys");
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedAhead,
                         ::testing::Values(std::pair{2, "m1-2"}, std::pair{3, "m1-3"}, std::pair{4, "m2-1"},
                                           std::pair{6, "m3-1"}, std::pair{8, "m3-2"}));

TEST_F(ReviewFocus, ThousandsOfKeysTypedAheadOnALongList)
{
    // 2,200 groups of two members, three rows each; 6,400 rows down from the second group row
    // lands on group 2134's first member, the only group with pictures of their own.
    OpenOnGroups(std::vector<int>(2200, 2), 2134);
    TypeAhead(Qt::Key_Down, 6400);
    Click("b1");
    QApplication::processEvents();
    EXPECT_EQ(Focused(), "m2134-1");
    ExpectShowsFocused("6,400 keys");
}

struct LoadCommand
{
    const char* command;
    const char* focused; // at the end
    const char* rows;    // the group rows left
};

class CommandDuringLoad : public ReviewFocus, public ::testing::WithParamInterface<LoadCommand>
{
};

TEST_P(CommandDuringLoad, ActsOnTheHighlightedRowAndTheFocusedRowIsShownAfterwards)
{
    const LoadCommand& c = GetParam();
    OpenOnGroups({2, 3, 1});
    // Runs at the first window messages the load of b1's base file lets through.
    QTimer::singleShot(0, &Window(), [&] { Trigger(c.command); });
    Click("b1");
    QApplication::processEvents();
    std::string rows;
    for (int i = 0; i < list->TopLevelCount(); ++i)
        rows += (rows.empty() ? "" : " ") + Name(list->TopLevel(i));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(Focused(), c.focused);
    ExpectShowsFocused(c.command);
    EXPECT_TRUE(OnDisk("b1"));
    EXPECT_EQ(Marked(), std::string(c.command) == "taTWMarkDelete" ? "b1.jpg" : "");
    EXPECT_EQ(ui.beeps, std::string(c.command) == "taTWDelete" ? 1 : 0);
    EXPECT_EQ(StatusText(0).toStdString(), std::string(c.command) == "taTWDelete" ? kNotShownYet : "空闲");
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandDuringLoad,
                         ::testing::Values(
                             // Group b1 goes with its row: the group before it opens on its first member.
                             LoadCommand{"taTWRemoveFromList", "m0-1", "b0 b2"},
                             // Nothing goes of a group whose pictures are not shown yet; then it opens.
                             LoadCommand{"taTWDelete", "m1-1", "b0 b1 b2"},
                             // The mark goes to b1, highlighted while its base file loads; then the group opens.
                             LoadCommand{"taTWMarkDelete", "m1-1", "b0 b1 b2"}));

// Keys typed ahead as window messages, each a key press with its shortcuts as the user's, and
// what the user saw when each arrived.
class KeysAhead : public ReviewFocus
{
  protected:
    // The file in the right pane, and whether it was the highlighted row's, with its group's base
    // file on the left and no picture loading.
    struct Sight
    {
        std::string focused;
        std::string right;
        bool settled = false;
    };

    Sight See() const
    {
        const QTreeWidgetItem* focused = list->Focused();
        const bool loading = QApplication::overrideCursor() != nullptr;
        Sight sight{Focused(), Shown(Window().Dupes().Panes().ImageThumbs), false};
        sight.settled =
            focused && !loading && Highlighted() == sight.focused && sight.right == sight.focused &&
            Shown(Window().Dupes().Panes().ImageBase) == Name(focused->parent() ? focused->parent() : focused);
        return sight;
    }

    // The window on five groups with a row clicked and shown, ready for keys.
    void OpenOn(const std::string& start)
    {
        OpenOnGroups({2, 3, 1, 2, 2});
        QApplication::setActiveWindow(&Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        Click(start);
        QApplication::processEvents();
        ASSERT_TRUE(See().settled);
    }

    // Every round of window messages (each load lets some run) takes those there were when it
    // began, so keys spaced by rounds arrive at different moments of the loads; spacing 0 posts
    // them all at once.
    void Type(std::vector<Qt::Key> keys, int spacing)
    {
        typed = std::move(keys);
        for (std::size_t i = 0; i < (spacing == 0 ? typed.size() : 1); ++i)
            PostKey(0, spacing);
    }
    // Lets window messages run until every key has arrived.
    void TakeKeys()
    {
        for (int round = 0; round < 1000 && arrivals.size() < typed.size(); ++round)
            QApplication::processEvents();
        ASSERT_EQ(arrivals.size(), typed.size());
    }

    std::set<std::string> Deleted() const
    {
        std::set<std::string> names;
        for (const auto& entry : files) {
            const std::string name = entry.first.substr(0, entry.first.size() - 4);
            if (!OnDisk(name))
                names.insert(name);
        }
        return names;
    }

    // F6 deletes the file the user saw highlighted and shown when it arrived, or nothing and
    // beeps.
    void ExpectF6DeletedOnlyWhatWasShown() const
    {
        std::set<std::string> deleted;
        int refused = 0;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            if (typed[i] != Qt::Key_F6)
                continue;
            if (arrivals[i].settled)
                deleted.insert(arrivals[i].right);
            else
                ++refused;
        }
        EXPECT_EQ(Deleted(), deleted);
        EXPECT_EQ(ui.beeps, refused);
    }

    std::vector<Qt::Key> typed;
    std::vector<Sight> arrivals; // one for each key taken

  private:
    void PostKey(int wait, int spacing)
    {
        QMetaObject::invokeMethod(
            list,
            [this, wait, spacing] {
                if (wait > 0)
                    return PostKey(wait - 1, spacing);
                const Qt::Key key = typed[arrivals.size()];
                arrivals.push_back(See());
                if (spacing > 0 && arrivals.size() < typed.size())
                    PostKey(spacing - 1, spacing);
                QTest::keyClick(list, key);
            },
            Qt::QueuedConnection);
    }
};

// Without sound a refused F6 would do nothing visible: the status bar says why until the next
// showing, and F6 once the picture shows deletes.
TEST_F(KeysAhead, AnF6RefusedDuringALoadSaysWhyAndTheNextOneAfterTheShowingDeletes)
{
    ASSERT_NO_FATAL_FAILURE(OpenOn("m0-1"));
    ASSERT_EQ(StatusText(0).toStdString(), "空闲");
    Type({Qt::Key_F6}, 0);
    Click("b1"); // the F6 arrives while b1's base file loads
    ASSERT_NO_FATAL_FAILURE(TakeKeys());
    QApplication::processEvents();
    ASSERT_FALSE(arrivals[0].settled);
    EXPECT_TRUE(Deleted().empty());
    EXPECT_EQ(ui.beeps, 1);
    ExpectShowsFocused("the group opened on its first member");
    EXPECT_EQ(StatusText(0).toStdString(), kNotShownYet);

    Key(Qt::Key_F6);
    EXPECT_EQ(Deleted(), std::set<std::string>{"m1-1"});
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(StatusText(0).toStdString(), "空闲");
    EXPECT_TRUE(ui.messages.empty());
}

struct TypedF6
{
    const char* start; // the row clicked and shown first
    int downs;         // Down keys before F6
    int spacing;       // rounds of window messages from one key to the next; 0: all at once
    const char* click; // a row clicked after the keys were typed (they arrive during its load), or none
};

class F6TypedAhead : public KeysAhead, public ::testing::WithParamInterface<TypedF6>
{
};

// Rows as the groups open: b0 m0-1 m0-2 b1 m1-1 m1-2 m1-3 b2 m2-1 b3 m3-1 m3-2 b4 m4-1 m4-2.
// However far the keys ran ahead of the pictures, F6 deletes what the user saw, or nothing.
TEST_P(F6TypedAhead, DeletesNothingOrTheFileShownWhenF6Arrived)
{
    const TypedF6& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOn(c.start));
    std::vector<Qt::Key> keys(static_cast<std::size_t>(c.downs), Qt::Key_Down);
    keys.push_back(Qt::Key_F6);
    Type(keys, c.spacing);
    if (c.click)
        Click(c.click);
    ASSERT_NO_FATAL_FAILURE(TakeKeys());
    ExpectF6DeletedOnlyWhatWasShown();
    ExpectShowsFocused("after F6");
    EXPECT_TRUE(ui.messages.empty());
}

std::vector<TypedF6> DownsAndF6()
{
    std::vector<TypedF6> cases;
    for (const char* start : {"m0-2", "m1-1", "m3-1"})
        for (int downs = 0; downs <= 8; ++downs)
            for (int spacing : {0, 1, 3})
                cases.push_back({start, downs, spacing, nullptr});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TypedF6>& info)
{
    std::string name = std::string(info.param.start) + "_" + std::to_string(info.param.downs) + "Downs_spacing" +
                       std::to_string(info.param.spacing) +
                       (info.param.click ? "_click_" + std::string(info.param.click) : "");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, F6TypedAhead, ::testing::ValuesIn(DownsAndF6()), CaseName);

INSTANTIATE_TEST_SUITE_P(Clicks, F6TypedAhead,
                         ::testing::Values(TypedF6{"m0-2", 0, 0, "b3"}, TypedF6{"m0-2", 2, 0, "b3"},
                                           TypedF6{"m0-2", 2, 1, "b3"}, TypedF6{"m1-1", 0, 0, "m1-3"},
                                           TypedF6{"m3-1", 0, 1, "b1"}),
                         CaseName);

struct TypedMix
{
    const char* keys; // D Down, 5 F5, S space, B F11, 6 F6
    int spacing;
};

class MixTypedAhead : public KeysAhead, public ::testing::WithParamInterface<TypedMix>
{
};

// F5, space and F11 act in order on the row focused when each arrives, shown or not; F6 still
// deletes only what was shown.
TEST_P(MixTypedAhead, MarksAndDropsActOnTheFocusedRowInOrder)
{
    const TypedMix& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOn("m0-2"));
    const std::map<char, Qt::Key> keyOf = {
        {'D', Qt::Key_Down}, {'5', Qt::Key_F5}, {'S', Qt::Key_Space}, {'B', Qt::Key_F11}, {'6', Qt::Key_F6}};
    std::vector<Qt::Key> keys;
    for (const char* k = c.keys; *k; ++k)
        keys.push_back(keyOf.at(*k));
    Type(keys, c.spacing);
    ASSERT_NO_FATAL_FAILURE(TakeKeys());

    std::set<std::string> marked, dropped;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& row = arrivals[i].focused;
        if (keys[i] == Qt::Key_F5 || keys[i] == Qt::Key_Space) {
            if (!marked.erase(row + ".jpg"))
                marked.insert(row + ".jpg");
        } else if (keys[i] == Qt::Key_F11) {
            dropped.insert(row);
        }
    }
    std::string expectMarked;
    for (const std::string& name : marked)
        expectMarked += (expectMarked.empty() ? "" : ",") + name;
    EXPECT_EQ(Marked(), expectMarked);
    for (const std::string& row : dropped)
        EXPECT_EQ(Row(row), nullptr) << row;
    ExpectF6DeletedOnlyWhatWasShown();
    ExpectShowsFocused(c.keys);
}

INSTANTIATE_TEST_SUITE_P(Keys, MixTypedAhead,
                         ::testing::Values(TypedMix{"D5DDSD6", 0}, TypedMix{"D5DDSD6", 1}, TypedMix{"D5DDSD6", 3},
                                           TypedMix{"DDB5D6D5", 0}, TypedMix{"DDB5D6D5", 2}, TypedMix{"DDB5D6D5", 5},
                                           TypedMix{"5DBS6DD6", 1}),
                         [](const ::testing::TestParamInfo<TypedMix>& mix) {
                             return std::string(mix.param.keys) + "_spacing" + std::to_string(mix.param.spacing);
                         });

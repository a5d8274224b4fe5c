#include "ui/configure/ConfigurePage.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeReview.h"
#include "ui/util/WindowFixture.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/TreeListAdapter.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"

#include "PictureWriter.h"
#include "util/FileBytes.h"
#include "util/ScopedEnv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

class ReviewWindow : public qvtest::WindowFixture
{
  protected:
    ReviewWindow() : dataHome("XDG_DATA_HOME", drive.str() + "/data") {}

    void WritePicture(const std::string& name, const qv::Bitmap& picture)
    {
        qvtools::WriteFile((drive.path() / "photos" / name).string(),
                           qvtools::EncodeJpeg(picture, {90, false, false, true}));
    }

    // Two pictures with a smaller copy each, and one picture alone, analysed.
    void AnalysePhotos()
    {
        drive.mkdir("photos");
        const qv::Bitmap a = qvtools::PhotoLikePicture(400, 300, 1);
        const qv::Bitmap b = qvtools::PhotoLikePicture(400, 300, 9);
        WritePicture("a.jpg", a);
        WritePicture("a-small.jpg", qvtools::Resized(a, 200, 150));
        WritePicture("b.jpg", b);
        WritePicture("b-small.jpg", qvtools::Resized(b, 320, 240));
        WritePicture("c.jpg", qvtools::PhotoLikePicture(400, 300, 20));

        TTWCatalogManager& m = Window().Manager();
        TTWCatalog* db = m.AddCatalog();
        db->Name = "photos";
        db->FileName = "C:\\prog\\photos.qdb";
        TTWRootNode* root = db->AddRoot();
        root->FolderType = ftCollection;
        root->IncludeSubfolders = true;
        root->SetPath("C:\\photos");
        m.RefreshAll();
        m.AnalyzeAll(true, true);
        QApplication::processEvents(); // the run commands come back once the run is over
    }

    // The photos searched in the engine, whose groups reach the window through its handler as
    // during a search.
    void AnalyseAndSearch()
    {
        AnalysePhotos();
        TTWCatalogManager& m = Window().Manager();
        m.CheckImgRatio = true;
        m.ImgRatioDiff = 0.05;
        m.BCListOption = bcCompareAll;
        m.ScanForImages = true;
        Window().Dupes().ClearDupeList();
        std::int32_t groups = 0, dupes = 0, marked = 0;
        TDateTime elapsed = 0;
        m.FindDupes(groups, dupes, marked, elapsed);
        ASSERT_EQ(groups, 2);
    }

    static std::string NameOf(const QTreeWidgetItem* row)
    {
        const TTWFileNode* file = TDupeReview::FileOfNode(row);
        return file ? file->Name : "";
    }

    qvtest::ScopedEnv dataHome;
};

} // namespace

TEST_F(ReviewWindow, AUserWalksTheGroupsMarksAndDeletesToTheTrash)
{
    TfMain& w = Open();
    Trigger("taCompare");
    // As with the configuration page's cbDeleteToRecycle ticked.
    w.Dupes().Review().DeleteToRecycle = [] { return true; };
    AnalyseAndSearch();
    TreeListAdapter* list = w.findChild<TreeListAdapter*>("tlDupeList");
    ASSERT_EQ(list->TopLevelCount(), 2);
    const std::string firstBase = NameOf(list->TopLevel(0));
    const std::string firstMember = NameOf(list->TopLevel(0)->child(0));
    const std::string secondBase = NameOf(list->TopLevel(1));
    const std::string secondMember = NameOf(list->TopLevel(1)->child(0));

    // Down from the silently focused first group row: the second group shows side by side.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(NameOf(list->Focused()), secondMember);
    EXPECT_EQ(w.Dupes().Panes().ImageBase->Tag, reinterpret_cast<quintptr>(TDupeReview::FileOfNode(list->TopLevel(1))));
    EXPECT_TRUE(w.Dupes().Panes().ImageBase->HasGraphic());
    EXPECT_TRUE(w.Dupes().Panes().ImageThumbs->HasGraphic());

    // Space marks the member; up twice reaches the first group, which opens on its member.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(TDupeReview::FileOfNode(list->Focused())->Marked);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(NameOf(list->Focused()), secondBase);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(NameOf(list->Focused()), firstMember);
    EXPECT_FALSE(list->TopLevel(1)->isExpanded());
    Trigger("taTWMarkDelete");
    EXPECT_TRUE(TDupeReview::FileOfNode(list->Focused())->Marked);

    Trigger("taTWDeleteMarked");
    EXPECT_EQ(list->TopLevelCount(), 0);
    // The right pane showed the first member, which went; the left one keeps its base file.
    const TPicturePanes& panes = w.Dupes().Panes();
    EXPECT_FALSE(panes.ImageThumbs->HasGraphic());
    EXPECT_EQ(panes.Shows(panes.ImageThumbs), "");
    EXPECT_TRUE(panes.ImageBase->HasGraphic());
    EXPECT_EQ(panes.Shows(panes.ImageBase), "C:\\photos\\" + firstBase);
    for (const std::string& name : {firstMember, secondMember}) {
        EXPECT_FALSE(std::filesystem::exists(drive.path() / "photos" / name)) << name;
        EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/files" / name)) << name;
        EXPECT_TRUE(std::filesystem::exists(drive.path() / "data/Trash/info" / (name + ".trashinfo"))) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(drive.path() / "photos" / firstBase));
    EXPECT_TRUE(ui.messages.empty());
}

// A file rewritten after the analysis is left in place by F6 and by the batch, each time with
// its box and with a line on the log page that names it.
TEST_F(ReviewWindow, FilesADeletionLeavesInPlaceAreNamedOnTheLogPage)
{
    TfMain& w = Open();
    Trigger("taCompare");
    AnalyseAndSearch();
    TreeListAdapter* list = w.findChild<TreeListAdapter*>("tlDupeList");
    ASSERT_EQ(list->TopLevelCount(), 2);
    const std::string firstMember = NameOf(list->TopLevel(0)->child(0));
    const std::string secondMember = NameOf(list->TopLevel(1)->child(0));
    for (const std::string& name : {firstMember, secondMember})
        WritePicture(name, qvtools::PhotoLikePicture(100, 80, 5));
    const std::string saved = qvtest::ReadFileBytes(drive.path() / "photos" / firstMember);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(NameOf(list->Focused()), secondMember);
    ui.messageAnswers = {qv::mrOk, qv::mrOk};
    Trigger("taTWDelete");
    // The batch leaves both in place: a line each, the one F6 left in place named again.
    TDupeReview::FileOfNode(list->TopLevel(0)->child(0))->Marked = true;
    TDupeReview::FileOfNode(list->TopLevel(1)->child(0))->Marked = true;
    Trigger("taTWDeleteMarked");

    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.rfind("Windows 无法删除:", 0), 0u);
    EXPECT_EQ(ui.messages[1].text.rfind("在批量删除文件时", 0), 0u);
    const QStringList lines = w.findChild<QPlainTextEdit*>("memoLogs")->toPlainText().split('\n');
    for (const auto& [name, count] : {std::pair{secondMember, 2}, std::pair{firstMember, 1}}) {
        const QString line = QString::fromStdString(" - 未删除：C:\\photos\\" + name + "（文件在分析后已被修改）");
        EXPECT_EQ(lines.filter(line).size(), count) << lines.join('\n').toStdString();
        for (const QString& text : lines.filter(line))
            EXPECT_TRUE(text.endsWith(line) && !text.startsWith(line)) << text.toStdString(); // after its time
        EXPECT_EQ(qvtest::ReadFileBytes(drive.path() / "photos" / name), saved);
    }
}

TEST_F(ReviewWindow, PageCommandsMenusAndViewOptions)
{
    TfMain& w = Open();
    Trigger("taCompare");
    // The popup of the list and the glyph buttons beside it.
    QStringList popup;
    for (QAction* a : w.findChild<QMenu*>("pmTwinsiftList")->actions())
        popup << (a->isSeparator() ? "-" : a->objectName());
    EXPECT_EQ(popup.join(' '), "taTWMarkDelete taTWDelete taTWMarkAsSpam taTWMarkNotDupe taTWCopyFile "
                               "taTWMoveRenameFile taTWRemoveFromList - taTWDeleteMarked");
    for (const char* name : {"taTWMarkAsSpam", "taTWMarkNotDupe", "taTWCopyFile", "taTWMoveRenameFile"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    for (const char* name : {"tbbMark", "tbbDelete", "tbbSpam", "tbbNotDupes", "tbbStartDupescan"})
        EXPECT_NE(w.findChild<QWidget*>("Panel9")->findChild<QWidget*>(name), nullptr) << name;
    QStringList columns;
    for (int i = 0; i < w.findChild<TreeListAdapter*>("tlDupeList")->columnCount(); ++i)
        columns << w.findChild<TreeListAdapter*>("tlDupeList")->headerItem()->text(i);
    EXPECT_EQ(columns.join(' '), "路径 删除 标记 大小 宽度 高度 比率 日期 容量");

    // The view commands toggle when the user picks them, and lay the panes out.
    ASSERT_TRUE(Action("taTWViewSideBySide")->isChecked());
    EXPECT_FALSE(w.Dupes().Panes().sbBase->isHidden());
    Trigger("taTWViewSideBySide");
    EXPECT_TRUE(w.Dupes().Panes().sbBase->isHidden());
    EXPECT_EQ(w.Dupes().Panes().sbThumbs->width(), w.Dupes().Panes().width());
    Trigger("taTWViewSideBySide");
    EXPECT_EQ(w.Dupes().Panes().sbBase->width(), w.Dupes().Panes().width() / 2);
    Trigger("taTWViewFullSize");
    EXPECT_FALSE(Action("taTWViewFullSize")->isChecked());
    EXPECT_TRUE(w.Dupes().Panes().ImageThumbs->Stretch());
    EXPECT_EQ(w.Dupes().Panes().ImageThumbs->size(), w.Dupes().Panes().sbThumbs->maximumViewportSize());
    // Applied again with another sender (as after restoring the settings): no toggle.
    w.Dupes().ApplyViews();
    EXPECT_FALSE(Action("taTWViewFullSize")->isChecked());
}

TEST_F(ReviewWindow, TheListHeightIsKeptInTheSettings)
{
    WriteProgramFile("quorvane.ini", "[TfMain]\r\npDupeList_Height=150\r\n");
    TfMain& w = Open();
    Trigger("taCompare");
    EXPECT_EQ(w.findChild<QWidget*>("pDupeList")->height(), 150);
    w.Dupes().SetDupeListHeight(170);
    ASSERT_TRUE(Close());
    std::ifstream in(ProgramFile("quorvane.ini"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pDupeList_Height=170"), std::string::npos) << text;
}

TEST_F(ReviewWindow, AListHeightTheWindowCannotShowIsKeptForALargerOne)
{
    WriteProgramFile("quorvane.ini", "[TfMain]\r\npDupeList_Height=900\r\n");
    TfMain& w = Open();
    Trigger("taCompare");
    QApplication::processEvents();
    EXPECT_LT(w.findChild<QWidget*>("pDupeList")->height(), 900); // the panes keep their least height
    w.resize(w.minimumSize());
    QApplication::processEvents();
    ASSERT_TRUE(Close());
    std::ifstream in(ProgramFile("quorvane.ini"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pDupeList_Height=900"), std::string::npos) << text;
}

TEST_F(ReviewWindow, ThePicturePanesKeepAUsableHeight)
{
    constexpr int kUsable = 120;
    TfMain& w = Open();
    Trigger("taCompare");
    QApplication::processEvents();
    // At the first start the list's stored height of 200 would leave the panes too low.
    EXPECT_GE(w.Dupes().Panes().height(), kUsable);
    EXPECT_GE(w.findChild<QWidget*>("pDupeList")->height(), 150); // the side panel's buttons stay in view

    // The list dragged as large as it goes in the maximised window, then the window restored.
    w.showMaximized();
    QApplication::processEvents();
    QSplitterHandle* handle = w.findChild<QSplitter*>("Splitter2")->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, w.height()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, w.height()));
    QApplication::processEvents();
    EXPECT_GT(w.findChild<QWidget*>("pDupeList")->height(), 300);
    EXPECT_GE(w.Dupes().Panes().height(), kUsable);
    w.showNormal();
    QApplication::processEvents();
    EXPECT_GE(w.Dupes().Panes().height(), kUsable);
    EXPECT_GT(w.Dupes().Panes().sbThumbs->viewport()->height(), kUsable / 2);

    // A stored height beyond the window, and the smallest window.
    w.Dupes().SetDupeListHeight(2000);
    w.resize(w.minimumSize());
    QApplication::processEvents();
    EXPECT_GE(w.Dupes().Panes().height(), kUsable);
}

TEST_F(ReviewWindow, TheRowASearchFocusesIsShown)
{
    TfMain& w = Open();
    Trigger("taCompare");
    AnalysePhotos();
    w.findChild<ConfigurePage*>()->rgListCreationOptions->SetItemIndex(2); // every file with every other
    Trigger("taDoScan");
    TreeListAdapter* list = w.findChild<TreeListAdapter*>("tlDupeList");
    ASSERT_GE(list->TopLevelCount(), 1);
    // The first group is shown from its first member, which is the one highlighted row.
    QTreeWidgetItem* first = list->TopLevel(0);
    ASSERT_EQ(list->Focused(), first->child(0));
    EXPECT_EQ(list->selectedItems(), QList<QTreeWidgetItem*>{first->child(0)});
    const TTWFileNode* base = TDupeReview::FileOfNode(first);
    const TTWFileNode* member = TDupeReview::FileOfNode(first->child(0));
    EXPECT_EQ(w.Dupes().Panes().ImageBase->Tag, reinterpret_cast<quintptr>(base));
    EXPECT_EQ(w.Dupes().Panes().ImageBase->Picture().size(), QSize(base->Width, base->Height));
    EXPECT_EQ(w.Dupes().Panes().ImageThumbs->Picture().size(), QSize(member->Width, member->Height));
    Trigger("taTWMarkDelete");
    EXPECT_TRUE(member->Marked);
    EXPECT_FALSE(base->Marked);
}

// The smallest window, with the assistant pane shown: every command of the page's side panel is
// whole in the window, and the focused row stays in the list's view.
TEST_F(ReviewWindow, AtTheLeastWindowSizeEveryCommandIsReachable)
{
    TfMain& w = Open();
    Trigger("taCompare");
    ASSERT_TRUE(Action("taAssistant")->isChecked());
    drive.mkdir("photos");
    for (const int width : {360, 280, 240}) // more rows than the smallest list shows
        WritePicture("a-" + std::to_string(width) + ".jpg",
                     qvtools::Resized(qvtools::PhotoLikePicture(400, 300, 1), width, width * 3 / 4));
    AnalyseAndSearch();
    TreeListAdapter* list = w.findChild<TreeListAdapter*>("tlDupeList");
    QTreeWidgetItem* last = list->TopLevel(list->TopLevelCount() - 1);
    list->SetFocused(last->child(last->childCount() - 1));
    list->expandAll(); // the focused row is the last of many
    QApplication::processEvents();
    w.resize(w.minimumSize());
    QApplication::processEvents();
    QWidget* panel = w.findChild<QWidget*>("Panel9");
    for (const char* name :
         {"ToolbarButton971", "tbbStartDupescan", "tbbMark", "tbbDelete", "tbbSpam", "tbbNotDupes"}) {
        SCOPED_TRACE(name);
        auto* button = panel->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->visibleRegion(), QRegion(button->rect()));
        EXPECT_TRUE(w.rect().contains(QRect(button->mapTo(&w, QPoint(0, 0)), button->size())));
    }
    const QRect row = list->visualItemRect(list->Focused());
    EXPECT_TRUE(list->viewport()->rect().contains(row)) << row.y() << " in " << list->viewport()->height();
}

/*
 * Drives the databases page in a real window and reads the result back from its widgets, its guide
 * colours, the recorded folder requests and grabbed images. The tests open the window, change the
 * catalogs through the window's manager and call RefreshDatabaseTree, after which the tree and the
 * two panels are compared with the catalogs. Focusing a row is what fills the panels, so a rebuild
 * or a focus change comes before the panel checks. Tests that need settings, drives or a saved
 * catalog list prepare them before the window opens. Hooks set on the tree's cell drawing record
 * what is painted during a grab.
 */
#include "ui/databases/DatabasesPageFixture.h"

#include "engine/tree/TTWCatalogManager.h"
#include "platform/IniFile.h"
#include "ui/databases/GuideColour.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/PathCellDelegate.h"
#include "ui/widgets/TreeImages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <filesystem>

#include <functional>
#include <memory>

namespace {

using qvtest::DatabasesPageFixture;
using ColourList = std::vector<std::string>;

// Keeps "empty" and "enabled" of the folder panel as two separate questions, because the states
// combine: with no database at all the panel is empty and enabled, with a database focused it is
// empty and disabled.
class DatabasesPageTest : public DatabasesPageFixture
{
  protected:
    // Alpha with two folders, Beta without.
    void TwoDatabases()
    {
        // The window opens without databases and gets them afterwards; the rebuild at the end
        // brings them into the tree. Alpha is then catalog 0 and Beta catalog 1, which tests rely
        // on when they fetch a catalog by index.
        OpenOnDatabases();
        AddDatabase("Alpha", {"C:\\a", "C:\\b"});
        AddDatabase("Beta");
        Window().Databases().RefreshDatabaseTree();
    }

    // True when all three inputs are enabled, so a false result means that at least one of them is
    // disabled.
    bool FolderPanelEnabled()
    {
        // The drive labels are left out, as they take no input.
        return Page().deRFPath->isEnabled() && Page().cbRFFolderType->isEnabled() && Page().cbrfRecurse->isEnabled();
    }

    // Empty includes having no folder type chosen, which is index -1; index 0 would be the first
    // type and counts as filled.
    bool FolderPanelEmpty()
    {
        return Page().deRFPath->text().isEmpty() && Page().cbRFFolderType->currentIndex() == -1 &&
               !Page().cbrfRecurse->isChecked() && Page().lRFDriveLetter->text().isEmpty() &&
               Page().lRFDriveType->text().isEmpty() && Page().lRFDiskVolume->text().isEmpty();
    }
};

// With no row to focus, the panels are blank yet enabled, and the yellow button points to adding a
// database as the first step.
TEST_F(DatabasesPageTest, StartUpWithoutDatabasesShowsBothPanelsEmptyAndEnabled)
{
    OpenOnDatabases();
    EXPECT_EQ(Tree().TopLevelCount(), 0);
    EXPECT_TRUE(Page().eDBName->text().isEmpty());
    EXPECT_TRUE(Page().lDBPath->text().isEmpty());
    EXPECT_TRUE(Page().eDBName->isEnabled());
    EXPECT_TRUE(FolderPanelEmpty());
    EXPECT_TRUE(FolderPanelEnabled());
    EXPECT_EQ(Colour(Page().tbbAddDatabase), "yellow");
}

// The database reaches the window through the saved list alone, so this covers the loading at
// start as well as the display.
TEST_F(DatabasesPageTest, OneDatabaseWithoutFoldersIsShownAtStartUp)
{
    {
        // A catalog list from an earlier run, naming one database without folders.
        TTWCatalogManager earlier;
        TTWCatalog* catalog = earlier.AddCatalog();
        catalog->Name = "照片";
        catalog->FileName = "C:\\prog\\photos.qdb";
        earlier.SaveToFile("C:\\prog\\default.twc");
        // Cleared after the save, so the list on disk keeps the database while this manager ends
        // with none.
        earlier.ClearCatalogs();
    }
    OpenOnDatabases();
    ASSERT_EQ(Tree().TopLevelCount(), 1);
    EXPECT_EQ(FocusedText(), "照片");
    EXPECT_EQ(Page().eDBName->text().toStdString(), "照片");
    EXPECT_EQ(Page().lDBPath->text().toStdString(), "C:\\prog\\photos.qdb");
    EXPECT_TRUE(FolderPanelEmpty());
    EXPECT_FALSE(FolderPanelEnabled());
    // A database without folders is focused, so the second button, add folder, is the one to stand
    // out.
    EXPECT_EQ(Colours(), (ColourList{"normal", "yellow", "normal", "normal"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"照片 0 / 0"}));
    // Loading it was a run; the commands are back once it is over.
    for (const char* command :
         {"taAddDatabase", "taRemDatabase", "taApplyDatabase", "taAddFolder", "taRemFolder", "taApplyFolder"})
        EXPECT_TRUE(Action(command)->isEnabled()) << command;
}

// Table test: for each case the tree is built afresh, setup brings it to the starting state, the
// buttons are painted red, and then the event runs. Red in the result means the event left that
// button alone, while normal means it was actively reset.
TEST_F(DatabasesPageTest, GuideColoursFollowEachEvent)
{
    // Needed here to open the window; the databases themselves are made anew for each case in the
    // loop.
    TwoDatabases();
    // Before each event all four buttons are red, so "unchanged" reads red.
    struct Case
    {
        // Printed when the colours differ, to tell which row of the table failed.
        const char* event;
        std::function<void()> setup;
        std::function<void()> happen;
        // In the order add database, add folder, apply database, apply folder. Editing the name
        // therefore turns the third yellow, and editing the path turns the fourth.
        ColourList expected;
    };
    // The row is looked up when the inner function runs, not when the table is built. Each case
    // clears and rebuilds the tree, so a row pointer taken here would be out of date by then.
    auto focus = [this](const char* row) { return [this, row] { Tree().SetFocused(Row(row)); }; };
    // For cases where the event itself must be the first thing to react to the new row; the lookup
    // is deferred in the same way.
    auto focusQuietly = [this](const char* row) { return [this, row] { Tree().SetFocusedSilently(Row(row)); }; };
    auto nothing = [] {};
    auto rebuild = [this] { Window().Databases().RefreshDatabaseTree(); };
    // The cases that edit the folder panel focus C:\a first, because with a database focused the
    // panel is disabled and its widgets would ignore keys and clicks. The case without a row calls
    // the handler directly with null rows: both apply buttons return to normal and both add
    // buttons stay as they were.
    const Case cases[] = {
        {"focus a database without folders", nothing, focus("Beta"), {"normal", "yellow", "normal", "normal"}},
        {"focus a database with folders",
         focusQuietly("Beta"),
         focus("Alpha"),
         {"normal", "normal", "normal", "normal"}},
        {"focus a folder row", nothing, focus("C:\\b"), {"normal", "normal", "normal", "normal"}},
        {"handler without a row",
         nothing,
         [this] { Window().Databases().tlDatabasesChangeNode(&Window(), nullptr, nullptr); },
         {"red", "red", "normal", "normal"}},
        {"rebuild on a database without folders",
         focusQuietly("Beta"),
         rebuild,
         {"normal", "yellow", "normal", "normal"}},
        {"rebuild on a folder row", focusQuietly("C:\\a"), rebuild, {"normal", "normal", "normal", "normal"}},
        {"rebuild of an empty tree",
         [this] { Window().Manager().ClearCatalogs(); },
         rebuild,
         {"yellow", "red", "normal", "normal"}},
        {"user edits the name",
         nothing,
         [this] { QTest::keyClicks(Page().eDBName, "x"); },
         {"red", "red", "yellow", "red"}},
        {"user edits the path",
         focus("C:\\a"),
         [this] { QTest::keyClicks(Page().deRFPath, "x"); },
         {"red", "red", "red", "yellow"}},
        {"user picks a folder type",
         focus("C:\\a"),
         [this] { QTest::keyClick(Page().cbRFFolderType, Qt::Key_Down); },
         {"red", "red", "red", "yellow"}},
        {"user clicks include subfolders",
         focus("C:\\a"),
         [this] { Page().cbrfRecurse->click(); },
         {"red", "red", "red", "yellow"}},
    };
    for (const Case& c : cases) {
        // The same two databases each time, Alpha focused.
        Tree().Clear();
        // The tree is emptied as well as the manager, so the focus left by the previous case
        // cannot carry over and the rebuild starts from the first row.
        Window().Manager().ClearCatalogs();
        AddDatabase("Alpha", {"C:\\a", "C:\\b"});
        AddDatabase("Beta");
        Window().Databases().RefreshDatabaseTree();
        c.setup();
        // Painted after the setup so that colours caused by the setup do not count. For "user
        // edits the path", focusing C:\a has just set colours of its own; red covers them, and the
        // keystroke then changes the fourth button alone, giving red, red, red, yellow.
        for (QToolButton* b :
             {Page().tbbAddDatabase, Page().tbbAddFolder, Page().tbbSaveDatabase, Page().tbbSaveFolder})
            SetGuideColour(b, GuideColour::Red);
        c.happen();
        EXPECT_EQ(Colours(), c.expected) << c.event;
    }
}

// No catalog changes between focusing the folder and rebuilding, so the move to the database comes
// from the rebuild itself.
TEST_F(DatabasesPageTest, AnyRebuildMovesTheFocusFromAFolderToItsDatabase)
{
    TwoDatabases();
    Tree().SetFocused(Row("C:\\b"));
    EXPECT_TRUE(FolderPanelEnabled());
    EXPECT_EQ(Page().deRFPath->text().toStdString(), "C:\\b");
    // Folder rows are not restored as the focus: C:\b belongs to Alpha, so Alpha takes it and the
    // folder panel goes empty and disabled.
    Window().Databases().RefreshDatabaseTree();
    EXPECT_EQ(FocusedText(), "Alpha");
    EXPECT_TRUE(FolderPanelEmpty());
    EXPECT_FALSE(FolderPanelEnabled());
    EXPECT_EQ(Page().eDBName->text().toStdString(), "Alpha");
    // Folder rows are listed with two leading spaces below their database, and the counts follow
    // the text.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha 0 / 0", "  C:\\a 0 / 0", "  C:\\b 0 / 0", "Beta 0 / 0"}));
}

// Uses a third database at the end, so that falling back to the first row can be told apart from
// keeping the focus and from moving to the neighbour Beta.
TEST_F(DatabasesPageTest, WhenTheFocusedDatabaseIsGoneTheFirstRowTakesTheFocus)
{
    TwoDatabases();
    AddDatabase("Gamma");
    Window().Databases().RefreshDatabaseTree();
    Tree().SetFocused(Row("Gamma"));
    Window().Databases().RefreshDatabaseTree();
    EXPECT_EQ(FocusedText(), "Gamma"); // kept while it exists
    // Alpha is 0 and Beta is 1, so index 2 is Gamma, the focused one. The next rebuild no longer
    // finds it.
    Window().Manager().DeleteCatalog(2);
    Window().Databases().RefreshDatabaseTree();
    EXPECT_EQ(FocusedText(), "Alpha");
    EXPECT_EQ(Page().eDBName->text().toStdString(), "Alpha");
}

TEST_F(DatabasesPageTest, FillingThePanelsFromCodeLeavesApplyNormalAndDropsUnappliedEdits)
{
    TwoDatabases();
    // The second folder of Alpha, C:\b. Its settings are made to differ from those of C:\a so that
    // moving between the two rows has to change the panel's widgets.
    TTWRootNode* b = Window().Manager().Catalogs.GetItem(0)->Roots.GetItem(1);
    b->IncludeSubfolders = false;
    b->FolderType = 2;
    b->VolumeLabel = "DATA";
    Tree().SetFocused(Row("C:\\a"));
    // Must hold first: if the box were already unchecked, going to C:\b would not change it, and
    // the check that such a change leaves the apply button normal would prove nothing.
    ASSERT_TRUE(Page().cbrfRecurse->isChecked());
    Tree().SetFocused(Row("C:\\b")); // the check box changes from code
    EXPECT_FALSE(Page().cbrfRecurse->isChecked());
    EXPECT_EQ(Page().cbRFFolderType->currentText().toStdString(), "输入");
    EXPECT_EQ(Page().lRFDriveLetter->text().toStdString(), "C:");
    EXPECT_EQ(Page().lRFDriveType->text().toStdString(), "*FIXED*");
    EXPECT_EQ(Page().lRFDiskVolume->text().toStdString(), "DATA");
    EXPECT_EQ(Colour(Page().tbbSaveFolder), "normal");

    // Second half: a typed but unapplied name is dropped when another row takes the focus, along
    // with the yellow on its apply button.
    Tree().SetFocused(Row("Alpha"));
    QTest::keyClicks(Page().eDBName, " typed");
    EXPECT_EQ(Colour(Page().tbbSaveDatabase), "yellow");
    Tree().SetFocused(Row("Beta"));
    EXPECT_EQ(Page().eDBName->text().toStdString(), "Beta");
    EXPECT_EQ(Colour(Page().tbbSaveDatabase), "normal");
    // The typed text lived in the edit alone; the catalog keeps its name until the edit is
    // applied.
    EXPECT_EQ(Window().Manager().Catalogs.GetItem(0)->Name, "Alpha");
}

TEST_F(DatabasesPageTest, TheFolderEditsBrowserStartsAtItsFolderAndPutsTheChoiceIn)
{
    TwoDatabases();
    Tree().SetFocused(Row("C:\\b"));
    // The answer for the folder dialog is a host path below the directory that serves as drive C:,
    // so the edit has to turn it into C:\chosen.
    ui.folderAnswers.push_back((drive.path() / "chosen").string());
    QTest::keyClick(Page().deRFPath, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(ui.folderStarts.size(), 1u);
    // The dialog is handed the host form of C:\b, compared as a path so that differences in
    // separators do not matter.
    EXPECT_EQ(std::filesystem::path(ui.folderStarts[0]), drive.path() / "b");
    EXPECT_EQ(Page().deRFPath->text().toStdString(), "C:\\chosen");
    EXPECT_EQ(Colour(Page().tbbSaveFolder), "yellow");
    EXPECT_EQ(Window().Manager().Catalogs.GetItem(0)->Roots.GetItem(1)->Path, "C:\\b"); // until applied

    // The single queued answer has been used, so this second request comes back without a folder
    // and the text must stay.
    Page().deRFPath->BrowseAction()->trigger(); // the button; cancelled
    EXPECT_EQ(ui.folderStarts.size(), 2u);
    EXPECT_EQ(Page().deRFPath->text().toStdString(), "C:\\chosen");
}

TEST_F(DatabasesPageTest, TheTreesWidthIsKeptInTheSettingsFile)
{
    // Written before the window opens, because the width is taken from the file while the window
    // is being set up.
    WriteProgramFile("quorvane.ini", "[TfMain]\r\npDatabases_Width=250\r\n");
    OpenOnDatabases();
    // Lets pending layout work finish before widths are measured.
    QApplication::processEvents();
    EXPECT_EQ(Page().pDatabases->width(), 250);
    // The user drags the handle 50 px to the left.
    QSplitterHandle* handle = Page().Splitter1->handle(1);
    // Positions are relative to the handle, so its middle serves as the point to grab.
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(50, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(50, 0));
    // 250 minus the 50 px of the drag. Asserted before closing, since the saved value would say
    // nothing about the drag otherwise.
    ASSERT_EQ(Page().pDatabases->width(), 200);
    // Closing writes the settings, so the file is read back after this.
    ASSERT_TRUE(Close());
    EXPECT_EQ(qv::IniFile(ProgramFolder() + "quorvane.ini").ReadString("TfMain", "pDatabases_Width", ""), "200");
}

// The colour a cell's background is drawn in, away from its text.
QColor CellBackground(TreeListAdapter& tree, QTreeWidgetItem* row, int column, const QImage& shot)
{
    // The shot must be a grab of this same tree with the row in view, as the position is worked
    // out from the tree's present layout.
    const QRect rowRect = tree.visualItemRect(row);
    // Three pixels inside the column's right edge: a column starting at 150 and 60 wide is sampled
    // at 207.
    const int x = tree.header()->sectionViewportPosition(column) + tree.header()->sectionSize(column) - 3;
    const QPoint inViewport(x, rowRect.center().y());
    // The image covers the whole widget, header included, so the viewport point is first moved
    // into the tree's coordinates. It is then scaled to device pixels: at a ratio of 2, point
    // (207, 40) is read at (414, 80).
    return shot.pixelColor(tree.viewport()->mapTo(&tree, inViewport) * shot.devicePixelRatio());
}

TEST_F(DatabasesPageTest, FolderRowsShowTheirDrivesPictureAndCountsAsTheEngineLeftThem)
{
    qvtest::TempDir media;
    // One host directory for each extra drive; media must outlive the window's use of them, which
    // it does as a local of the test.
    const std::string cd = media.mkdir("cd").string(), stick = media.mkdir("stick").string(),
                      ram = media.mkdir("ram").string(), net = media.mkdir("net").string(),
                      odd = media.mkdir("odd").string();
    // Added before the window opens, one drive for each remaining kind. Q: is left out, so a
    // folder on it has no drive behind it.
    AddDrives({qvtest::Drive('D', cd, qv::DRIVE_CDROM, "DISC"), qvtest::Drive('E', stick, qv::DRIVE_REMOVABLE, "STICK"),
               qvtest::Drive('F', ram, qv::DRIVE_RAMDISK, "RAM"), qvtest::Drive('G', net, qv::DRIVE_REMOTE, "SHARE"),
               qvtest::Drive('H', odd, qv::DRIVE_UNKNOWN, "ODD")});
    OpenOnDatabases();
    drive.mkdir("fixed");
    TTWCatalog* catalog = AddDatabase("Media");
    for (const char* path : {"C:\\fixed", "D:\\", "E:\\", "F:\\", "G:\\", "H:\\", "Q:\\nowhere"})
        catalog->AddRoot()->SetPath(path);
    catalog->Counts.Files = 40; // as the engine last counted, whatever the tree holds now
    // Differs from the file count so that the order shows: analysed first, then files, giving "12
    // / 40".
    catalog->Counts.Analyzed = 12;
    AddDatabase("Empty");
    Window().Databases().RefreshDatabaseTree();
    Tree().SetFocused(Row("Empty")); // no folder row selected, so none is drawn highlighted

    struct Expect
    {
        const char* path;
        int image;
        bool silver;
    };
    // Of these folders the one on the fixed disk alone keeps its normal background. Removable and
    // RAM drives share one picture; an unknown drive and a missing one get none.
    const Expect expected[] = {
        {"C:\\fixed", tiHardDisk, false}, {"D:\\", tiCD, true},      {"E:\\", tiFloppy, true},
        {"F:\\", tiFloppy, true},         {"G:\\", tiNetwork, true}, {"H:\\", tiNone, true},
        {"Q:\\nowhere", tiNone, true},
    };
    // A grab holds just what the viewport shows, so the window has to be big enough for all nine
    // rows: two databases and seven folders.
    Window().resize(900, 600);
    const QImage shot = Tree().grab().toImage();
    const QColor silver(192, 192, 192);
    for (const Expect& e : expected) {
        QTreeWidgetItem* row = Row(e.path);
        EXPECT_EQ(TreeListAdapter::ImageIndex(row), e.image) << e.path;
        EXPECT_EQ(CellBackground(Tree(), row, tlcCount, shot) == silver, e.silver) << e.path;
    }
    EXPECT_EQ(TreeListAdapter::ImageIndex(Row("Media")), tiDatabase);
    EXPECT_NE(CellBackground(Tree(), Row("Media"), tlcCount, shot), silver);
    EXPECT_EQ(Row("Media")->text(tlcCount).toStdString(), "12 / 40");
    EXPECT_EQ(Row("Empty")->text(tlcCount).toStdString(), "0 / 0");

    Tree().SetFocused(Row("Q:\\nowhere"));
    // A folder whose drive does not exist still fills the panel, with a drive type that says so.
    EXPECT_EQ(Page().lRFDriveType->text().toStdString(), "*NO_ROOT_DIR*");
    Tree().SetFocused(Row("D:\\"));
    EXPECT_EQ(Page().lRFDriveLetter->text().toStdString(), "D:");
    EXPECT_EQ(Page().lRFDriveType->text().toStdString(), "*CDROM*");
    EXPECT_EQ(Page().lRFDiskVolume->text().toStdString(), "DISC");
}

// At the design width of the tree, in the window's real font, counts up to 9999 / 9999 are drawn
// whole; a wider tree gives its room to the paths.
TEST_F(DatabasesPageTest, CountsUpTo9999AreDrawnWholeAtTheDesignWidth)
{
    OpenOnDatabases();
    TTWCatalog* catalog = AddDatabase("pics", {"C:\\pics"});
    catalog->Counts.Files = 9999;
    catalog->Counts.Analyzed = 9999;
    catalog->Roots[0]->Counts.Files = 210;
    catalog->Roots[0]->Counts.Analyzed = 210;
    Window().Databases().RefreshDatabaseTree();
    QApplication::processEvents();
    // The fit below is claimed for this width, so the test stops if the tree starts out with
    // another.
    ASSERT_EQ(Page().pDatabases->width(), 221);
    // Shared with the hook, which later paints may still reach.
    auto clipped = std::make_shared<std::vector<std::string>>();
    auto drawn = std::make_shared<int>(0);
    // Measures each count cell as it is painted and notes a text whose width exceeds its cell.
    Tree().SetOnCustomDrawCell(tlcCount, [clipped, drawn](TreeListCell& cell) {
        ++*drawn;
        if (cell.Metrics.horizontalAdvance(cell.Text) > cell.Rect.width())
            clipped->push_back(cell.Text.toStdString());
    });
    Tree().grab();
    // One database row and one folder row. Without this count, an empty list of clipped texts
    // could also mean that the hook never ran.
    EXPECT_EQ(*drawn, 2);
    EXPECT_TRUE(clipped->empty()) << ::testing::PrintToString(*clipped) << " in "
                                  << QFontInfo(Tree().font()).family().toStdString();
    const int countWidth = Tree().columnWidth(tlcCount);
    // Widens the tree's side of the splitter; the count column must keep its width, which leaves
    // the gain to the path column.
    Window().Databases().Widgets().Splitter1->setSizes({400, 300});
    QApplication::processEvents();
    EXPECT_EQ(Tree().columnWidth(tlcCount), countWidth);
}

// Both panels show whole at the design size; in the smallest window the detail side scrolls to
// each of their fields.
TEST_F(DatabasesPageTest, EveryFieldOfThePanelsIsReachableInTheSmallestWindow)
{
    TfMain& w = OpenOnDatabases();
    QApplication::processEvents();
    auto* view = w.findChild<QScrollArea*>("sbBackGrd");
    ASSERT_NE(view, nullptr);
    // The opening size needs no scrolling, so the scrolling below is owed to the smaller window.
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    w.resize(w.minimumSize());
    QApplication::processEvents();
    // The casts give the list a single element type; the loop could not deduce one from the
    // different widget classes.
    for (QWidget* field : {static_cast<QWidget*>(Page().tbbAddDatabase), static_cast<QWidget*>(Page().eDBName),
                           static_cast<QWidget*>(Page().tbbSaveFolder), static_cast<QWidget*>(Page().cbrfRecurse),
                           static_cast<QWidget*>(Page().Label9)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // Margins of 0 scroll no further than it takes to bring the field in.
        view->ensureWidgetVisible(field, 0, 0);
        QApplication::processEvents();
        // Equal to the full rectangle when no parent cuts off any part of the field.
        EXPECT_EQ(field->visibleRegion(), QRegion(field->rect()));
    }
}

// However long its paths, the page shows every command beside the assistant without scrolling
// sideways, from the first start's size up; a long path is drawn shortened and shows whole in
// its tooltip.
TEST_F(DatabasesPageTest, LongPathsLeaveEveryCommandInSight)
{
    TfMain& w = OpenOnDatabases();
    const std::string file = "C:\\home\\someone\\.local\\share\\quorvane\\my photo library 1.qdb";
    // Guards the sample: the narrow window must shorten this path and the 1400 px one must show it
    // whole, so its length matters.
    ASSERT_EQ(file.size(), 60u);
    const std::string folder = "C:\\home\\someone\\Pictures\\holidays by the sea 2019\\camera";
    TTWCatalog* catalog = AddDatabase("photos", {folder});
    catalog->FileName = file;
    catalog->Roots[0]->VolumeLabel = "A volume label as long as it can ever be";
    Window().Databases().RefreshDatabaseTree();
    auto* dock = w.findChild<QDockWidget*>("ToolWinAssistant");
    ASSERT_TRUE(dock && dock->isVisible());
    auto* view = w.findChild<QScrollArea*>("sbBackGrd");
    ASSERT_NE(view, nullptr);

    for (const QSize size : {QSize(592, 486), QSize(800, 600), QSize(1400, 1000)}) {
        // Both kinds of row are tried, as each fills the page differently; the database's path is
        // shown for either.
        for (const std::string& row : {std::string("photos"), folder}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " on " + row);
            w.resize(size);
            Tree().SetFocused(Row(row));
            QApplication::processEvents();
            // Stops if the window refused the size, for instance because long paths had raised its
            // minimum.
            ASSERT_EQ(w.size(), size);
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            for (QWidget* command :
                 {static_cast<QWidget*>(Page().tbbSaveDatabase), static_cast<QWidget*>(Page().tbbSaveFolder)}) {
                // Scrolling down to a button is allowed; the hidden horizontal bar was checked
                // before this, so nothing may lie off to the side.
                view->ensureWidgetVisible(command, 0, 0);
                QApplication::processEvents();
                EXPECT_EQ(command->visibleRegion(), QRegion(command->rect())) << command->objectName().toStdString();
            }
            PathLabel* path = Page().lDBPath;
            EXPECT_EQ(path->toolTip().toStdString(), file);
            const QString shown = path->text();
            // The shown text is already the shortened one, so it has to fit the label by itself.
            EXPECT_LE(path->fontMetrics().horizontalAdvance(shown), path->contentsRect().width());
            EXPECT_TRUE(shown.endsWith(QStringLiteral("my photo library 1.qdb"))) << shown.toStdString();
            // The narrowest size must replace the middle folders by "...", the widest must show
            // the whole path. At 800 px either may happen, so the general checks above suffice.
            if (size.width() == 592) {
                EXPECT_TRUE(shown.startsWith(QStringLiteral("C:\\...\\"))) << shown.toStdString();
            } else if (size.width() == 1400) {
                EXPECT_EQ(shown.toStdString(), file);
            }
        }
    }
    // The loop ended on the folder row, so the panel still shows that folder's label.
    EXPECT_EQ(Page().lRFDiskVolume->toolTip().toStdString(), "A volume label as long as it can ever be");
}

TEST_F(DatabasesPageTest, LongPathsAreDrawnShortenedAndNamesWhole)
{
    OpenOnDatabases();
    AddDatabase("A database name far too long for its column", {"C:\\Photos\\Trip\\Day\\IMG.jpg"});
    Window().Databases().RefreshDatabaseTree();
    std::vector<std::string> drawn;
    // Runs the page's own drawing step first and then records the text, so the list holds what is
    // painted rather than what the row stores.
    Tree().SetOnCustomDrawCell(tlcFilepath, [&](TreeListCell& cell) {
        Window().Databases().tlcFilepathCustomDrawCell(cell);
        drawn.push_back(cell.Text.toStdString());
    });
    // The column must not be sized by the header itself, or the width set next would not hold.
    Tree().header()->setSectionResizeMode(tlcFilepath, QHeaderView::Interactive);
    Tree().setColumnWidth(tlcFilepath, 200);
    Tree().grab();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "A database name far too long for its column"), drawn.end());
    // A path such as C:\...\IMG.jpg passes: it contains the dots with a backslash and its last 7
    // characters are the file name. The length test comes first because size() - 7 would wrap
    // around for a shorter text.
    const bool shortened = std::any_of(drawn.begin(), drawn.end(), [](const std::string& s) {
        return s.find("...\\") != std::string::npos && s.size() >= 7 && s.substr(s.size() - 7) == "IMG.jpg";
    });
    EXPECT_TRUE(shortened) << ::testing::PrintToString(drawn);
    // Later paints must not reach this test's list.
    Tree().SetOnCustomDrawCell(tlcFilepath, DrawPathCell);
    // Shortening affects the painting alone; the row keeps its full path.
    EXPECT_EQ(Row("C:\\Photos\\Trip\\Day\\IMG.jpg")->text(tlcFilepath).toStdString(), "C:\\Photos\\Trip\\Day\\IMG.jpg");
}

} // namespace

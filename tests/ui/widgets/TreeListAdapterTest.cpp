#include "ui/widgets/TreeListAdapter.h"
#include "ui/widgets/PathCellDelegate.h"
#include "ui/widgets/TreeImages.h"

#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A tree of three groups: G1 with members m1 to m3, G2 with one member, G3 without.
struct GroupTree
{
    GroupTree() : spy(&tree, &TreeListAdapter::ChangeNode)
    {
        tree.setColumnCount(2);
        for (const char* group : {"G1", "G2", "G3"})
            Add(group, nullptr);
        for (const char* member : {"G1.m1", "G1.m2", "G1.m3"})
            Add(member, rows["G1"]);
        Add("G2.m1", rows["G2"]);
        tree.ExpandAll();
        spy.clear();
    }

    void Add(const std::string& name, QTreeWidgetItem* parent)
    {
        QTreeWidgetItem* row = parent ? tree.AddChild(parent) : tree.AddTopLevel();
        tree.SetCellText(row, 0, QString::fromStdString(name));
        rows[name] = row;
    }

    std::string FocusedName() const { return tree.Focused() ? tree.Focused()->text(0).toStdString() : "none"; }

    TreeListAdapter tree;
    QSignalSpy spy;
    std::map<std::string, QTreeWidgetItem*> rows;
};

class TreeListAdapterTest : public ::testing::Test, public GroupTree
{
};

TEST_F(TreeListAdapterTest, FirstRowOfAnEmptyTreeIsFocusedSilentlyAndClearingFocusesNothing)
{
    EXPECT_EQ(FocusedName(), "G1"); // the first row added; the others left the focus there
    tree.Clear();
    EXPECT_EQ(tree.Focused(), nullptr);
    EXPECT_EQ(tree.TopLevelCount(), 0);
    QTreeWidgetItem* first = tree.AddTopLevel();
    EXPECT_EQ(tree.Focused(), first);
    tree.AddTopLevel();
    EXPECT_EQ(tree.Focused(), first);
    EXPECT_EQ(spy.count(), 0);
}

// Taking all rows out hands them over whole, as clearing leaves the focus: on nothing, unreported.
TEST_F(TreeListAdapterTest, TakingAllRowsHandsThemOverAndFocusesNothing)
{
    tree.SetFocused(rows["G1.m2"]);
    spy.clear();
    const QList<QTreeWidgetItem*> taken = tree.TakeAll();
    EXPECT_EQ(tree.Focused(), nullptr);
    EXPECT_EQ(tree.TopLevelCount(), 0);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(taken, (QList<QTreeWidgetItem*>{rows["G1"], rows["G2"], rows["G3"]}));
    EXPECT_EQ(rows["G1"]->childCount(), 3);

    // Put back, they are the list's rows again, and nothing is focused until the user moves.
    tree.addTopLevelItems({rows["G3"], rows["G1"]});
    delete rows["G2"];
    EXPECT_EQ(tree.Focused(), nullptr);
    EXPECT_EQ(tree.indexOfTopLevelItem(rows["G1"]), 1);
    tree.SetFocused(rows["G1.m3"]);
    EXPECT_EQ(FocusedName(), "G1.m3");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TreeListAdapterTest, SettingTheFocusReportsOldAndNewRowAtOnce)
{
    tree.SetFocused(rows["G1.m2"]);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<QTreeWidgetItem*>(), rows["G1"]);
    EXPECT_EQ(spy[0][1].value<QTreeWidgetItem*>(), rows["G1.m2"]);
    tree.SetFocused(rows["G1.m2"]); // no move, no report
    EXPECT_EQ(spy.count(), 1);
    tree.SetFocusedSilently(rows["G3"]);
    EXPECT_EQ(FocusedName(), "G3");
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TreeListAdapterTest, AFocusedRowsHandlerMayMoveTheFocusAgain)
{
    // A group row's handler focuses its first member, which is reported before the outer call ends.
    std::vector<std::string> shown;
    QObject::connect(&tree, &TreeListAdapter::ChangeNode, [&](QTreeWidgetItem*, QTreeWidgetItem* node) {
        shown.push_back(node->text(0).toStdString());
        if (TreeListAdapter::Level(node) == 0 && node->childCount() > 0)
            tree.SetFocused(TreeListAdapter::FirstChild(node));
    });
    tree.SetFocused(rows["G2"]);
    EXPECT_EQ(shown, (std::vector<std::string>{"G2", "G2.m1"}));
    EXPECT_EQ(FocusedName(), "G2.m1");
}

TEST_F(TreeListAdapterTest, UserClicksAreReported)
{
    tree.resize(300, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    const QRect rect = tree.visualItemRect(rows["G2"]);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].value<QTreeWidgetItem*>(), rows["G2"]);
    QTest::keyClick(tree.viewport(), Qt::Key_Down);
    EXPECT_EQ(FocusedName(), "G2.m1");
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TreeListAdapterTest, FreeingTheFocusedRowMovesTheFocusSilently)
{
    struct Case
    {
        const char* focused;
        const char* freed;
        const char* focusAfter;
    };
    const Case cases[] = {
        {"G1.m2", "G1.m2", "G1.m1"},                           // the previous row at the same level
        {"G1.m3", "G1.m3", "G1.m2"}, {"G1.m1", "G1.m1", "G1"}, // a first member: its group row
        {"G2", "G2", "G1"},                                    // a later group: the previous group
        {"G1", "G1", "G2"},                                    // the first group: the row that followed it
        {"G1.m2", "G1", "G2"},                                 // a group holding the focused member goes as a whole
        {"G2.m1", "G2", "G1"},       {"G1.m2", "G2", "G1.m2"}, // a row elsewhere leaves the focus alone
        {"G1", "G2.m1", "G1"},
    };
    for (const Case& c : cases) {
        GroupTree fresh;
        fresh.tree.SetFocusedSilently(fresh.rows[c.focused]);
        fresh.tree.FreeNode(fresh.rows[c.freed]);
        EXPECT_EQ(fresh.FocusedName(), c.focusAfter) << c.focused << " focused, " << c.freed << " freed";
        EXPECT_EQ(fresh.spy.count(), 0);
    }

    // The last row goes: nothing is focused.
    tree.Clear();
    QTreeWidgetItem* only = tree.AddTopLevel();
    tree.FreeNode(only);
    EXPECT_EQ(tree.Focused(), nullptr);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(TreeListAdapterTest, RowsPointAtDataAndShowPicturesByIndex)
{
    int object = 0;
    QTreeWidgetItem* row = rows["G2.m1"];
    EXPECT_EQ(TreeListAdapter::Data(row), nullptr);
    TreeListAdapter::SetData(row, &object);
    EXPECT_EQ(TreeListAdapter::DataAs<int>(row), &object);

    tree.SetImages(MakeTreeImages());
    tree.SetImageIndex(row, tiDatabase);
    EXPECT_EQ(TreeListAdapter::ImageIndex(row), tiDatabase);
    EXPECT_FALSE(row->icon(0).isNull());
    tree.SetImageIndex(row, tiNone);
    EXPECT_EQ(TreeListAdapter::ImageIndex(row), -1);
    EXPECT_EQ(TreeListAdapter::Level(row), 1);
    EXPECT_EQ(TreeListAdapter::LastChild(rows["G1"]), rows["G1.m3"]);
    EXPECT_EQ(tree.NextSibling(rows["G1.m3"]), nullptr);
    EXPECT_EQ(tree.PrevSibling(rows["G2"]), rows["G1"]);
}

TEST(TreeImages, DriveTypesPickTheirPictures)
{
    const int expected[] = {tiNone, tiNone, tiFloppy, tiHardDisk, tiNetwork, tiCD, tiFloppy, tiNone};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(DriveTypeImage(type), expected[type]) << type;
    const QList<QIcon> images = MakeTreeImages();
    ASSERT_EQ(images.size(), 5);
    for (const QIcon& icon : images)
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
}

} // namespace

namespace {

// Records how each cell is handed to the style for drawing: its text and how a text that does not
// fit is cut.
class CellRecorder : public QProxyStyle
{
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                cuts[item->index.column()] = item->textElideMode;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::map<int, Qt::TextElideMode> cuts;
};

// A count "100 / 100" cut to "100 / 10" reads as another number: texts that do not fit end in an
// ellipsis, in cells with a draw handler and without. Only a path cell, which its handler shortens
// to fit, is drawn as it is.
TEST(TreeListCells, CutTextsEndInAnEllipsisExceptShortenedPaths)
{
    CellRecorder recorder; // outlives the tree that uses it
    TreeListAdapter tree;
    tree.setStyle(&recorder);
    tree.setColumnCount(3);
    tree.SetOnCustomDrawCell(0, DrawPathCell);
    tree.SetOnCustomDrawCell(1, [](TreeListCell& cell) { cell.Color = Qt::lightGray; });
    QTreeWidgetItem* row = tree.AddTopLevel();
    tree.SetCellText(row, 0, QStringLiteral("C:\\photos\\2026\\december\\holiday"));
    tree.SetCellText(row, 1, QStringLiteral("100 / 100"));
    tree.SetCellText(row, 2, QStringLiteral("17 Dec 2026 10:00"));
    for (int column = 0; column < 3; ++column)
        tree.setColumnWidth(column, 40);
    tree.resize(200, 100);
    tree.grab();
    EXPECT_EQ(recorder.cuts[0], Qt::ElideNone);
    EXPECT_EQ(recorder.cuts[1], Qt::ElideRight);
    EXPECT_EQ(recorder.cuts[2], Qt::ElideRight);
}

} // namespace

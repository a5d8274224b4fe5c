#include "ui/widgets/PathShortening.h"
#include "ui/widgets/PathCellDelegate.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One unit per character, so the steps can be read off the texts.
int CharCount(const QString& text)
{
    return static_cast<int>(text.size());
}

struct Step
{
    int limit;
    const char* expected;
};

void ExpectSteps(const char* path, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
        EXPECT_EQ(ShortenPath(QString::fromUtf8(path), step.limit, CharCount).toStdString(), step.expected)
            << path << " in " << step.limit;
}

TEST(PathShortening, NarrowsFolderByFolderThenDropsTheDriveKeepingTheName)
{
    // Each form is taken as soon as it fits: at its own width and at one less than the form before.
    ExpectSteps("C:\\Photos\\Trip\\Day\\IMG.jpg", {
                                                      {26, "C:\\Photos\\Trip\\Day\\IMG.jpg"},
                                                      {100, "C:\\Photos\\Trip\\Day\\IMG.jpg"},
                                                      {25, "C:\\...\\Trip\\Day\\IMG.jpg"},
                                                      {23, "C:\\...\\Trip\\Day\\IMG.jpg"},
                                                      {22, "C:\\...\\Day\\IMG.jpg"},
                                                      {18, "C:\\...\\Day\\IMG.jpg"},
                                                      {17, "C:\\...\\IMG.jpg"},
                                                      {14, "C:\\...\\IMG.jpg"},
                                                      {13, "...\\IMG.jpg"},
                                                      {11, "...\\IMG.jpg"},
                                                      {10, "IMG.jpg"},
                                                      {3, "IMG.jpg"},
                                                      {-5, "IMG.jpg"},
                                                  });
}

TEST(PathShortening, OtherShapesOfPaths)
{
    // A text without a backslash (a database name) is never shortened, nor a drive-relative name.
    ExpectSteps("A rather long database name", {{3, "A rather long database name"}});
    ExpectSteps("C:IMG.jpg", {{3, "C:IMG.jpg"}});
    // A file in a root: nothing to put "..." for, the root goes at once.
    ExpectSteps("C:\\IMG.jpg", {{9, "IMG.jpg"}});
    // Without a drive.
    ExpectSteps("alpha\\beta\\c.jpg", {{15, "...\\beta\\c.jpg"}, {13, "...\\c.jpg"}, {8, "c.jpg"}});
    // Folders whose names start with full stops are cut like any other.
    ExpectSteps("C:\\.hidden\\b\\c.jpg", {{17, "C:\\...\\b\\c.jpg"}, {13, "C:\\...\\c.jpg"}});
    ExpectSteps("C:\\...\\b\\c.jpg", {{13, "C:\\...\\c.jpg"}, {11, "...\\c.jpg"}});
    // A share path ends at its name too.
    ExpectSteps("\\\\server\\share\\x\\pic.gif", {{12, "\\...\\pic.gif"}, {5, "pic.gif"}});
    // Chinese names are measured by what the metrics say, here one unit per character.
    ExpectSteps("D:\\照片\\旅行\\图片.jpg", {{13, "D:\\...\\图片.jpg"}});
}

TEST(PathShortening, PathCellsAreMeasuredWithTheCellsFontLessFivePixels)
{
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString path = QStringLiteral("C:\\Photos\\Trip\\Day\\IMG.jpg");
    const QString fits = QStringLiteral("C:\\...\\Day\\IMG.jpg");
    const int width = metrics.horizontalAdvance(fits);

    auto drawn = [&](int cellWidth) {
        TreeListCell cell{nullptr, 0, QRect(0, 0, cellWidth, 16), metrics, false, false, path, QColor()};
        DrawPathCell(cell);
        return cell.Text;
    };
    EXPECT_EQ(drawn(width + 5), fits);
    EXPECT_EQ(drawn(width + 4), ShortenPath(path, width - 1, metrics));
    EXPECT_NE(drawn(width + 4), fits);
    EXPECT_EQ(drawn(metrics.horizontalAdvance(path) + 5), path);
}

TEST(PathShortening, TheDelegateHandsTheHandlerTheTextRectAndTheTreesFont)
{
    TreeListAdapter tree;
    tree.setColumnCount(2);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(12);
    tree.setFont(font);
    tree.resize(300, 200);
    tree.header()->setStretchLastSection(false);
    tree.setColumnWidth(0, 90);
    std::vector<TreeListCell> seen;
    tree.SetOnCustomDrawCell(0, [&seen](TreeListCell& cell) {
        DrawPathCell(cell);
        seen.push_back(cell);
    });
    QTreeWidgetItem* row = tree.AddTopLevel();
    const QString path = QStringLiteral("C:\\Photos\\Trip\\Day\\IMG.jpg");
    tree.SetCellText(row, 0, path);
    tree.grab();

    ASSERT_FALSE(seen.empty());
    const TreeListCell& cell = seen.back();
    EXPECT_EQ(cell.Node, row);
    EXPECT_EQ(cell.Column, 0);
    EXPECT_GT(cell.Rect.width(), 0);
    EXPECT_LE(cell.Rect.width(), 90);
    EXPECT_EQ(cell.Metrics.horizontalAdvance(path), QFontMetrics(font).horizontalAdvance(path));
    EXPECT_EQ(cell.Text, ShortenPath(path, cell.Rect.width() - 5, QFontMetrics(font)));
    EXPECT_NE(cell.Text, path);
    // The row's own text stays whole.
    EXPECT_EQ(TreeListAdapter::CellText(row, 0), path);
}

} // namespace

/*
 * Checks the two picture panes: loading and emptying them, fit view against full size, the side by
 * side layout, and dragging one picture so that the other follows. Pictures are written as real
 * JPEG files and loaded by drive path, while message boxes land in a scripted service that the
 * tests read. Many checks run the event loop first, because sizes and scroll ranges settle only
 * then. The last test uses that same loop to interrupt a load halfway.
 */
#include "ui/panes/PicturePanes.h"
#include "ui/panes/PanePicture.h"
#include "ui/panes/TodaImage.h"
#include "ui/services/UiServices.h"
#include "ui/util/ScriptedUiServices.h"

#include "PictureWriter.h"
#include "platform/HostPath.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <vector>

namespace {

// The order of the members matters: scope is built from services, and panes comes last, so it is
// destroyed first, while the scripted services are still in place.
class PicturePanesTest : public ::testing::Test
{
  protected:
    PicturePanesTest() : scope(services) { panes.show(); }

    std::string Write(const std::string& name, int w, int h)
    {
        qvtools::WriteFile(dir.str() + "/" + name,
                           qvtools::EncodeJpeg(qvtools::PhotoLikePicture(w, h, 1), {90, false, false, true}));
        return Drive(name);
    }
    // Only turns a name into a drive path and creates nothing, so it also serves for files that
    // must be missing.
    std::string Drive(const std::string& name) const { return qv::ToDrivePath(dir.str() + "/" + name).value_or(""); }

    // Gives the right pane alone a client area of w x h.
    void ClientArea(int w, int h)
    {
        panes.ApplySideBySide(false);
        // maximumViewportSize is the viewport without scroll bars, so the difference is the frame
        // alone. Adding it to w and h gives the wanted client area whether or not a bar shows at
        // the moment.
        const QSize frame = panes.sbThumbs->size() - panes.sbThumbs->maximumViewportSize();
        panes.resize(w + frame.width(), h + frame.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(panes.sbThumbs->maximumViewportSize(), QSize(w, h));
    }

    qvtest::TempDir dir;
    qvtest::ScriptedUiServices services;
    qv::UiServicesScope scope;
    TPicturePanes panes;
};

} // namespace

TEST_F(PicturePanesTest, FilesThatShowNothingANoticeOrAnError)
{
    TodaImage* image = panes.ImageThumbs;
    panes.LoadImageFile(Write("a.jpg", 64, 48), image, 0, 0);
    EXPECT_EQ(image->size(), QSize(64, 48));

    // Not a picture by its extension: emptied to 1 x 1, no message.
    dir.write("notes.txt", "hello");
    panes.LoadImageFile(Drive("notes.txt"), image, 0, 0);
    EXPECT_FALSE(image->HasGraphic());
    EXPECT_EQ(image->size(), QSize(1, 1));
    EXPECT_TRUE(services.messages.empty());

    // A damaged picture: the load error and an empty pane.
    panes.LoadImageFile(Write("b.jpg", 64, 48), image, 0, 0);
    dir.write("broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    panes.LoadImageFile(Drive("broken.jpg"), image, 0, 0);
    EXPECT_FALSE(image->HasGraphic());
    EXPECT_EQ(image->size(), QSize(1, 1));
    // This is the first message of the test; the text file before it was dropped silently.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "读取图片时出现错误。        ");
    EXPECT_EQ(services.messages[0].type, qv::MsgDlgType::Error);
    EXPECT_EQ(services.messages[0].buttons, unsigned{qv::mbOK});

    // A missing file: the notice, 20 pixels wider than its wider line, two lines and 30 high.
    const std::string gone = Drive("gone/picture.jpg");
    panes.LoadImageFile(gone, image, 0, 0);
    // The expected notice is measured in the panes' own font, so the size holds for whichever font
    // the platform supplies.
    const QFontMetrics metrics(panes.font());
    const int wide = std::max(metrics.horizontalAdvance(QString::fromUtf8(kMissingFileText)),
                              metrics.horizontalAdvance(QString::fromStdString(gone)));
    EXPECT_EQ(image->Picture().size(), QSize(wide + 20, 2 * metrics.height() + 30));
    EXPECT_EQ(image->size(), image->Picture().size()); // full size: the control takes it
    // Still the one message from the damaged picture: a missing file is reported inside the pane,
    // not in a box.
    EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(PicturePanesTest, FitViewFitsOnlyPicturesNotSmallerThanThePane)
{
    panes.ApplyFullSize(false);
    ClientArea(300, 50);
    TodaImage* image = panes.ImageThumbs;
    EXPECT_EQ(image->size(), QSize(300, 50));
    panes.LoadImageFile(Write("equal-height.jpg", 100, 50), image, 0, 0);
    // One side reaching the pane is enough: the height is 50 of 50, though the width is only 100
    // of 300. The factor is then the smaller of 3 and 1, so the picture keeps its size.
    EXPECT_TRUE(image->Stretch());
    EXPECT_EQ(image->PictureRect(), QRect(0, 0, 100, 50));
    panes.LoadImageFile(Write("lower.jpg", 100, 40), image, 0, 0);
    // Smaller than the pane both ways, so loading leaves it at its natural size.
    EXPECT_FALSE(image->Stretch());
    EXPECT_EQ(image->PictureRect(), QRect(0, 0, 100, 40));

    // Fit view switched off and on: natural size, then fitted again.
    panes.ApplyFullSize(true);
    EXPECT_EQ(image->size(), QSize(100, 40));
    panes.ApplyFullSize(false);
    // Switching the view fits even the small picture that loading left alone: the factor is 50 /
    // 40 = 1.25, which makes 100 x 40 into 125 x 50.
    EXPECT_EQ(image->PictureRect(), QRect(0, 0, 125, 50));
}

TEST_F(PicturePanesTest, SideBySideHalvesTheArea)
{
    panes.ApplySideBySide(true);
    panes.resize(581, 300);
    QCoreApplication::processEvents();
    // 581 is odd: the left pane gets 581 / 2 = 290 and the right one the remaining 291, so no
    // column is lost.
    EXPECT_EQ(panes.sbBase->width(), 290);
    EXPECT_EQ(panes.sbThumbs->geometry(), QRect(290, 0, 291, 300));
    panes.ApplySideBySide(false);
    EXPECT_FALSE(panes.sbBase->isVisible());
    EXPECT_EQ(panes.sbThumbs->geometry(), QRect(0, 0, 581, 300));
}

TEST_F(PicturePanesTest, PanningMovesTheOtherPaneInProportion)
{
    panes.ApplySideBySide(true);
    panes.resize(400, 200);
    QCoreApplication::processEvents();
    panes.LoadImageFile(Write("base.jpg", 1000, 800), panes.ImageBase, 0, 0);
    panes.LoadImageFile(Write("big.jpg", 2000, 1600), panes.ImageThumbs, 0, 0);
    QCoreApplication::processEvents();
    QScrollBar* baseH = panes.sbBase->horizontalScrollBar();
    QScrollBar* baseV = panes.sbBase->verticalScrollBar();
    QScrollBar* thumbsH = panes.sbThumbs->horizontalScrollBar();
    QScrollBar* thumbsV = panes.sbThumbs->verticalScrollBar();

    // The right button never starts a drag.
    panes.ImageMouseDown(panes.ImageBase, Qt::RightButton, 50, 50);
    panes.ImageMouseMove(panes.ImageBase, 10, 10);
    EXPECT_EQ(baseH->value(), 0);
    panes.ImageMouseUp(panes.ImageBase);

    panes.ImageMouseDown(panes.ImageBase, Qt::LeftButton, 300, 300);
    EXPECT_TRUE(panes.FDraggingBase);
    // The picture follows the pointer, so moving left by 300 - 200 and up by 300 - 250 raises the
    // scroll values by 100 and 50.
    panes.ImageMouseMove(panes.ImageBase, 200, 250);
    EXPECT_EQ(baseH->value(), 100);
    EXPECT_EQ(baseV->value(), 50);
    // The extent is the part of a picture that does not fit its viewport. The other pane moves by
    // the same share of its own extent: with viewports 200 wide, 100 / 800 × 1800 = 225.
    const int baseExtentH = 1000 - panes.sbBase->viewport()->width();
    const int thumbsExtentH = 2000 - panes.sbThumbs->viewport()->width();
    const int baseExtentV = 800 - panes.sbBase->viewport()->height();
    const int thumbsExtentV = 1600 - panes.sbThumbs->viewport()->height();
    // Divides first, then multiplies, then cuts off the fraction; another order of these steps
    // could end one pixel off.
    EXPECT_EQ(thumbsH->value(), static_cast<int>(100.0 / baseExtentH * thumbsExtentH));
    EXPECT_EQ(thumbsV->value(), static_cast<int>(50.0 / baseExtentV * thumbsExtentV));
    panes.ImageMouseUp(panes.ImageBase);
    EXPECT_FALSE(panes.FDraggingBase);

    // A picture exactly as wide as its pane's client area: the other pane never moves.
    const int clientW = panes.sbBase->viewport()->width();
    panes.LoadImageFile(Write("exact.jpg", clientW, 800), panes.ImageBase, 0, 0);
    QCoreApplication::processEvents();
    // Loading may change which scroll bars show and so the viewport's width; the case needs an
    // exact match.
    ASSERT_EQ(panes.sbBase->viewport()->width(), clientW);
    const int h = thumbsH->value();
    const int v = thumbsV->value();
    panes.ImageMouseDown(panes.ImageBase, Qt::LeftButton, 100, 300);
    panes.ImageMouseMove(panes.ImageBase, 50, 200);
    EXPECT_EQ(baseV->value(), 100);
    // The horizontal extent is now 0, which gives no share to pass on. The dragged pane still
    // scrolls down by 300 - 200, yet the other one keeps both of its positions.
    EXPECT_EQ(thumbsH->value(), h);
    EXPECT_EQ(thumbsV->value(), v);
    panes.ImageMouseUp(panes.ImageBase);

    // In fit view a press does nothing.
    panes.ApplyFullSize(false);
    panes.ImageMouseDown(panes.ImageThumbs, Qt::LeftButton, 10, 10);
    EXPECT_FALSE(panes.FDraggingThumbs);
}

TEST_F(PicturePanesTest, AnEmptiedPaneInFitViewStillFitsTheNextPicture)
{
    panes.ApplyFullSize(false);
    ClientArea(300, 200);
    TodaImage* image = panes.ImageThumbs;
    dir.write("notes.txt", "hello");
    dir.write("broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
    for (const char* empty : {"notes.txt", "broken.jpg"}) {
        panes.LoadImageFile(Drive(empty), image, 0, 0);
        EXPECT_FALSE(image->HasGraphic()) << empty;
        // In fit view an emptied control keeps the pane's size instead of the 1 x 1 of full size.
        // The next picture, 600 x 300, is then halved to 300 x 150, limited by the width.
        EXPECT_EQ(image->size(), QSize(300, 200)) << empty;
        panes.LoadImageFile(Write("wide.jpg", 600, 300), image, 0, 0);
        EXPECT_EQ(image->PictureRect(), QRect(0, 0, 300, 150)) << empty;
    }
    panes.ClearPicture(image);
    EXPECT_EQ(image->size(), QSize(300, 200));
}

TEST_F(PicturePanesTest, ALoadSupersededWhileWindowMessagesRunLeavesItsPaneAlone)
{
    TodaImage* image = panes.ImageThumbs;
    const std::string first = Write("first.jpg", 64, 48);
    const std::string second = Write("second.jpg", 32, 24);

    // A newer load into the same pane, run by the first load's window messages, wins.
    bool newer = false;
    // Set before the load starts, so that it fires while the load is processing window messages.
    // The inner load then finishes entirely inside the outer one.
    QTimer::singleShot(0, &panes, [&] { newer = panes.LoadImageFile(second, image, 0, 0); });
    // False tells the caller that its picture was not put into the pane; the 32 x 24 size below
    // belongs to the second file.
    EXPECT_FALSE(panes.LoadImageFile(first, image, 0, 0));
    EXPECT_TRUE(newer);
    EXPECT_EQ(image->Picture().size(), QSize(32, 24));

    // So does clearing the pane.
    QTimer::singleShot(0, &panes, [&] { panes.ClearPicture(image); });
    EXPECT_FALSE(panes.LoadImageFile(first, image, 0, 0));
    EXPECT_FALSE(image->HasGraphic());

    // A load into the other pane meanwhile leaves this one's load standing.
    QTimer::singleShot(0, &panes, [&] { panes.LoadImageFile(second, panes.ImageBase, 0, 0); });
    // Loads are superseded per pane, so both calls finish here and each pane keeps its own
    // picture.
    EXPECT_TRUE(panes.LoadImageFile(first, image, 0, 0));
    EXPECT_EQ(image->Picture().size(), QSize(64, 48));
    EXPECT_EQ(panes.ImageBase->Picture().size(), QSize(32, 24));
    EXPECT_TRUE(services.messages.empty());
}

/*
 * Checks how analysis and search progress reach the status bar, as text in panels 2 and 3 and as a
 * drawn bar. The tests set the fields of Progress() directly, call the manager's event handlers as
 * a running job would, and read the panels back. Analysis updates are limited by a tick counter,
 * which is replaced by g_tick, while search updates go by the file count. The drawing tests paint
 * panel 2 into an image and examine its pixels.
 */
#include "ui/frame/StatusBar.h"
#include "ui/util/WindowFixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

using qvtest::WindowFixture;

// Shared by the tests and not reset between them, so a test that depends on the time sets it
// before calling AnalyzeFile.
std::uint32_t g_tick = 0;
std::uint32_t FakeTick() noexcept
{
    return g_tick;
}

class ProgressTest : public WindowFixture
{
  protected:
    ProgressTest()
    {
        // Open() must come first: it provides the window whose tick source is replaced next.
        Open();
        window->Progress().TickCount = FakeTick;
    }

    void AnalyzeFile()
    {
        bool inherit = true;
        window->Manager().OnAnalyzeFile(nullptr, true, true, inherit);
    }
};

TEST_F(ProgressTest, AnalysisUpdatesAtMostEvery250Milliseconds)
{
    TfMain& w = Window();
    w.Progress().FProgressPos = 0;
    w.Progress().FProgressMax = 40;
    w.Progress().FProgressStart = qv::NowDateTime();
    w.Progress().LastProgressTick = 1000;
    // Only 100 ticks after the last update: the three files are counted, but neither the text nor
    // the stored tick may change.
    g_tick = 1100;
    for (int i = 0; i < 3; ++i)
        AnalyzeFile();
    EXPECT_EQ(w.Progress().FProgressPos, 3);
    EXPECT_EQ(StatusText(2), "");
    EXPECT_EQ(w.Progress().LastProgressTick, 1000u);

    g_tick = 1251; // more than 250 after the last update
    AnalyzeFile();
    EXPECT_EQ(StatusText(2), "4 / 40");
    EXPECT_TRUE(StatusText(3).startsWith("0:00:0")) << StatusText(3).toStdString();
    EXPECT_EQ(w.Progress().LastProgressTick, 1251u);

    // A tick counter that wraps past 2^32 keeps the updates coming.
    w.Progress().LastProgressTick = 0xFFFFFF00u;
    // The unsigned difference 0x100 - 0xFFFFFF00 is 0x200, that is 512, so the update is due
    // although the new tick is the smaller number.
    g_tick = 0x00000100u;
    AnalyzeFile();
    EXPECT_EQ(StatusText(2), "5 / 40");
}

TEST_F(ProgressTest, SearchShowsEveryTenthFile)
{
    TfMain& w = Window();
    w.Progress().FProgressStart = qv::NowDateTime();
    std::vector<QString> shown;
    for (int current = 1; current <= 25; ++current) {
        w.Manager().OnDupeProgress(current, 25);
        // Records changes only. The first entry is the empty panel after file 1, and file 25 adds
        // none, since it is no multiple of ten.
        if (shown.empty() || shown.back() != StatusText(2))
            shown.push_back(StatusText(2));
    }
    EXPECT_EQ(shown, (std::vector<QString>{"", "10 / 25", "20 / 25"}));
    EXPECT_EQ(w.Progress().FProgressPos, 25);
    EXPECT_EQ(w.Progress().FProgressMax, 25);

    // Clears the "20 / 25" left by the first run; otherwise the panel could not show that nine
    // files write nothing.
    w.findChild<TStatusBar*>("StatusBar1")->SetPanelText(2, {});
    for (int current = 1; current <= 9; ++current)
        w.Manager().OnDupeProgress(current, 9);
    EXPECT_EQ(StatusText(2), "");
}

TEST_F(ProgressTest, TimesShowOnlyThePartBelowOneDay)
{
    TfMain& w = Window();
    // TDateTime counts in days, so 25 hours are about 1.04; the whole day drops out of the display
    // and 1 hour remains.
    const TDateTime hours25 = 25.0 / 24.0;
    w.Progress().FProgressPos = 9;
    w.Progress().FProgressMax = 10;
    w.Progress().FProgressStart = qv::NowDateTime() - hours25;
    w.Progress().LastProgressTick = 0;
    g_tick = 10000;
    AnalyzeFile(); // position 10 of 10: the estimate equals the elapsed time
    EXPECT_EQ(StatusText(3), "1:00:00 / 1:00:00");

    w.Progress().FProgressStart = qv::NowDateTime() - hours25;
    w.Manager().OnDupeProgress(10, 10);
    // The search writes the minutes without a leading zero, unlike the analysis above. The two
    // expected forms differ on purpose of the check, so one shared format would fail here.
    EXPECT_EQ(StatusText(3), "1:0:00 / 1:0:00");
}

TEST_F(ProgressTest, StatusPanelZeroFollowsTheWindowWidth)
{
    TfMain& w = Window();
    w.resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<TStatusBar*>("StatusBar1")->PanelWidth(0), w.frameGeometry().width() - 250);
}

// The progress panel drawn into a picture: Left 400, Right 500.
class ProgressPanelTest : public ProgressTest
{
  protected:
    // Text and numbers are set separately, so a test can make them disagree. The panel covers
    // columns 400 to 499 of 600, which leaves room on both sides for stray painting to show up
    // against kUntouched.
    QImage Draw(const QString& text, int pos, int max)
    {
        Window().findChild<TStatusBar*>("StatusBar1")->SetPanelText(2, text);
        Window().Progress().FProgressPos = pos;
        Window().Progress().FProgressMax = max;
        QImage image(600, 24, QImage::Format_RGB32);
        image.fill(kUntouched);
        QPainter painter(&image);
        Window().findChild<TStatusBar*>("StatusBar1")->OnDrawPanel(painter, 2, 400, 0, 500, 24);
        return image;
    }

    // Pixels of the columns [from, to) that satisfy the test.
    static int Count(const QImage& image, int from, int to, const std::function<bool(QColor)>& test)
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }

    const QColor kUntouched{255, 0, 255};
    const QColor kNavy{0, 0, 128};
    const QColor kFace = QApplication::palette().color(QPalette::Button);
};

bool Yellowish(QColor c)
{
    // Wide bounds also accept the blended edge pixels of smoothed text, while navy fails on red
    // and green.
    return c.red() > 160 && c.green() > 160 && c.blue() < 100;
}

TEST_F(ProgressPanelTest, BarSplitsAtThePositionAndTextChangesColourWithIt)
{
    const QImage bar = Draw("3 / 4", 3, 4);
    EXPECT_EQ(bar.pixelColor(400, 0), kNavy);
    // 3 of 4 over 100 pixels puts the split at 400 + 75, so 474 is the last navy column and 475
    // the first in the face colour.
    EXPECT_EQ(bar.pixelColor(474, 0), kNavy);
    EXPECT_EQ(bar.pixelColor(475, 0), kFace);
    EXPECT_EQ(bar.pixelColor(499, 23), kFace);
    EXPECT_EQ(bar.pixelColor(399, 0), kUntouched);
    EXPECT_EQ(bar.pixelColor(500, 0), kUntouched);

    // Half way, the centred text straddles the split: yellow over navy, navy over button face.
    const QImage half = Draw("1234567 / 2469134", 1, 2);
    EXPECT_GT(Count(half, 400, 450, Yellowish), 0);
    EXPECT_EQ(Count(half, 450, 500, Yellowish), 0);
    EXPECT_GT(Count(half, 450, 500, [&](QColor c) { return c != kFace; }), 0);
    // Navy text blended into a grey face never has blue below red or green, so a hit would mean
    // yellow text right of the split.
    EXPECT_EQ(Count(half, 450, 500, [&](QColor c) { return c.blue() < c.red() || c.blue() < c.green(); }), 0);
}

TEST_F(ProgressPanelTest, EmptyTextNoMaximumOrNoSlashDrawNoBar)
{
    const QImage empty = Draw("", 3, 4);
    // With no text not even the background is painted.
    EXPECT_EQ(Count(empty, 0, 600, [&](QColor c) { return c != kUntouched; }), 0);

    for (const auto& [text, max] : {std::pair<QString, int>{"3 / 0", 0}, {"text", 4}}) {
        SCOPED_TRACE(text.toStdString());
        const QImage plain = Draw(text, 3, max);
        EXPECT_EQ(plain.pixelColor(400, 0), kFace);
        EXPECT_EQ(plain.pixelColor(499, 0), kFace);
        EXPECT_EQ(Count(plain, 400, 500, [&](QColor c) { return c == kNavy || c == kFace; }) > 0, true);
        EXPECT_EQ(Count(plain, 400, 500, Yellowish), 0);
    }
}

TEST_F(ProgressPanelTest, SplitIsHeldWithinThePanel)
{
    // Positions past the maximum, and products past 32 bits, never draw outside the panel.
    const QImage over = Draw("9 / 4", 2000000000, 3);
    // 2000000000 × 100 needs more than 32 bits; the split must still end at the right edge, 500.
    EXPECT_EQ(over.pixelColor(499, 0), kNavy);
    EXPECT_EQ(over.pixelColor(500, 0), kUntouched);
    const QImage negative = Draw("-1 / 4", -1, 4);
    EXPECT_EQ(negative.pixelColor(400, 0), kFace);
}

} // namespace

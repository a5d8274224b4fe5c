/*
 * Checks how the main window's placement and option values travel between quorvane.ini and the
 * controls. The window tests write a settings file, open the window over it, look at the window or
 * the probe controls, then close or destroy it and read the file back. The probes belong to the
 * fixture and are bound to the window's storage, so the window must be gone before they are. The
 * last two tests call the parsing and rectangle fitting functions directly and need no window.
 */
#include "ui/settings/TFormStorage.h"
#include "platform/IniFile.h"
#include "ui/settings/SettingsValues.h"
#include "ui/util/WindowFixture.h"
#include "util/FileBytes.h"
#include "util/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>

#include <algorithm>

namespace {

namespace fs = std::filesystem;

// Restoring compares the file with these numbers: the size picks the key NormPos(1024x768), and a
// stored PixelsPerInch other than 96 rejects the placement.
const TFormStorage::ScreenMetrics kScreen{1024, 768, 96};

// A window restored from a settings file, on a screen of 1024 x 768 at 96 pixels per inch.
// Probe controls stand in for the configuration page's radio group and spin edits, with their
// bounds (a radio group of three items; fuzz 0 to 100; ratio 0 to 5000 with 2 decimals).
class SettingsTest : public qvtest::WindowFixture
{
  protected:
    // The window saves through the probes as it goes: it must go before them.
    ~SettingsTest() override { Destroy(); }

    // The order matters: the file is written before the window exists, and the screen is replaced
    // before the window is shown, so that placement is judged against kScreen and not the real
    // display. The values given to the probes here are what remains when a stored value can't be
    // used.
    TfMain& OpenWith(const std::string& settings)
    {
        WriteProgramFile("quorvane.ini", "[TfMain]\r\n" + settings);
        TfMain& w = Create();
        w.FormStorage().Screen = [] { return kScreen; };
        fuzz.setRange(0, 100);
        fuzz.setValue(20);
        ratio.setRange(0, 5000);
        ratio.setDecimals(2);
        ratio.setValue(0.05);
        // The setter does the bounding, as a radio group of three items would: 9 becomes 2, and
        // -1, no item chosen, is kept.
        w.FormStorage().BindInteger(
            "rgScanFor_ItemIndex", [this] { return scanFor; }, [this](int i) { scanFor = std::clamp(i, -1, 2); });
        w.FormStorage().BindFloat(
            "seFuzzFactor_Value", [this] { return fuzz.value(); }, [this](double v) { fuzz.setValue(v); });
        w.FormStorage().BindFloat(
            "seImageRatio_Value", [this] { return ratio.value(); }, [this](double v) { ratio.setValue(v); });
        w.show();
        QApplication::processEvents();
        return w;
    }

  public:
    // Public because the checks in the option table reach them through a SettingsTest reference,
    // which a derived test class may not do with protected members.
    int scanFor = 0;
    QDoubleSpinBox fuzz;
    QDoubleSpinBox ratio;
};

struct RestoreCase
{
    const char* name;
    std::string file;
    bool placed; // the stored rectangle applied
    bool maximized;
    bool hintsRestored; // taShowHints_Checked=False applied
};

TEST_F(SettingsTest, RestoreAppliesPlacementOnlyWhenScreenAndRectangleFit)
{
    const std::string hintsOff = "taShowHints_Checked=False\r\n";
    // The key for the current screen size wins over plain NormPos, and a key for another size is
    // passed over. A rejected rectangle costs only the placement, so the hints option is still
    // restored; a layout version below 0 discards the whole section, hints included.
    const RestoreCase cases[] = {
        {"this screen's key", "NormPos(1024x768)=30,40,730,560\r\nNormPos=1,1,601,501\r\n" + hintsOff, true, false,
         true},
        {"other screen size: plain key", "NormPos(1280x1024)=1,1,601,501\r\nNormPos=30,40,730,560\r\n" + hintsOff, true,
         false, true},
        {"other pixels per inch", "PixelsPerInch=120\r\nNormPos=30,40,730,560\r\n" + hintsOff, false, false, true},
        {"left edge not left of right", "NormPos=730,40,730,560\r\n" + hintsOff, false, false, true},
        {"wholly off every screen", "NormPos=30000,40,30700,560\r\n" + hintsOff, false, false, true},
        {"maximised", "ShowCmd=3\r\nNormPos=30,40,730,560\r\n" + hintsOff, true, true, true},
        {"layout version below 0", "FormVersion=-1\r\nShowCmd=3\r\nNormPos=30,40,730,560\r\n" + hintsOff, false, false,
         false},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfMain& w = OpenWith(c.file);
        if (c.maximized) {
            // The window system may maximise the window some time after it is shown, so the state
            // is waited for.
            EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isMaximized(); }));
        }
        if (c.placed && !c.maximized) {
            EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(30, 40));
            // Right and bottom are exclusive: 730 - 30 = 700 wide and 560 - 40 = 520 high.
            EXPECT_EQ(w.frameGeometry().size(), QSize(700, 520));
        } else if (!c.placed) {
            EXPECT_NE(w.frameGeometry().topLeft(), QPoint(30, 40));
            // 730 is the left edge in the row whose left and right are equal.
            EXPECT_NE(w.frameGeometry().topLeft(), QPoint(730, 40));
        }
        EXPECT_EQ(w.isMaximized(), c.maximized);
        // The option is on unless the file turns it off, so an unchecked action proves that the
        // file was read.
        EXPECT_EQ(Action("taShowHints")->isChecked(), !c.hintsRestored);
        Destroy();
    }
}

TEST_F(SettingsTest, OptionValuesAreReadWithTheControlsBounds)
{
    struct OptionCase
    {
        std::string line;
        std::function<void(TfMain&, SettingsTest&)> check;
    };
    // A stored pane size of any integer is taken: each page's panes fit their splitter, and the
    // size goes back to the file (one below 0 as 0; one beyond 32 bits reads as 0).
    const auto paneSize = [this](const char* key, int kept) {
        return [this, key, kept](TfMain& w, SettingsTest&) {
            for (const auto& [page, splitter] : {std::pair{"taCompare", "Splitter2"}, {"taDatabases", "Splitter1"}}) {
                // Both pages are shown in turn, because a splitter has real sizes to check only
                // once its page is laid out.
                Trigger(page);
                QApplication::processEvents();
                const auto* s = w.findChild<QSplitter*>(splitter);
                const int length = s->orientation() == Qt::Horizontal ? s->width() : s->height();
                const QList<int> sizes = s->sizes();
                EXPECT_TRUE(sizes.value(0) >= 0 && sizes.value(1) > 0) << splitter;
                EXPECT_LE(sizes.value(0) + sizes.value(1), length) << splitter;
            }
            // Closing writes the file, so it has to come before the read below.
            ASSERT_TRUE(Close());
            EXPECT_EQ(qv::IniFile(ProgramFolder() + "quorvane.ini").ReadString("TfMain", key, ""),
                      std::to_string(kept));
        };
    };
    // Bad text is treated by type: an integer that can't be read becomes 0, while a float leaves
    // the control as it was, here at 20. Out of range numbers go to the nearest bound, so 150
    // gives 100.
    const OptionCase cases[] = {
        {"pDatabases_Width=-2147483648", paneSize("pDatabases_Width", 0)},
        {"pDatabases_Width=2147483647", paneSize("pDatabases_Width", 2147483647)},
        {"pDatabases_Width=99999999999", paneSize("pDatabases_Width", 0)},
        {"pDupeList_Height=-2147483648", paneSize("pDupeList_Height", 0)},
        {"pDupeList_Height=2147483647", paneSize("pDupeList_Height", 2147483647)},
        {"taTWViewFullSize_Checked=false",
         [](TfMain& w, SettingsTest&) { EXPECT_FALSE(w.findChild<QAction*>("taTWViewFullSize")->isChecked()); }},
        {"taTWViewFullSize_Checked=yes",
         [](TfMain& w, SettingsTest&) { EXPECT_TRUE(w.findChild<QAction*>("taTWViewFullSize")->isChecked()); }},
        {"rgScanFor_ItemIndex=x", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.scanFor, 0); }},
        {"rgScanFor_ItemIndex=9", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.scanFor, 2); }},
        {"rgScanFor_ItemIndex=-1", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.scanFor, -1); }},
        {"seFuzzFactor_Value=150", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.fuzz.value(), 100); }},
        {"seFuzzFactor_Value=abc", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.fuzz.value(), 20); }},
        {"seImageRatio_Value=0.25", [](TfMain&, SettingsTest& t) { EXPECT_EQ(t.ratio.value(), 0.25); }},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.line);
        // None of the rows expects 1, so a setter that was not called shows up as a failure.
        scanFor = 1;
        TfMain& w = OpenWith(c.line + "\r\n");
        c.check(w, *this);
        Destroy();
    }
}

TEST_F(SettingsTest, FloatsKeepAFullStopInACommaLocale)
{
    // The default locale is global to the process, so it is kept here and put back before the test
    // ends.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OpenWith("seImageRatio_Value=0.07\r\n");
    EXPECT_EQ(ratio.value(), 0.07);
    // Differs from the 0.07 that was loaded, so finding 0.05 in the file proves that the close
    // wrote it.
    ratio.setValue(0.05);
    EXPECT_TRUE(Close());
    QLocale::setDefault(previous);
    EXPECT_EQ(qv::IniFile(ProgramFolder() + "quorvane.ini").ReadString("TfMain", "seImageRatio_Value", ""), "0.05");
    EXPECT_EQ(qv::FormatStoredFloat(20), "20");
}

TEST_F(SettingsTest, SavedOnceAtAnAllowedCloseElseAtDestruction)
{
    OpenWith("");
    // A manager that is busy analysing makes the window refuse to close.
    Window().Manager().State = stAnalyzing;
    EXPECT_FALSE(Close()); // refused: nothing written
    EXPECT_EQ(qvtest::ReadFileBytes(ProgramFile("quorvane.ini")), "[TfMain]\r\n");
    Window().Manager().State = stIdle;
    Destroy(); // no allowed close: written at destruction
    EXPECT_EQ(qv::IniFile(ProgramFolder() + "quorvane.ini").ReadString("TfMain", "Visible", ""), "1");
}

TEST_F(SettingsTest, AFailedWriteIsShownAndTheCloseStillHappens)
{
    const std::string old = "[TfMain]\r\ntaShowHints_Checked=False\r\n";
    OpenWith("taShowHints_Checked=False\r\n");
    {
        // The limit lasts only for the close. The old file must keep all of its 37 bytes, so a
        // save that fails may not leave it emptied or cut short.
        qvtest::FileSizeLimit limit(16);
        EXPECT_TRUE(Close());
    }
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], "无法写入到 " + ProgramFolder() + "quorvane.ini.");
    EXPECT_EQ(qvtest::ReadFileBytes(ProgramFile("quorvane.ini")), old);
    EXPECT_FALSE(Window().isVisible());
}

// A settings file that stays unwritable: the close shows its error, the destruction does not try
// again.
TEST_F(SettingsTest, AnUnwritableSettingsFileIsReportedOnce)
{
    OpenWith("");
    fs::permissions(ProgramFile("quorvane.ini"), fs::perms::owner_read);
    EXPECT_TRUE(Close());
    Destroy();
    // Counts only the errors that name the settings file, so an unrelated error does not disturb
    // the result.
    const auto named = std::count_if(ui.errors.begin(), ui.errors.end(), [](const std::string& text) {
        return text.find("quorvane.ini") != std::string::npos;
    });
    EXPECT_EQ(named, 1) << ui.errors.size();
}

TEST(SettingsValuesTest, FourIntegersTakeTheFirstFourWordsWithDefaultsInPlace)
{
    // Four different defaults show which position each one filled. Commas and blanks both separate
    // words and empty words are skipped, so \" 1 , 2,,3 4 5\" gives 1, 2, 3, 4 and drops the 5. An
    // unreadable word still takes its place: \"1,x,3\" gives 1, -2, 3, -4.
    const int defaults[4] = {-1, -2, -3, -4};
    EXPECT_EQ(qv::ParseFourIntegers("1,2,3,4", defaults), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(qv::ParseFourIntegers(" 1 , 2,,3 4 5", defaults), (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(qv::ParseFourIntegers("1,x,3", defaults), (std::array<int, 4>{1, -2, 3, -4}));
    EXPECT_EQ(qv::ParseFourIntegers("", defaults), (std::array<int, 4>{-1, -2, -3, -4}));
    EXPECT_EQ(qv::ShowStateOf(5), qv::ShowState::Normal);
    EXPECT_EQ(qv::ShowStateOf(7), qv::ShowState::Minimized);
    EXPECT_EQ(qv::ShowStateOf(3), qv::ShowState::Maximized);
    EXPECT_EQ(qv::ShowStateOf(0), qv::ShowState::Normal);
}

TEST(SettingsValuesTest, AStoredRectangleIsFittedToTheScreenItMeetsMost)
{
    // Two screens side by side; the right one has a panel of 40 pixels at its bottom.
    const std::vector<qv::ScreenArea> screens = {{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
                                                 {QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 984)}};
    struct FitCase
    {
        const char* name;
        // Edges are 64 bits wide because right minus left can reach 4294967295, which an int can't
        // hold.
        std::int64_t l, t, r, b;
        std::optional<QRect> fitted;
    };
    const std::int64_t kMin = -2147483648LL, kMax = 2147483647LL;
    // The screen with the largest overlap is chosen, then the size is cut to its usable area and
    // the position shifted inside. For 1000,600,1700,1100 that is the right screen: the size stays
    // 700 x 500, left moves from 1000 to 1024, and top becomes 984 - 500 = 484. A rectangle of 100
    // x 100 grows to the minimum of 600 x 440.
    const FitCase cases[] = {
        {"inside the left screen", 30, 40, 730, 560, QRect(30, 40, 700, 520)},
        {"mostly on the right screen, over its panel", 1000, 600, 1700, 1100, QRect(1024, 484, 700, 500)},
        {"larger than every screen: the larger part", 0, 0, 60000, 60000, QRect(1024, 0, 1280, 984)},
        {"width overflowing 32 bits", kMin, 0, kMax, 600, QRect(1024, 0, 1280, 600)},
        {"all extremes", kMin, kMin, kMax, kMax, QRect(1024, 0, 1280, 984)},
        {"overflowing, on the left screen only", kMin, 0, 1000, 600, QRect(0, 0, 1024, 600)},
        {"smaller than the minimum", 100, 100, 200, 200, QRect(100, 100, 600, 440)},
        {"wholly off every screen", 30000, 40, 30700, 560, std::nullopt},
        {"left edge not left of the right", 730, 40, 730, 560, std::nullopt},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(qv::FitStoredRect(c.l, c.t, c.r, c.b, screens, QSize(600, 440)), c.fitted) << c.name;
}

} // namespace

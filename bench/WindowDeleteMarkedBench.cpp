// "Delete all marked" through the real window, as a user meets it: a database refreshed from disk,
// GROUPS groups of a base and MEMBERS members found, each group's first member marked, the list
// drawn and the focused (marked) row's two pictures shown. Times the command from its trigger to
// the window handling events again with everything repainted; goal under 3 s for 10,000 marked
// files, with no deleted picture left in the panes. Also prints the longest time the window went
// without handling a 10 ms timer, and the engine's own deletion of as many files without a window.
// Run it under a real X server with a window manager (QT_QPA_PLATFORM=xcb); offscreen otherwise.
// A case "changed" rewrites every marked file after the refresh, so that the batch leaves each in
// place with a line on the log page.
//   WindowDeleteMarkedBench [GROUPS [good|trash|changed [MEMBERS]]]   (defaults 10000, all, 3)

#include "BenchTiming.h"
#include "util/FakeDrive.h"

#include "PictureWriter.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
#include "ui/configure/ConfigurePage.h"
#include "ui/frame/TfMain.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/panes/PicturePanes.h"
#include "ui/review/DupeReview.h"
#include "ui/review/TDupePage.h"
#include "ui/util/ScriptedUiServices.h"
#include "ui/widgets/TreeListAdapter.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvbench::Clock;
using qvbench::Seconds;

int gMembers = 3; // members of each group

std::string FileName(int group, int member)
{
    return "g" + std::to_string(group) + "-" + std::to_string(member) + ".jpg";
}

// The pictures: the first two groups' files are photos of 1600 x 1200 (what the panes show
// before and after), the others small ones.
void WritePictures(const fs::path& folder, int groups)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const qvtools::JpegOptions options{85, false, false, true};
    const auto small = qvtools::EncodeJpeg(qvtools::PhotoLikePicture(64, 48, 3), options);
    for (int g = 0; g < groups; ++g) {
        std::vector<std::uint8_t> large;
        if (g < 2)
            large = qvtools::EncodeJpeg(qvtools::PhotoLikePicture(1600, 1200, 11 + g), options);
        for (int m = 0; m <= gMembers; ++m)
            qvtools::WriteFile((folder / FileName(g, m)).string(), g < 2 ? large : small);
    }
}

// The database over C:\pics, refreshed, with the groups a search would find; the first member of
// each group is marked.
void FindGroups(TTWCatalogManager& manager, int groups)
{
    TTWCatalog* db = manager.AddCatalog();
    db->Name = "pics";
    db->FileName = "C:\\prog\\pics.qdb";
    TTWRootNode* root = db->AddRoot();
    root->IncludeSubfolders = true;
    root->FolderType = ftStandard;
    root->SetPath("C:\\pics");
    manager.RefreshAll();
    std::unordered_map<std::string, TTWFileNode*> byName;
    for (TTWFileNode* f = root->RootFolder->FirstFile; f; f = f->Next)
        byName[f->Name] = f;
    for (int g = 0; g < groups; ++g) {
        auto* group = new TTWDupeParent(byName.at(FileName(g, 0)));
        for (int m = 1; m <= gMembers; ++m)
            group->AddChild(byName.at(FileName(g, m)))->Errors = m;
        group->Children[0]->FileNode->Marked = true;
        manager.DupeGroups.emplace_back(group);
    }
}

struct Figures
{
    double command = 0; // the command's handler alone
    double repaint = 0; // from its trigger to the window repainted and idle
    double longest = 0; // longest time without a timer event, the command included
    bool panesClean = false;
    bool rowsRight = false;
};

// Lets the window handle what is pending, the repaint of everything it changed included.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

Figures DeleteThroughWindow(const fs::path& top, int groups, bool toTrash, bool changed)
{
    WritePictures(top / "pics", groups);
    fs::remove_all(top / "data");
    std::unique_ptr<TfMain> window = qv::CreateMainWindow();
    window->resize(1280, 900);
    window->show();
    Settle();
    window->findChild<QCheckBox*>("cbDeleteToRecycle")->setChecked(toTrash);
    window->findChild<QAction*>("taCompare")->trigger();
    TTWCatalogManager& manager = window->Manager();
    FindGroups(manager, groups);
    if (changed)
        for (int g = 0; g < groups; ++g)
            std::ofstream(top / "pics" / FileName(g, 1), std::ios::app) << "changed";
    // As during a search: each group reaches the window through its handler.
    int n = 0;
    for (const auto& group : manager.DupeGroups) {
        manager.OnDupeFound(group.get());
        if (++n % 10 == 0)
            QApplication::processEvents();
    }
    Settle();
    auto* list = window->findChild<TreeListAdapter*>("tlDupeList");
    TPicturePanes& panes = window->Dupes().Panes();
    // The first group's marked member, shown beside its base.
    list->SetFocused(list->TopLevel(0)->child(0));
    Settle();
    if (!window->Dupes().Review().FocusedRowShown())
        std::printf("the marked row was not shown before the batch\n");

    Figures figures;
    std::vector<Clock::time_point> ticks;
    ticks.reserve(1 << 16);
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    ticker.start();
    Settle();
    const auto start = Clock::now();
    window->findChild<QAction*>("taTWDeleteMarked")->trigger();
    figures.command = Seconds(start);
    Settle();
    figures.repaint = Seconds(start);
    ticker.stop();
    Clock::time_point last = start;
    for (const Clock::time_point t : ticks) {
        if (t < start)
            continue;
        figures.longest = std::max(figures.longest, std::chrono::duration<double>(t - last).count());
        last = t;
    }

    // A pane shows a deleted picture when the file it shows is no longer on disk.
    figures.panesClean = true;
    for (const TodaImage* image : {panes.ImageBase, panes.ImageThumbs}) {
        const std::string& shown = panes.Shows(image);
        if (!shown.empty() && !fs::exists(top / "pics" / shown.substr(shown.rfind('\\') + 1)))
            figures.panesClean = false;
    }
    // A file left in place keeps its row.
    figures.rowsRight = list->TopLevelCount() == groups &&
                        list->TopLevel(0)->childCount() == (changed ? gMembers : gMembers - 1) &&
                        fs::exists(top / "pics" / FileName(0, 1)) == changed;
    window->Dupes().ClearDupeList();
    window.reset();
    return figures;
}

// The engine's deletion of the same marked files, without a window.
double DeleteWithEngine(const fs::path& top, int groups, bool toTrash)
{
    WritePictures(top / "pics", groups);
    fs::remove_all(top / "data");
    TTWCatalogManager manager;
    FindGroups(manager, groups);
    const auto start = Clock::now();
    manager.DeleteMarkedFiles(toTrash, {});
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int groups = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
    const std::string only = argc > 2 ? argv[2] : "";
    gMembers = argc > 3 ? std::max(2, std::atoi(argv[3])) : 3;

    QApplication app(argc, argv);
    const fs::path top = qvbench::MakeTempFolder("qvbench-delete-marked");
    fs::create_directories(top / "prog");
    qv::FakeDriveTableScope table({qvtest::Drive('C', top.string(), qv::DRIVE_FIXED, "BENCH")});
    setenv("XDG_DATA_HOME", (top / "data").c_str(), 1);
    setenv("QUORVANE_HOME", (top / "home").c_str(), 1);
    gWorldGlobal::Initialize("C:\\prog\\quorvane");
    qv::PrepareApplication();
    qvtest::ScriptedUiServices ui;
    qv::UiServicesScope services(ui);

    std::printf("platform %s, %d marked files of %d\n", qPrintable(QApplication::platformName()), groups,
                groups * (gMembers + 1));
    struct Case
    {
        const char* name;
        const char* kind;
        bool toTrash;
        bool changed;
    };
    const Case cases[] = {{"good", "for good", false, false},
                          {"trash", "to the trash", true, false},
                          {"changed", "all changed", false, true}};
    for (const Case& c : cases) {
        if (!only.empty() && only != "all" && only != c.name)
            continue;
        const double engine = c.changed ? 0 : DeleteWithEngine(top, groups, c.toTrash);
        if (!c.changed)
            std::printf("delete all marked %s, engine alone:        %6.3f s\n", c.kind, engine);
        const Figures w = DeleteThroughWindow(top, groups, c.toTrash, c.changed);
        std::printf("delete all marked %s, window (handler):    %6.3f s\n", c.kind, w.command);
        if (!c.changed)
            std::printf("the window's own part (handler less engine): %6.3f s\n", w.command - engine);
        std::printf("delete all marked %s, window (repainted):  %6.3f s (goal < 3 s)\n", c.kind, w.repaint);
        std::printf("longest time without events:                %6.3f s\n", w.longest);
        std::printf("rows after the batch %s; deleted picture in a pane: %s\n", w.rowsRight ? "right" : "WRONG",
                    w.panesClean ? "none" : "YES");
        if (!ui.messages.empty())
            std::printf("boxes shown: %zu\n", ui.messages.size());
        ui.messages.clear();
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    return 0;
}

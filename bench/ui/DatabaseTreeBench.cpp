// Rebuilds the database tree of the main window from 100 databases of 100 cataloged folders each
// and prints the time. Goal: under 50 ms. The rebuild shows the counts the engine keeps and never
// counts files itself, so a second run with 100 files under every folder takes no longer.
#include "BenchTiming.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/TfMain.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FakeDrive.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Starts from an emptied manager, so the second call replaces the first set of databases instead
// of adding to it. With filesPerFolder at 0 the folders get no file entries at all.
void Fill(TTWCatalogManager& manager, int databases, int folders, int filesPerFolder)
{
    manager.ClearCatalogs();
    for (int d = 0; d < databases; ++d) {
        TTWCatalog* catalog = manager.AddCatalog();
        catalog->Name = "Database " + std::to_string(d);
        catalog->FileName = "C:\\prog\\db" + std::to_string(d) + ".qdb";
        for (int f = 0; f < folders; ++f) {
            TTWRootNode* root = catalog->AddRoot();
            root->Path = "C:\\Pictures\\Collection " + std::to_string(d) + "\\Album " + std::to_string(f);
            root->Drive = "C:";
            // Folders 0, 10, 20 up to 90 get type 2 and the rest type 3, so the rows of each
            // database mix two drive types.
            root->DriveType = f % 10 == 0 ? 2 : 3;
            root->FolderType = 1;
            // The counts are set by hand to match the entries added below. For 100 files the
            // integer division gives 50 analyzed, for 0 files it gives 0.
            root->Counts.Files = filesPerFolder;
            root->Counts.Analyzed = filesPerFolder / 2;
            for (int i = 0; i < filesPerFolder; ++i)
                root->RootFolder->AddFile("IMG_" + std::to_string(i) + ".JPG");
        }
    }
}

// Only the call to RefreshDatabaseTree lies between the two clock readings. The result is in
// seconds, so the callers multiply by 1000 for printing.
double TimeRebuilds(TfMain& window, int runs)
{
    return qvbench::Best(runs, [&window] {
        const auto start = qvbench::Clock::now();
        window.Databases().RefreshDatabaseTree();
        return qvbench::Seconds(start);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment. This has to happen
    // before QApplication is constructed, which is when Qt picks its platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path root = qvbench::MakeTempFolder("qv-tree-bench");
    std::filesystem::create_directories(root / "prog");
    int result = 0;
    {
        // The drive table, the application and the window live inside this block, so they are gone
        // before the temporary folder is removed.
        qv::FakeDriveTableScope drives({qvtest::Drive('C', root.string(), qv::DRIVE_FIXED)});
        gWorldGlobal::Initialize("C:\\prog\\quorvane");
        QApplication app(argc, argv);
        qv::PrepareApplication();
        std::unique_ptr<TfMain> window = qv::CreateMainWindow();
        window->findChild<QAction*>("taDatabases")->trigger();
        window->resize(800, 600);
        window->show();
        // Lets the pending show and layout events run now, so that they don't fall into the first
        // timed rebuild.
        QApplication::processEvents();

        Fill(window->Manager(), 100, 100, 0);
        const double empty = TimeRebuilds(*window, 10);
        // Each database is one top-level row with 100 folder rows below it, so 100 databases make
        // 100 * 101 = 10,100 rows.
        std::printf("RefreshDatabaseTree, 100 databases x 100 folders (%d rows): %.1f ms (goal < 50 ms)\n",
                    window->Databases().Widgets().tlDatabases->TopLevelCount() * 101, empty * 1000);

        Fill(window->Manager(), 100, 100, 100);
        const double full = TimeRebuilds(*window, 10);
        std::printf("  the same with 100 files under every folder (1,000,000 files): %.1f ms\n", full * 1000);
        // Only the run without files decides the exit code: 0.049 s returns 0, 0.05 s returns 1.
        // The run with files is printed for comparison.
        result = empty < 0.05 ? 0 : 1;

        window->Manager().ClearCatalogs();
        // Destroys the window while the QApplication still exists, as Qt requires of widgets.
        window.reset();
    }
    std::filesystem::remove_all(root);
    return result;
}

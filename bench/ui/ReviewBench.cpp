// Figures of the duplicate review and the picture panes, on the offscreen platform:
// - 10,000 groups of 3 members reported one by one as during a search (window messages let
//   through every 10th group, as the search's progress handler does): goal under 1 s;
// - deleting all marked files with 10,000 marked, the list's rebuild included: goal under 3 s
//   (to the trash and for good);
// - selecting a group row whose files are 12-megapixel JPEG pictures, both shown: under 300 ms;
// - repainting a fitted 12-megapixel picture, and one panning step at full size: under 5 ms each.

#include "BenchTiming.h"

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWDupeChild.h"
#include "engine/tree/TTWDupeParent.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DirectoryList.h"
#include "platform/DriveTable.h"
#include "ui/panes/PicturePanes.h"
#include "ui/panes/TodaImage.h"
#include "ui/review/DupeReview.h"
#include "ui/review/DupeTreeList.h"
#include "ui/services/UiServices.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FakeDrive.h"

#include "PictureWriter.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Answers each request at once, so no dialog can stop a run to wait for a user. Messages are
// answered with mrOk, and the file and folder choosers return an empty optional, as if nothing had
// been chosen.
class SilentServices : public qv::UiServices
{
  public:
    int MessageDlg(const qv::MessageDlgRequest&) override { return qv::mrOk; }
    void ErrorBox(const std::string&) override {}
    std::optional<std::string> OpenFileName(const qv::FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileName(const qv::FileDialogRequest&) override { return {}; }
    std::optional<std::string> BrowseFolder(const std::string&, const std::string&) override { return {}; }
    void Beep() override {}
    bool OpenUrl(const std::string&) override { return false; }
};

// The duplicate page's list and panes, as the window lays them out.
struct Page
{
    // The manager has to outlive the page, because the review works on its groups. The benches
    // therefore declare the manager first and the page after it.
    explicit Page(TTWCatalogManager& manager)
    {
        host.resize(1200, 900);
        list = new DupeTreeList(&host);
        list->setGeometry(0, 0, 1200, 250);
        panes = new TPicturePanes(&host);
        panes->setGeometry(0, 250, 1200, 650);
        review = new TDupeReview(manager, list, panes, &host);
        // Shows the host and handles its first events here, so that the initial layout and
        // painting stay out of the timings.
        host.show();
        QApplication::processEvents();
    }
    // This body runs before the member host is destroyed, so the list is cleared while the widgets
    // and the groups still exist.
    ~Page() { review->ClearDupeList(); }

    QWidget host;
    TreeListAdapter* list = nullptr;
    TPicturePanes* panes = nullptr;
    TDupeReview* review = nullptr;
};

// One cataloged folder that serves as the source of file entries. It keeps a bare pointer to the
// root, so it is usable only as long as the manager holds that root.
struct Catalog
{
    explicit Catalog(TTWCatalogManager& manager, const std::string& folderPath)
    {
        root = manager.AddCatalog()->AddRoot();
        root->Path = folderPath;
        root->VolumeLabel = "PHOTOS";
        root->RootFolder->Name = folderPath;
    }
    // The number i changes only size and date: i = 2 gives a size of 100002 and a date of
    // 45000.502. Width, height and ratio are the same for all entries. Nothing is written to disk
    // here.
    TTWFileNode* File(const std::string& name, int i)
    {
        TTWFileNode* f = root->RootFolder->AddFile(name);
        f->Size = 100000 + i;
        f->Width = 1024;
        f->Height = 768;
        f->Ratio = 1024.0 / 768.0;
        f->Date = 45000.5 + i * 0.001;
        return f;
    }
    TTWRootNode* root = nullptr;
};

// Makes four entries per group: the base, named for example g0-0.jpg, and the members g0-1 to g0-3
// with Errors 1 to 3. All four share the number g and so the same size and date. 10,000 groups
// therefore need 40,000 entries.
void Groups(TTWCatalogManager& manager, Catalog& catalog, int groups, const std::string& ext)
{
    for (int g = 0; g < groups; ++g) {
        auto* group = new TTWDupeParent(catalog.File("g" + std::to_string(g) + "-0" + ext, g));
        for (int m = 1; m <= 3; ++m)
            group->AddChild(catalog.File("g" + std::to_string(g) + "-" + std::to_string(m) + ext, g))->Errors = m;
        // The list takes over the new group; the callers reach it through get().
        manager.DupeGroups.emplace_back(group);
    }
}

// Reports the groups through the review's own handler and returns the seconds taken. Events are
// let through after groups 10, 20, 30 and so on.
double AddRows(TTWCatalogManager& manager, Page& page)
{
    const auto start = qvbench::Clock::now();
    int n = 0;
    for (const auto& group : manager.DupeGroups) {
        page.review->TWCatalogManager1DupeFound(group.get());
        if (++n % 10 == 0)
            QApplication::processEvents();
    }
    // Handles what is still pending after the last group, so that this work counts in the measured
    // time too.
    QApplication::processEvents();
    return qvbench::Seconds(start);
}

// Every run builds a new manager, catalog and page, but only the time returned by AddRows is
// compared, so the preparation does not count.
void RowsBench()
{
    const double best = qvbench::Best(3, [] {
        TTWCatalogManager manager;
        Catalog catalog(manager, "C:\\pics");
        Groups(manager, catalog, 10000, ".jpg");
        Page page(manager);
        return AddRows(manager, page);
    });
    std::printf("10,000 groups of 3 members added as found: %.3f s (goal < 1 s)\n", best);
}

// Measures a single run, since the deletion uses up the files it has prepared. The catalog, the
// files and the rows are all ready before the clock starts.
void DeleteMarkedBench(bool toTrash)
{
    const std::filesystem::path dir = qvbench::MakeTempFolder("qv-review-bench");
    qv::FakeDriveTableScope drives(std::vector<qv::DriveEntry>{qvtest::Drive('C', dir.string(), qv::DRIVE_FIXED)});
    // The desktop trash lies below XDG_DATA_HOME. Pointing it into the temporary folder, over any
    // value already set, keeps the user's own trash out of the run, and the folder's removal at
    // the end clears it.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories(dir / "pics");
    double seconds = 0;
    {
        TTWCatalogManager manager;
        Catalog catalog(manager, "C:\\pics");
        Groups(manager, catalog, 10000, ".jpg");
        // Every group's first member is marked and on disk.
        for (const auto& group : manager.DupeGroups) {
            TTWFileNode* file = group->Children[0]->FileNode;
            file->Marked = true;
            // The unnamed stream is closed at the end of this statement, so the one-byte file is
            // complete before it is looked up below.
            std::ofstream(dir / "pics" / file->Name) << "x";
            // As the scan would list it, so that the deletion takes it.
            qv::DirEntry scanned;
            if (qv::LookUpEntryExactly(file->GetFullPath(), scanned) == qv::ExactEntryKind::RegularFile) {
                // Replaces the invented size of 100000 + g and the invented date with those of the
                // file on disk.
                file->Size = scanned.size;
                file->Date = scanned.date;
            }
        }
        Page page(manager);
        page.review->DeleteToRecycle = [toTrash] { return toTrash; };
        AddRows(manager, page);
        const auto start = qvbench::Clock::now();
        page.review->taTWDeleteMarkedExecute();
        // Lets work queued by the deletion finish before the clock is read, so that a rebuild done
        // through events is included.
        QApplication::processEvents();
        seconds = qvbench::Seconds(start);
        // Each group had three members and loses its marked one, so 10,000 groups with two members
        // each must remain. A difference is only printed and does not end the bench.
        if (page.list->TopLevelCount() != 10000 || page.list->TopLevel(0)->childCount() != 2)
            std::printf("unexpected rows after the rebuild\n");
    }
    std::filesystem::remove_all(dir);
    std::printf("delete all marked, 10,000 files %s, rebuild included: %.3f s (goal < 3 s)\n",
                toTrash ? "to the trash" : "for good", seconds);
}

// Writes one picture of 4000 x 3000 = 12,000,000 pixels as two JPEG files with different encoder
// settings, then times selecting, repainting and panning with them.
void PicturesBench()
{
    const std::filesystem::path dir = qvbench::MakeTempFolder("qv-pane-bench");
    qv::FakeDriveTableScope drives(std::vector<qv::DriveEntry>{qvtest::Drive('C', dir.string(), qv::DRIVE_FIXED)});
    std::filesystem::create_directories(dir / "pics");
    const qv::Bitmap photo = qvtools::PhotoLikePicture(4000, 3000, 5);
    qvtools::WriteFile((dir / "pics/base.jpg").string(), qvtools::EncodeJpeg(photo, {90, false, false, true}));
    qvtools::WriteFile((dir / "pics/copy.jpg").string(), qvtools::EncodeJpeg(photo, {80, false, false, true}));
    {
        TTWCatalogManager manager;
        Catalog catalog(manager, "C:\\pics");
        auto* a = new TTWDupeParent(catalog.File("base.jpg", 0));
        a->AddChild(catalog.File("copy.jpg", 1));
        // The second group swaps the roles of the two files, so going from one group to the other
        // changes the picture in both panes.
        auto* b = new TTWDupeParent(catalog.File("copy.jpg", 2));
        b->AddChild(catalog.File("base.jpg", 3));
        manager.DupeGroups.emplace_back(a);
        manager.DupeGroups.emplace_back(b);
        Page page(manager);
        for (const auto& g : manager.DupeGroups)
            page.review->TWCatalogManager1DupeFound(g.get());

        // Fitted comes last on purpose of the order: the repaint measured after this loop needs
        // the panes in that state.
        for (bool fullSize : {true, false}) {
            page.panes->ApplyFullSize(fullSize);
            // Each selection shows a group whose base file is not in the left pane yet.
            int next = 1;
            const double select = qvbench::Best(4, [&] {
                const auto start = qvbench::Clock::now();
                page.list->SetFocused(page.list->TopLevel(next));
                QApplication::processEvents();
                // Over four runs the selected rows are 1, 0, 1, 0. The loop ends on row 0, so the
                // next size starts with a real change again when it selects row 1.
                next = 1 - next;
                return qvbench::Seconds(start);
            });
            std::printf("select a group of two 12-megapixel JPEGs, both shown, %s: %.0f ms (goal < 300 ms)\n",
                        fullSize ? "full size" : "fitted", select * 1000);
        }

        TodaImage* image = page.panes->ImageThumbs;
        // One repaint ahead of the timing takes up any work that only the first painting needs.
        image->repaint();
        const double repaint = qvbench::Best(20, [&] {
            const auto start = qvbench::Clock::now();
            // In Qt repaint() paints before it returns, while update() would only queue the
            // painting, so the clock covers the whole of it.
            image->repaint();
            return qvbench::Seconds(start);
        });
        std::printf("repaint of a fitted 12-megapixel picture: %.2f ms (goal < 5 ms)\n", repaint * 1000);

        // The loop above left the pictures fitted, so full size has to be switched on again, and
        // its events handled, before panning is timed.
        page.panes->ApplyFullSize(true);
        QApplication::processEvents();
        // Presses at the middle of the 4000 x 3000 picture. The moves below belong to this press,
        // and ImageMouseUp ends the drag.
        page.panes->ImageMouseDown(image, Qt::LeftButton, 2000, 1500);
        int x = 2000;
        const double pan = qvbench::Best(20, [&] {
            const auto start = qvbench::Clock::now();
            // Each step goes 7 pixels further left: 1993, 1986 and so on to 1860 after 20 steps.
            // No step repeats the position before it, so each one has something to move.
            x -= 7;
            page.panes->ImageMouseMove(image, x, 1500 - 3);
            page.panes->ImageBase->repaint();
            image->repaint();
            return qvbench::Seconds(start);
        });
        page.panes->ImageMouseUp(image);
        std::printf("one panning step at full size, both panes repainted: %.2f ms (goal < 5 ms)\n", pan * 1000);
    }
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform chosen by the user. It must come before the QApplication, which reads the
    // variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentServices services;
    // Puts the silent services in place before the first bench runs, and keeps them until main
    // returns.
    qv::UiServicesScope scope(services);
    // The first argument picks one bench: rows, delete or pictures. Without an argument all of
    // them run.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "rows")
        RowsBench();
    if (only.empty() || only == "delete") {
        DeleteMarkedBench(true);
        DeleteMarkedBench(false);
    }
    if (only.empty() || only == "pictures")
        PicturesBench();
    // The goals are printed for the reader only; missing one does not change the exit code.
    return 0;
}

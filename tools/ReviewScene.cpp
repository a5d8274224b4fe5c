// Shows the main window on its duplicate page with real groups: pictures and their edited copies
// are written to a scratch folder (drive C:), analysed and searched through the window's own
// commands (every box answered with its default button), and the second group is selected. The window closes itself
// after the given number of seconds (default 8). A second argument sets the pictures' width
// (default 1200, at 4:3), for trying the review with pictures that take a while to load.

#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFolderType.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "support/gWorldGlobal.h"
#include "ui/databases/TDatabasesPage.h"
#include "ui/frame/TfMain.h"
#include "ui/main/QuorvaneMain.h"
#include "ui/services/UiServices.h"
#include "ui/util/UnattendedServices.h"
#include "ui/widgets/TreeListAdapter.h"
#include "util/FakeDrive.h"

#include "PictureWriter.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

void Write(const std::filesystem::path& dir, const std::string& name, const qv::Bitmap& picture, int quality = 90)
{
    qvtools::WriteFile((dir / name).string(), qvtools::EncodeJpeg(picture, {quality, false, false, true}));
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
    const int width = argc > 2 ? std::max(16, std::atoi(argv[2])) : 1200;
    const int height = width * 3 / 4;
    std::string scratch = (std::filesystem::temp_directory_path() / "qv-review-scene-XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        return 1;
    const std::filesystem::path root(scratch);
    qv::FakeDriveTableScope drives(std::vector<qv::DriveEntry>{qvtest::Drive('C', scratch, qv::DRIVE_FIXED, "PHOTOS")});
    std::filesystem::create_directories(root / "prog");
    std::filesystem::create_directories(root / "Photos/2023");
    std::filesystem::create_directories(root / "Photos/Inbox");

    const std::filesystem::path year = root / "Photos/2023";
    const std::filesystem::path inbox = root / "Photos/Inbox";
    for (unsigned seed : {3u, 11u, 17u, 23u}) {
        const qv::Bitmap photo = qvtools::PhotoLikePicture(width, height, seed);
        const std::string name = "IMG_" + std::to_string(4100 + seed);
        Write(year, name + ".jpg", photo);
        Write(inbox, name + " (small).jpg", qvtools::Resized(photo, width / 2, height / 2));
        if (seed % 2 == 1)
            Write(inbox, name + " (copy).jpg", photo, 70);
    }
    Write(year, "IMG_4200.jpg", qvtools::PhotoLikePicture(width, height, 99));

    QApplication app(argc, argv);
    gWorldGlobal::Initialize("C:\\prog\\quorvane");
    qv::PrepareApplication();
    std::unique_ptr<TfMain> window = qv::CreateMainWindow();
    TfMain& w = *window;
    w.show();
    w.setGeometry(0, 24, 1024, 720);

    TTWCatalogManager& m = w.Manager();
    TTWCatalog* db = m.AddCatalog();
    db->Name = "照片";
    db->FileName = "C:\\prog\\photos.qdb";
    for (const char* path : {"C:\\Photos\\2023", "C:\\Photos\\Inbox"}) {
        TTWRootNode* folder = db->AddRoot();
        folder->FolderType = std::string(path).ends_with("Inbox") ? ftInput : ftCollection;
        folder->IncludeSubfolders = true;
        folder->SetPath(path);
    }
    qvtest::UnattendedServices answers;
    qv::UiServicesScope services(answers);
    w.Databases().RefreshDatabaseTree();
    w.findChild<QAction*>("taAnalyzeAll")->trigger();
    w.findChild<QAction*>("taDoScan")->trigger();
    w.findChild<QAction*>("taCompare")->trigger();
    if (w.findChild<QAction*>("taAssistant")->isChecked())
        w.findChild<QAction*>("taAssistant")->trigger();
    w.findChild<QAction*>("taTWViewFullSize")->trigger(); // fit view: whole pictures side by side
    if (w.findChild<TreeListAdapter*>("tlDupeList")->TopLevelCount() > 1) {
        w.findChild<TreeListAdapter*>("tlDupeList")
            ->SetFocused(w.findChild<TreeListAdapter*>("tlDupeList")->TopLevel(1));
        w.findChild<QAction*>("taTWMarkDelete")->trigger(); // its first member, now focused, marked for deletion
    }
    QTimer::singleShot(seconds * 1000, &w, [&w] {
        w.hide();
        QApplication::quit();
    });
    const int code = QApplication::exec();
    window.reset();
    std::filesystem::remove_all(root);
    return code;
}

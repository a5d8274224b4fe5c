#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"
#include "platform/FileDeletion.h"

#include "util/CatalogFiles.h"
#include "util/FakeDrive.h"
#include "util/FileBytes.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::FilesOf;

namespace {

constexpr int kFolders = 40;
constexpr int kNames = 50; // each name stands in every folder
constexpr int kRuns = 6;

// The Path= of a .trashinfo, undoing the escapes of the characters these tests use.
std::string InfoPath(const fs::path& info)
{
    const std::string text = qvtest::ReadFileBytes(info);
    const std::size_t at = text.find("\nPath=");
    if (at == std::string::npos)
        return {};
    return text.substr(at + 6, text.find('\n', at + 6) - at - 6);
}

class DeletionKilled : public ::testing::TestWithParam<bool>
{
};

// A deletion of thousands of marked files killed at a random moment: after the next refresh,
// every file is under its own name with its own content, or gone (in the trash with its info
// when the trash was asked), and nothing stands under another name, on disk or in the catalog.
TEST_P(DeletionKilled, LeavesNothingHiddenAfterTheNextRefresh)
{
    const bool toTrash = GetParam();
    std::mt19937 random(std::random_device{}());
    for (int run = 0; run < kRuns; ++run) {
        qvtest::TempDir temp;
        const fs::path drive = temp.path() / "c";
        const fs::path dataHome = drive / "home/.local/share";
        qvtest::ScopedEnv xdg("XDG_DATA_HOME", dataHome.string());
        qv::FakeDriveTableScope table(std::vector<qv::DriveEntry>{qvtest::Drive('C', drive.string(), qv::DRIVE_FIXED)});
        std::map<std::string, std::string> files; // relative path -> content
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = drive / "Photos" / ("card" + std::to_string(f));
            fs::create_directories(folder);
            for (int n = 0; n < kNames; ++n) {
                const std::string name = "IMG_" + std::to_string(1000 + n) + ".JPG";
                const std::string rel = "Photos/card" + std::to_string(f) + "/" + name;
                files[rel] = "picture " + rel;
                std::ofstream(drive / rel, std::ios::binary) << files[rel];
            }
        }
        TTWCatalogManager manager;
        TTWCatalog* db = manager.AddCatalog();
        TTWRootNode* root = db->AddRoot();
        root->IncludeSubfolders = true;
        root->SetPath("C:\\Photos");
        db->Refresh(true);
        std::vector<TTWFileNode*> entries;
        FilesOf(root->RootFolder, entries);
        ASSERT_EQ(entries.size(), files.size());
        for (TTWFileNode* f : entries)
            f->Marked = true;

        // Every other run is killed at the worst moment rather than a random one: right after a
        // random file has moved, before it is compared.
        const bool atAMove = run % 2 == 1;
        const int killedAt = std::uniform_int_distribution<int>(0, static_cast<int>(files.size()) - 1)(random);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int moved = 0;
            if (atAMove)
                qv::SetDeletionMovedHook([&](const std::string&, const std::string&) {
                    if (moved++ == killedAt)
                        raise(SIGKILL);
                });
            manager.DeleteMarkedFiles(toTrash);
            _exit(0);
        }
        if (!atAMove) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random)));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        int setAside = 0;
        for (const auto& e : fs::recursive_directory_iterator(drive / "Photos"))
            setAside += e.path().filename().string().rfind(".qv-deleting-", 0) == 0;

        db->Refresh(true);

        // On disk: only the files' own names, with their own contents.
        std::set<std::string> onDisk;
        for (auto it = fs::recursive_directory_iterator(drive / "Photos"); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string rel = fs::relative(it->path(), drive).string();
            if (fs::is_directory(it->symlink_status()))
                continue;
            const auto known = files.find(rel);
            ASSERT_NE(known, files.end()) << "run " << run << ": " << rel;
            EXPECT_EQ(qvtest::ReadFileBytes(it->path()), known->second) << rel;
            onDisk.insert(rel);
        }
        for (const auto& e : fs::directory_iterator(drive / "Photos"))
            EXPECT_TRUE(e.path().filename().string().rfind("card", 0) == 0) << e.path();
        // In the trash: each gone file once, with the info that restores it.
        std::set<std::string> trashed;
        const fs::path trash = dataHome / "Trash";
        if (fs::exists(trash / "files"))
            for (const auto& e : fs::directory_iterator(trash / "files")) {
                const fs::path info = trash / "info" / (e.path().filename().string() + ".trashinfo");
                ASSERT_TRUE(fs::exists(info)) << e.path();
                const std::string original = InfoPath(info);
                const std::string rel = fs::relative(original, drive).string();
                ASSERT_TRUE(files.count(rel)) << original;
                EXPECT_EQ(qvtest::ReadFileBytes(e.path()), files[rel]) << rel;
                EXPECT_TRUE(trashed.insert(rel).second) << rel;
                EXPECT_FALSE(onDisk.count(rel)) << rel;
            }
        if (!toTrash)
            EXPECT_TRUE(trashed.empty());
        else
            EXPECT_EQ(onDisk.size() + trashed.size(), files.size());
        // In the catalog: the files on disk, present, and nothing else.
        std::vector<TTWFileNode*> after;
        FilesOf(root->RootFolder, after);
        std::set<std::string> cataloged;
        for (TTWFileNode* f : after) {
            ASSERT_TRUE(files.count(qvtest::RelToC(f->GetFullPath()))) << f->GetFullPath();
            if (!f->Missing)
                cataloged.insert(qvtest::RelToC(f->GetFullPath()));
        }
        EXPECT_EQ(cataloged, onDisk);
        std::cout << "[ NOTE     ] " << (WIFSIGNALED(status) ? "killed" : "finished") << " with "
                  << files.size() - onDisk.size() << " of " << files.size() << " files gone, " << setAside
                  << " set aside\n";
    }
}

INSTANTIATE_TEST_SUITE_P(TrashOrForGood, DeletionKilled, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "ToTheTrash" : "ForGood"; });

} // namespace

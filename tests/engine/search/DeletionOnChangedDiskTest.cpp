#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/DriveTable.h"

#include "util/CatalogFiles.h"
#include "util/FakeDrive.h"
#include "util/FileBytes.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using qvtest::FilesOf;

namespace {

// A mount made for one test and undone with it; Mounted() is false where mounting is not
// permitted (it needs the superuser).
class ScopedMount
{
  public:
    // A small tmpfs of its own on the folder.
    static std::unique_ptr<ScopedMount> Tmpfs(const fs::path& folder)
    {
        auto m = std::make_unique<ScopedMount>(folder);
        m->m_mounted = mount("qvtest", folder.c_str(), "tmpfs", 0, "size=4m") == 0;
        return m;
    }
    // The folder mounted read-only on itself.
    static std::unique_ptr<ScopedMount> ReadOnly(const fs::path& folder)
    {
        auto m = std::make_unique<ScopedMount>(folder);
        m->m_mounted = mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (m->m_mounted)
            mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
        return m;
    }
    explicit ScopedMount(fs::path folder) : m_folder(std::move(folder)) {}
    ~ScopedMount()
    {
        if (m_mounted && umount(m_folder.c_str()) != 0)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool Mounted() const { return m_mounted; }

  private:
    fs::path m_folder;
    bool m_mounted = false;
};

enum class Trash {
    None,           // deleted for good, and once more to the home trash on the files' file system
    OtherFs,        // the home trash on another file system than the files
    OtherFsBlocked, // the same, and the files' own file system cannot hold a trash either
    ReadOnly,       // the home trash cannot be written
};

const fs::file_time_type kScanned = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);

// A disk as the user changed it after the scan. Relative paths are below drive C:'s folder;
// C:\Photos and C:\Photos\Inner are cataloged, C:\Outside is not.
struct Case
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> files; // written before the scan, all of one date
    std::vector<const char*> marked;                        // every entry of these paths is marked
    std::function<void(const fs::path& c)> change;
    std::set<std::string> vanish; // what the deletion may take
    std::size_t refused = 0;      // what the deletion leaves in place
    Trash trash = Trash::None;
    qv::DeletionOutcome outcome = qv::DeletionOutcome::Deleted; // reported for each marked file
    bool otherMedium = false; // another file system mounted on C:\Photos holds a copy of every file
    // C:\Photos is a file system of its own, and after the scan another one is mounted in its
    // place, given the same device number where the system allows, with a copy of every file.
    bool remounted = false;
};

void Write(const fs::path& path, std::string_view content, fs::file_time_type when = kScanned)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    fs::last_write_time(path, when);
}

// Everything below the folder, links not followed, the trash folders passed over.
std::map<std::string, std::string> Snapshot(const fs::path& top)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), top).string();
        const fs::file_status st = it->symlink_status();
        if (rel == "home" || rel.rfind(".Trash", 0) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (fs::is_symlink(st))
            out[rel] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st))
            out[rel] = "folder";
        else if (fs::is_regular_file(st))
            out[rel] = "file " + qvtest::ReadFileBytes(it->path()) + " @" +
                       std::to_string(fs::last_write_time(it->path()).time_since_epoch().count());
        else
            out[rel] = "other";
    }
    return out;
}

// The contents of every file in the trash folders below the folder.
std::multiset<std::string> Trashed(const fs::path& folder)
{
    std::multiset<std::string> out;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().parent_path().filename() == "files")
            out.insert(qvtest::ReadFileBytes(e.path()));
    return out;
}

void Replace(const fs::path& path, const std::function<void()>& by)
{
    fs::remove(path);
    by();
}

const Case kCases[] = {
    {"an unchanged file is deleted", {{"Photos/a.jpg", "aaaa"}}, {"Photos/a.jpg"}, nullptr, {"Photos/a.jpg"}},
    {"the case twin of a removed file stays",
     {{"Photos/photo.jpg", "same"}, {"Photos/Photo.jpg", "same"}},
     {"Photos/photo.jpg"},
     [](const fs::path& c) { fs::remove(c / "Photos/photo.jpg"); },
     {},
     0,
     Trash::None,
     qv::DeletionOutcome::Gone},
    {"one file of two overlapping cataloged folders goes once, its twin stays",
     {{"Photos/Inner/x.jpg", "xx"}, {"Photos/Inner/X.jpg", "xx"}},
     {"Photos/Inner/x.jpg"},
     nullptr,
     {"Photos/Inner/x.jpg"}},
    {"the case twin of a removed folder stays",
     {{"Photos/sub/s.jpg", "ss"}, {"Photos/SUB/s.jpg", "ss"}},
     {"Photos/sub/s.jpg"},
     [](const fs::path& c) { fs::remove_all(c / "Photos/sub"); },
     {},
     0,
     Trash::None,
     qv::DeletionOutcome::Gone},
    {"a folder replaced by a link to outside",
     {{"Photos/sub/s.jpg", "ss"}, {"Outside/s.jpg", "ss"}},
     {"Photos/sub/s.jpg"},
     [](const fs::path& c) {
         fs::rename(c / "Photos/sub", c / "Moved");
         fs::create_directory_symlink("../Outside", c / "Photos/sub");
     },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::Outside},
    {"the cataloged folder replaced by a link to outside",
     {{"Photos/a.jpg", "aaaa"}, {"Outside/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) {
         fs::rename(c / "Photos", c / "Moved");
         fs::create_directory_symlink("Outside", c / "Photos");
     },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::Outside},
    {"a rewritten file",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) { Write(c / "Photos/a.jpg", "bbbbbbbb", kScanned); },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::Changed},
    {"a file only touched",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) { fs::last_write_time(c / "Photos/a.jpg", kScanned + std::chrono::seconds(60)); },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::Changed},
    {"a file replaced by a link to a copy outside",
     {{"Photos/a.jpg", "aaaa"}, {"Outside/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) {
         Replace(c / "Photos/a.jpg", [&] { fs::create_symlink("../Outside/a.jpg", c / "Photos/a.jpg"); });
     },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::NotRegular},
    {"a FIFO in a file's place",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) { Replace(c / "Photos/a.jpg", [&] { mkfifo((c / "Photos/a.jpg").c_str(), 0600); }); },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::NotRegular},
    {"a folder in a file's place",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) { Replace(c / "Photos/a.jpg", [&] { Write(c / "Photos/a.jpg/inner.jpg", "i"); }); },
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::NotRegular},
    {"trash on another file system: the file system's own trash",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     nullptr,
     {"Photos/a.jpg"},
     0,
     Trash::OtherFs},
    {"trash on another file system, and none on the files' own",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     [](const fs::path& c) { Write(c / (".Trash-" + std::to_string(getuid())), "not a folder"); },
     {},
     1,
     Trash::OtherFsBlocked,
     qv::DeletionOutcome::Failed},
    {"a read-only trash",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     nullptr,
     {},
     1,
     Trash::ReadOnly,
     qv::DeletionOutcome::Failed},
    {"another medium on the cataloged folder with an identical copy",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     nullptr,
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::OtherMedium,
     true},
    {"the cataloged file system mounted anew with an identical copy",
     {{"Photos/a.jpg", "aaaa"}},
     {"Photos/a.jpg"},
     nullptr,
     {},
     1,
     Trash::None,
     qv::DeletionOutcome::OtherMedium,
     false,
     true},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

std::string CaseName(const std::tuple<Case, bool>& param)
{
    std::string name = std::get<0>(param).what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (std::get<1>(param) ? "_to_trash" : "_for_good");
}

class DeletionOnChangedDisk : public ::testing::TestWithParam<std::tuple<Case, bool>>
{
};

TEST_P(DeletionOnChangedDisk, TakesOnlyTheMarkedUnchangedRegularFiles)
{
    const auto& [c, toTrash] = GetParam();
    qvtest::TempDir temp;
    const fs::path drive = temp.path() / "c";
    fs::create_directories(drive);
    // The drive on a file system of its own, so that its trash for files of another file system
    // lies inside it.
    const auto driveMount = ScopedMount::Tmpfs(drive);
    if (c.trash == Trash::OtherFs || c.trash == Trash::OtherFsBlocked) {
        if (!driveMount->Mounted())
            GTEST_SKIP() << "mounting is not permitted here";
    }
    const fs::path dataHome = (c.trash == Trash::OtherFs || c.trash == Trash::OtherFsBlocked)
                                  ? temp.path() / "home/.local/share"
                                  : drive / "home/.local/share";
    qvtest::ScopedEnv xdg("XDG_DATA_HOME", dataHome.string());
    qv::FakeDriveTableScope table(std::vector<qv::DriveEntry>{qvtest::Drive('C', drive.string(), qv::DRIVE_FIXED)});

    fs::create_directories(drive / "Photos");
    std::unique_ptr<ScopedMount> photosMount;
    if (c.remounted) {
        photosMount = ScopedMount::Tmpfs(drive / "Photos");
        if (!photosMount->Mounted())
            GTEST_SKIP() << "mounting is not permitted here";
    }
    fs::create_directories(drive / "Photos/Inner");
    for (const auto& [path, content] : c.files)
        Write(drive / path, content);
    TTWCatalogManager manager;
    TTWCatalog* db = manager.AddCatalog();
    for (const char* folder : {"C:\\Photos", "C:\\Photos\\Inner"}) {
        TTWRootNode* root = db->AddRoot();
        root->IncludeSubfolders = true;
        root->SetPath(folder);
    }
    db->Refresh(true);
    std::vector<TTWFileNode*> entries;
    for (TTWRootNode* root : db->Roots)
        FilesOf(root->RootFolder, entries);
    std::vector<TTWFileNode*> marked;
    for (TTWFileNode* f : entries)
        for (const char* path : c.marked)
            if (qvtest::RelToC(f->GetFullPath()) == path) {
                f->Marked = true;
                marked.push_back(f);
            }
    ASSERT_FALSE(marked.empty());

    if (c.change)
        c.change(drive);
    if (c.remounted) {
        struct stat scanned
        {
        };
        ASSERT_EQ(stat((drive / "Photos").c_str(), &scanned), 0);
        // The system hands out the lowest free device number; another test mounting meanwhile
        // may take it, so a few tries.
        bool sameDevice = false;
        for (int attempt = 0; attempt < 20 && !sameDevice; ++attempt) {
            photosMount.reset();
            photosMount = ScopedMount::Tmpfs(drive / "Photos");
            ASSERT_TRUE(photosMount->Mounted());
            struct stat now
            {
            };
            sameDevice = stat((drive / "Photos").c_str(), &now) == 0 && now.st_dev == scanned.st_dev;
        }
        if (!sameDevice)
            std::cout << "[ NOTE     ] the new file system got another device number\n";
        fs::create_directories(drive / "Photos/Inner");
        for (const auto& [path, content] : c.files)
            Write(drive / path, content);
    }
    // The same names, sizes and dates, as a backup copied with its dates would have them.
    std::unique_ptr<ScopedMount> otherMedium;
    if (c.otherMedium) {
        std::map<std::string, std::string> copies;
        for (const auto& [path, content] : c.files)
            copies[path] = content;
        otherMedium = ScopedMount::Tmpfs(drive / "Photos");
        if (!otherMedium->Mounted())
            GTEST_SKIP() << "mounting is not permitted here";
        fs::create_directories(drive / "Photos/Inner");
        for (const auto& [path, content] : copies)
            Write(drive / path, content);
    }
    std::vector<std::unique_ptr<ScopedMount>> readOnly;
    if (c.trash == Trash::ReadOnly) {
        for (const char* sub : {"files", "info"})
            fs::create_directories(dataHome / "Trash" / sub);
        readOnly.push_back(ScopedMount::ReadOnly(dataHome / "Trash"));
        if (!readOnly.back()->Mounted()) // not the superuser: the folders' modes stop the writes
            for (const char* sub : {"files", "info", ""})
                fs::permissions(dataHome / "Trash" / sub, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto before = Snapshot(drive);

    std::vector<qv::DeletionOutcome> outcomes;
    const std::size_t refused = manager.DeleteMarkedFiles(toTrash, [&](TTWFileNode&, const qv::DeletionResult& r) {
        outcomes.push_back(r.outcome);
        // The system's reason comes with a refusal of the system's, and only then.
        EXPECT_EQ(r.error != 0, r.outcome == qv::DeletionOutcome::Failed) << r.error;
    });
    readOnly.clear();
    if (c.trash == Trash::ReadOnly)
        for (const char* sub : {"", "files", "info"})
            fs::permissions(dataHome / "Trash" / sub, fs::perms::owner_all);
    const auto after = Snapshot(drive);

    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(outcomes, std::vector<qv::DeletionOutcome>(1, c.outcome));
    std::set<std::string> vanished;
    for (const auto& [path, what] : before) {
        const auto it = after.find(path);
        if (it == after.end())
            vanished.insert(path);
        else
            EXPECT_EQ(it->second, what) << path;
    }
    EXPECT_EQ(vanished, c.vanish);
    EXPECT_EQ(after.size() + vanished.size(), before.size());
    // Nothing deleted for good when the trash was asked: every file that went is in a trash.
    if (toTrash) {
        std::multiset<std::string> trashed = Trashed(dataHome);
        trashed.merge(Trashed(drive / (".Trash-" + std::to_string(getuid()))));
        std::multiset<std::string> went;
        for (const std::string& path : vanished)
            went.insert(before.at(path).substr(5, before.at(path).find(" @") - 5));
        EXPECT_EQ(trashed, went);
    }
    // What failed is reported; an entry is flagged missing only when its file is gone.
    const bool failed = c.trash == Trash::ReadOnly || c.trash == Trash::OtherFsBlocked;
    for (TTWFileNode* f : marked) {
        struct stat st
        {
        };
        const bool onDisk = lstat((drive / qvtest::RelToC(f->GetFullPath())).c_str(), &st) == 0;
        if (!failed)
            EXPECT_EQ(f->Missing, !onDisk) << f->GetFullPath();
        else
            EXPECT_TRUE(onDisk) << f->GetFullPath();
    }
}

// Each case for good and to the trash; the trash cases to the trash only.
std::vector<std::tuple<Case, bool>> Runs()
{
    std::vector<std::tuple<Case, bool>> runs;
    for (const Case& c : kCases) {
        if (c.trash == Trash::None)
            runs.emplace_back(c, false);
        runs.emplace_back(c, true);
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionOnChangedDisk, ::testing::ValuesIn(Runs()),
                         [](const auto& param) { return CaseName(param.param); });

} // namespace

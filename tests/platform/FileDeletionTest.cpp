#include "platform/FileDeletion.h"
#include "platform/DirectoryList.h"
#include "platform/HostPath.h"
#include "platform/SetAside.h"

#include "util/FileBytes.h"
#include "util/RcloneMount.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

using O = DeletionOutcome;

// What another program does to the folder between the check of photo.jpg and its move aside
// (and, for some, once it has moved).
struct Meanwhile
{
    const char* what;
    std::function<void(const fs::path& folder)> act;
    O outcome;
    // The folder afterwards, and the contents of the trash.
    std::map<std::string, std::string> left;
    std::vector<std::string> trashed;
    std::function<void(const fs::path& folder)> afterMove = nullptr;
    const char* keptAs = nullptr;  // the name beside its own that the file was left under
    bool links = false;            // the act makes symbolic links
    bool takesPrivateName = false; // the act leaves a file under the private name a deletion tries first
};

void Save(const fs::path& path, const std::string& content)
{
    const fs::path temporary = path.parent_path() / ".saving";
    std::ofstream(temporary, std::ios::binary) << content;
    fs::rename(temporary, path);
}

const Meanwhile kMeanwhile[] = {
    {"nothing", nullptr, O::Deleted, {{"photo-2.jpg", "other"}}, {"old"}},
    {"a new version renamed over the name",
     [](const fs::path& f) { Save(f / "photo.jpg", "new"); },
     O::Changed,
     {{"photo.jpg", "new"}, {"photo-2.jpg", "other"}},
     {}},
    {"a new version, and the name taken again once it moved",
     [](const fs::path& f) { Save(f / "photo.jpg", "new"); },
     O::Changed,
     {{"photo.jpg", "newer"}, {"photo (未删除).jpg", "new"}, {"photo-2.jpg", "other"}},
     {},
     [](const fs::path& f) { Save(f / "photo.jpg", "newer"); },
     "photo (未删除).jpg"},
    {"the file replaced by a link to another",
     [](const fs::path& f) {
         fs::remove(f / "photo.jpg");
         fs::create_symlink("photo-2.jpg", f / "photo.jpg");
     },
     O::Changed,
     {{"photo.jpg", "link photo-2.jpg"}, {"photo-2.jpg", "other"}},
     {},
     nullptr,
     nullptr,
     true},
    {"the file removed",
     [](const fs::path& f) { fs::remove(f / "photo.jpg"); },
     O::Gone,
     {{"photo-2.jpg", "other"}},
     {}},
    // The folder already opened is the one checked, wherever it went: the file in it goes, and
    // nothing behind the link.
    {"the folder swapped for a link to a copy",
     [](const fs::path& f) {
         fs::rename(f, f.parent_path() / "moved");
         fs::create_directory_symlink("copy", f);
     },
     O::Deleted,
     {},
     {"old"},
     nullptr,
     nullptr,
     true},
    // As an earlier deletion, killed, leaves it when the system gave this process its id again.
    {"the private name taken",
     [](const fs::path& f) { std::ofstream(f / UpcomingSetAsideName("photo.jpg")) << "stale"; },
     O::Deleted,
     {{"photo-2.jpg", "other"}},
     {"old"},
     nullptr,
     nullptr,
     false,
     true},
};

void PrintTo(const Meanwhile& m, std::ostream* os)
{
    *os << m.what;
}

// The file systems the table runs on: the local one of the temporary folder, and a folder of it
// served by an rclone mount (FUSE: no no-replace rename, no hard links), and the local one as if
// it had neither, where FUSE is missing.
enum class Where {
    Local,
    RcloneMount,
    PlainRenamesOnly, // the local one, its no-replace renames and hard links refused as FUSE refuses them
};

// Everything in a folder, links not followed, with the contents of the files.
std::map<std::string, std::string> Listing(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    if (!fs::is_directory(fs::symlink_status(folder)))
        return out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            out[name] = "link " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            out[name] = ReadFileBytes(e.path());
        else
            out[name] = "other";
    }
    return out;
}

class DeletionMeanwhile : public ::testing::TestWithParam<std::tuple<Meanwhile, bool, Where>>
{
};

TEST_P(DeletionMeanwhile, OnlyTheCheckedFileGoesAndNothingIsReplaced)
{
    const auto& [m, toTrash, where] = GetParam();
    qvtest::TempDir dir;
    std::unique_ptr<qvtest::RcloneMount> mount;
    fs::path root = *RealPath(dir.str());
    if (where == Where::RcloneMount) {
        if (m.links)
            GTEST_SKIP() << "an rclone mount holds no symbolic links";
        mount = std::make_unique<qvtest::RcloneMount>(root / "served", root / "mount");
        if (!mount->Mounted())
            GTEST_SKIP() << "no rclone mount here: " << mount->Why();
        root /= "mount";
    }
    SetPlainRenamesOnly(where == Where::PlainRenamesOnly);
    // The home trash on the files' own file system.
    qvtest::ScopedEnv data("XDG_DATA_HOME", (root / "data").string());
    const fs::path folder = root / "photos";
    for (const auto& [path, content] :
         {std::pair{"photos/photo.jpg", "old"}, {"photos/photo-2.jpg", "other"}, {"copy/photo.jpg", "old"}}) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << content;
    }
    struct stat st
    {
    };
    ASSERT_EQ(stat((folder / "photo.jpg").c_str(), &st), 0);
    const DirEntry entry = EntryFromStat("photo.jpg", st);

    int calls = 0;
    std::string taken;
    SetDeletionCheckHook([&](const std::string& holder, const std::string& name) {
        ++calls;
        EXPECT_EQ(holder, folder.string());
        EXPECT_EQ(name, "photo.jpg");
        if (m.takesPrivateName)
            taken = UpcomingSetAsideName("photo.jpg");
        if (m.act)
            m.act(folder);
    });
    SetDeletionMovedHook([&](const std::string&, const std::string&) {
        if (m.afterMove)
            m.afterMove(folder);
    });
    FileToDelete file;
    file.holder = folder.string();
    file.name = "photo.jpg";
    file.topLength = root.string().size();
    file.topMedium.device = st.st_dev;
    file.size = entry.size;
    file.date = entry.date;
    const DeletionResult result = DeleteCheckedFile(file, toTrash);
    SetDeletionCheckHook(nullptr);
    SetDeletionMovedHook(nullptr);
    SetPlainRenamesOnly(false);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.outcome, m.outcome);
    EXPECT_EQ(result.keptAs, m.keptAs ? (folder / m.keptAs).string() : std::string());
    // Nothing left under a private name, and what was there stays as it was.
    std::map<std::string, std::string> expected = m.left;
    if (m.takesPrivateName)
        expected[taken] = "stale";
    EXPECT_EQ(Listing(folder), expected);
    EXPECT_EQ(Listing(root / "copy"), (std::map<std::string, std::string>{{"photo.jpg", "old"}}));
    std::vector<std::string> trashed;
    for (const auto& [name, content] : Listing(root / "data/Trash/files"))
        trashed.push_back(content);
    EXPECT_EQ(trashed, toTrash ? m.trashed : std::vector<std::string>{});
    // Only the trashed file's info is left.
    EXPECT_EQ(Listing(root / "data/Trash/info").size(), trashed.size());
    if (toTrash && !m.trashed.empty()) {
        const std::string info = ReadFileBytes(root / "data/Trash/info/photo.jpg.trashinfo");
        EXPECT_EQ(info.find("Path=" + folder.string() + "/photo.jpg\n"), std::string("[Trash Info]\n").size()) << info;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionMeanwhile,
                         ::testing::Combine(::testing::ValuesIn(kMeanwhile), ::testing::Bool(),
                                            ::testing::Values(Where::Local, Where::RcloneMount,
                                                              Where::PlainRenamesOnly)),
                         [](const auto& param) {
                             std::string name = std::get<0>(param.param).what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (std::get<1>(param.param) ? "_to_trash" : "_for_good") +
                                    (std::get<2>(param.param) == Where::RcloneMount        ? "_on_an_rclone_mount"
                                     : std::get<2>(param.param) == Where::PlainRenamesOnly ? "_with_plain_renames_only"
                                                                                           : "");
                         });

} // namespace

// What is found before anything moves: each refusal leaves the folder as it was.
TEST(DeletionChecks, EachRefusalHasItsReason)
{
    qvtest::TempDir dir;
    const fs::path root = *RealPath(dir.str());
    dir.write("photos/sub/photo.jpg", "old");
    fs::create_directory_symlink("photos/sub", root / "link");
    mkfifo((root / "photos/fifo.jpg").c_str(), 0600);
    struct stat st
    {
    };
    ASSERT_EQ(stat((root / "photos/sub/photo.jpg").c_str(), &st), 0);
    const DirEntry entry = EntryFromStat("photo.jpg", st);

    const auto attempt = [&](const std::string& holder, const std::string& name, auto&& change) {
        FileToDelete file;
        file.holder = (root / holder).string();
        file.name = name;
        file.topLength = (root / "photos").string().size();
        file.topMedium.device = st.st_dev;
        file.size = entry.size;
        file.date = entry.date;
        change(file);
        return DeleteCheckedFile(file, false);
    };
    const auto same = [](FileToDelete&) {};
    EXPECT_EQ(attempt("link", "photo.jpg", [&](FileToDelete& f) { f.topLength = (root / "link").string().size(); }),
              O::NotRegular);
    EXPECT_EQ(attempt("photos/sub", "photo.jpg", [](FileToDelete& f) { f.topMedium.device += 1; }), O::OtherMedium);
    EXPECT_EQ(attempt("photos/sub", "photo.jpg", [](FileToDelete& f) { *f.size += 1; }), O::Changed);
    EXPECT_EQ(attempt("photos/sub", "photo.jpg", [](FileToDelete& f) { *f.date += 2.0 / 86400; }), O::Changed);
    EXPECT_EQ(attempt("photos", "fifo.jpg", same), O::NotRegular);
    EXPECT_EQ(attempt("photos", "sub", same), O::NotRegular);
    EXPECT_EQ(attempt("photos/gone", "photo.jpg", same), O::Gone);
    EXPECT_EQ(attempt("photos/sub", "other.jpg", same), O::Gone);
    EXPECT_EQ(attempt("photos/sub", "..", same), O::NotRegular);
    EXPECT_EQ(ReadFileBytes(root / "photos/sub/photo.jpg"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "photos/sub"), fs::directory_iterator()), 1);

    EXPECT_EQ(attempt("photos/sub", "photo.jpg", same), O::Deleted);
    EXPECT_FALSE(fs::exists(root / "photos/sub/photo.jpg"));
}

// What a deletion for good sets aside while it compares: the file beside itself under a private
// name that holds its own, or, for a name too long for that, in a private folder under its name.
TEST(DeletionChecks, TheFileSetAsideKeepsItsNameForWhoeverPutsItBack)
{
    qvtest::TempDir dir;
    const fs::path root = *RealPath(dir.str());
    for (const std::string& name : {std::string("photo.jpg"), std::string(240, 'n') + ".jpg"}) {
        dir.write("photos/" + name, "old");
        struct stat st
        {
        };
        ASSERT_EQ(stat((root / "photos" / name).c_str(), &st), 0);
        std::vector<std::string> seen;
        SetDeletionMovedHook([&](const std::string& holder, const std::string&) {
            for (const auto& e : fs::recursive_directory_iterator(holder))
                seen.push_back(fs::relative(e.path(), holder).string());
        });
        FileToDelete file;
        file.holder = (root / "photos").string();
        file.name = name;
        file.topLength = root.string().size();
        file.topMedium.device = st.st_dev;
        const DeletionResult result = DeleteCheckedFile(file, false);
        SetDeletionMovedHook(nullptr);

        EXPECT_EQ(result.outcome, O::Deleted);
        ASSERT_FALSE(seen.empty());
        std::sort(seen.begin(), seen.end());
        EXPECT_TRUE(IsSetAsideName(seen[0])) << seen[0];
        if (name.size() < 100) {
            EXPECT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].substr(seen[0].size() - name.size() - 1), "-" + name);
        } else {
            EXPECT_EQ(seen, (std::vector<std::string>{seen[0], seen[0] + "/" + name}));
        }
        EXPECT_TRUE(fs::is_empty(root / "photos"));
    }
}

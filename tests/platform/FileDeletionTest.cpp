#include "platform/FileDeletion.h"
#include "platform/DirectoryList.h"
#include "platform/HostPath.h"

#include "util/FileBytes.h"
#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using qvtest::ReadFileBytes;
namespace fs = std::filesystem;

namespace {

using O = DeletionOutcome;

// What another program does to the folder between the check of photo.jpg and its move aside.
struct Meanwhile
{
    const char* what;
    std::function<void(const fs::path& folder)> act;
    O outcome;
    // The folder afterwards (names not starting with "photo" or "other" are not looked at), and
    // the contents of the trash.
    std::map<std::string, std::string> left;
    std::vector<std::string> trashed;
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
    {"the file replaced by a link to another",
     [](const fs::path& f) {
         fs::remove(f / "photo.jpg");
         fs::create_symlink("photo-2.jpg", f / "photo.jpg");
     },
     O::Changed,
     {{"photo.jpg", "link photo-2.jpg"}, {"photo-2.jpg", "other"}},
     {}},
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
     {"old"}},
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

class DeletionMeanwhile : public ::testing::TestWithParam<std::tuple<Meanwhile, bool>>
{
};

TEST_P(DeletionMeanwhile, OnlyTheCheckedFileGoesAndNothingIsReplaced)
{
    const auto& [m, toTrash] = GetParam();
    qvtest::TempDir dir;
    qvtest::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    const fs::path root = *RealPath(dir.str());
    const fs::path folder = root / "photos";
    dir.write("photos/photo.jpg", "old");
    dir.write("photos/photo-2.jpg", "other");
    dir.write("copy/photo.jpg", "old");
    struct stat st
    {
    };
    ASSERT_EQ(stat((folder / "photo.jpg").c_str(), &st), 0);
    const DirEntry entry = EntryFromStat("photo.jpg", st);

    int calls = 0;
    SetDeletionCheckHook([&](const std::string& holder, const std::string& name) {
        ++calls;
        EXPECT_EQ(holder, folder.string());
        EXPECT_EQ(name, "photo.jpg");
        if (m.act)
            m.act(folder);
    });
    FileToDelete file;
    file.holder = folder.string();
    file.name = "photo.jpg";
    file.topLength = root.string().size();
    file.topDevice = st.st_dev;
    file.size = entry.size;
    file.date = entry.date;
    const O outcome = DeleteCheckedFile(file, toTrash);
    SetDeletionCheckHook(nullptr);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome, m.outcome);
    // Nothing left under a private name, and what was there stays as it was.
    std::map<std::string, std::string> left = Listing(folder);
    EXPECT_EQ(left, m.left);
    EXPECT_EQ(Listing(root / "copy"), (std::map<std::string, std::string>{{"photo.jpg", "old"}}));
    std::vector<std::string> trashed;
    for (const auto& [name, content] : Listing(root / "data/Trash/files"))
        trashed.push_back(content);
    EXPECT_EQ(trashed, toTrash ? m.trashed : std::vector<std::string>{});
    if (toTrash && !m.trashed.empty()) {
        const std::string info = ReadFileBytes(root / "data/Trash/info/photo.jpg.trashinfo");
        EXPECT_EQ(info.find("Path=" + folder.string() + "/photo.jpg\n"), std::string("[Trash Info]\n").size()) << info;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionMeanwhile,
                         ::testing::Combine(::testing::ValuesIn(kMeanwhile), ::testing::Bool()), [](const auto& param) {
                             std::string name = std::get<0>(param.param).what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (std::get<1>(param.param) ? "_to_trash" : "_for_good");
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
        file.topDevice = st.st_dev;
        file.size = entry.size;
        file.date = entry.date;
        change(file);
        return DeleteCheckedFile(file, false);
    };
    const auto same = [](FileToDelete&) {};
    EXPECT_EQ(attempt("link", "photo.jpg", [&](FileToDelete& f) { f.topLength = (root / "link").string().size(); }),
              O::NotRegular);
    EXPECT_EQ(attempt("photos/sub", "photo.jpg", [](FileToDelete& f) { f.topDevice += 1; }), O::OtherMedium);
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

#include "ui/services/QtUiServices.h"

#include "util/ScopedEnv.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A folder browser that its caller starts nowhere in particular opens where pictures are, not
// in the folder Qt visited last (the program's hidden home folder, after its open dialog).
TEST(QtUiServices, AFolderBrowserStartedNowhereStartsAtThePicturesOrTheHomeFolder)
{
    qvtest::TempDir dir;
    const qvtest::ScopedEnv home("HOME", dir.path().string());
    const qvtest::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    EXPECT_TRUE(fs::equivalent(qv::FolderBrowserStart(""), dir.path()));
    dir.mkdir("Pictures");
    EXPECT_TRUE(fs::equivalent(qv::FolderBrowserStart(""), dir.path() / "Pictures"));
    EXPECT_EQ(qv::FolderBrowserStart("/srv/photos"), "/srv/photos");
}

} // namespace

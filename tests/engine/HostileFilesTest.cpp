// Every hand-made hostile file gives its error or its result, and the engine is idle afterwards:
// databases, catalog lists and INI files as start-up reads them, pictures as an analysis meets
// them among good ones. bench/HostileFilesBench prints what each costs.
#include "util/HostileFiles.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWCatalogManager.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "platform/IniFile.h"
#include "util/FileBytes.h"
#include "util/TempDriveC.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvtest::TempDriveC;

namespace {

fs::path CheckedIn(const std::string& name)
{
    return fs::path(QV_TEST_DATA_DIR) / "hostile" / name;
}

int CountFiles(const TTWFolderNode* folder)
{
    int n = 0;
    for (const TTWFileNode* f = folder->FirstFile; f; f = f->Next)
        ++n;
    for (const TTWFolderNode* c = folder->FirstChild; c; c = c->Next)
        n += CountFiles(c);
    return n;
}

std::string LoadDatabase(const std::string& drivePath)
{
    TTWCatalog db(nullptr);
    std::string outcome;
    try {
        db.LoadFromFile(drivePath);
        int files = 0;
        for (const TTWRootNode* root : db.Roots)
            files += CountFiles(root->RootFolder);
        outcome = "loaded, " + std::to_string(files) + " file(s)";
    } catch (const std::exception& e) {
        outcome = e.what();
    }
    EXPECT_EQ(db.State, stIdle) << drivePath;
    return outcome;
}

std::string LoadCatalogList(const std::string& drivePath)
{
    TTWCatalogManager manager;
    std::string outcome;
    try {
        manager.LoadFromFile(drivePath);
        outcome = "opened " + std::to_string(manager.Catalogs.Count());
        for (const TTWCatalog* c : manager.Catalogs)
            outcome += " " + c->FileName;
    } catch (const std::exception& e) {
        outcome = e.what();
    }
    EXPECT_EQ(manager.State, stIdle) << drivePath;
    return outcome;
}

std::string ReadIni(const std::string& drivePath)
{
    const qv::IniFile ini(drivePath);
    const auto sections = ini.ReadSections();
    return std::to_string(sections.size()) + " section(s), " +
           std::to_string(sections.empty() ? 0 : ini.ReadSection(sections.front()).size()) + " key(s) in the first";
}

std::string JpegError(int code)
{
    return "JPEG 错误 #" + std::to_string(code);
}

} // namespace

TEST(HostileFiles, DatabasesCatalogListsAndIniFilesGiveTheirErrorOrResult)
{
    TempDriveC c;
    qvtest::hostile::WriteGenerated(c.path());
    for (const char* name : {"qdb-odd-values.qdb", "twc-huge-key.twc", "twc-cr-in-path.twc"})
        fs::copy_file(CheckedIn(name), c.path() / name);
    // The catalog list with a CR names this database; the text after the CR is no key.
    {
        TTWCatalog db(nullptr);
        db.SaveToFile("C:\\bad.qdb");
    }

    const std::string invalid = "非法属性值";
    const std::map<std::string, std::string> expected = {
        {"qdb-many-files.qdb", "错误 "}, // inflates more than 256 times
        {"qdb-long-names.qdb", invalid},
        {"qdb-deep-4000.qdb", "loaded, 1 file(s)"},
        {"qdb-deep-long-names.qdb", invalid},
        {"qdb-odd-values.qdb", invalid},
        {"twc-huge-key.twc", "opened 0"},
        {"twc-huge-key-1000.twc", "opened 0"},
        {"twc-cr-in-path.twc", "opened 1 C:\\bad.qdb"},
        {"ini-many-keys.ini", "1 section(s), 128852 key(s) in the first"},
        {"ini-many-sections.ini", "115969 section(s), 0 key(s) in the first"},
    };
    for (const auto& [name, outcome] : expected) {
        const std::string path = TempDriveC::Drive(name);
        const std::string ext = fs::path(name).extension().string();
        const std::string got = ext == ".qdb"   ? LoadDatabase(path)
                                : ext == ".twc" ? LoadCatalogList(path)
                                                : ReadIni(path);
        EXPECT_EQ(got, outcome) << name;
    }

    // The CR ends the value when read, as it does when written: saving names the same file.
    TTWCatalogManager manager;
    manager.LoadFromFile("C:\\twc-cr-in-path.twc");
    manager.SaveToFile("C:\\twc-cr-in-path.twc");
    EXPECT_EQ(qvtest::ReadFileBytes(c.path() / "twc-cr-in-path.twc"),
              "[CurrentDatabases]\r\ndbcount=1\r\ndb_0=C:\\bad.qdb\r\n");
}

// The hostile pictures among good ones: each fails alone with its reader's message, the good
// ones get their signatures, and every level is idle afterwards.
TEST(HostileFiles, PicturesFailAloneInAnAnalysis)
{
    TempDriveC c;
    const std::map<std::string, std::string> expected = {
        {"pic-16384x16384.gif", "Image EOF detected before image complete"},
        {"pic-rle8-16384x16384.bmp", "Bitmap image is not valid"},
        {"pic-progressive-16384x16384.jpg", JpegError(JERR_OUT_OF_MEMORY)},
        {"pic-progressive-32000x32000.jpg", JpegError(JERR_OUT_OF_MEMORY)},
        {"pic-progressive-256-scans.jpg", JpegError(JERR_OUT_OF_MEMORY)},
        // Wide ones: no height check could refuse them, only what their data can fill.
        {"pic-rle4-2097152x128.bmp", "Bitmap image is not valid"},
        {"pic-rle8-268435456x1.bmp", "Bitmap image is not valid"},
        // Cut short, it decodes at 1/8 into 8188 x 8188 pixels: within every bound.
        {"pic-baseline-65500x65500.jpg", ""},
        {"good.jpg", ""},
        {"good.gif", ""},
        {"good.bmp", ""},
    };
    fs::create_directories(c.path() / "Pics");
    for (const auto& [name, outcome] : expected)
        if (name.rfind("pic-", 0) == 0 && fs::exists(CheckedIn(name)))
            fs::copy_file(CheckedIn(name), c.path() / "Pics" / name);
    qvtest::hostile::RunLengthBlank(c.path() / "Pics/pic-rle4-2097152x128.bmp", true, 2097152, 128);
    qvtest::hostile::RunLengthBlank(c.path() / "Pics/pic-rle8-268435456x1.bmp", false, 268435456, 1);
    const fs::path pictures = fs::path(QV_TEST_DATA_DIR) / "pictures";
    fs::copy_file(pictures / "baseline420.jpg", c.path() / "Pics/good.jpg");
    fs::copy_file(pictures / "interlaced.gif", c.path() / "Pics/good.gif");
    fs::copy_file(pictures / "rle8.bmp", c.path() / "Pics/good.bmp");

    TTWCatalogManager manager;
    std::map<std::string, std::string> errors;
    manager.OnAnalyzeFileError = [&](TTWFileNode* file, bool, bool, const std::exception& e) {
        errors[file->Name] = e.what();
    };
    TTWRootNode* root = manager.AddCatalog()->AddRoot();
    root->SetPath("C:\\Pics");
    root->Refresh(true);
    manager.AnalyzeAll(true, true);

    for (const auto& [name, outcome] : expected) {
        const TTWFileNode* file = root->RootFolder->FindFile(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(errors.count(name) ? errors[name] : "", outcome) << name;
        EXPECT_EQ(file->Signature.Assigned(), outcome.empty()) << name;
        EXPECT_NE(file->CRC, 0) << name;
    }
    EXPECT_EQ(manager.State, stIdle);
    EXPECT_EQ(manager.Catalogs.Get(0)->State, stIdle);
    EXPECT_EQ(root->State, stIdle);
}

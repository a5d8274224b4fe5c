#include "engine/picture/AnalysisPipeline.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "platform/DriveTable.h"
#include "support/Gfilefun.h"

#include "util/FakeDrive.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// C: is a temporary folder; each file is an entry of one folder entry named "C:\".
class AnalysisPipelineTest : public ::testing::Test
{
  protected:
    qvtest::TempDir disk;
    qv::FakeDriveTableScope table{{qvtest::Drive('C', disk.str(), qv::DRIVE_FIXED, "DATA")}};
    TTWFolderNode folder{nullptr};
    std::mt19937 random{5};

    void SetUp() override { folder.Name = "C:\\"; }

    TTWFileNode* File(const std::string& name, std::size_t size)
    {
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        disk.write(name, bytes);
        return folder.AddFile(name);
    }
};

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr qv::AnalysisNeeds kCrc{true, false};

// Content waits for a worker only within the bound; a file larger than the bound still passes,
// alone. Every result is the file's own.
TEST_F(AnalysisPipelineTest, HoldsNoMoreContentThanItsBound)
{
    std::vector<TTWFileNode*> small;
    for (int i = 0; i < 12; ++i)
        small.push_back(File("f" + std::to_string(i) + ".dat", kMiB));
    const std::vector<TTWFileNode*> large{File("large.dat", 5 * kMiB), File("after.dat", kMiB)};

    for (const auto& [files, peak] : {std::pair{small, 3 * kMiB}, std::pair{large, 5 * kMiB}}) {
        qv::AnalysisPipeline pipeline(3, 3 * kMiB, 8);
        for (TTWFileNode* f : files)
            pipeline.Add(f, f->GetFullPath(), kCrc);
        for (TTWFileNode* f : files) {
            const auto prepared = pipeline.Take(f, f->GetFullPath());
            ASSERT_TRUE(prepared) << f->Name;
            EXPECT_TRUE(prepared->Done.CRC);
            EXPECT_FALSE(prepared->Done.Signature);
            EXPECT_EQ(prepared->CRC, FileCRC32(f->GetFullPath())) << f->Name;
            EXPECT_EQ(prepared->Stamp.size,
                      static_cast<std::int64_t>(std::filesystem::file_size(disk.path() / f->Name)));
        }
        EXPECT_GE(pipeline.PeakBytes(), kMiB);
        EXPECT_LE(pipeline.PeakBytes(), peak);
    }
}

// What the walk does not take is passed over; what cannot be kept or changed is left to the walk.
TEST_F(AnalysisPipelineTest, LeavesToTheWalkWhatItCannotPrepare)
{
    TTWFileNode* skipped = File("skipped.dat", 100);
    TTWFileNode* empty = File("empty.dat", 0);
    TTWFileNode* huge = folder.AddFile("huge.dat");
    std::filesystem::resize_file(disk.write("huge.dat", ""), qv::kKeptContentLimit + 1); // sparse
    TTWFileNode* gone = File("gone.dat", 100);
    std::filesystem::remove(disk.path() / "gone.dat");
    TTWFileNode* picture = File("broken.jpg", 100);
    TTWFileNode* other = File("other.dat", 100);
    TTWFileNode* never = File("never.dat", 100);

    qv::AnalysisPipeline pipeline(2, 4 * kMiB, 4);
    for (TTWFileNode* f : {skipped, empty, huge, gone, picture, other})
        pipeline.Add(f, f->GetFullPath(), f == picture ? qv::AnalysisNeeds{true, true} : kCrc);
    EXPECT_FALSE(pipeline.Take(never, never->GetFullPath()));
    EXPECT_FALSE(pipeline.Take(empty, empty->GetFullPath()));
    EXPECT_FALSE(pipeline.Take(skipped, skipped->GetFullPath())) << "passed over";
    EXPECT_FALSE(pipeline.Take(huge, huge->GetFullPath()));
    EXPECT_FALSE(pipeline.Take(gone, gone->GetFullPath()));
    // A decoding failure is a result: the walk reports it as the file's error.
    const auto broken = pipeline.Take(picture, picture->GetFullPath());
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->Done.CRC && broken->Done.Signature && broken->SignatureError);
    // Asked under another path, the entry's result is not the file's.
    EXPECT_FALSE(pipeline.Take(other, "C:\\elsewhere.dat"));

    qv::AnalysisPipeline stopped(2, 4 * kMiB, 4);
    stopped.Add(other, other->GetFullPath(), kCrc);
    stopped.Stop();
    EXPECT_FALSE(stopped.Take(other, other->GetFullPath()));
}

} // namespace

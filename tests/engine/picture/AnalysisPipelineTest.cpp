#include "engine/picture/AnalysisPipeline.h"
#include "engine/picture/GreyPalette.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "platform/DriveTable.h"
#include "support/Gfilefun.h"

#include "PictureWriter.h"
#include "util/FakeDrive.h"
#include "util/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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

    TTWFileNode* Picture(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        disk.write(name, std::string(bytes.begin(), bytes.end()));
        return folder.AddFile(name);
    }
    // A GIF: decoding it takes a byte per pixel beside its content.
    TTWFileNode* Gif(const std::string& name, int side)
    {
        const qvtools::IndexedImage image =
            qvtools::Quantized(qvtools::PhotoLikePicture(side, side, static_cast<unsigned>(side)));
        return Picture(name, qvtools::EncodeGif(side, side, image.palette, {{0, 0, image, false, false}}));
    }
};

TSignature SignatureOf(const TTWFileNode* file)
{
    TSignature signature{};
    int width = 0;
    int height = 0;
    EXPECT_TRUE(MakeSignature(signature, width, height, file->GetFullPath(), *GreyPalette));
    return signature;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr qv::AnalysisNeeds kCrc{true, false};

// Content waits for a worker only within the bound; a file larger than the bound still passes,
// alone. What counts is the memory its content takes (in whole huge pages for a large file).
// Every result is the file's own.
TEST_F(AnalysisPipelineTest, HoldsNoMoreContentThanItsBound)
{
    std::vector<TTWFileNode*> small;
    for (int i = 0; i < 12; ++i)
        small.push_back(File("f" + std::to_string(i) + ".dat", kMiB));
    const std::vector<TTWFileNode*> large{File("large.dat", 5 * kMiB), File("after.dat", kMiB)};

    for (const auto& [files, peak] :
         {std::pair{small, 3 * kMiB}, std::pair{large, qv::FileContentBuffer::MemoryFor(5 * kMiB)}}) {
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

// The pictures being decoded count against the bound with the content held: each reserves what
// its header says decoding takes before its decoder allocates. A picture that cannot fit beside
// its content is left to the walk, which analyses it with nothing else held.
TEST_F(AnalysisPipelineTest, PicturesCountTheirDecodingAgainstTheBound)
{
    std::vector<TTWFileNode*> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(Gif("small" + std::to_string(i) + ".gif", 600 + i)); // decoding about 0.35 MiB each
    TTWFileNode* large = Gif("large.gif", 1500);                             // decoding about 2.1 MiB
    files.push_back(large);
    for (int i = 0; i < 3; ++i)
        files.push_back(Gif("after" + std::to_string(i) + ".gif", 610 + i));

    const std::size_t bound = 2 * kMiB;
    qv::AnalysisPipeline pipeline(4, bound, 16);
    for (TTWFileNode* f : files)
        pipeline.Add(f, f->GetFullPath(), {true, true});
    for (TTWFileNode* f : files) {
        const auto prepared = pipeline.Take(f, f->GetFullPath());
        if (f == large) {
            EXPECT_FALSE(prepared);
            EXPECT_EQ(pipeline.HeldBytes(), 0u) << "the walk analyses it alone";
            continue;
        }
        ASSERT_TRUE(prepared) << f->Name;
        EXPECT_FALSE(prepared->SignatureError) << f->Name;
        EXPECT_EQ(prepared->Signature, SignatureOf(f)) << f->Name;
    }
    const std::size_t picture = 600 * 600;
    EXPECT_GE(pipeline.PeakBytes(), 2 * picture);
    EXPECT_LE(pipeline.PeakBytes(), bound);
}

// While the walk waits for a result, the handler runs on the walk's thread; what it throws
// passes on, and the files after are still prepared.
TEST_F(AnalysisPipelineTest, TheWaitingHandlerRunsOnTheWalksThread)
{
    qvtools::JpegOptions progressive;
    progressive.progressive = true;
    TTWFileNode* slow = Picture("slow.jpg", qvtools::EncodeJpeg(qvtools::PhotoLikePicture(2400, 1800, 9), progressive));
    TTWFileNode* next = File("next.dat", 1000);

    const std::thread::id walk = std::this_thread::get_id();
    for (const bool throwing : {false, true}) {
        qv::AnalysisPipeline pipeline(2, 64 * kMiB, 4);
        pipeline.Add(slow, slow->GetFullPath(), {false, true});
        pipeline.Add(next, next->GetFullPath(), kCrc);
        int calls = 0;
        bool otherThread = false;
        const auto start = std::chrono::steady_clock::now();
        bool threw = false;
        try {
            const auto prepared = pipeline.Take(slow, slow->GetFullPath(), [&] {
                ++calls;
                otherThread = otherThread || std::this_thread::get_id() != walk;
                if (throwing)
                    throw std::runtime_error("from the handler");
            });
            ASSERT_TRUE(prepared);
            EXPECT_EQ(prepared->Signature, SignatureOf(slow));
        } catch (const std::runtime_error&) {
            threw = true;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(otherThread);
        EXPECT_EQ(threw, throwing && calls > 0);
        if (waited > 4 * qv::AnalysisPipeline::kWaitingTick) {
            EXPECT_GE(calls, 1) << "waited " << std::chrono::duration<double>(waited).count() << " s";
        }
        const auto after = pipeline.Take(next, next->GetFullPath());
        ASSERT_TRUE(after);
        EXPECT_EQ(after->CRC, FileCRC32(next->GetFullPath()));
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

/*
 * Checks rows taken from a DupeMatchPipeline against the ones DupeMatcher computes directly, while
 * the caller skips some rows and drops others ahead. A second test abandons a pipeline after two
 * rows. Both match one entry list against itself.
 */
#include "engine/search/DupeMatchPipeline.h"
#include "engine/search/DupeMatcher.h"
#include "util/SyntheticSignatures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows asked for in order, some skipped and some dropped ahead, come out the same with any
// number of workers and any window, as computed one by one.
TEST(DupeMatchPipeline, RowsDoNotDependOnWorkersOrWindow)
{
    qvtest::SyntheticOptions so;
    so.Count = 3000;
    so.Seed = 3;
    const auto files = qvtest::MakeSyntheticFiles(so);
    std::vector<qv::MatchEntry> entries(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& f = files[i];
        // The signature pointer leads into files, which must stay alive and unresized while the
        // matcher is used.
        entries[i] = {f.HasSignature ? f.Signature.data() : nullptr,
                      f.Ratio,
                      f.CRC,
                      f.Size,
                      {0, static_cast<std::uint32_t>(i)},
                      f.Name,
                      i % 17 != 0};
    }
    qv::MatchOptions options;
    options.ScanForImages = true;
    options.ScanForFiles = true;
    options.CheckImgRatio = true;
    options.CheckSet = true;
    const qv::DupeMatcher matcher(options, entries, entries);

    std::vector<std::vector<qv::PairMatch>> expected(entries.size());
    std::size_t total = 0;
    for (std::size_t r = 0; r < entries.size(); ++r) {
        matcher.MatchOuter(r, expected[r]);
        total += expected[r].size();
    }
    // Without a fair number of matches, comparing rows that are nearly all empty would prove
    // little.
    ASSERT_GT(total, 500u);

    for (const auto& [workers, window] : {std::pair{0u, 1u}, {1u, 1u}, {3u, 2u}, {5u, 64u}, {7u, 1000u}}) {
        qv::DupeMatchPipeline pipeline(matcher, workers, window);
        for (std::size_t r = 0; r < entries.size(); ++r) {
            if (r % 11 == 0)
                continue; // skipped by the caller
            // Row 13, for example, drops row 20, which the next check then passes over. The bound
            // keeps the dropped row inside the list.
            if (r % 13 == 0 && r + 7 < entries.size())
                pipeline.Drop(r + 7);
            // For r below 7 the unsigned subtraction wraps around, so r >= 7 rules those rows out.
            if ((r - 7) % 13 == 0 && r >= 7)
                continue; // dropped earlier
            ASSERT_EQ(pipeline.Take(r), expected[r]) << "row " << r << ", " << workers << " workers";
        }
    }
}

// The caller may stop at any row: the pipeline's workers end with it.
TEST(DupeMatchPipeline, StopsEarly)
{
    const std::uint8_t sig[100] = {};
    std::vector<qv::MatchEntry> entries(500, qv::MatchEntry{sig, 1.0, 1, 1, {}, "a", true});
    // The entries differ only in this number, so each row matches the 499 others but not itself.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].File.Path = static_cast<std::uint32_t>(i);
    qv::MatchOptions options;
    options.ScanForImages = true;
    const qv::DupeMatcher matcher(options, entries, entries);
    for (unsigned workers : {0u, 4u}) {
        // Destroyed at the end of each pass, with rows 4 to 499 never taken.
        qv::DupeMatchPipeline pipeline(matcher, workers, 16);
        EXPECT_EQ(pipeline.Take(0).size(), 499u);
        EXPECT_EQ(pipeline.Take(3).size(), 499u);
    }
}

} // namespace

/*
 * Checks how signatures of 100 bytes are compared, how a cheap projection thins out candidates,
 * and when two file names belong to one numbered series. Tables fix the results of hand-made
 * cases, including the sum at which the cut-off stops. Random signatures from fixed seeds then
 * hold the fast paths against slow ones: the vector distances against a cell-by-cell sum, and the
 * vector kernels of the filter against the scalar one. The scalar filter's result is in turn
 * checked against the true distances.
 */
#include "engine/search/SignatureDistance.h"
#include "engine/search/NumberedSeries.h"
#include "engine/search/ProjectionFilter.h"
#include "engine/tree/TTWCatalogManager.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <vector>

namespace {

using Sig = std::array<std::uint8_t, 100>;

// The map is applied after the fill, so Filled(0, {{57, 3}}) is all zeros but for offset 57.
// Offsets must lie in 0 to 99, as the array access is unchecked.
Sig Filled(std::uint8_t level, std::map<int, std::uint8_t> cells = {})
{
    Sig s;
    s.fill(level);
    for (const auto& [offset, value] : cells)
        s[static_cast<std::size_t>(offset)] = value;
    return s;
}

// The reference for the faster versions: it adds CellDistance over all 100 cells with no early
// stop. In the cases below a difference counts as itself, except that 3 counts as 4.
std::int32_t PlainDistance(const Sig& a, const Sig& b)
{
    std::int32_t sum = 0;
    for (std::size_t k = 0; k < 100; ++k)
        sum += qv::CellDistance(a[k], b[k]);
    return sum;
}

TEST(SignatureDistance, TableWithCutOff)
{
    struct Case
    {
        const char* what;
        Sig a, b;
        std::int32_t limit, expected;
    };
    // Where every cell counts 4, five cells give 20, which is not above 20, and the sixth gives 24
    // and ends the walk. In the column case a walk by rows would add offsets 1 to 6 first and
    // return 24 instead of 22, which is how the two orders are told apart. In the last case 10
    // against 13 gives 4 and 10 against 255 gives 245.
    const Case cases[] = {
        {"equal", Filled(2), Filled(2), 20, 0},
        {"one cell off by 3 counts 4", Filled(0), Filled(0, {{57, 3}}), 20, 4},
        {"four cells by 1 and one by 2", Filled(1), Filled(1, {{0, 2}, {1, 0}, {2, 2}, {3, 0}, {99, 3}}), 20, 6},
        {"every cell off by 3 stops after six cells", Filled(0), Filled(3), 20, 24},
        // Column order: offsets 0, 10, ..., 90 first (18), then offset 1 (+4) passes the limit.
        {"cells are visited column by column", Filled(0),
         Filled(0, {{1, 3},
                    {2, 3},
                    {3, 3},
                    {4, 3},
                    {5, 3},
                    {6, 3},
                    {10, 2},
                    {20, 2},
                    {30, 2},
                    {40, 2},
                    {50, 2},
                    {60, 2},
                    {70, 2},
                    {80, 2},
                    {90, 2}}),
         20, 22},
        // 5 x 4 in the first column reach 20: equal to the limit goes on, to 21.
        {"a sum equal to the limit goes on", Filled(0), Filled(0, {{0, 3}, {10, 3}, {20, 3}, {30, 3}, {40, 3}, {1, 1}}),
         20, 21},
        {"and one above it stops", Filled(0), Filled(0, {{0, 3}, {10, 3}, {20, 3}, {30, 3}, {40, 3}, {1, 1}}), 19, 20},
        {"a negative limit stops at the first cell", Filled(0), Filled(3), -1, 4},
        {"bytes beyond the levels", Filled(10), Filled(10, {{0, 13}, {1, 255}}), 1000, 4 + 245},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTWCatalogManager::CompareSignatures(c.a.data(), c.b.data(), c.limit), c.expected) << c.what;
        // SignatureDistance takes no limit and returns the full sum, so the two are compared only
        // where the cut-off did not fire.
        if (c.expected <= c.limit) {
            EXPECT_EQ(qv::SignatureDistance(c.a.data(), c.b.data()), c.expected) << c.what;
        }
    }
}

TEST(SignatureDistance, VectorisedEqualsPlainSumForAnyBytes)
{
    std::mt19937_64 rng(5);
    for (int round = 0; round < 20000; ++round) {
        Sig a, b;
        const unsigned range = round % 3 == 0 ? 256 : 4;
        for (std::size_t k = 0; k < 100; ++k) {
            a[k] = static_cast<std::uint8_t>(rng() % range);
            b[k] = rng() % 4 == 0 ? a[k] : static_cast<std::uint8_t>(rng() % range);
        }
        const std::int32_t plain = PlainDistance(a, b);
        ASSERT_EQ(qv::SignatureDistance(a.data(), b.data()), plain);
        // The distance of 100 single bytes cannot come near 1 << 30, so the cut-off stays out of
        // play and the full sum comes back.
        ASSERT_EQ(TTWCatalogManager::CompareSignatures(a.data(), b.data(), 1 << 30), plain);
        // The braces zero both arrays, so the bytes after the first 100 are equal and add nothing
        // to the padded distance.
        std::array<std::uint8_t, qv::kPaddedSignatureSize> pa{}, pb{};
        std::copy(a.begin(), a.end(), pa.begin());
        std::copy(b.begin(), b.end(), pb.begin());
        ASSERT_EQ(qv::PaddedSignatureDistance(pa.data(), pb.data()), plain);
    }
}

// Every kernel keeps exactly the entries the plain bound keeps, and the bound never drops a pair
// whose distance is below the limit.
TEST(ProjectionFilter, KernelsAgreeAndTheBoundIsSafe)
{
    std::mt19937_64 rng(9);
    constexpr std::size_t count = 1000;
    constexpr std::size_t stride = (count + qv::kProjectionBlock - 1) / qv::kProjectionBlock * qv::kProjectionBlock;
    std::vector<Sig> sigs(count);
    const Sig seed = Filled(1, {{5, 3}, {44, 0}, {71, 2}});
    for (std::size_t i = 0; i < count; ++i) {
        // Three kinds in turn: random levels, near copies of one seed with about one cell in
        // twelve drawn anew, and arbitrary bytes. The near copies supply pairs with small
        // distances.
        const int kind = static_cast<int>(i % 3);
        for (std::size_t k = 0; k < 100; ++k) {
            if (kind == 0)
                sigs[i][k] = static_cast<std::uint8_t>(rng() % 4);
            else if (kind == 1)
                sigs[i][k] = rng() % 12 == 0 ? static_cast<std::uint8_t>(rng() % 4) : seed[k];
            else
                sigs[i][k] = static_cast<std::uint8_t>(rng() % 256);
        }
    }
    std::vector<std::uint8_t> proj(qv::kProjectionDims * stride, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t p[qv::kProjectionDims];
        qv::SignatureProjection(sigs[i].data(), p);
        for (std::size_t d = 0; d < qv::kProjectionDims; ++d)
            proj[d * stride + i] = p[d];
    }
    std::vector<std::uint32_t> scalar(count), other(count);
    for (std::size_t t = 0; t < 60; ++t) {
        const Sig& target = sigs[(t * 37) % count];
        std::uint8_t tp[qv::kProjectionDims];
        qv::SignatureProjection(target.data(), tp);
        const auto threshold = static_cast<std::uint8_t>(t % 4 == 3 ? 255 : t * 3);
        const std::size_t begin = (t % 5) * qv::kProjectionBlock;
        const std::size_t end = count - t;
        const std::size_t n = qv::FilterByProjectionWith(qv::ProjectionIsa::Scalar, proj.data(), stride, begin, end, tp,
                                                         threshold, scalar.data());
        for (auto isa : {qv::ProjectionIsa::Sse2, qv::ProjectionIsa::Avx2, qv::ProjectionIsa::Avx512}) {
            if (!qv::ProjectionIsaSupported(isa))
                continue;
            const std::size_t m =
                qv::FilterByProjectionWith(isa, proj.data(), stride, begin, end, tp, threshold, other.data());
            // Only the first m and n entries count, as the rest of each buffer may be left from
            // earlier targets. Number, values and order must all match.
            ASSERT_EQ(std::vector<std::uint32_t>(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(m)),
                      std::vector<std::uint32_t>(scalar.begin(), scalar.begin() + static_cast<std::ptrdiff_t>(n)))
                << "kernel " << static_cast<int>(isa) << " target " << t;
        }
        std::vector<bool> kept(count, false);
        for (std::size_t c = 0; c < n; ++c)
            kept[scalar[c]] = true;
        // The check runs one way only: the filter may keep entries that are farther away, but one
        // at or under the threshold has to be kept.
        for (std::size_t i = begin; i < end; ++i)
            if (PlainDistance(target, sigs[i]) <= threshold) {
                ASSERT_TRUE(kept[i]) << "entry " << i << " dropped for target " << t;
            }
    }
}

TEST(NumberedSeries, Table)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool series;
    };
    // The shared start is taken off and the two tails are judged: IMG_9 and IMG_100 leave 9 and
    // 100. Their lengths, 5 and 7, differ by the 2 still allowed, while IMG_1 and IMG_1000 differ
    // by 3.
    const Case cases[] = {
        {"IMG_0001.JPG", "IMG_0002.JPG", true},
        {"DSC 9.jpg", "DSC 10.jpg", true},
        {"img_0001.jpg", "IMG_0002.GIF", true}, // letters fold; extensions go
        {"C:\\a\\IMG_0001.JPG", "IMG_0002.JPG", true},
        {"AB 1", "AB1 2", true},           // blanks count like digits
        {"AB1", "AB1 2", false},           // a prefix leaves an empty tail
        {"IMG1.JPG", "IMG12.JPG", false},  // one tail is empty
        {"A1.JPG", "A2.JPG", false},       // they differ at the second byte
        {"ABC1X.JPG", "ABC2X.JPG", false}, // a letter in the tails
        {"PIC.JPG", "pic.gif", false},     // equal base names
        {".JPG", "A.JPG", false},          // an empty base name
        {"IMG_1", "IMG_1000", false},      // lengths differ by more than 2
        {"IMG_9", "IMG_100", true},
        {"照片01.jpg", "照片02.jpg", true}, // bytes, not characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTWCatalogManager::IsSameSeries(c.a, c.b), c.series) << c.a << " / " << c.b;
        EXPECT_EQ(TTWCatalogManager::IsSameSeries(c.b, c.a), c.series) << c.b << " / " << c.a;
    }
}

} // namespace

#include "platform/FileContentPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using qv::FileContentBuffer;
using qv::FileContentPool;

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// A buffer made for `size` bytes, its first byte marked.
FileContentBuffer Buffer(std::size_t size, std::uint8_t mark)
{
    FileContentBuffer b(size);
    b.data()[0] = mark;
    return b;
}

// A content takes the smallest kept buffer that holds it, but none that takes more than twice the
// memory of its own; the buffer keeps its bytes and takes the content's size.
TEST(FileContentPoolTest, AContentTakesTheSmallestBufferThatHoldsItWithinTwiceItsMemory)
{
    FileContentPool pool(8);
    for (const auto& [size, mark] :
         {std::pair{20 * kKiB, 1}, std::pair{64 * kKiB, 2}, std::pair{12 * kKiB, 3}, std::pair{3 * kMiB, 4}})
        EXPECT_FALSE(pool.Give(Buffer(size, static_cast<std::uint8_t>(mark))));
    EXPECT_EQ(pool.Bytes(), 20 * kKiB + 64 * kKiB + 12 * kKiB + FileContentBuffer::MemoryFor(3 * kMiB));

    const struct
    {
        std::size_t size;
        int mark; // of the buffer taken; 0: none
    } cases[] = {
        {11 * kKiB, 3}, {20 * kKiB, 1}, {33 * kKiB, 2}, {4 * kKiB, 0}, {2 * kMiB + 1, 4}, {kMiB, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::size_t before = pool.Bytes();
        auto taken = pool.Take(c.size);
        ASSERT_EQ(taken.has_value(), c.mark != 0);
        if (!taken)
            continue;
        EXPECT_EQ(taken->data()[0], c.mark);
        EXPECT_EQ(taken->size(), c.size);
        EXPECT_EQ(pool.Bytes(), before - taken->Memory());
        EXPECT_FALSE(pool.Give(std::move(*taken)));
    }
}

// Beyond its count the pool gives back the buffer it kept longest; shrinking gives up the
// longest kept first, until what stays fits.
TEST(FileContentPoolTest, TheBuffersKeptLongestGoFirst)
{
    FileContentPool pool(3);
    for (std::uint8_t mark = 1; mark <= 3; ++mark)
        EXPECT_FALSE(pool.Give(Buffer(mark * 4 * kKiB, mark)));
    const auto left = pool.Give(Buffer(16 * kKiB, 4));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->bytes()[0], 1);
    EXPECT_EQ(pool.Bytes(), (8 + 12 + 16) * kKiB);

    const std::vector<FileContentBuffer> freed = pool.Shrink(20 * kKiB);
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[0].bytes()[0], 2);
    EXPECT_EQ(freed[1].bytes()[0], 3);
    EXPECT_EQ(pool.Bytes(), 16 * kKiB);
    EXPECT_TRUE(pool.Shrink(16 * kKiB).empty());
    EXPECT_EQ(pool.Shrink(0).size(), 1u);
    EXPECT_EQ(pool.Bytes(), 0u);
    EXPECT_FALSE(pool.Take(kKiB));
}

} // namespace

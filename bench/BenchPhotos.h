/*
 * Builds large synthetic pictures from integer seeds and saves them as JPEG files for other
 * benchmarks to read. Worker threads take indices from one shared atomic counter, and the index is
 * both the file number and the seed, so a picture's content does not depend on which thread made
 * it. Each picture draws on its own generator state, so the threads share no random state. The
 * folder is left on disk, and deleting it falls to the caller.
 */
#pragma once

// 12-megapixel photo-like JPEGs for the analysis benchmarks, made from a seed.

#include "BenchTiming.h"
#include "PictureWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qvbench {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// Xorshift step that updates the caller's state in place. The state must not be zero, since zero
// maps to itself and every later draw would be zero.
inline std::uint32_t NextRandom(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A photo-like picture: a sky-to-ground gradient, a few soft shapes, a striped region of fine
// detail and per-pixel grain, all chosen from the seed.
inline qv::Bitmap Photo(unsigned seed)
{
    std::uint32_t rng = 2463534242u ^ (seed * 2654435761u);
    // Draws 0 to n - 1 and advances the generator, so adding or reordering calls changes every
    // later part of the picture.
    const auto any = [&](int n) { return static_cast<int>(NextRandom(rng) % static_cast<std::uint32_t>(n)); };
    qv::Bitmap b(kPhotoWidth, kPhotoHeight);
    int top[3];
    int bottom[3];
    for (int c = 0; c < 3; ++c) {
        top[c] = any(256);
        bottom[c] = any(256);
    }
    // The two weights add up to the height, so values stay between the end colours: top 200 and
    // bottom 50 give 125 at y = 1500.
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint8_t* p = b.row(y);
        for (int x = 0; x < kPhotoWidth; ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((top[c] * (kPhotoHeight - y) + bottom[c] * y) / kPhotoHeight);
    }
    const int shapes = 4 + any(8);
    for (int s = 0; s < shapes; ++s) {
        const int cx = any(kPhotoWidth);
        const int cy = any(kPhotoHeight);
        const int r = 100 + any(900);
        const int colour[3] = {any(256), any(256), any(256)};
        for (int y = std::max(0, cy - r); y < std::min(kPhotoHeight, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(kPhotoWidth, cx + r); ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > r * r)
                    continue;
                std::uint8_t* p = b.pixel(x, y);
                // Three parts shape to one part background: 200 over 40 gives 160.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((colour[c] * 3 + p[c]) / 4);
            }
    }
    // Foliage-like detail: stripes whose period changes across the region.
    const int x0 = any(kPhotoWidth / 2);
    // Both origins fall in the first half, so a region of half the width and height needs no
    // clipping.
    const int y0 = any(kPhotoHeight / 2);
    for (int y = y0; y < y0 + kPhotoHeight / 2; ++y)
        for (int x = x0; x < x0 + kPhotoWidth / 2; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            // Ranges from -20 to 19. The x factor runs from 3 to 9 with the row, so stripes repeat
            // about every 53 down to 18 pixels.
            const int v = ((x * (3 + y % 7) + y * 5) / 4) % 40 - 20;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + v, 0, 255));
        }
    for (int y = 0; y < kPhotoHeight; ++y) {
        std::uint8_t* p = b.row(y);
        for (int i = 0; i < kPhotoWidth * 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::clamp(p[i] + static_cast<int>(NextRandom(rng) % 21) - 10, 0, 255));
    }
    return b;
}

// A new temporary folder holding "Photos" with `count` photos IMG_0000.JPG ..., made on a few threads.
inline std::filesystem::path MakePhotos(int count, const std::string& prefix)
{
    namespace fs = std::filesystem;
    const fs::path top = MakeTempFolder(prefix);
    const fs::path folder = top / "Photos";
    fs::create_directories(folder);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0, which the clamp turns into one thread; 16 gives 8, cut to
    // 4.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                char name[32];
                std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
                qvtools::WriteFile((folder / name).string(),
                                   qvtools::EncodeJpeg(Photo(static_cast<unsigned>(i)), {92}));
            }
        });
    // The workers hold references to locals of this function, so they must all end before it
    // returns.
    for (auto& w : workers)
        w.join();
    return top;
}

} // namespace qvbench

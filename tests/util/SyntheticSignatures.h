#pragma once

// Synthetic analysed files for search tests and benchmarks: picture signatures drawn as smooth
// grey fields or noise, with planted clusters of near copies whose distances straddle the usual
// limit, shared and nearly shared aspect ratios, exact copies, numbered-series names, a few
// signatures with out-of-range bytes, and non-pictures with repeated CRCs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qvtest {

struct SyntheticFile
{
    bool HasSignature = false;
    std::array<std::uint8_t, 100> Signature{};
    double Ratio = 0;
    std::int32_t CRC = 0;
    std::int32_t Size = 0;
    std::string Name;
};

struct SyntheticOptions
{
    std::size_t Count = 1000;
    std::uint64_t Seed = 1;
    double ClusterShare = 0.3; // share of pictures that belong to a planted cluster
    int MaxClusterSize = 6;
    double FileShare = 0.05;  // share of entries without a signature
    double WideShare = 0.002; // signatures with bytes outside 0..3
};

namespace detail {

inline std::array<std::uint8_t, 100> RandomSignature(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::array<std::uint8_t, 100> sig{};
    if (u(rng) < 0.3) {
        for (auto& b : sig)
            b = static_cast<std::uint8_t>(rng() % 4);
        return sig;
    }
    // A smooth field: a tilted plane plus two soft blobs plus a little noise.
    const double base = 0.5 + 3.0 * u(rng), gx = (u(rng) - 0.5) * 0.5, gy = (u(rng) - 0.5) * 0.5;
    double bx[2], by[2], bh[2], bw[2];
    for (int k = 0; k < 2; ++k) {
        bx[k] = 10 * u(rng);
        by[k] = 10 * u(rng);
        bh[k] = (u(rng) - 0.5) * 4;
        bw[k] = 2 + 10 * u(rng);
    }
    std::normal_distribution<double> noise(0.0, 0.35);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            double v = base + gx * x + gy * y + noise(rng);
            for (int k = 0; k < 2; ++k)
                v += bh[k] * std::exp(-((x - bx[k]) * (x - bx[k]) + (y - by[k]) * (y - by[k])) / bw[k]);
            sig[static_cast<std::size_t>(x + 10 * y)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 3.0));
        }
    return sig;
}

// A near copy: a few cells moved by one or two levels, now and then a 0-3 flip.
inline std::array<std::uint8_t, 100> Perturb(std::array<std::uint8_t, 100> sig, std::mt19937_64& rng, bool wide)
{
    const int changes = static_cast<int>(rng() % 14);
    for (int c = 0; c < changes; ++c) {
        auto& b = sig[rng() % 100];
        const int roll = static_cast<int>(rng() % 10);
        const int top = wide ? 255 : 3;
        if (roll == 0 && !wide)
            b = static_cast<std::uint8_t>(b < 2 ? 3 : 0);
        else {
            const int step = roll < 7 ? 1 : 2;
            int v = b + ((rng() & 1) ? step : -step);
            if (v < 0 || v > top)
                v = b - (v - b);
            b = static_cast<std::uint8_t>(std::clamp(v, 0, top));
        }
    }
    return sig;
}

inline std::string Numbered(const char* prefix, unsigned n, const char* ext)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%04u%s", prefix, n, ext);
    return buf;
}

} // namespace detail

inline std::vector<SyntheticFile> MakeSyntheticFiles(const SyntheticOptions& options)
{
    std::mt19937_64 rng(options.Seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double ratios[] = {4.0 / 3, 3.0 / 4, 1.5, 2.0 / 3, 16.0 / 9, 1.0};
    const double nudges[] = {0.01, -0.01, 0.03, -0.03, 0.05, -0.05, 0.0299, 0.0301};
    auto randomCrc = [&] { return static_cast<std::int32_t>(static_cast<std::uint32_t>(rng() % 0xFFFFFFFFu) + 1u); };

    std::vector<SyntheticFile> files;
    files.reserve(options.Count);
    unsigned serial = 0;
    while (files.size() < options.Count) {
        const std::size_t room = options.Count - files.size();
        if (u(rng) < options.FileShare) {
            // Non-pictures, sometimes repeated, sometimes with an equal CRC but another size.
            SyntheticFile f;
            f.CRC = randomCrc();
            f.Size = static_cast<std::int32_t>(rng() % 100000);
            f.Name = detail::Numbered("DOC", ++serial, ".txt");
            const int copies = 1 + static_cast<int>(std::min<std::size_t>(room - 1, rng() % 3));
            for (int c = 0; c < copies; ++c) {
                SyntheticFile g = f;
                if (c > 0 && rng() % 5 == 0)
                    g.Size += 1;
                g.Name = detail::Numbered("DOC", ++serial, ".txt");
                files.push_back(g);
            }
            continue;
        }
        const bool wide = u(rng) < options.WideShare;
        SyntheticFile base;
        base.HasSignature = true;
        base.Signature = detail::RandomSignature(rng);
        if (wide)
            for (auto& b : base.Signature)
                b = static_cast<std::uint8_t>(rng() % 256);
        base.Ratio = ratios[rng() % 6];
        base.CRC = rng() % 20 == 0 ? 0 : randomCrc();
        base.Size = static_cast<std::int32_t>(rng() % 5000000);
        const bool series = rng() % 3 == 0;
        const unsigned first = ++serial;
        base.Name = series ? detail::Numbered("IMG_", first, ".JPG") : detail::Numbered("P", first, ".jpg");
        std::size_t members = 1;
        if (u(rng) < options.ClusterShare)
            members = 2 + rng() % static_cast<unsigned>(std::max(1, options.MaxClusterSize - 1));
        members = std::min(members, room);
        files.push_back(base);
        for (std::size_t m = 1; m < members; ++m) {
            SyntheticFile f = base;
            const unsigned roll = static_cast<unsigned>(rng() % 10);
            if (roll < 3) {
                // An exact copy, now and then with a different size.
                if (rng() % 6 == 0)
                    f.Size += 1;
            } else {
                f.Signature = detail::Perturb(base.Signature, rng, wide);
                f.CRC = rng() % 20 == 0 ? base.CRC : randomCrc();
                if (roll == 9)
                    f.Ratio = base.Ratio + nudges[rng() % 8];
            }
            f.Name = series ? detail::Numbered("IMG_", first + static_cast<unsigned>(m), ".JPG")
                            : detail::Numbered("Q", ++serial, ".JPG");
            files.push_back(f);
        }
        serial += static_cast<unsigned>(members);
    }
    // Spread the clusters over the whole collection.
    std::shuffle(files.begin(), files.end(), rng);
    return files;
}

} // namespace qvtest

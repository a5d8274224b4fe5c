#include "engine/picture/ImageResampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The weights and sums below are stored bytes of the signature, so the arithmetic is pinned
// down: single floats where values are kept, each computed in x87 extended precision (long
// double) and rounded to single when stored, and no contraction into fused operations.

float FilterTriangle(float x)
{
    const float a = std::fabs(x);
    if (a < 1.0f)
        return static_cast<float>(1.0L - a);
    return 0.0f;
}

namespace {

struct Contributor
{
    int pixel;
    float weight;
};

using Contributors = std::vector<Contributor>;

float AxisScale(int src, int dst)
{
    if (src == 1)
        return static_cast<float>(static_cast<long double>(dst) / src);
    return static_cast<float>(static_cast<long double>(dst - 1) / (src - 1));
}

int MirrorIndex(long j, int size)
{
    long n = j;
    if (n < 0)
        n = -n;
    else if (n >= size)
        n = 2L * size - 1 - n;
    // Only filters wider than the system's own can reach past the mirrored range; keep them
    // inside the picture rather than reading outside it.
    if (n < 0)
        n = 0;
    else if (n >= size)
        n = size - 1;
    return static_cast<int>(n);
}

// The contributors of destination index i on an axis of src source pixels.
void BuildContributors(Contributors& list, int i, int src, float scale, TFilterProc filter, float support)
{
    list.clear();
    const float centre = static_cast<float>(static_cast<long double>(i) / scale);
    if (scale < 1.0f) {
        const float reach = static_cast<float>(static_cast<long double>(support) / scale);
        const float fscale = static_cast<float>(1.0L / scale);
        const long first = static_cast<long>(std::floor(static_cast<long double>(centre) - reach));
        const long last = static_cast<long>(std::ceil(static_cast<long double>(centre) + reach));
        list.reserve(static_cast<std::size_t>(last - first + 1));
        for (long j = first; j <= last; ++j) {
            const float x = static_cast<float>((static_cast<long double>(centre) - j) / fscale);
            const float weight = static_cast<float>(static_cast<long double>(filter(x)) / fscale);
            if (weight != 0.0f)
                list.push_back({MirrorIndex(j, src), weight});
        }
    } else {
        const long first = static_cast<long>(std::floor(static_cast<long double>(centre) - support));
        const long last = static_cast<long>(std::ceil(static_cast<long double>(centre) + support));
        for (long j = first; j <= last; ++j) {
            const float x = static_cast<float>(static_cast<long double>(centre) - j);
            const float weight = filter(x);
            if (weight != 0.0f)
                list.push_back({MirrorIndex(j, src), weight});
        }
    }
}

float CheckedScale(int src, int dst)
{
    const float scale = AxisScale(src, dst);
    if (!(scale > 0.0f) || !std::isfinite(scale))
        throw std::invalid_argument("Destination bitmap too small");
    return scale;
}

std::uint8_t ClampRound(float sum)
{
    if (sum > 255.0f)
        return 255;
    if (sum < 0.0f)
        return 0;
    // The default rounding mode rounds ties to even, as the stored signatures expect.
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// Every 8-bit value as a float, which holds it exactly: the x87 unit loads it from here directly
// instead of through an integer stored on the stack.
constexpr std::array<float, 256> kByteValues = [] {
    std::array<float, 256> values{};
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = static_cast<float>(v);
    return values;
}();

// One channel of one output pixel: the sum is kept as a single float and each multiply-add is
// done in extended precision before it is rounded back.
inline float Accumulate(float sum, std::uint8_t value, float weight)
{
    return static_cast<float>(sum + static_cast<long double>(kByteValues[value]) * weight);
}

// The first pass over N rows at once: each sum must be rounded to a single float at every step,
// a chain the x87 unit cannot shorten, so N rows give it 3 * N chains to work on side by side.
// Each sum still takes its values in the list's order.
constexpr int kRowsAtOnce = 4;

template <int N> void SumRows(const Contributors& list, const std::uint8_t* const* rows, qv::Bitmap& work, int i, int y)
{
    float sums[N][3] = {};
    for (const Contributor& c : list) {
        const std::size_t at = static_cast<std::size_t>(c.pixel) * 3;
        for (int k = 0; k < N; ++k)
            for (std::size_t channel = 0; channel < 3; ++channel)
                sums[k][channel] = Accumulate(sums[k][channel], rows[k][at + channel], c.weight);
    }
    for (int k = 0; k < N; ++k) {
        std::uint8_t* out = work.pixel(i, y + k);
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = ClampRound(sums[k][channel]);
    }
}

void WeightedSum(const Contributors& list, const std::uint8_t* base, std::size_t step, std::uint8_t* out)
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    for (const Contributor& c : list) {
        const std::uint8_t* p = base + static_cast<std::size_t>(c.pixel) * step;
        r = Accumulate(r, p[0], c.weight);
        g = Accumulate(g, p[1], c.weight);
        b = Accumulate(b, p[2], c.weight);
    }
    out[0] = ClampRound(r);
    out[1] = ClampRound(g);
    out[2] = ClampRound(b);
}

} // namespace

void ResampleRows(qv::PixelRows& Src, const qv::PixelArea& Area, qv::Bitmap& Dst, TFilterProc Filter, float Support)
{
    const int ws = Area.width;
    const int hs = Area.height;
    if (ws < 1 || hs < 1)
        throw std::runtime_error("Source bitmap too small");
    const int wd = Dst.width();
    const int hd = Dst.height();
    if (wd < 1 || hd < 1)
        return;

    const float horizontal = CheckedScale(ws, wd);
    const float vertical = CheckedScale(hs, hd);
    qv::Bitmap work(wd, hs);

    // Each output pixel depends on its own list only, so the first pass may run row by row. Its
    // lists together hold about two entries per source column when shrinking, three per
    // destination column when enlarging.
    std::vector<Contributors> columns(static_cast<std::size_t>(wd));
    for (int i = 0; i < wd; ++i)
        BuildContributors(columns[static_cast<std::size_t>(i)], i, ws, horizontal, Filter, Support);
    // Room for as many rows as are taken at once, and no more than the picture has.
    const int rowsAtOnce = std::min(kRowsAtOnce, hs);
    std::vector<std::vector<std::uint8_t>> buffers(static_cast<std::size_t>(rowsAtOnce));
    for (std::vector<std::uint8_t>& buffer : buffers)
        buffer.resize(static_cast<std::size_t>(Src.width()) * 3);
    const std::uint8_t* rows[kRowsAtOnce] = {};
    for (int y = 0; y < hs; y += rowsAtOnce) {
        const int count = std::min(rowsAtOnce, hs - y);
        for (int k = 0; k < count; ++k)
            rows[k] = Src.row(Area.top + y + k, buffers[static_cast<std::size_t>(k)].data()) +
                      static_cast<std::size_t>(Area.left) * 3;
        for (int i = 0; i < wd; ++i) {
            const Contributors& list = columns[static_cast<std::size_t>(i)];
            if (count == kRowsAtOnce) {
                SumRows<kRowsAtOnce>(list, rows, work, i, y);
                continue;
            }
            for (int k = 0; k < count; ++k)
                SumRows<1>(list, rows + k, work, i, y + k);
        }
    }
    columns.clear();

    Contributors list;
    for (int y = 0; y < hd; ++y) {
        BuildContributors(list, y, hs, vertical, Filter, Support);
        for (int i = 0; i < wd; ++i)
            WeightedSum(list, work.pixel(i, 0), work.stride(), Dst.pixel(i, y));
    }
}

void ResampleBitmap(qv::Bitmap& Src, qv::Bitmap& Dst, TFilterProc Filter, float Support)
{
    qv::BitmapRows rows(Src);
    ResampleRows(rows, {0, 0, Src.width(), Src.height()}, Dst, Filter, Support);
}

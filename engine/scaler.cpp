#include "engine/iconpixels.h"
#include "engine/picturedecode.h"

#include <algorithm>

namespace zendrilo {

namespace {

// For each target pixel along one axis, the source pixels under it and how
// much of each: in units of 1 / target size, so that the weights are whole
// numbers and add up to the source size.
struct Tap {
    int source;
    int weight;
};

std::vector<std::vector<Tap>> taps(int from, int to) {
    std::vector<std::vector<Tap>> all(size_t(to), std::vector<Tap>{});
    for (int i = 0; i < to; ++i) {
        // Target pixel i covers [i * from, (i + 1) * from); source pixel j
        // covers [j * to, (j + 1) * to).
        const std::int64_t begin = std::int64_t(i) * from;
        const std::int64_t end = begin + from;
        for (std::int64_t j = begin / to; j * to < end; ++j) {
            const std::int64_t overlap = std::min(end, (j + 1) * to) - std::max(begin, j * to);
            if (overlap > 0)
                all[size_t(i)].push_back({int(j), int(overlap)});
        }
    }
    return all;
}

// Alpha and alpha-weighted red, green and blue, summed over some pixels.
// Whole numbers: the weights across one target pixel add up to the source
// width (at most maxPictureSide), so one row's sums fit 32 bits and a whole
// target pixel's fit 64.
template <typename T> struct Sum { T a = 0, r = 0, g = 0, b = 0; };

// One source row shrunk across: the sums under each target pixel.
void shrinkRow(const std::uint32_t* in, const std::vector<std::vector<Tap>>& across,
               std::vector<Sum<std::uint32_t>>& out) {
    for (size_t x = 0; x < across.size(); ++x) {
        Sum<std::uint32_t> sum;
        for (const Tap& tap : across[x]) {
            const std::uint32_t p = in[tap.source];
            const std::uint32_t a = (p >> 24) * std::uint32_t(tap.weight);
            sum.a += a;
            sum.r += a * (p >> 16 & 0xFF);
            sum.g += a * (p >> 8 & 0xFF);
            sum.b += a * (p & 0xFF);
        }
        out[x] = sum;
    }
}

} // namespace

Pixels scaled(const Pixels& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1 || width > maxPictureSide ||
        height > maxPictureSide || source.width > maxPictureSide || source.height > maxPictureSide)
        return {};
    Pixels out = newPixels(width, height);
    if (out.isNull())
        return out;
    const std::vector<std::vector<Tap>> across = taps(source.width, width);
    const std::vector<std::vector<Tap>> down = taps(source.height, height);
    const std::uint64_t area = std::uint64_t(source.width) * std::uint64_t(source.height);
    // A source row shared by two target rows is shrunk twice: that costs
    // less than keeping every shrunk row.
    std::vector<Sum<std::uint32_t>> row(static_cast<size_t>(width));
    std::vector<Sum<std::uint64_t>> sums(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), Sum<std::uint64_t>{});
        for (const Tap& tap : down[size_t(y)]) {
            shrinkRow(source.row(tap.source), across, row);
            for (size_t x = 0; x < size_t(width); ++x) {
                const std::uint64_t w = std::uint64_t(tap.weight);
                sums[x].a += row[x].a * w;
                sums[x].r += row[x].r * w;
                sums[x].g += row[x].g * w;
                sums[x].b += row[x].b * w;
            }
        }
        std::uint32_t* target = out.row(y);
        for (size_t x = 0; x < size_t(width); ++x) {
            const Sum<std::uint64_t>& s = sums[x];
            // Rounded to the nearest. Dividing in double is exact enough for
            // sums below 2^53, and far faster than 64-bit integers.
            const double alpha = double(s.a);
            const std::uint32_t a = std::uint32_t(alpha / double(area) + 0.5);
            const auto channel = [&](std::uint64_t weighted) {
                return std::uint32_t(double(weighted) / alpha + 0.5);
            };
            // Fully transparent is transparent black, as elsewhere.
            target[x] =
                a == 0 ? 0 : a << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b);
        }
    }
    return out;
}

MaskBits scaledMask(const MaskBits& source, int firstRow, int rows, int width, int height) {
    if (source.isNull() || rows < 1 || firstRow < 0 || firstRow + rows > source.height ||
        width < 1 || height < 1 || width > maxPictureSide || height > maxPictureSide)
        return {};
    MaskBits out = newMaskBits(width, height);
    if (out.isNull())
        return out;
    const std::vector<std::vector<Tap>> across = taps(source.width, width);
    const std::vector<std::vector<Tap>> down = taps(rows, height);
    const std::uint64_t area = std::uint64_t(source.width) * std::uint64_t(rows);
    std::vector<std::uint64_t> sums(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (const Tap& row : down[size_t(y)]) {
            const unsigned char* in = source.row(firstRow + row.source);
            for (size_t x = 0; x < size_t(width); ++x)
                for (const Tap& tap : across[x])
                    if (in[tap.source >> 3] & monoBit(tap.source))
                        sums[x] += std::uint64_t(tap.weight) * std::uint64_t(row.weight);
        }
        // Half or more of the area transparent is transparent.
        unsigned char* bits = out.row(y);
        for (int x = 0; x < width; ++x)
            if (2 * sums[size_t(x)] >= area)
                bits[x >> 3] |= monoBit(x);
    }
    return out;
}

} // namespace zendrilo

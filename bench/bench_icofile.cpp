// Building an icon's 16-colour file image, and saving it.

#include "engine/icofile.h"
#include "platform/io/filewrite.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zendrilo;

namespace {

// Every pixel a different colour, so nothing is saved by remembering the
// last colour's match: the writer's worst case.
Icon gradientIcon(int side) {
    Icon icon;
    icon.colour = newPixels(side, side);
    icon.mask = newMaskBits(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.colour.row(y)[x] = 0xFF000000u | std::uint32_t(x * 255 / side) << 16 |
                                    std::uint32_t(y * 255 / side) << 8 |
                                    std::uint32_t((x ^ y) & 0xFF);
            if ((x + y) % 7 == 0)
                icon.mask.row(y)[x >> 3] |= monoBit(x);
        }
    }
    return icon;
}

void BM_BuildFileImage(benchmark::State& state) {
    const Icon icon = gradientIcon(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::vector<char> image = iconFileImage(icon);
        bytes = qsizetype(image.size());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_BuildFileImage)->Arg(16)->Arg(32)->Arg(48)->Arg(256);

// A save after the first only writes the kept bytes: what is left is the
// file system's cost of an atomic replace.
void BM_SaveKeptImage(benchmark::State& state) {
    QTemporaryDir dir;
    const std::vector<char> bytes = iconFileImage(gradientIcon(32));
    const QByteArray image(bytes.data(), qsizetype(bytes.size()));
    const QString path = dir.filePath("saved.ico");
    for (auto _ : state)
        writeFileAtomically(path, [&image] { return image; });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveKeptImage)->Unit(benchmark::kMicrosecond);

} // namespace

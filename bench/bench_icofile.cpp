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
    icon.colour = QImage(side, side, QImage::Format_ARGB32);
    icon.mask = QImage(side, side, QImage::Format_Mono);
    icon.mask.fill(0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.colour.setPixel(x, y, qRgb(x * 255 / side, y * 255 / side, (x ^ y) & 0xFF));
            icon.mask.setPixel(x, y, (x + y) % 7 == 0 ? 1 : 0);
        }
    }
    return icon;
}

void BM_BuildFileImage(benchmark::State& state) {
    const Icon icon = gradientIcon(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray image = iconFileImage(icon);
        bytes = image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_BuildFileImage)->Arg(16)->Arg(32)->Arg(48)->Arg(256);

// A save after the first only writes the kept bytes: what is left is the
// file system's cost of an atomic replace.
void BM_SaveKeptImage(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray image = iconFileImage(gradientIcon(32));
    const QString path = dir.filePath("saved.ico");
    for (auto _ : state)
        writeFileAtomically(path, [&image] { return image; });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveKeptImage)->Unit(benchmark::kMicrosecond);

} // namespace

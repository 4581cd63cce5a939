// The icon grid under load: placing icons stays flat in time, painting does
// not grow with the filled cells, and each 32 x 32 icon held costs at most a
// few kilobytes including its caption and cell.
#include "controls/cellgrid.h"
#include "icons/icongrid.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

zendrilo::Icon sampleIcon(int side = 32) {
    zendrilo::Icon icon;
    icon.colour = zendrilo::newPixels(side, side);
    std::fill(icon.colour.argb.begin(), icon.colour.argb.end(), 0xff336699u);
    icon.mask = zendrilo::newMaskBits(side, side);
    return icon;
}

// A caption as extraction makes them: 13 characters of the file name,
// " Icon " and the index.
QString caption(int index) {
    return QStringLiteral("shell32.dll  Icon %1").arg(index);
}

struct Window {
    QWidget widget;
    zendrilo::CellGrid* grid;
    Window() : grid(zendrilo::createStringGrid1(&widget)) {
        widget.resize(742, 499);
        widget.show();
        QCoreApplication::processEvents();
    }
};

// Time per placement for grids of 1,000 to 65,536 icons. The icons share
// one picture here, so the figure is the grid's own cost; repaints queued by
// the placements run once at the end, as they coalesce.
void placement(benchmark::State& state) {
    const int count = int(state.range(0));
    const zendrilo::Icon icon = sampleIcon();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        qint32 placed = 0;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            placeIcon(*window->grid, placed, caption(i), icon);
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["per_icon"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(placement)->Arg(1000)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// One full repaint of the visible cells, with the grid scrolled to its end.
void repaint(benchmark::State& state) {
    Window window;
    const zendrilo::Icon icon = sampleIcon();
    qint32 placed = 0;
    for (int i = 0; i < state.range(0); ++i)
        placeIcon(*window.grid, placed, caption(i), icon);
    QCoreApplication::processEvents();
    for (auto _ : state)
        window.grid->viewport()->repaint();
}
BENCHMARK(repaint)->Arg(1000)->Arg(65536)->Unit(benchmark::kMicrosecond);

// Heap held per placed icon, each with pictures of its own as extraction
// makes them: both images, the icon object, the caption and the cell.
// dense: the side of the icon each cell keeps beside it for a denser screen,
// 0 for none (100 %).
void memoryPerIcon(benchmark::State& state) {
    const int count = int(state.range(0));
    const int dense = int(state.range(1));
    const zendrilo::Icon model = sampleIcon();
    const zendrilo::Icon denseModel = sampleIcon(std::max(dense, 1));
    double perIcon = 0;
    for (auto _ : state) {
        auto window = std::make_unique<Window>();
        qint32 placed = 0;
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < count; ++i) {
            zendrilo::Icon icon;
            icon.colour = model.colour;
            icon.mask = model.mask;
            std::unique_ptr<zendrilo::Icon> denseIcon;
            if (dense > 0) {
                denseIcon = std::make_unique<zendrilo::Icon>();
                denseIcon->colour = denseModel.colour;
                denseIcon->mask = denseModel.mask;
            }
            placeIcon(*window->grid, placed, caption(i), std::move(icon), {}, std::move(denseIcon));
        }
        QCoreApplication::processEvents();
        perIcon = double(mallinfo2().uordblks - before) / count;
        window.reset();
    }
    state.counters["bytes_per_icon"] = perIcon;
}
BENCHMARK(memoryPerIcon)
    ->Args({4096, 0})
    ->Args({65536, 0})
    ->Args({4096, 64})
    ->Args({65536, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

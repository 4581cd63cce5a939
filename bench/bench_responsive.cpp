// How long the main window's event loop is kept from answering while it
// extracts, on a real X server: the longest gap between the ticks of a 1 ms
// timer, less the millisecond, while a run goes on in its slices. Beside it
// the same icons placed in one go, as a run without slices would, for the
// total time. Run it under xvfb-run; see README.md.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "engine/caption.h"
#include "engine/extractionrun.h"
#include "fixtures/iconfixtures.h"
#include "icons/icongrid.h"
#include "platform/desktop/filedialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

using namespace zendrilo;

const QString shell32 = QStringLiteral("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll");

// One 32 x 32, 16-colour image per group; the 65,536th group would need a
// name, so a file of 65,535 groups is the largest numbered one.
QString largeLibrary() {
    const QString path = QDir::temp().filePath(QStringLiteral("zendrilo-bench-65535.dll"));
    if (QFile::exists(path))
        return path;
    fixtures::PeBuilder pe;
    const QByteArray image = fixtures::dib(32, 32, 4);
    for (int i = 1; i <= 65535; ++i) {
        pe.addImage(quint16(i), image);
        pe.addGroup(fixtures::numbered(quint16(i)),
                    fixtures::groupDirectory({image}, {quint16(i)}));
    }
    const QByteArray bytes = pe.build();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Shown {
    std::unique_ptr<WindowSet> windows = std::make_unique<WindowSet>();
    Shown() {
        windows->Form1->show();
        if (!QTest::qWaitForWindowExposed(windows->Form1))
            std::abort();
    }
};

// Starts a run, then turns the loop until it ends, timing the ticks.
void measureRun(benchmark::State& state, const std::function<void(TForm1&)>& start) {
    for (auto _ : state) {
        Shown shown;
        TForm1& main = *shown.windows->Form1;
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        // The same in the window thread's own CPU time, which a busy machine
        // taking the core away doesn't lengthen.
        qint64 cpuAtTick = threadCpuNanoseconds();
        qint64 longestCpu = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.start();
            const qint64 cpu = threadCpuNanoseconds();
            longestCpu = std::max(longestCpu, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        QElapsedTimer total;
        total.start();
        start(main);
        sinceTick.start();
        cpuAtTick = threadCpuNanoseconds();
        ticks.start();
        while (main.extracting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["total_s"] = double(total.nsecsElapsed()) / 1e9;
        state.counters["longest_block_ms"] = double(longest) / 1e6 - 1;
        state.counters["longest_block_cpu_ms"] = double(longestCpu) / 1e6;
        state.counters["icons"] = main.StringGrid1->rowCount() * main.StringGrid1->columnCount();
    }
}

// The same files' icons placed in one go, each file's run held to its end.
void measureInOneGo(benchmark::State& state, const QStringList& files) {
    for (auto _ : state) {
        Shown shown;
        TForm1& main = *shown.windows->Form1;
        qint32 placed = 0;
        QElapsedTimer total;
        total.start();
        for (const QString& file : files) {
            ExtractionRun run =
                ExtractionRun::fromNativePath(QFile::encodeName(file).toStdString());
            forEachIcon(run, [&](quint16 index, Icon icon) {
                placeIcon(*main.StringGrid1, placed,
                          QString::fromStdString(iconCaption(file.toStdString(), index)),
                          std::move(icon), {QFile::encodeName(file), index},
                          denseIcon(*main.StringGrid1, run, index));
                return true;
            });
        }
        QCoreApplication::processEvents();
        state.counters["total_s"] = double(total.nsecsElapsed()) / 1e9;
    }
}

void BM_CommandLineFiles(benchmark::State& state) {
    QList<QByteArray> files(state.range(0), QFile::encodeName(shell32));
    measureRun(state, [&](TForm1& main) { main.extractFiles(files); });
}
BENCHMARK(BM_CommandLineFiles)->Arg(1200)->Iterations(1)->Unit(benchmark::kSecond);

void BM_CommandLineFilesInOneGo(benchmark::State& state) {
    QStringList files;
    for (int i = 0; i < state.range(0); ++i)
        files.append(shell32);
    measureInOneGo(state, files);
}
BENCHMARK(BM_CommandLineFilesInOneGo)->Arg(1200)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ExtractLargeFile(benchmark::State& state) {
    const QString path = largeLibrary();
    setFileDialogDouble([&](FileDialog& dialog) {
        dialog.FileName = path;
        return true;
    });
    measureRun(state, [](TForm1& main) { main.Extrahieren1Click(); });
    setFileDialogDouble({});
}
BENCHMARK(BM_ExtractLargeFile)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ExtractLargeFileInOneGo(benchmark::State& state) {
    measureInOneGo(state, {largeLibrary()});
}
BENCHMARK(BM_ExtractLargeFileInOneGo)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // Repaints go to the server as the program sends them.
    const SocketRepaints socketRepaints;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

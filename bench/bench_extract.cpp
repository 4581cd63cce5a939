// Extraction of every icon of synthetic PE files with many icon groups, the
// way the extraction command asks for them: index 0, 1, 2, … until none, in
// one run.
#include "engine/extractionrun.h"
#include "fixtures/iconfixtures.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zendrilo;

namespace {

// Two copies of each file: taking turns makes every run read and parse its
// file afresh, as a real extraction does, instead of finding it cached.
QString pathOf(int groups, int copy) {
    static const qint64 process = ::getpid(); // the parent's: first asked before any fork
    return QDir::temp().filePath(
        QString("zendrilo-bench-%1-%2-%3.dll").arg(process).arg(groups).arg(copy));
}

// One 32 x 32, 16-colour image per group, each its own RT_ICON. A directory
// counts its ID entries in 16 bits, so the 65,536th group has to be a named
// one, and it shares the image of group 1.
void writeFiles(int groups) {
    fixtures::PeBuilder pe;
    const QByteArray image = fixtures::dib(32, 32, 4);
    pe.addGroup(fixtures::named("MAIN"), fixtures::groupDirectory({image}, {1}));
    for (int i = 1; i < groups; ++i) {
        pe.addImage(quint16(i), image);
        pe.addGroup(fixtures::numbered(quint16(i)),
                    fixtures::groupDirectory({image}, {quint16(i)}));
    }
    const QByteArray bytes = pe.build();
    for (int copy = 0; copy < 2; ++copy) {
        QFile file(pathOf(groups, copy));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
}

// The files are built in a child process, so that the peak memory reported is
// the extraction's alone.
struct Prepared {
    std::map<int, bool> done;
    ~Prepared() {
        for (const auto& [groups, made] : done)
            for (int copy = 0; copy < 2; ++copy)
                QFile::remove(pathOf(groups, copy));
    }
};

void prepare(int groups) {
    static Prepared prepared;
    std::map<int, bool>& done = prepared.done;
    if (done[groups])
        return;
    pathOf(groups, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        writeFiles(groups);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0)
        std::abort();
    done[groups] = true;
}

void BM_ExtractEveryIcon(benchmark::State& state) {
    const int groups = int(state.range(0));
    prepare(groups);
    int copy = 0;
    qint64 icons = 0;
    for (auto _ : state) {
        const QString path = pathOf(groups, copy ^= 1);
        const int index =
            forEachIcon(zendrilo::nativePathOf(path), [](quint16, const Icon&) { return true; });
        if (index != groups)
            state.SkipWithError(
                qPrintable(QString("wrong number of icons: %1 in %2").arg(index).arg(path)));
        icons += index;
    }
    state.SetItemsProcessed(icons);
    state.counters["per_icon"] = benchmark::Counter(double(icons), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
}

BENCHMARK(BM_ExtractEveryIcon)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

} // namespace

// Costs that hostile or merely large inputs once drove up: parsing a large
// settings file and reading a setting from it, and filtering a folder's names through a file
// type typed with very many patterns.

#include "platform/desktop/filedialog.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"
#include "settings/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <optional>

using namespace zendrilo;

namespace {

// A settings file of `keys` keys with a value each beside the program's own,
// about 86 bytes a key.
QByteArray largeSettingsFile(int keys) {
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n\"Farbe\"=\"Blau\"\n";
    for (int i = 0; i < keys; ++i)
        text += "\n[HKEY_CURRENT_USER\\Software\\Andere\\Schluessel" + QByteArray::number(i) +
                "]\n\"Wert\"=\"" + QByteArray(20, 'x') + "\"\n";
    return text;
}

// Parsing such a file whole, as a change of a setting does.
void BM_ParseLargeSettingsFile(benchmark::State& state) {
    const QByteArray text = largeSettingsFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(regfile::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Parsing it for the settings key alone, read a piece at a time, as the
// first read after a start does: the other keys are checked, not kept.
void BM_ParseSettingsBranchOfLargeFile(benchmark::State& state) {
    const QByteArray text = largeSettingsFile(int(state.range(0)));
    const QStringList branch{"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"};
    for (auto _ : state) {
        qsizetype at = 0;
        const regfile::ReadFunction read = [&](char* to, qint64 max) {
            const qint64 n = std::min<qint64>(max, text.size() - at);
            std::memcpy(to, text.constData() + at, size_t(n));
            at += n;
            return n;
        };
        benchmark::DoNotOptimize(regfile::parse(read, nullptr, branch));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// A store in a private settings folder whose file holds N other keys
// besides the store's own. When the file can't be written, the benchmark is
// told why and written stays false.
struct LargeSettings {
    explicit LargeSettings(benchmark::State& state) : text(largeSettingsFile(int(state.range(0)))) {
        qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
        store.emplace();
        store->WriteSetting(QStringLiteral("Tray"), QStringLiteral("Ja")); // makes the folder
        QFile file(registryLocation());
        written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        if (!written)
            state.SkipWithError("cannot write the settings file");
    }
    QTemporaryDir folder;
    QByteArray text;
    std::optional<SettingsStore> store;
    bool written = false;
};

void BM_ReadSettingFromLargeFile(benchmark::State& state) {
    LargeSettings settings(state);
    if (!settings.written)
        return;
    // The first read parses the file; the reads after it find it unchanged.
    settings.store->ReadSetting(QStringLiteral("Farbe"));
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.store->ReadSetting(QStringLiteral("Farbe")));
    state.SetBytesProcessed(state.iterations() * settings.text.size());
}

// One change of a setting while the settings file holds N other keys: the
// whole file is parsed, changed and written back.
void BM_WriteSettingToLargeFile(benchmark::State& state) {
    LargeSettings settings(state);
    if (!settings.written)
        return;
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        settings.store->WriteSetting(QStringLiteral("Farbe"),
                                     blue ? QStringLiteral("Blau") : QStringLiteral("Rot"));
    }
    state.SetBytesProcessed(state.iterations() * settings.text.size());
}

// 2,000 names filtered through one entry of `patterns` "*.eN" patterns.
void BM_FilterManyPatterns(benchmark::State& state) {
    QStringList patterns;
    for (int i = 0; i < state.range(0); ++i)
        patterns.append(QStringLiteral("*.e%1").arg(i));
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names.append(QStringLiteral("datei%1.f%1").arg(i));
    // Made ready once per choice of entry, then asked once per name.
    const FilePatterns compiled(patterns);
    for (auto _ : state) {
        int listed = 0;
        for (const QString& name : names)
            listed += compiled.matches(name) ? 1 : 0;
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

// Making one entry of `patterns` "*.eN" patterns ready, as choosing it does.
void BM_MakePatternsReady(benchmark::State& state) {
    QStringList patterns;
    for (int i = 0; i < state.range(0); ++i)
        patterns.append(QStringLiteral("*.e%1").arg(i));
    for (auto _ : state) {
        const FilePatterns compiled(patterns);
        benchmark::DoNotOptimize(&compiled);
    }
    state.SetItemsProcessed(state.iterations() * patterns.size());
}

} // namespace

BENCHMARK(BM_ParseLargeSettingsFile)->Arg(115000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSettingsBranchOfLargeFile)->Arg(115000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSettingToLargeFile)->Arg(115000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSettingFromLargeFile)->Arg(1000)->Arg(115000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterManyPatterns)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakePatternsReady)->Arg(100000)->Unit(benchmark::kMillisecond);

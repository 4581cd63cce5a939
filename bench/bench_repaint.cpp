// The largest repaints the program makes, on a real X server, from the paint
// until the server has put the pixels on the window. Run it once as is and
// once with QT_XCB_NO_MITSHM=1 to compare the two ways Qt hands a window's
// pixels to the server: a shared-memory image, or the socket.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "dialogs/systeminforows.h"
#include "dialogs/systeminfowindow.h"
#include "icons/icongrid.h"
#include "platform/desktop/systeminfo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace {

zendrilo::Icon sampleIcon(int index) {
    zendrilo::Icon icon;
    icon.colour = zendrilo::newPixels(32, 32);
    std::fill(icon.colour.argb.begin(), icon.colour.argb.end(),
              QColor::fromHsv(index * 37 % 360, 200, 220).rgba());
    icon.mask = zendrilo::newMaskBits(32, 32);
    return icon;
}

void fill(zendrilo::CellGrid& grid, int count) {
    qint32 placed = 0;
    for (int i = 0; i < count; ++i)
        placeIcon(grid, placed, QStringLiteral("shell32.dll  Icon %1").arg(i), sampleIcon(i));
}

// Returns once the server has done everything asked of it so far.
void roundTrip() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void repaintWhole(benchmark::State& state, QWidget& window) {
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.repaint();
        roundTrip();
    }
    state.counters["pixels"] = double(window.width()) * window.height();
}

// The main window as the program makes it, at its own fixed size, its grid
// full of icons.
void mainWindow(benchmark::State& state) {
    zendrilo::WindowSet windows;
    TForm1& window = *windows.Form1;
    fill(*window.StringGrid1, 400);
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the main window was not shown");
        return;
    }
    repaintWhole(state, window);
}
BENCHMARK(mainWindow)->Unit(benchmark::kMicrosecond);

// The worst case for any window: one that covers the whole screen, all of it
// icon grid full of icons.
void fullScreen(benchmark::State& state) {
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen);
    zendrilo::CellGrid* grid = zendrilo::createStringGrid1(&window);
    grid->setGeometry(QRect(QPoint(), screen.size()));
    const int columns = screen.width() / grid->defaultColumnWidth() + 1;
    grid->setColumnCount(columns);
    fill(*grid, columns * (screen.height() / grid->defaultRowHeight() + 1));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    repaintWhole(state, window);
}
BENCHMARK(fullScreen)->Unit(benchmark::kMicrosecond);

// One tick of "Systeminfo" as the window's timer runs it: both refreshed
// rows rewritten, the uptime cell (whose text changes at every tick)
// painted, and the server's answer. Waits outside the timing for the next
// millisecond, so that every tick has a new uptime to show.
void systemInfoTick(benchmark::State& state) {
    QWidget owner;
    TForm3 window(&owner);
    window.openWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    window.Timer1->stop();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        const QString shown = window.StringGrid1->text(1, zendrilo::uptimeRow);
        while (zendrilo::uptimeText(zendrilo::tickCount()) == shown)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.ResumeTiming();
        window.Timer1Timer();
        QCoreApplication::sendPostedEvents();
        roundTrip();
    }
    window.closeWindow();
}
BENCHMARK(systemInfoTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program's fonts and texts, as it starts.
    zendrilo::initialiseApplication(app);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_repaint needs an X server (DISPLAY)\n");
        return 2;
    }
    std::printf("shared memory: %s\n",
                qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "off" : "on");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

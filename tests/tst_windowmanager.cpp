// The windows as a real window manager sees them: Xvfb with openbox, both
// started here. Skips, saying why, when either can't start; fails instead
// in the test command, which installs both.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/secondarywindow.h"
#include "dialogs/optionswindow.h"
#include "fixtures/realdisplay.h"
#include "platform/desktop/errorbox.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace zendrilo;

namespace {

// One property of a window as xprop prints it, after the "=".
QString windowProperty(const QWindow* window, const char* name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), name});
    if (!xprop.waitForFinished(20000))
        return {};
    const QString text = QString::fromLatin1(xprop.readAll()).trimmed();
    return text.contains(QLatin1Char('=')) ? text.section(QLatin1Char('='), 1).trimmed()
                                           : text.section(QLatin1Char(':'), 1).trimmed();
}

// Why the display could not be had; empty when it runs.
QString whyNoDisplay;

// What differs from the expected: the property must hold each text in
// "has" and none in "lacks".
QStringList differences(const QWindow* window, const char* property, const QStringList& has,
                        const QStringList& lacks = {}) {
    const QString value = windowProperty(window, property);
    QStringList found;
    for (const QString& text : has)
        if (!value.contains(text))
            found.append(QStringLiteral("%1 lacks %2: %3").arg(property, text, value));
    for (const QString& text : lacks)
        if (value.contains(text))
            found.append(QStringLiteral("%1 has %2: %3").arg(property, text, value));
    return found;
}

// Whether the window manager has let go of a window that was closed. It
// clears the window's states as it lets go, so a window shown again before
// that would lose the states it is shown with.
bool released(const QWidget* window) {
    return windowProperty(window->windowHandle(), "WM_STATE").contains("not found");
}

// Asks the window manager to close a window, as its close box does.
bool askToClose(const QWidget* window) {
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {"-i", "-c", QString::number(window->winId())});
    return wmctrl.waitForFinished(20000) && wmctrl.exitStatus() == QProcess::NormalExit &&
           wmctrl.exitCode() == 0;
}

// Notes the first close request from the window manager, and whether the
// window was still shown when it came.
struct CloseWatch : QObject {
    bool seen = false;
    bool stillShown = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous() && !seen) {
            seen = true;
            stillShown = static_cast<QWidget*>(watched)->isVisible();
        }
        return false;
    }
};

QString missingTool(const QString& program, const char* package) {
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return QStringLiteral("%1 is not installed (Debian package %2)").arg(program, package);
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        ZENDRILO_NEED_STARTED(whyNoDisplay);
        ZENDRILO_NEED_STARTED(missingTool(QStringLiteral("xprop"), "x11-utils"));
        setErrorBoxDouble([](const QString&) {});
        initialiseApplication(*qApp);
        windowSet = std::make_unique<WindowSet>();
        QVERIFY(QTest::qWaitForWindowExposed(windowSet->Form1, 20000));
    }
    void cleanupTestCase() { windowSet.reset(); }

    // Each window sits in the middle of the screen with its frame, from
    // its first showing on.
    void centredWithFrame_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "Form1";
        QTest::newRow("Optionen") << "Form5";
    }
    void centredWithFrame() {
        QFETCH(QString, window);
        QWidget* shown = window == "Form1" ? static_cast<QWidget*>(windowSet->Form1)
                                           : static_cast<QWidget*>(windowSet->Form5);
        if (shown != windowSet->Form1)
            windowSet->Form5->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(shown, 20000));
        const QPoint firstShown = shown->geometry().topLeft();
        const QRect screen = shown->screen()->geometry();
        // The frame comes with the window manager's reply, a moment later.
        const auto centred = [shown, screen] {
            const QRect frame = shown->frameGeometry();
            return frame != shown->geometry() &&
                   qAbs(frame.center().x() - screen.center().x()) <= 1 &&
                   qAbs(frame.center().y() - screen.center().y()) <= 1;
        };
        if (!QTest::qWaitFor(centred, 10000)) {
            const QRect frame = shown->frameGeometry();
            QFAIL(qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height())));
        }
        // No jump: the place it mapped at is where it stays.
        QCOMPARE(shown->geometry().topLeft(), firstShown);
        if (shown != windowSet->Form1) {
            windowSet->Form5->closeWindow();
            QVERIFY(QTest::qWaitFor([shown] { return released(shown); }, 10000));
        }
    }

    // What the window manager is told, and what it then allows. The manager
    // writes its part once it has taken the window.
    void hints() {
        SecondaryWindow* options = windowSet->Form5;
        options->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(options, 20000));
        const QWindow* main = windowSet->Form1->windowHandle();
        const QWindow* dialog = options->windowHandle();

        QVERIFY(windowProperty(main, "WM_TRANSIENT_FOR").contains("not found"));
        QStringList found;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         found = differences(main, "_NET_WM_WINDOW_TYPE",
                                             {"_NET_WM_WINDOW_TYPE_NORMAL"}) +
                                 differences(main, "_NET_WM_ALLOWED_ACTIONS",
                                             {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"},
                                             {"MAXIMIZE", "_NET_WM_ACTION_RESIZE"});
                         return found.isEmpty();
                     },
                     10000),
                 qPrintable(found.join(QStringLiteral("; "))));

        QCOMPARE(windowProperty(dialog, "WM_TRANSIENT_FOR")
                     .section(QLatin1Char('#'), 1)
                     .trimmed()
                     .toULongLong(nullptr, 16),
                 quint64(main->winId()));
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    found =
                        differences(dialog, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"}) +
                        differences(dialog, "_NET_WM_STATE",
                                    {"_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR"}) +
                        differences(dialog, "_NET_WM_ALLOWED_ACTIONS", {"_NET_WM_ACTION_CLOSE"},
                                    {"MAXIMIZE", "_NET_WM_ACTION_RESIZE"});
                    return found.isEmpty();
                },
                10000),
            qPrintable(found.join(QStringLiteral("; "))));
        options->closeWindow();
        QVERIFY(QTest::qWaitFor([options] { return released(options); }, 10000));
    }

    // The window manager's close request to the main window while a
    // secondary window is open does nothing; to the secondary one it closes
    // that one.
    void closeBoxThroughWindowManager() {
        ZENDRILO_NEED_STARTED(missingTool(QStringLiteral("wmctrl"), "wmctrl"));
        SecondaryWindow* options = windowSet->Form5;
        options->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(options, 20000));
        // The manager passes both requests on in the order they came, so
        // once the second has reached its window the first has been handled.
        CloseWatch watch;
        options->installEventFilter(&watch);
        QVERIFY(askToClose(windowSet->Form1));
        QVERIFY(askToClose(options));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen && !options->isVisible(), 10000);
        options->removeEventFilter(&watch);
        QVERIFY2(watch.stillShown, "the request to the main window closed the secondary one");
        QVERIFY(windowSet->Form1->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(windowSet->Form1));
    }
};

int main(int argc, char** argv) {
    // The display comes before the application, which connects to it at once.
    fixtures::RealDisplay display;
    whyNoDisplay = display.startServer(QSize(1280, 1024));
    if (whyNoDisplay.isEmpty())
        whyNoDisplay = display.startWindowManager();
    if (whyNoDisplay.isEmpty())
        qputenv("DISPLAY", display.name());
    else
        whyNoDisplay.prepend(QStringLiteral("needs Xvfb and openbox: "));
    qputenv("QT_QPA_PLATFORM", whyNoDisplay.isEmpty() ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    WindowManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"

// The windows as a real window manager sees them: Xvfb with openbox, both
// started here. Skips, saying why, when either can't start.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/secondarywindow.h"
#include "dialogs/optionswindow.h"
#include "platform/errorbox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zendrilo;

namespace {

pid_t startProgram(const std::vector<const char*>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execvp(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    return pid;
}

// Starts Xvfb on a free display and openbox on it. Empty when all went
// well, else why not.
QString startDisplay(std::vector<pid_t>& started) {
    bool serving = false;
    for (int attempt = 0; attempt < 5 && !serving; ++attempt) {
        const int number = 300 + (getpid() * 7 + attempt * 97) % 600;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        const std::string display = ":" + std::to_string(number);
        const pid_t server = startProgram(
            {"Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr});
        if (server < 0)
            return QStringLiteral("Xvfb did not start");
        started.push_back(server);
        for (int tries = 0; tries < 100 && !serving; ++tries) {
            usleep(50000);
            serving = QFile::exists(socket);
            if (waitpid(server, nullptr, WNOHANG) == server) {
                started.pop_back();
                break;
            }
        }
        if (serving)
            qputenv("DISPLAY", QByteArray::fromStdString(display));
    }
    if (!serving)
        return QStringLiteral("Xvfb did not start (is it installed?)");
    // openbox names itself on the root window once it manages the screen.
    // Started this early it now and then gives up at once; it gets three tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const pid_t manager = startProgram({"openbox", "--sm-disable", nullptr});
        if (manager < 0)
            return QStringLiteral("openbox did not start");
        started.push_back(manager);
        for (int tries = 0; tries < 100; ++tries) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
            if (xprop.waitForFinished(2000) && xprop.readAll().contains("window id"))
                return {};
            int status = 0;
            if (waitpid(manager, &status, WNOHANG) == manager) {
                started.pop_back();
                break;
            }
            usleep(50000);
        }
    }
    return QStringLiteral("openbox did not take the screen");
}

// One property of a window as xprop prints it, after the "=".
QString windowProperty(const QWindow* window, const char* name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), name});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString text = QString::fromLatin1(xprop.readAll()).trimmed();
    return text.contains(QLatin1Char('=')) ? text.section(QLatin1Char('='), 1).trimmed()
                                           : text.section(QLatin1Char(':'), 1).trimmed();
}

QString skipReason;

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!skipReason.isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs Xvfb and openbox: ") + skipReason));
        setErrorBoxDouble([](const QString&) {});
        initialiseApplication(*qApp);
        createWindows();
        QVERIFY(QTest::qWaitForWindowExposed(windows().Form1));
    }
    void cleanupTestCase() {
        if (skipReason.isEmpty())
            destroyWindows();
    }

    // Each window sits in the middle of the screen with its frame, from
    // its first showing on.
    void centredWithFrame_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "Form1";
        QTest::newRow("Optionen") << "Form5";
    }
    void centredWithFrame() {
        QFETCH(QString, window);
        QWidget* shown = window == "Form1" ? static_cast<QWidget*>(windows().Form1)
                                           : static_cast<QWidget*>(windows().Form5);
        if (shown != windows().Form1)
            windows().Form5->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QPoint firstShown = shown->geometry().topLeft();
        QTRY_VERIFY(shown->frameGeometry() != shown->geometry());
        QTest::qWait(200);
        const QRect frame = shown->frameGeometry();
        const QRect screen = shown->screen()->geometry();
        QVERIFY2(qAbs(frame.center().y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
        // No jump: the place it mapped at is where it stays.
        QCOMPARE(shown->geometry().topLeft(), firstShown);
        if (shown != windows().Form1)
            windows().Form5->closeWindow();
    }

    // What the window manager is told, and what it then allows.
    void hints() {
        SecondaryWindow* options = windows().Form5;
        options->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(options));
        const QWindow* main = windows().Form1->windowHandle();
        const QWindow* dialog = options->windowHandle();
        QTRY_VERIFY(!windowProperty(dialog, "_NET_WM_ALLOWED_ACTIONS").isEmpty());

        QVERIFY(windowProperty(main, "WM_TRANSIENT_FOR").contains("not found"));
        QVERIFY(
            windowProperty(main, "_NET_WM_WINDOW_TYPE").startsWith("_NET_WM_WINDOW_TYPE_NORMAL"));
        const QString mainActions = windowProperty(main, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY(mainActions.contains("_NET_WM_ACTION_MINIMIZE"));
        QVERIFY(mainActions.contains("_NET_WM_ACTION_CLOSE"));
        QVERIFY(!mainActions.contains("MAXIMIZE"));
        QVERIFY(!mainActions.contains("_NET_WM_ACTION_RESIZE"));

        QCOMPARE(windowProperty(dialog, "WM_TRANSIENT_FOR")
                     .section(QLatin1Char('#'), 1)
                     .trimmed()
                     .toULongLong(nullptr, 16),
                 quint64(main->winId()));
        QVERIFY(
            windowProperty(dialog, "_NET_WM_WINDOW_TYPE").startsWith("_NET_WM_WINDOW_TYPE_DIALOG"));
        const QString state = windowProperty(dialog, "_NET_WM_STATE");
        QVERIFY(state.contains("_NET_WM_STATE_MODAL"));
        QVERIFY(state.contains("_NET_WM_STATE_SKIP_TASKBAR"));
        const QString actions = windowProperty(dialog, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY(actions.contains("_NET_WM_ACTION_CLOSE"));
        QVERIFY(!actions.contains("MAXIMIZE"));
        QVERIFY(!actions.contains("_NET_WM_ACTION_RESIZE"));
        options->closeWindow();
    }

    // The window manager's close request to the main window while a
    // secondary window is open does nothing; to the secondary one it closes
    // that one.
    void closeBoxThroughWindowManager() {
        SecondaryWindow* options = windows().Form5;
        options->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(options));
        const auto close = [](const QWidget* window) {
            return QProcess::execute(QStringLiteral("wmctrl"),
                                     {"-i", "-c", QString::number(window->winId())});
        };
        if (close(windows().Form1) != 0)
            QSKIP("needs wmctrl");
        QTest::qWait(300);
        QVERIFY(windows().Form1->isVisible());
        QVERIFY(options->isVisible());
        QCOMPARE(close(options), 0);
        QTRY_VERIFY(!options->isVisible());
        QVERIFY(windows().Form1->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(windows().Form1));
    }
};

int main(int argc, char** argv) {
    std::vector<pid_t> started;
    skipReason = startDisplay(started);
    qputenv("QT_QPA_PLATFORM", skipReason.isEmpty() ? "xcb" : "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        WindowManagerTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        kill(*it, SIGTERM);
        waitpid(*it, nullptr, 0);
    }
    return result;
}

#include "tst_windowmanager.moc"

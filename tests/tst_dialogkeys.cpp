// The main window's shortcuts after its dialogs, on a real X server: keys
// and clicks go in through the server (xdotool, by XTEST) as a user's do,
// first without a window manager, then with openbox.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/imagebutton.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/systeminfowindow.h"
#include "fixtures/realdisplay.h"
#include "icons/filetypewindow.h"
#include "platform/desktop/errorbox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace zendrilo;

namespace {

// Why the display could not be had; empty when it runs.
QString whyNoDisplay;
fixtures::RealDisplay* display = nullptr;

// Runs xdotool; empty when it did what it was asked.
QString xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return QStringLiteral("xdotool %1: %2")
            .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(tool.readAll()));
    return {};
}

// A left click at a point of a widget, through the server.
QString click(const QWidget* widget, QPoint at) {
    const QPoint global = widget->mapToGlobal(at);
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                    "click", "1"});
}
QString click(const QWidget* widget) {
    return click(widget, widget->rect().center());
}

// What was typed, to whichever window has the keyboard.
QString key(const QString& keys) {
    return xdotool({"key", "--clearmodifiers", keys});
}
QString type(const QString& text) {
    return xdotool({"type", "--delay", "20", text});
}

// Which window Qt takes as active, and which has the keyboard.
QString activeWindows(bool clicked) {
    const QWidget* active = QApplication::activeWindow();
    const QWindow* focus = QGuiApplication::focusWindow();
    return QStringLiteral("%1: active %2, focus window %3")
        .arg(clicked ? "after a click" : "without a click",
             active ? active->objectName() : QStringLiteral("none"),
             focus ? focus->objectName() : QStringLiteral("none"));
}

} // namespace

class DialogKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        ZENDRILO_NEED_STARTED(whyNoDisplay);
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            ZENDRILO_NEED_STARTED(
                QStringLiteral("xdotool is not installed (Debian package xdotool)"));
        setErrorBoxDouble([](const QString&) {});
        initialiseApplication(*qApp);
        windowSet = std::make_unique<WindowSet>();
        QVERIFY(QTest::qWaitForWindowExposed(windowSet->Form1, 20000));
    }
    void cleanupTestCase() { windowSet.reset(); }

    // Ctrl+D, "Bitmaps", Tab, "*.bmp", "Hinzufügen"; "?" > "Info" >
    // "Systeminfo..." > "OK"; then Ctrl+D opens the file-type window again.
    void ctrlDAfterTheDialogs_data() {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }
    void ctrlDAfterTheDialogs() {
        QFETCH(bool, windowManager);
        if (windowManager)
            ZENDRILO_NEED_STARTED(display->startWindowManager());
        TForm1* main = windowSet->Form1;
        TForm4* fileTypes = windowSet->Form4;
        const int timeout = 10000;

        // The program starts with the keyboard in its main window; with the
        // window manager started after it, a click puts the user there.
        if (windowManager)
            QCOMPARE(click(main->StringGrid1), QString());
        QTRY_VERIFY_WITH_TIMEOUT(main->isActiveWindow(), timeout);

        QCOMPARE(key("ctrl+d"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(fileTypes->isVisible() && fileTypes->isActiveWindow(), timeout);
        // Opened again, the window keeps the field the user left: start in
        // the first one.
        QCOMPARE(click(fileTypes->Edit1), QString());
        QTRY_VERIFY_WITH_TIMEOUT(fileTypes->Edit1->hasFocus(), timeout);
        QCOMPARE(type("Bitmaps"), QString());
        QCOMPARE(key("Tab"), QString());
        QCOMPARE(type("*.bmp"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(fileTypes->Edit2->text(), QStringLiteral("*.bmp"), timeout);
        QCOMPARE(fileTypes->Edit1->text(), QStringLiteral("Bitmaps"));
        QCOMPARE(click(fileTypes->ImageButton2), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!fileTypes->isVisible(), timeout);
        QVERIFY2(main->OpenDialog1.Filter.endsWith(QLatin1String("|Bitmaps|*.bmp")),
                 qPrintable(main->OpenDialog1.Filter));

        // "?" > "Info": through the menu bar, as the user goes.
        QMenuBar* bar = main->menuBar();
        QAction* helpMenu = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("&?"))
                helpMenu = action;
        QVERIFY(helpMenu);
        QCOMPARE(click(bar, bar->actionGeometry(helpMenu).center()), QString());
        QMenu* menu = helpMenu->menu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), timeout);
        auto* info = main->findChild<QAction*>(QStringLiteral("Info1"));
        QVERIFY(info);
        QCOMPARE(click(menu, menu->actionGeometry(info).center()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(windowSet->Info->isVisible(), timeout);
        QCOMPARE(click(windowSet->Info->ImageButton1), QString());
        QTRY_VERIFY_WITH_TIMEOUT(windowSet->Form3->isVisible() && !windowSet->Info->isVisible(),
                                 timeout);
        QCOMPARE(click(windowSet->Form3->ImageButton1), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!windowSet->Form3->isVisible(), timeout);

        // The keys go to the main window again, without a click, and after
        // one.
        for (const bool clickFirst : {false, true}) {
            if (clickFirst)
                QCOMPARE(click(main->StringGrid1), QString());
            QTRY_VERIFY2_WITH_TIMEOUT(main->isActiveWindow(), qPrintable(activeWindows(clickFirst)),
                                      timeout);
            QCOMPARE(key("ctrl+d"), QString());
            QTRY_VERIFY_WITH_TIMEOUT(fileTypes->isVisible(), timeout);
            QCOMPARE(click(fileTypes->ImageButton1), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!fileTypes->isVisible(), timeout);
        }
    }
};

int main(int argc, char** argv) {
    // The display comes before the application, which connects to it at once.
    fixtures::RealDisplay realDisplay;
    display = &realDisplay;
    whyNoDisplay = realDisplay.startServer(QSize(1280, 1024));
    if (whyNoDisplay.isEmpty())
        qputenv("DISPLAY", realDisplay.name());
    else
        whyNoDisplay.prepend(QStringLiteral("needs Xvfb: "));
    qputenv("QT_QPA_PLATFORM", whyNoDisplay.isEmpty() ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    DialogKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogkeys.moc"

#include "app/unit1.h"
#include "app/unit2.h"
#include "app/unit3.h"
#include "app/unit4.h"
#include "app/unit5.h"
#include "app/windowset.h"
#include "platform/errorbox.h"
#include "platform/shellopen.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace zendrilo;

// Every entry point of the main window, driven for real, with the dialogs
// and the shell replaced by recorders.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        setErrorBoxHandler([this](const QString& text) { errors.append(text); });
        FileDialog::setRunner([this](FileDialog& dialog) {
            dialogs.append(dialog.Title);
            return false;
        });
        setShellExecuteHandler([this](const ShellCall& call) { shellCalls.append(call); });
        createWindows();
        main = windows().Form1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanupTestCase() { destroyWindows(); }
    void init() {
        dialogs.clear();
        shellCalls.clear();
        errors.clear();
    }
    void cleanup() {
        for (QWidget* window : windows().creationOrder.mid(1))
            static_cast<SecondaryWindow*>(window)->closeWindow();
        main->show();
        QVERIFY(main->isEnabled());
    }

    // command: what one run of the entry point must do, once.
    void commandTable_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("command");
        const QStringList rows[] = {
            {"menu:Extrahieren1", "dialog:Icon extrahieren"},
            {"menu:Iconextrahieren3", "dialog:Icon extrahieren"},
            {"key:Ctrl+O", "dialog:Icon extrahieren"},
            {"menu:DateiTyphinzufgen1", "window:Form4"},
            {"menu:DateiTyphinzufgen2", "window:Form4"},
            {"key:Ctrl+D", "window:Form4"},
            {"menu:Iconspeichern1", "dialog:Icon speichern"},
            {"menu:Iconspeichern2", "dialog:Icon speichern"},
            {"key:Ctrl+S", "dialog:Icon speichern"},
            {"menu:Beenden1", "quit"},
            {"menu:Optionen1", "window:Form5"},
            {"menu:Optionen2", "window:Form5"},
            {"key:F2", "window:Form5"},
            {"menu:QuorvantWebseitebesuchen1", "shell:Form5:https://www.quorvant.example/"},
            {"menu:Emailschicken1", "shell:Form5:mailto:info@quorvant.example"},
            {"menu:EmailandenSupportschicken1", "shell:Form5:mailto:support@quorvant.example"},
            {"menu:Hilfestarten1", "help"},
            {"menu:Hilfe1", "help"},
            {"key:F1", "help"},
            {"menu:Systeminfo1", "window:Form3"},
            {"menu:Info1", "window:Info"},
            {"menu:Info3", "window:Info"},
        };
        for (const QStringList& row : rows)
            QTest::newRow(qPrintable(row[0])) << row[0] << row[1];
    }
    void commandTable() {
        QFETCH(QString, entry);
        QFETCH(QString, command);
        run(entry);
        const QString kind = command.section(QLatin1Char(':'), 0, 0);
        const QString what = command.section(QLatin1Char(':'), 1);
        QCOMPARE(dialogs, kind == "dialog" ? QStringList{what} : QStringList{});
        QCOMPARE(main->isVisible(), kind != "quit");
        for (QWidget* window : windows().creationOrder.mid(1))
            QCOMPARE(window->isVisible(), kind == "window" && window->objectName() == what);
        QCOMPARE(main->isEnabled(), kind != "window");
        if (kind == "shell") {
            QCOMPARE(shellCalls.size(), 1);
            const ShellCall& call = shellCalls.first();
            QCOMPARE(call.owner->objectName(), what.section(QLatin1Char(':'), 0, 0));
            QCOMPARE(call.verb, QStringLiteral("open"));
            QCOMPARE(call.target, what.section(QLatin1Char(':'), 1));
            QVERIFY(call.parameters.isNull() && call.directory.isNull());
            QCOMPARE(call.showCommand, 5);
        } else if (kind == "help") {
            QCOMPARE(shellCalls.size(), 1);
            QCOMPARE(shellCalls.first().owner, main);
            QVERIFY(QFile::exists(shellCalls.first().target));
        } else {
            QVERIFY(shellCalls.isEmpty());
        }
        QVERIFY(errors.isEmpty());
    }

    void shortcutsDeadWhileSecondaryWindowOpen() {
        windows().Form5->openWindow();
        for (const char* key : {"Ctrl+O", "Ctrl+S", "F1"})
            run(QStringLiteral("key:") + key);
        QVERIFY(dialogs.isEmpty());
        QVERIFY(shellCalls.isEmpty());
    }

    void footerTexts() {
        QCOMPARE(main->Label1->text(), QStringLiteral("Drücken Sie F1, um die Hilfe aufzurufen."));
        QCOMPARE(main->Labelzeit->text(), QStringLiteral("00:00:00 Uhr"));
        QTRY_VERIFY_WITH_TIMEOUT(main->Labelzeit->text() != QStringLiteral("00:00:00 Uhr"), 2500);
        QVERIFY(main->Labelzeit->text().endsWith(QStringLiteral(" Uhr")));
    }

private:
    void run(const QString& entry) {
        const QString name = entry.section(QLatin1Char(':'), 1);
        if (entry.startsWith(QLatin1String("menu:"))) {
            auto* action = main->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            action->trigger();
        } else if (entry.startsWith(QLatin1String("key:"))) {
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            QTest::keySequence(main, QKeySequence(name));
        }
    }

    TForm1* main = nullptr;
    QStringList dialogs;
    QList<ShellCall> shellCalls;
    QStringList errors;
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"

/*
 * Drives the options window TForm5 through clicks, closings and direct timer ticks, and checks
 * what it stores, shows and opens. Before each test, init() empties the store and builds a main
 * window and two hand-over targets; a test then calls create() to make the form with its wiring,
 * and cleanup() tears everything down again. Error boxes and shell calls go to doubles that append
 * to the lists errors and shellCalls, which the tests compare with what they expect. Stored
 * settings are written by storeSettings() and read back by storedSettings() as one text, such as
 * "Farbe=Rot,Tray=Ja". The last test builds the program's own WindowSet instead of using create().
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/animate.h"
#include "controls/imagebutton.h"
#include "controls/secondarywindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/shellopen.h"
#include "platform/io/registry.h"
#include "settings/settingsstore.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace zendrilo;

// Lets the enum be a column of a test table and be read by QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(zendrilo::UpdateCheckState)

namespace {

const QString configKey = QStringLiteral("Software\\Quorvant\\Config");
const QString makerKey = QStringLiteral("Software\\Quorvant");
// The order here is the order in the text of storedSettings(), whatever the order of writing: Tray
// stored after Gitter still reads "Tray=Ja,Gitter=3".
const QStringList settingNames = {"Farbe", "Tray", "Gitter"};

// What the settings key holds, read without creating anything; "no key"
// when even the maker key is gone.
QString storedSettings() {
    RegistryStore store;
    // Three results have to stay apart: "no key" without the maker key, an empty text when the
    // maker key exists but the settings key or its values don't, and otherwise the list. A
    // clearing that leaves an empty key behind therefore fails a comparison with "no key".
    if (!RegistryKey::open(store, makerKey))
        return QStringLiteral("no key");
    const std::optional<RegistryKey> key = RegistryKey::open(store, configKey);
    if (!key)
        return {};
    QStringList values;
    for (const QString& name : settingNames) {
        if (const std::optional<RegValue> value = key->queryValue(name))
            values.append(name + '=' + registryStringText(value->data));
    }
    // Values under names not in settingNames show up as "(others)", so a stray write can't pass
    // unnoticed. A count that fails reads as 0 and gives the same mark if a named value was found.
    if (key->valueCount().value_or(0) != values.size())
        values.append(QStringLiteral("(others)"));
    return values.join(',');
}

// Takes the same format that storedSettings() returns. Empty parts are skipped, so an empty text
// writes no value at all. The value is everything after the first '=', so "Gitter=3" gives the
// name Gitter and the value 3.
void storeSettings(const QString& settings) {
    SettingsStore store;
    for (const QString& entry : settings.split(',', Qt::SkipEmptyParts))
        store.WriteSetting(entry.section('=', 0, 0), entry.section('=', 1));
}

// Dark pixels of a grabbed widget: the ink of its text.
int inkOf(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int ink = 0;
    // Each comparison adds 1 or 0, so the sum is the number of pixels darker than mid-grey. The
    // measure suits dark text on a light ground; the pale edge pixels of smoothed letters don't
    // count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

// The options window on its own, beside a stand-in main window and two
// stand-in windows to hand over to; the store is emptied before each test.
class OptionsWindowTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;
    // The run's settings, for the window made on its own.
    SettingsStore settings;

private slots:
    // The doubles stay in place for the whole run and write into this object, so cleanupTestCase()
    // takes them out again before it is destroyed.
    void initTestCase() {
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        setShellOpenDouble([this](const ShellCall& call) { shellCalls.append(call); });
    }
    void cleanupTestCase() {
        setShellOpenDouble({});
        setErrorBoxDouble({});
    }
    void init() {
        const QString location = registryLocation();
        // The location can be a directory as well as a file, since refusedWrite() makes one there.
        // Both kinds have to go, or the next test would start with a store that refuses writes. If
        // nothing is there, the removal fails without consequence.
        if (QFileInfo(location).isDir())
            QDir(location).removeRecursively();
        else
            QFile::remove(location);
        errors.clear();
        shellCalls.clear();
        helpCalls = 0;
        main = std::make_unique<QWidget>();
        main->resize(400, 300);
        main->show();
        // The plain pointers stay for comparing and for the wiring; ownership passes to the two
        // unique_ptrs below.
        systemInfo = new SecondaryWindow(main.get(), QStringLiteral("Systeminfo"), QSize(336, 233));
        fileType = new SecondaryWindow(main.get(), QStringLiteral("Datei-Typ hinzufügen"),
                                       QSize(336, 233));
        others.reset(systemInfo);
        othersToo.reset(fileType);
    }
    // The order matters: the form was given pointers to both target windows, and all three were
    // made with a pointer to main. What is pointed to goes last.
    void cleanup() {
        form.reset();
        others.reset();
        othersToo.reset();
        main.reset();
    }

    void presetFromTrayCopy_data() {
        // The match is exact: "Ja" alone ticks the box, while another case or a blank on either
        // side leaves it clear.
        QTest::addColumn<QString>("trayCopy");
        QTest::addColumn<bool>("checked");
        QTest::newRow("Ja") << "Ja" << true;
        QTest::newRow("other case") << "ja" << false;
        QTest::newRow("blank after") << "Ja " << false;
        QTest::newRow("blank before") << " Ja" << false;
        QTest::newRow("not set") << "" << false;
    }
    void presetFromTrayCopy() {
        QFETCH(QString, trayCopy);
        QFETCH(bool, checked);
        create(trayCopy);
        QCOMPARE(form->CheckBox1->isChecked(), checked);
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        // The window reads nothing of the store for it.
        QCOMPARE(storedSettings(), QStringLiteral("no key"));
    }

    // after: the stored settings once the window is closed.
    void closeSteps_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Every case runs once for each way of closing, so the OK button and the close box must
        // leave the same store behind.
        for (const QString closeBy : {"OK", "close box"}) {
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference of newRow() and try to copy the row. The name joins case and way, as in
            // "checked, nothing stored, OK".
            auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, closeBy)));
            };
            *row("checked, nothing stored") << true << closeBy << ""
                                            << "Tray=Ja";
            *row("checked, Ja stored again") << true << closeBy << "Farbe=Rot,Tray=Ja"
                                             << "Farbe=Rot,Tray=Ja";
            *row("clear keeps colours and lines")
                << false << closeBy << "Farbe=Rot,Tray=Ja,Gitter=3"
                << "Farbe=Rot,Gitter=3";
            *row("clear, Tray was the last value") << false << closeBy << "Tray=Ja"
                                                   << "no key";
            *row("clear, nothing stored") << false << closeBy << ""
                                          << "no key";
        }
    }
    void closeSteps() {
        QFETCH(bool, checked);
        QFETCH(QString, closeBy);
        QFETCH(QString, before);
        QFETCH(QString, after);
        storeSettings(before);
        // The empty copy starts the box clear even where Tray=Ja is stored. The state is set by
        // hand after opening, so the result follows from the box at closing and not from the
        // preset.
        create(QString());
        form->openWindow();
        form->CheckBox1->setChecked(checked);
        closeWith(closeBy);
        QCOMPARE(errors, QStringList());
        QCOMPARE(storedSettings(), after);
        QVERIFY(!form->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main.get()));
    }

    // A write the store refuses: the error shows, the window stays open and
    // the main window stays blocked. With the box clear, it can be left.
    void refusedWrite() {
        create(QStringLiteral("Ja"));
        // A directory now stands where the store is kept, and that is what makes the write fail.
        // It stays until the next init() removes it.
        QVERIFY(QDir().mkpath(registryLocation()));
        form->openWindow();
        for (const QString closeBy : {"OK", "close box"}) {
            // Emptied for each attempt, so each must report exactly one error. The second attempt
            // is possible because the first one left the window open.
            errors.clear();
            closeWith(closeBy);
            QCOMPARE(errors, QStringList{"Failed to set data for 'Tray'"});
            QVERIFY(form->isVisible());
            QVERIFY(SecondaryWindow::mainWindowBlocked(main.get()));
        }
        errors.clear();
        // The store still refuses writes. With the box clear and nothing stored, closing has
        // nothing to write and raises no error.
        form->CheckBox1->setChecked(false);
        closeWith("OK");
        QCOMPARE(errors, QStringList());
        QVERIFY(!form->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main.get()));
    }

    // A hand-over stores nothing; the box keeps its change for the next
    // opening, and that closing stores it.
    void handOver_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target");
        QTest::newRow("Systeminfo...") << "ImageButton2"
                                       << "Systeminfo";
        QTest::newRow("Datei-Typ hinzufügen") << "ImageButton3"
                                              << "Datei-Typ hinzufügen";
    }
    void handOver() {
        QFETCH(QString, button);
        QFETCH(QString, target);
        // A value stored beforehand shows that the hand-over neither adds to the store nor removes
        // from it.
        storeSettings("Farbe=Gelb");
        create(QString());
        form->openWindow();
        // The page with the box has to be in front for the click to reach it; the hand-over
        // buttons need the first page again.
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
        QVERIFY(form->CheckBox1->isChecked());
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        // The button is looked up by its object name, so the table's text must match that name
        // exactly.
        QTest::mouseClick(form->findChild<TImageButton*>(button), Qt::LeftButton);

        SecondaryWindow* next = target == "Systeminfo" ? systemInfo : fileType;
        QVERIFY(next->isVisible());
        QVERIFY(!(next == systemInfo ? fileType : systemInfo)->isVisible());
        QVERIFY(!form->isVisible());
        // The block passes from the options window to the target without a gap, so the main window
        // stays shut off although the options window is hidden.
        QVERIFY(SecondaryWindow::mainWindowBlocked(main.get()));
        QCOMPARE(storedSettings(), QStringLiteral("Farbe=Gelb"));

        // Closing the target frees the main window and doesn't bring the options window back.
        next->closeWindow();
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main.get()));
        QVERIFY(!form->isVisible());
        QCOMPARE(storedSettings(), QStringLiteral("Farbe=Gelb"));

        form->openWindow();
        QVERIFY(form->CheckBox1->isChecked());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        // The tick made before the hand-over is stored now: "Farbe=Gelb" becomes
        // "Farbe=Gelb,Tray=Ja".
        closeWith("OK");
        QCOMPARE(storedSettings(), QStringLiteral("Farbe=Gelb,Tray=Ja"));
    }

    void selectedPageSurvivesClosing() {
        create(QString());
        form->openWindow();
        // Clicks the tab itself, as a user would. Tab indices start at 0, so index 2 is the third
        // page.
        QTest::mouseClick(form->PageControl1->tabBar(), Qt::LeftButton, {},
                          form->PageControl1->tabBar()->tabRect(2).center());
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet3);
        closeWith("close box");
        form->openWindow();
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet3);
    }

    void helpLeavesTheWindowOpen() {
        create(QString());
        form->openWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        QTest::mouseClick(form->ImageButton9, Qt::LeftButton);
        // Counted by the help callback that create() wires in.
        QCOMPARE(helpCalls, 1);
        QVERIFY(form->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main.get()));
        QCOMPARE(storedSettings(), QStringLiteral("no key"));
    }

    // steps: what happens after opening the window on the page "Extras":
    // "search" clicks "Suchen", "tick1" and "tick2" are the two timers'
    // ticks, "closeBox" closes the window. The rest is what shows then.
    void updateCheck_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<UpdateCheckState>("state");
        QTest::addColumn<bool>("animationVisible");
        QTest::addColumn<bool>("animationPlaying");
        QTest::addColumn<bool>("controlsEnabled");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<int>("links");
        using S = UpdateCheckState;
        QTest::newRow("idle") << QStringList{} << S::Idle << false << false << true << true << 0;
        // In the armed stage the animation shows but stands still and the controls still work;
        // they are locked when the first tick starts the running stage.
        QTest::newRow("armed") << QStringList{"search"} << S::Armed << true << false << true << true
                               << 0;
        QTest::newRow("armed, Suchen again")
            << QStringList{"search", "search"} << S::Armed << true << false << true << true << 0;
        QTest::newRow("running") << QStringList{"search", "tick1"} << S::Running << true << true
                                 << false << true << 0;
        QTest::newRow("done") << QStringList{"search", "tick1", "tick2"} << S::Idle << false
                              << false << true << true << 1;
        // The second round stops before its second tick, so the one link comes from the first
        // round.
        QTest::newRow("again after done")
            << QStringList{"search", "tick1", "tick2", "search", "tick1"} << S::Running << true
            << true << false << true << 1;
        QTest::newRow("closed while running") << QStringList{"search", "tick1", "closeBox"}
                                              << S::Running << true << true << false << false << 0;
        // Closing doesn't cancel a check: the second tick still opens the link, hides the
        // animation and frees the controls for the next opening.
        QTest::newRow("done while closed") << QStringList{"search", "tick1", "closeBox", "tick2"}
                                           << S::Idle << false << false << true << false << 1;
    }
    void updateCheck() {
        QFETCH(QStringList, steps);
        QFETCH(UpdateCheckState, state);
        QFETCH(bool, animationVisible);
        QFETCH(bool, animationPlaying);
        QFETCH(bool, controlsEnabled);
        QFETCH(bool, windowOpen);
        QFETCH(int, links);
        // The preset ticks the box, so a closing during the check has something to store, which is
        // checked further down.
        create(QStringLiteral("Ja"));
        form->openWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        // The ticks are called directly, so a case needn't wait out the second timer's five
        // seconds.
        for (const QString& step : steps) {
            if (step == "search")
                QTest::mouseClick(form->ImageButton8, Qt::LeftButton);
            else if (step == "tick1")
                form->Timer1Timer();
            else if (step == "tick2")
                form->Timer2Timer();
            else
                form->close();
        }

        QCOMPARE(form->updateCheckState(), state);
        // Each timer runs in exactly one state, and both rest when idle.
        QCOMPARE(form->Timer1->isActive(), state == UpdateCheckState::Armed);
        QCOMPARE(form->Timer2->isActive(), state == UpdateCheckState::Running);
        // isHidden() tells whether the animation itself was hidden. isVisible() would also be
        // false whenever the window is closed, and "closed while running" expects the animation to
        // be still switched on then.
        QCOMPARE(!form->Animate1->isHidden(), animationVisible);
        QCOMPARE(form->Animate1->active(), animationPlaying);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->ImageButton1, form->ImageButton8, form->ImageButton9, form->PageControl1,
                 form->PageControl1->tabBar(), form->CheckBox1, form->ImageButton2})
            QCOMPARE(control->isEnabled(), controlsEnabled);
        // The close box works throughout: the window itself is never disabled.
        QVERIFY(form->isEnabled());
        QCOMPARE(form->isVisible(), windowOpen);
        QCOMPARE(SecondaryWindow::mainWindowBlocked(main.get()), windowOpen);
        if (!windowOpen)
            QCOMPARE(storedSettings(), QStringLiteral("Tray=Ja"));

        QCOMPARE(shellCalls.size(), links);
        for (const ShellCall& call : std::as_const(shellCalls)) {
            QCOMPARE(call.owner, form.get());
            QCOMPARE(call.verb, QStringLiteral("open"));
            QCOMPARE(call.target, QStringLiteral("https://www.quorvant.example/nversion.htm"));
            // The address opened is the one the window shows in its edit field, so changing one
            // without the other fails here.
            QCOMPARE(call.target, form->Edit5->text());
            QCOMPARE(call.showCommand, SW_SHOW);
        }
        QCOMPARE(errors, QStringList());
    }

    // The real timers run the check without help: the first stage at once,
    // the second five seconds later.
    void updateCheckOnItsTimers() {
        create(QString());
        form->openWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        QVERIFY(form->Timer1->interval() <= 10);
        QCOMPARE(form->Timer2->interval(), 5000);
        QTest::mouseClick(form->ImageButton8, Qt::LeftButton);
        // Waits with the event loop running, so the first timer fires by itself.
        QTRY_COMPARE(form->updateCheckState(), UpdateCheckState::Running);
        QVERIFY(form->Timer2->isActive());
        // A full second of slack for a slow machine, while still proving that the five seconds
        // began just now.
        QVERIFY(form->Timer2->remainingTime() > 4000);
        QCOMPARE(shellCalls.size(), 0);
    }

    // Frames 0 to 8 in a loop, each different, drawn as they are also on
    // the disabled page.
    void animationLoops() {
        create(QString());
        form->openWindow();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        TAnimate* animation = form->Animate1;
        QVERIFY(animation->frameCount() >= 9);
        QTest::mouseClick(form->ImageButton8, Qt::LeftButton);
        form->Timer1Timer();
        QVERIFY(!form->PageControl1->isEnabled());
        QVERIFY(animation->frameTimer()->isActive());
        QList<QImage> seen;
        // The frames are stepped by hand. No event loop runs in here, so the frame timer can't
        // slip in a step and the frame number equals the loop's count.
        for (int step = 0; step < 9; ++step) {
            QCOMPARE(animation->currentFrame(), step);
            seen.append(animation->grab().toImage());
            // Compared with all earlier frames and not just the last one, so a picture that comes
            // back later in the loop is found too.
            for (int earlier = 0; earlier < step; ++earlier)
                QVERIFY2(seen[earlier] != seen[step], qPrintable(QString::number(step)));
            animation->nextFrame();
        }
        // Nine steps from frame 0 go past frame 8 and back to the start, even if the animation
        // holds more frames than that.
        QCOMPARE(animation->currentFrame(), 0);
        QCOMPARE(animation->grab().toImage(), seen.first());

        form->Timer2Timer();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        QVERIFY(!animation->frameTimer()->isActive());
        QVERIFY(animation->isHidden());
    }

    // The arrows are bold and larger than the window's 8-point texts.
    void arrowsAreBoldAndLarger() {
        create(QString());
        form->openWindow();
        // A yardstick with the same text in the page's ordinary font. No layout sizes it, hence
        // adjustSize(); it isn't shown, but grab() paints hidden widgets as well.
        auto* plain = new QLabel(QStringLiteral("->"), form->TabSheet1);
        plain->adjustSize();
        auto* arrow = form->findChild<QLabel*>(QStringLiteral("Label10"));
        QVERIFY(arrow->height() > plain->height());
        // Height alone wouldn't prove bold type, so the arrow needs more than one and a half times
        // the ink: against 20 dark pixels it must have at least 31.
        QVERIFY2(inkOf(arrow) > inkOf(plain) * 3 / 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(inkOf(arrow)).arg(inkOf(plain))));
    }

    // A running check refuses input but greys nothing: every page, with
    // its texts, frames and pictures, and the buttons look as before.
    void runningCheckKeepsItsLooks() {
        create(QString());
        form->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        // The first pictures are taken in the armed stage, when the animation is already visible.
        // Taken before the click, the third page would differ by the animation alone.
        QTest::mouseClick(form->ImageButton8, Qt::LeftButton);
        const auto looks = [this] {
            QList<QImage> images;
            // Gives four pictures, the three pages in order and then the OK button, so a failure
            // reported as 3 means the button. The third page is left in front, where the help
            // button clicked at the end lies.
            for (QWidget* sheet : {form->TabSheet1, form->TabSheet2, form->TabSheet3}) {
                form->PageControl1->setCurrentWidget(sheet);
                images.append(form->PageControl1->grab().toImage());
            }
            images.append(form->ImageButton1->grab().toImage());
            return images;
        };
        const QList<QImage> before = looks();
        form->Timer1Timer();
        QCOMPARE(form->updateCheckState(), UpdateCheckState::Running);
        QVERIFY(!form->PageControl1->isEnabled());
        QVERIFY(!form->ImageButton1->isEnabled());
        // No event loop has run since the tick, so the animation is still on its first frame and
        // can be compared with the resting one.
        const QList<QImage> during = looks();
        for (qsizetype i = 0; i < before.size(); ++i)
            QVERIFY2(during.at(i) == before.at(i), qPrintable(QString::number(i)));

        // Disabled widgets ignore the clicks: help isn't called and OK doesn't close the window.
        QTest::mouseClick(form->ImageButton9, Qt::LeftButton);
        QTest::mouseClick(form->ImageButton1, Qt::LeftButton);
        QCOMPARE(helpCalls, 0);
        QVERIFY(form->isVisible());
    }

    // In the real window set: the preset comes from the main window's copy,
    // help is the main window's, and the hand-over reaches the real window.
    void wiredIntoTheWindowSet() {
        // Has to be stored before the window set is built, because the box is already checked
        // right after that, before the window is opened.
        storeSettings("Tray=Ja");
        windowSet = std::make_unique<WindowSet>();
        TForm5* options = windowSet->Form5;
        QVERIFY(options->CheckBox1->isChecked());
        windowSet->Form1->Optionen1Click();
        options->PageControl1->setCurrentWidget(options->TabSheet3);
        QTest::mouseClick(options->ImageButton9, Qt::LeftButton);
        QCOMPARE(shellCalls.size(), 1);
        QCOMPARE(shellCalls.first().owner, windowSet->Form1);
        QVERIFY(options->isVisible());
        options->PageControl1->setCurrentWidget(options->TabSheet1);
        QTest::mouseClick(options->ImageButton2, Qt::LeftButton);
        QVERIFY(windowSet->Form3->isVisible());
        QVERIFY(!options->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(windowSet->Form1));
        // Destroys the real windows while the doubles are still in place and before the next test
        // empties the store. The pointer to the options window is dead from here on.
        windowSet.reset();
    }

private:
    // Needs the windows that init() makes. The tray copy is handed in as a text and is independent
    // of the store, so a test can let the two differ.
    void create(const QString& trayCopy) {
        form = std::make_unique<TForm5>(
            main.get(), settings,
            OptionsWiring{trayCopy, systemInfo, fileType, [this] { ++helpCalls; }});
    }
    // Every text other than "OK" means the close box, so a misspelt "OK" would close the window
    // the other way without a complaint.
    void closeWith(const QString& closeBy) {
        if (closeBy == "OK") {
            QTest::mouseClick(form->ImageButton1, Qt::LeftButton);
        } else {
            form->close();
        }
    }

    std::unique_ptr<QWidget> main;
    SecondaryWindow* systemInfo = nullptr;
    SecondaryWindow* fileType = nullptr;
    std::unique_ptr<SecondaryWindow> others;
    std::unique_ptr<SecondaryWindow> othersToo;
    // Declared after the windows it points to. Members are destroyed in reverse order, so it goes
    // before them even if cleanup() didn't run.
    std::unique_ptr<TForm5> form;
    QStringList errors;
    QList<ShellCall> shellCalls;
    int helpCalls = 0;
};

// Creates the application object that widgets need and runs the private slots in the order they
// are declared; a test with a _data function runs once for each row.
QTEST_MAIN(OptionsWindowTest)
#include "tst_optionswindow.moc"

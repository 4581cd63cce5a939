/*
 * Drives the About window with mouse clicks, key presses and close events, and checks what each
 * does to the other windows and to the recorded shell calls. One window set, built before the
 * first test, serves them all: init() opens the About window through the main window's own
 * handler, and cleanup() closes every window but the main one, so a test starts with the About
 * window up and the main window blocked. The doubles append to two lists that init() empties;
 * cleanup() fails a test that raised an error box.
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/imagebutton.h"
#include "controls/menuskin.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/shellopen.h"
#include "resources/artwork.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace zendrilo;

// The About window on the real window set, with the shell replaced by a
// recorder.
class AboutWindowTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        registerWindowFonts(); // the fonts the program draws with
        // The doubles are in place before the windows exist. What they record during construction
        // is dropped by the first init().
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        setShellOpenDouble([this](const ShellCall& call) { shellCalls.append(call); });
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        info = windowSet->Info;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    // Left to the destructor, the windows would go last, after the lists the doubles append to,
    // because windowSet is the first member declared.
    void cleanupTestCase() { windowSet.reset(); }
    void init() {
        shellCalls.clear();
        errors.clear();
        main->Info2Click();
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
    }
    void cleanup() {
        // Entry 0 is the main window. The cast is unchecked, so everything after it in
        // creationOrder has to be a SecondaryWindow.
        for (QWidget* window : windowSet->creationOrder.mid(1))
            static_cast<SecondaryWindow*>(window)->closeWindow();
        QVERIFY(errors.isEmpty());
    }

    // Each item, chosen from the menu that the link button pops up at the
    // pointer, makes one shell call and leaves every window as it was.
    void linkMenu_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("targetEdit"); // the options window's copy

        QTest::newRow("web site") << 0 << "Form5"
                                  << "Edit1";
        // The one row whose call belongs to the About window itself. Its target must still equal
        // the options window's text, so the two copies can't drift apart.
        QTest::newRow("info mail, own copy") << 1 << "Info"
                                             << "Edit2";
        QTest::newRow("support mail") << 2 << "Form5"
                                      << "Edit3";
    }
    void linkMenu() {
        QFETCH(int, item);
        QFETCH(QString, owner);
        QFETCH(QString, targetEdit);

        const QPoint pointer = main->screen()->geometry().center();
        // The middle of the screen leaves the menu room on every side. Near an edge Qt would move
        // it to fit, and its position would no longer equal the pointer's.
        QCursor::setPos(pointer);
        QPoint shownAt;
        // Armed before the click, because the click returns only after the menu has closed:
        // shownAt is compared right after it, without a wait.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu, info->PopupMenu1);
            shownAt = menu->pos();
            menu->setActiveAction(menu->actions().at(item));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(info->ImageButton3, Qt::LeftButton);
        QCOMPARE(shownAt, pointer);

        QCOMPARE(shellCalls.size(), 1);
        const ShellCall& call = shellCalls.first();
        QCOMPARE(call.owner ? call.owner->objectName() : QString(), owner);
        QCOMPARE(call.verb, QStringLiteral("open"));
        const auto* edit = windowSet->Form5->findChild<QLineEdit*>(targetEdit);
        QVERIFY(edit);
        QCOMPARE(call.target, edit->text());
        // Null, not merely empty: an empty string that is not null fails here.
        QVERIFY(call.parameters.isNull());
        QVERIFY(call.directory.isNull());
        QCOMPARE(call.showCommand, SW_SHOW);

        QVERIFY(info->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
        QVERIFY(!windowSet->Form5->isVisible());
    }

    void linkMenuSkinned() {
        QCOMPARE(info->PopupMenu1->style(), static_cast<QStyle*>(MenuSkin::instance()));
        QStringList captions;
        for (const QAction* action : info->PopupMenu1->actions()) {
            captions.append(action->text());
            QVERIFY(!action->icon().isNull());
        }
        QCOMPARE(captions,
                 (QStringList{"Quorvant Webseite besuchen", "E-m@il schicken", "Support"}));
    }

    void handOverToSystemInfo() {
        QTest::mouseClick(info->ImageButton1, Qt::LeftButton);
        TForm3* systemInfo = windowSet->Form3;
        QVERIFY(systemInfo->isVisible());
        QVERIFY(!info->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));

        // close() answers false because the window refuses the close event and ends its turn by
        // itself. The main window is free again, and the About window doesn't come back.
        QVERIFY(!systemInfo->close());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        QVERIFY(!info->isVisible());
    }

    void okAndCloseBoxClose_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    void okAndCloseBoxClose() {
        QFETCH(bool, closeBox);
        if (closeBox)
            QVERIFY(!info->close());
        else
            QTest::mouseClick(info->ImageButton2, Qt::LeftButton);
        QVERIFY(!info->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        QVERIFY(shellCalls.isEmpty());
    }

    // The version in bold teal, the arrow bold and larger, the footer bar
    // with its light top edge.
    void drawnLook() {
        const QImage shot = info->grab().toImage();
        int teal = 0;
        // Label geometry serves as picture coordinates, which holds while the labels sit directly
        // in the window and the picture has a pixel ratio of 1.
        const QRect version = info->Label1->geometry();
        for (int y = version.top(); y <= version.bottom(); ++y)
            for (int x = version.left(); x <= version.right(); ++x)
                teal += isTealish(shot.pixel(x, y)) ? 1 : 0;
        QVERIFY2(teal > 20, qPrintable(QString::number(teal)));
        // Bold strokes cover more pixels. If the plain text has 83 inked pixels, 83 * 5 / 4 gives
        // 103, so the label needs at least 104.
        for (const QLabel* label : {info->Label1, info->Label4}) {
            const int drawn = ink(shot.copy(label->geometry()));
            const int regular = ink(inWindowFont(label->text()));
            QVERIFY2(drawn > regular * 5 / 4, qPrintable(QStringLiteral("%1: %2 against %3")
                                                             .arg(label->text())
                                                             .arg(drawn)
                                                             .arg(regular)));
        }
        QCOMPARE(shot.pixel(100, 192), lightCyanRgb);
        QCOMPARE(shot.pixel(100, 200), tealRgb);
        QCOMPARE(shot.pixel(100, 150), qRgb(255, 255, 255));
    }

private:
    // Teal or teal blended with white at an edge, never grey or black.
    static bool isTealish(QRgb pixel) {
        // (0, 128, 128) passes, and so does its half blend with white, (127, 191, 191), as 127 <
        // 151. Grey (128, 128, 128) fails, as 128 is not below 88.
        return qRed(pixel) < qGreen(pixel) - 40 && qAbs(qGreen(pixel) - qBlue(pixel)) < 16;
    }
    // Pixels that are not white.
    static int ink(const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        return count;
    }
    // The text as a plain label of the window would draw it.
    QImage inWindowFont(const QString& text) const {
        // A child of the About window, so it inherits that window's font. Without adjustSize() it
        // would keep a default size that may cut the text.
        QLabel plain(text, info);
        plain.adjustSize();
        return plain.grab().toImage();
    }

    TForm1* main = nullptr;
    TInfo* info = nullptr;
    QList<ShellCall> shellCalls;
    QStringList errors;
};

QTEST_MAIN(AboutWindowTest)
#include "tst_aboutwindow.moc"

// Mouse events go through the platform, with its enter, leave and capture.
#define QTEST_QPA_MOUSE_HANDLING

#include "controls/controlat.h"
#include "controls/imagebutton.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>

// Each picture a colour of its own, so the screen tells which one shows.
struct Pictures {
    QImage normal, over, down, up, disabled;
};

// One flat colour per picture means that a single pixel, wherever it is read, identifies the
// picture.
static QImage solid(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// nameOf() compares for exact equality, so these five must stay different from each other.
static const QColor normalColour(200, 0, 0);
static const QColor overColour(0, 200, 0);
static const QColor downColour(0, 0, 200);
static const QColor upColour(200, 200, 0);
static const QColor disabledColour(200, 0, 200);

// One window serves the whole run, while init() builds a new button before each case and each
// table row. The button's handlers write to raised and shownAtClick, which the cases then compare
// with what they expect.
class ImageButtonTest : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    // Owned by the window as its child; makeButton() deletes the previous one before it makes
    // another.
    TImageButton* button = nullptr;
    // The names of the events in the order they were raised, so comparing the list checks the
    // order as well as the number.
    QStringList raised;
    QString shownAtClick;
    const QPoint away{5, 5}; // window point off the button

    // Pointer moves go through the platform cursor, so enter, leave and
    // moves reach the widgets as they would from a real mouse.
    void pointerTo(QPoint windowPos) {
        // setPos() takes screen coordinates. The events it causes are only queued, so they are
        // processed before the next step relies on them.
        QCursor::setPos(window->mapToGlobal(windowPos));
        QCoreApplication::processEvents();
    }
    // Asks the cursor where it is, so that presses and releases happen at the place the last move
    // led to.
    QPoint pointer() const { return window->mapFromGlobal(QCursor::pos()); }
    // In window coordinates. For a 40 by 20 button at (60, 60) this is (79, 69), as QRect rounds
    // the middle down.
    QPoint onButton() const { return button->geometry().center(); }

    // What the window shows at the button's corner once pending paints are
    // done, read back from the screen rather than painted afresh.
    QColor onScreen(bool settle = true) const {
        // Waiting runs the event loop, which would let pending paints and events in. Callers
        // inside an OnClick handler pass false to read the screen as it is at that moment.
        if (settle)
            QTest::qWait(20);
        const QPoint at = button->pos();
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    }
    static QString nameOf(const QColor& colour) {
        if (colour == normalColour)
            return "normal";
        if (colour == overColour)
            return "over";
        if (colour == downColour)
            return "down";
        if (colour == upColour)
            return "up";
        if (colour == disabledColour)
            return "disabled";
        // An unexpected colour comes back as "#rrggbb", so a failed comparison tells what was
        // really there.
        return colour.name();
    }
    // The picture the button holds as its current one. It can differ from what onScreen() reads:
    // after a release inside, this is still "down" while the screen shows "up".
    QString current() const { return nameOf(button->currentImage().pixelColor(0, 0)); }

    void makeButton(bool withPictures) {
        delete button;
        button = new TImageButton(window);
        button->move(60, 60);
        if (withPictures) {
            const QSize size(40, 20);
            button->setBitmapOver(solid(size, overColour));
            button->setBitmapDown(solid(size, downColour));
            button->setBitmapUp(solid(size, upColour));
            // Gives the resting button its size, 40 by 20 instead of the 50 by 50 it has without
            // pictures; see sizing().
            button->setBitmap(solid(size, normalColour));
        }
        button->OnMouseDown = [this](QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                     int) {
            // A failed QCOMPARE returns from this lambda only. "down" is then missing from raised,
            // and the case is marked as failed.
            QCOMPARE(sender, button);
            raised << "down";
        };
        button->OnClick = [this](QObject*) {
            raised << "click";
            // Read while the handler still runs, so it records the picture on the screen before
            // the release is finished.
            shownAtClick = nameOf(onScreen(false));
        };
        button->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            raised << "up";
        };
        // A child added to a window that is already visible stays hidden until it is shown itself.
        button->show();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        window = new QWidget;
        window->resize(200, 200);
        window->show();
        // onScreen() reads real screen pixels, so the window has to be exposed before the first
        // case.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Takes the last button with it, as the window is its parent.
    void cleanupTestCase() { delete window; }
    void init() {
        // The pointer leaves first, so that the new button does not start out beneath it. The
        // records are cleared last, so nothing raised during this setup counts.
        pointerTo(away);
        makeButton(true);
        raised.clear();
        shownAtClick.clear();
    }
    void cleanup() {
        // Let go of any button a case left held.
        for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton})
            if (QGuiApplication::mouseButtons() & which)
                QTest::mouseRelease(window, which, {}, pointer());
    }

    // Steps and events are space-separated; atClick is what the screen
    // shows when OnClick runs.
    void stateTable_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("events");
        // currentAfter is compared with the button's own current picture and shown with the
        // screen, since the two part ways after a release.
        QTest::addColumn<QString>("currentAfter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("atClick");
        // clang-format off
        QTest::newRow("at rest")                  << "" << "" << "normal" << "normal" << "";
        QTest::newRow("pointer enters")           << "on" << "" << "over" << "over" << "";
        QTest::newRow("pointer leaves")           << "on off" << "" << "normal" << "normal" << "";
        QTest::newRow("left press")               << "on press" << "down" << "down" << "down" << "";
        // The click comes while "down" is still on the screen. The up picture appears only
        // afterwards and does not become the current one.
        QTest::newRow("release inside")           << "on press release" << "down click up"
                                                  << "down" << "up" << "down";
        // A repaint draws the current picture, so the up picture of the row above gives way to
        // "down".
        QTest::newRow("release inside, then platform repaint")
                                                  << "on press release repaint" << "down click up"
                                                  << "down" << "down" << "down";
        QTest::newRow("drag off")                 << "on press off" << "down"
                                                  << "normal" << "normal" << "";
        // Released away from the button, the press still ends with "up" but brings no click.
        QTest::newRow("drag off, release outside") << "on press off release" << "down up"
                                                  << "normal" << "normal" << "";
        // Coming back with the left button held shows the over picture, not the down picture
        // again.
        QTest::newRow("drag off and back")        << "on press off on" << "down"
                                                  << "over" << "over" << "";
        QTest::newRow("drag off and back, release inside")
                                                  << "on press off on release" << "down click up"
                                                  << "over" << "up" << "over";
        QTest::newRow("right press")              << "on rightPress" << "" << "over" << "over" << "";
        // Letting go of the right button must not pass for the release of the left: no click, no
        // "up", and the down picture stays.
        QTest::newRow("right press and release while left held")
                                                  << "on press rightPress rightRelease" << "down"
                                                  << "down" << "down" << "";
        QTest::newRow("platform repaint while over") << "on repaint" << "" << "over" << "over" << "";
        // clang-format on
    }
    void stateTable() {
        QFETCH(QString, steps);
        QFETCH(QString, events);
        QFETCH(QString, currentAfter);
        QFETCH(QString, shown);
        QFETCH(QString, atClick);
        // Empty parts are skipped, so the row "at rest" with its empty text runs no step at all.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step == "on") {
                pointerTo(onButton());
            } else if (step == "off") {
                pointerTo(away);
            } else if (step == "press" || step == "rightPress") {
                const Qt::MouseButton which = step == "press" ? Qt::LeftButton : Qt::RightButton;
                QTest::mousePress(window, which, {}, pointer());
            } else if (step == "release" || step == "rightRelease") {
                const Qt::MouseButton which = step == "release" ? Qt::LeftButton : Qt::RightButton;
                QTest::mouseRelease(window, which, {}, pointer());
            } else if (step == "repaint") {
                // update() only schedules a paint; the processEvents() at the end of the step
                // carries it out.
                button->update();
            }
            QCoreApplication::processEvents();
        }
        QCOMPARE(raised.join(' '), events);
        QCOMPARE(shownAtClick, atClick);
        QCOMPARE(current(), currentAfter);
        // Checked after raised and shownAtClick, because onScreen() waits here and lets further
        // events run.
        QCOMPARE(nameOf(onScreen()), shown);
        QCOMPARE(button->size(), QSize(40, 20));
    }

    void clickAndDoubleClick_data() {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("single click") << false << QStringList{"down", "click", "up"};
        // The second press raises "down" and its release "up", but "click" comes once for the
        // pair.
        QTest::newRow("double click: no second click")
            << true << QStringList{"down", "click", "up", "down", "up"};
    }
    void clickAndDoubleClick() {
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, events);
        pointerTo(onButton());
        if (doubleClick)
            QTest::mouseDClick(window, Qt::LeftButton, {}, onButton());
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, onButton());
        QCOMPARE(raised, events);
    }

    void modalDialogFromClick() {
        pointerTo(onButton());
        QString shownDuringDialog;
        QStringList raisedDuringDialog;
        // Replaces the handler from makeButton(), so this one has to record "click" itself.
        button->OnClick = [&](QObject*) {
            raised << "click";
            QDialog dialog(window);
            // Fires inside the dialog's own event loop, while OnClick has not yet returned.
            // accept() at its end is what lets exec() and the release go on.
            QTimer::singleShot(50, &dialog, [&] {
                shownDuringDialog = nameOf(onScreen(false));
                raisedDuringDialog = raised;
                // The pointer goes elsewhere while the dialog is open.
                QCursor::setPos(window->mapToGlobal(away));
                dialog.accept();
            });
            dialog.exec();
        };
        QTest::mousePress(window, Qt::LeftButton, {}, onButton());
        QTest::mouseRelease(window, Qt::LeftButton, {}, onButton());
        QCOMPARE(shownDuringDialog, QString("down"));
        // "up" is missing here and present in the check below, which shows that it is raised only
        // after OnClick has returned.
        QCOMPARE(raisedDuringDialog, (QStringList{"down", "click"}));
        QCOMPARE(raised, (QStringList{"down", "click", "up"}));
        // The release picture follows where the pointer is after the dialog.
        QCOMPARE(nameOf(onScreen()), QString("normal"));
    }

    void disabled_data() {
        QTest::addColumn<bool>("withDisabledPicture");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QSize>("size");
        // 30 by 10 differs from the other pictures' 40 by 20, so the size shows the change of
        // picture as well.
        QTest::newRow("with a disabled picture") << true << "disabled" << QSize(30, 10);
        QTest::newRow("without: the current picture stays") << false << "down" << QSize(40, 20);
    }
    void disabled() {
        QFETCH(bool, withDisabledPicture);
        QFETCH(QString, shown);
        QFETCH(QSize, size);
        pointerTo(onButton());
        // After this click the screen shows "up" while the current picture is "down". Disabling
        // repaints the button, which is why the row without a disabled picture expects "down".
        QTest::mousePress(window, Qt::LeftButton, {}, onButton());
        QTest::mouseRelease(window, Qt::LeftButton, {}, onButton());
        raised.clear();
        if (withDisabledPicture)
            button->setBitmapDisabled(solid(QSize(30, 10), disabledColour));
        button->setEnabled(false);
        QCoreApplication::processEvents();
        QCOMPARE(nameOf(onScreen()), shown);
        QCOMPARE(button->size(), size);
        // Nothing reaches a disabled button.
        pointerTo(away);
        pointerTo(onButton());
        QTest::mouseClick(window, Qt::LeftButton, {}, onButton());
        QVERIFY(raised.isEmpty());
        // Had the disabled button followed the pointer away and back, the current picture would
        // now be "normal" or "over".
        QCOMPARE(current(), QString("down"));
        // Enabled again, it shows the down picture until the pointer moves.
        button->setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(nameOf(onScreen()), QString("down"));
        // Back from 30 by 10 in the row with a disabled picture; the other row never left this
        // size.
        QCOMPARE(button->size(), QSize(40, 20));
    }

    void controlUnderPointer_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("found");
        QTest::newRow("enabled button") << "" << true;
        QTest::newRow("disabled button still counts") << "disabled button" << true;
        QTest::newRow("disabled window does not count") << "disabled window" << false;
        QTest::newRow("hidden window does not count") << "hidden window" << false;
    }
    void controlUnderPointer() {
        QFETCH(QString, situation);
        QFETCH(bool, found);
        // Worked out before the window is hidden or disabled, so each situation is asked about the
        // same screen point.
        const QPoint at = window->mapToGlobal(onButton());
        if (situation == "disabled button")
            button->setEnabled(false);
        if (situation == "disabled window")
            window->setEnabled(false);
        if (situation == "hidden window")
            window->hide();
        QCOMPARE(zendrilo::controlAt(at), found ? button : nullptr);
        // Off the button the window itself is the answer, unless it is disabled or hidden.
        QCOMPARE(zendrilo::controlAt(window->mapToGlobal(away)), found ? window : nullptr);
        // Later cases use the same window, so it is enabled, shown and exposed again here.
        window->setEnabled(true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // 50 pixels beyond the bottom right corner, so outside the window although it is visible
        // again.
        QCOMPARE(zendrilo::controlAt(window->geometry().bottomRight() + QPoint(50, 50)), nullptr);
    }

    void sizing() {
        makeButton(false);
        QCOMPARE(button->size(), QSize(50, 50));
        // The over picture is not the one showing at rest, so setting it leaves the size alone.
        button->setBitmapOver(solid(QSize(70, 30), overColour));
        QCOMPARE(button->size(), QSize(50, 50));
        button->setBitmap(solid(QSize(60, 25), normalColour));
        QCOMPARE(button->size(), QSize(60, 25));
        // Two pixels in from the corner is inside the button both at 60 by 25 and at the 70 by 30
        // it grows to when the pointer enters.
        pointerTo(button->geometry().topLeft() + QPoint(2, 2));
        QCOMPARE(button->size(), QSize(70, 30));
        // A change towards an empty picture is skipped.
        QTest::mousePress(window, Qt::LeftButton, {}, pointer());
        QCOMPARE(current(), QString("over"));
        QCOMPARE(button->size(), QSize(70, 30));
        QTest::mouseRelease(window, Qt::LeftButton, {}, pointer());
    }

    void withoutPicturesPaintsButtonFace() {
        makeButton(false);
        QCOMPARE(button->size(), QSize(50, 50));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(button->showHint());
        QVERIFY(!button->parentShowHint());
        // grab() renders the widget into a pixmap of its own instead of reading the screen.
        const QImage painted = button->grab().toImage();
        const QColor face = button->palette().color(QPalette::Active, QPalette::Button);
        QCOMPARE(painted.size(), QSize(50, 50));
        // The corners and the middle: a frame or a bevel around the face would show at the
        // corners.
        for (QPoint at :
             {QPoint(0, 0), QPoint(49, 0), QPoint(25, 25), QPoint(0, 49), QPoint(49, 49)})
            QCOMPARE(painted.pixelColor(at), face);
        // A click still raises the events, and the pictureless release keeps it.
        pointerTo(onButton());
        QTest::mouseClick(window, Qt::LeftButton, {}, onButton());
        QCOMPARE(raised, (QStringList{"down", "click", "up"}));
        QCOMPARE(button->size(), QSize(50, 50));
    }

    void emptyUpPictureFallsBackToOver() {
        makeButton(false);
        button->setBitmapOver(solid(QSize(40, 20), overColour));
        button->setBitmapDown(solid(QSize(40, 20), downColour));
        button->setBitmap(solid(QSize(40, 20), normalColour));
        // Counts enter and leave across the whole click: pressing and releasing must not add a
        // second enter or an early leave.
        int entered = 0;
        int left = 0;
        button->OnMouseEnter = [&](QObject*) { ++entered; };
        button->OnMouseLeave = [&](QObject*) { ++left; };
        pointerTo(onButton());
        QTest::mouseClick(window, Qt::LeftButton, {}, onButton());
        // No up picture was set, so the release inside shows "over" where stateTable() expects
        // "up".
        QCOMPARE(nameOf(onScreen()), QString("over"));
        pointerTo(away);
        QCOMPARE(entered, 1);
        QCOMPARE(left, 1);
    }
};

QTEST_MAIN(ImageButtonTest)
#include "tst_imagebutton.moc"

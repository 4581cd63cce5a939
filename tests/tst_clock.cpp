#include "app/clock.h"
#include "app/mainwindow.h"
#include "settings/settingsstore.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace zendrilo;

class ClockTest : public QObject {
    Q_OBJECT

private slots:
    void clock_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // The expected texts follow the time formats of Qt's locale data
        // (CLDR); a newer Qt with other data may change them.
        QTest::newRow("locale data de_DE: 24 hours") << "de_DE" << QTime(9, 5, 7) << "09:05:07 Uhr";
        QTest::newRow("locale data de_DE: midnight") << "de_DE" << QTime(0, 0, 0) << "00:00:00 Uhr";
        QTest::newRow("locale data en_US: morning")
            << "en_US" << QTime(9, 5, 7) << "9:05:07 AM Uhr";
        QTest::newRow("locale data en_US: afternoon")
            << "en_US" << QTime(21, 5, 7) << "9:05:07 PM Uhr";
        QTest::newRow("locale data fi_FI: dot separator")
            << "fi_FI" << QTime(9, 5, 7) << "9.05.07 Uhr";
        QTest::newRow("locale data ko_KR: designator first")
            << "ko_KR" << QTime(15, 4, 3) << QLocale("ko_KR").pmText() + " 3:04:03 Uhr";
    }
    void clock() {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(clockText(QLocale(locale), time), text);
    }

    // The main window's clock shows "00:00:00 Uhr" until one second after
    // start, then the time. Hidden, it doesn't tick; shown again, it is
    // where a clock running all along would be.
    // hideAt/showAt: ms after start, -1 for never hidden (a tray start
    // hides the window as soon as the loop runs).
    void windowClock_data() {
        QTest::addColumn<int>("hideAt");
        QTest::addColumn<int>("showAt");
        QTest::newRow("shown from start") << -1 << -1;
        QTest::newRow("hidden at start, shown in the first second") << 0 << 300;
        QTest::newRow("hidden at start, shown after the first second") << 0 << 1300;
        QTest::newRow("hidden after the first tick, shown again") << 1300 << 1600;
    }
    void windowClock() {
        QFETCH(int, hideAt);
        QFETCH(int, showAt);
        QElapsedTimer sinceStart;
        sinceStart.start();
        zendrilo::SettingsStore settings;
        TForm1 window(settings);
        qint64 firstTickAt = -1;
        connect(window.Timer1, &QTimer::timeout, &window, [&] {
            if (firstTickAt < 0)
                firstTickAt = sinceStart.elapsed();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Labelzeit->text(), zeros);
        if (hideAt >= 0) {
            QTRY_VERIFY_WITH_TIMEOUT(sinceStart.elapsed() >= hideAt, 5000);
            const bool ticked = firstTickAt >= 0;
            window.hide();
            QVERIFY(!window.Timer1->isActive());
            // Nothing ticks while hidden.
            const QString hidden = window.Labelzeit->text();
            QTRY_VERIFY_WITH_TIMEOUT(sinceStart.elapsed() >= showAt, 5000);
            QCOMPARE(window.Labelzeit->text(), hidden);
            QCOMPARE(firstTickAt >= 0, ticked);
            if (ticked)
                window.Labelzeit->setText(QStringLiteral("stale"));
            const QTime before = QTime::currentTime();
            window.show();
            QVERIFY(window.Timer1->isActive());
            if (showAt < 1000)
                QCOMPARE(window.Labelzeit->text(), zeros);
            else
                QVERIFY2(clockTextsSince(before).contains(window.Labelzeit->text()),
                         qPrintable(window.Labelzeit->text()));
        }
        const QString shown = window.Labelzeit->text();
        // The first tick comes at one second (a coarse timer may be up to
        // 5 % early), and after it the clock ticks every second.
        QTRY_VERIFY_WITH_TIMEOUT(window.Labelzeit->text() != shown, 3000);
        const QTime changed = QTime::currentTime();
        if (showAt < 1000)
            QVERIFY2(firstTickAt >= 940, qPrintable(QString::number(firstTickAt)));
        QVERIFY2(clockTextsSince(changed.addSecs(-1)).contains(window.Labelzeit->text()),
                 qPrintable(window.Labelzeit->text()));
        const QString ticked = window.Labelzeit->text();
        QTRY_VERIFY_WITH_TIMEOUT(window.Labelzeit->text() != ticked, 3000);
    }

private:
    const QString zeros = QStringLiteral("00:00:00 Uhr");

    // The clock's texts for every second from then until now.
    static QStringList clockTextsSince(QTime then) {
        QStringList texts;
        const QTime now = QTime::currentTime();
        for (QTime t = QTime(then.hour(), then.minute(), then.second());; t = t.addSecs(1)) {
            texts << clockText(QLocale::system(), t);
            if (t.secsTo(now) < 1)
                break;
        }
        return texts;
    }
};

QTEST_MAIN(ClockTest)
#include "tst_clock.moc"

#include "app/clock.h"

#include <QTest>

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
};

QTEST_MAIN(ClockTest)
#include "tst_clock.moc"

/*
 * Checks two text helpers against tables of expected values: the clock's text for a locale and a
 * time, and the splitting of a filter text into descriptions and their patterns. Qt Test runs a
 * test slot once for each row of the slot with the same name plus _data, and QFETCH picks the
 * row's columns by name. The rows share no state, so a new case needs no more than a new row.
 */
#include "app/clock.h"
#include "platform/filedialog.h"

#include <QTest>

using namespace zendrilo;

class ClockFilterTest : public QObject {
    Q_OBJECT

private slots:
    void clock_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("German, 24 hours") << "de_DE" << QTime(9, 5, 7) << "09:05:07 Uhr";
        QTest::newRow("German, midnight") << "de_DE" << QTime(0, 0, 0) << "00:00:00 Uhr";
        QTest::newRow("US, morning") << "en_US" << QTime(9, 5, 7) << "9:05:07 AM Uhr";
        QTest::newRow("US, afternoon") << "en_US" << QTime(21, 5, 7) << "9:05:07 PM Uhr";
        QTest::newRow("Finnish separator") << "fi_FI" << QTime(9, 5, 7) << "9.05.07 Uhr";
        // The designator is asked of QLocale, so this row fixes its place before the time, not its
        // spelling.
        QTest::newRow("Korean designator first")
            << "ko_KR" << QTime(15, 4, 3) << QLocale("ko_KR").pmText() + " 3:04:03 Uhr";
    }
    void clock() {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(clockText(QLocale(locale), time), text);
    }

    void filterText_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("patterns"); // per entry, blank-separated
        QTest::newRow("save filter") << "Icon-Dateien (*.ico)|*.ico"
                                     << QStringList{"Icon-Dateien (*.ico)"} << QStringList{"*.ico"};
        // "*.*" has to come back as "*", since a glob with a dot would miss names without one.
        QTest::newRow("every file")
            << "Alle Dateien|*.*" << QStringList{"Alle Dateien"} << QStringList{"*"};
        // Blanks around a semicolon are dropped: "; *.jpg" gives "*.jpg".
        QTest::newRow("several patterns")
            << "Bilder|*.bmp;*.gif; *.jpg|Alle|*.*" << QStringList{"Bilder", "Alle"}
            << QStringList{"*.bmp *.gif *.jpg", "*"};
        // The third part is empty where a description is due, so the list ends there and the
        // complete pair C is lost too.
        QTest::newRow("ends at empty description")
            << "A|*.a||*.b|C|*.c" << QStringList{"A"} << QStringList{"*.a"};
        QTest::newRow("last description without its pattern")
            << "A|*.a|B" << QStringList{"A", "B"} << QStringList{"*.a", ""};
        QTest::newRow("lone description") << "A" << QStringList{"A"} << QStringList{""};
        QTest::newRow("empty description ends before a lone one")
            << "A|*.a||B" << QStringList{"A"} << QStringList{"*.a"};
        QTest::newRow("empty pattern taken as typed")
            << "A|*.a|B|" << QStringList{"A", "B"} << QStringList{"*.a", ""};
        QTest::newRow("empty text") << "" << QStringList{} << QStringList{};
    }
    void filterText() {
        QFETCH(QString, filter);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, patterns);
        const QList<FilterEntry> entries = parseFilterText(filter);
        QStringList gotDescriptions;
        QStringList gotPatterns;
        for (const FilterEntry& entry : entries) {
            gotDescriptions.append(entry.description);
            // An entry without patterns joins to "", which is what the rows for a missing pattern
            // expect.
            gotPatterns.append(entry.patterns.join(QLatin1Char(' ')));
        }
        QCOMPARE(gotDescriptions, descriptions);
        QCOMPARE(gotPatterns, patterns);
    }
};

QTEST_MAIN(ClockFilterTest)
#include "tst_clockfilter.moc"

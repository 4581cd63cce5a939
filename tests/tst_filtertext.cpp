/*
 * Checks how parseFilterText() splits a filter text at its bars into descriptions and pattern
 * lists, one table row per form of text. filterText() flattens the parsed entries into two string
 * lists so that they compare directly with the row.
 */
#include "platform/desktop/filedialog.h"

#include <QTest>

using namespace zendrilo;

class FilterTextTest : public QObject {
    Q_OBJECT

private slots:
    void filterText_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("patterns"); // per entry, blank-separated
        QTest::newRow("save filter") << "Icon-Dateien (*.ico)|*.ico"
                                     << QStringList{"Icon-Dateien (*.ico)"} << QStringList{"*.ico"};
        // The pattern *.* comes back as a plain star, so that names without a dot match too.
        QTest::newRow("every file")
            << "Alle Dateien|*.*" << QStringList{"Alle Dateien"} << QStringList{"*"};
        QTest::newRow("several patterns")
            << "Bilder|*.bmp;*.gif; *.jpg|Alle|*.*" << QStringList{"Bilder", "Alle"}
            << QStringList{"*.bmp *.gif *.jpg", "*"};
        // The empty item stands where a description is due, so C is dropped although its pair is
        // complete.
        QTest::newRow("ends at empty description")
            << "A|*.a||*.b|C|*.c" << QStringList{"A"} << QStringList{"*.a"};
        QTest::newRow("last description without its pattern")
            << "A|*.a|B" << QStringList{"A", "B"} << QStringList{"*.a", ""};
        QTest::newRow("lone description") << "A" << QStringList{"A"} << QStringList{""};
        QTest::newRow("empty description ends before a lone one")
            << "A|*.a||B" << QStringList{"A"} << QStringList{"*.a"};
        // Gives the same result as the row with the missing pattern: the trailing bar makes no
        // difference.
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
            // Joining makes an entry without patterns an empty text, which is how the rows write
            // it.
            gotPatterns.append(entry.patterns.join(QLatin1Char(' ')));
        }
        QCOMPARE(gotDescriptions, descriptions);
        QCOMPARE(gotPatterns, patterns);
    }
};

QTEST_MAIN(FilterTextTest)
#include "tst_filtertext.moc"

// The help says what the program does: what it quotes, the ending it names,
// where the settings are and the words stored there are read from the
// program itself, so a change to either side that the other misses fails.

#include "app/clock.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "engine/caption.h"
#include "platform/desktop/filedialog.h"
#include "platform/io/registry.h"
#include "settings/gridlook.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zendrilo;

namespace {

// The folders whose sources hold the texts the windows show; the command
// line tools and the developer tools show none of them.
const char* const textFolders[] = {"app",      "controls",  "dialogs",  "icons",
                                   "platform", "resources", "settings", "tray"};
// The engine's one text in a window: the grid's captions.
const char* const textFiles[] = {"engine/caption.cpp"};

// A file that can't be opened gives an empty string rather than a failure, so callers have to
// check what they got: initTestCase looks for the closing html tag, storedWords for value names.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The string literals of a C++ source, adjacent ones joined as the compiler
// joins them. Comments and character literals are skipped.
QStringList stringLiterals(const QByteArray& source) {
    // The text is collected as bytes and decoded in flush, when the whole literal is known. A
    // letter such as "ü" takes two bytes in UTF-8, which may come from two \x escapes and mean
    // nothing one by one.
    QStringList literals;
    QByteArray current;
    bool open = false; // a literal ended and only blanks followed so far
    // Ends a run of adjacent literals. The flag open, not the length of current, decides whether
    // there is something to append, so an empty literal "" still counts as one.
    auto flush = [&] {
        if (open)
            literals.append(QString::fromUtf8(current));
        current.clear();
        open = false;
    };
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = source.at(i);
        // Neither kind of comment calls flush, so two literals with a comment between them are
        // still joined, as in the language itself.
        if (c == '/' && i + 1 < n && source.at(i + 1) == '/') {
            while (i < n && source.at(i) != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && source.at(i + 1) == '*') {
            // The index is left on the closing slash, so that the loop's own step goes past it. A
            // comment that never ends stops the scan, and the flush after the loop still delivers
            // what was read before it.
            i = source.indexOf("*/", i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == '\'') {
            flush();
            // A digit separator (1'000) is no character literal.
            if (i > 0 && std::isdigit(static_cast<unsigned char>(source.at(i - 1))) && i + 1 < n &&
                std::isxdigit(static_cast<unsigned char>(source.at(i + 1))))
                continue;
            // An escaped character is stepped over together with its backslash. Without that, '\''
            // would end too early, and the quote mark in '"' would be taken for the start of a
            // string if this loop were missing.
            for (++i; i < n && source.at(i) != '\''; ++i)
                if (source.at(i) == '\\')
                    ++i;
        } else if (c == '"') {
            if (i > 0 && source.at(i - 1) == 'R') {
                flush();
                // For R"x(abc)x" the delimiter between the quote mark and the parenthesis is x, so
                // the literal ends at )x" and current becomes abc. No escapes are resolved here.
                // The index then rests on the last quote mark, and the loop goes on behind it.
                const qsizetype paren = source.indexOf('(', i);
                const QByteArray end = ')' + source.mid(i + 1, paren - i - 1) + '"';
                const qsizetype close = source.indexOf(end, paren);
                current = source.mid(paren + 1, close - paren - 1);
                open = true;
                i = close + end.size() - 1;
                continue;
            }
            for (++i; i < n && source.at(i) != '"'; ++i) {
                char d = source.at(i);
                // Reading the escaped character here keeps \" from ending the literal. Escapes
                // without a branch of their own, such as \" and \\, give the character after the
                // backslash.
                if (d == '\\' && i + 1 < n) {
                    d = source.at(++i);
                    if (d == 'n')
                        d = '\n';
                    else if (d == 't')
                        d = '\t';
                    else if (d == 'x') {
                        // Takes as many hex digits as follow, as C++ does. For \xc3 the value goes
                        // from 12 to 12 * 16 + 3 = 195, the first UTF-8 byte of "ü".
                        int value = 0;
                        while (i + 1 < n &&
                               std::isxdigit(static_cast<unsigned char>(source.at(i + 1))))
                            value = value * 16 + QByteArray(1, source.at(++i)).toInt(nullptr, 16);
                        d = static_cast<char>(value);
                    }
                }
                current.append(d);
            }
            open = true;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            // Anything but a blank, a comment or another literal ends the run: the comma in "a",
            // "b" gives two texts, while "a" "b" gives the single text ab.
            flush();
        }
    }
    // A source may end right after a literal, with nothing behind it to trigger the flush in the
    // loop.
    flush();
    return literals;
}

// "&Datei" shows as "Datei", "&&" as "&".
QString withoutAccelerators(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping one "&" and then appending whatever follows handles both cases at once. An "&"
        // at the very end has nothing to mark and stays.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// Adds a text in the form a user reads it. "Icon-Dateien (*.ico)|*.ico" adds "Icon-Dateien
// (*.ico)" and "*.ico". Empty items are dropped, so an empty quote in the help never finds a match
// in the set.
void addShown(QSet<QString>& texts, const QString& text) {
    // A filter text shows its items one by one.
    for (const QString& item : text.split(u'|')) {
        const QString shown = withoutAccelerators(item).trimmed();
        if (!shown.isEmpty())
            texts.insert(shown);
    }
}

// The button texts of the program's own open or save dialog, as Qt's German
// translation gives them.
QSet<QString> dialogTexts(FileDialog::Kind kind) {
    QSet<QString> texts;
    FileDialog dialog(kind);
    dialog.Filter = QStringLiteral("Icon-Dateien (*.ico)|*.ico");
    // Execute doesn't return until the dialog is closed, so the buttons have to be read from a
    // timer that fires while it is open. The timer must therefore be started first.
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(10000);
    QObject::connect(poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            // If no modal window shows up within ten seconds, the event loop is told to end, so
            // that the test doesn't wait forever. The button texts are then missing from the set.
            if (deadline.hasExpired())
                QApplication::exit(1);
            return;
        }
        for (const QAbstractButton* button : box->findChildren<QAbstractButton*>())
            addShown(texts, button->text());
        // Stopped before the dialog closes, so that no later tick reads or closes another window.
        poll->stop();
        box->close();
    });
    poll->start(10);
    dialog.Execute(nullptr);
    delete poll;
    return texts;
}

// The help's source may break a quote over two lines. A browser shows the break and the
// indentation as one blank, and the program's text has one blank there too.
QString whitespaceJoined(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}

// The <code> items of the settings table's row for one value.
QStringList rowCodes(const QString& html, const QString& value) {
    // The value name is escaped because it is data, not a pattern. The lazy group ends at the
    // first closing cell tag, which keeps codes from later rows out, and the dot has to match line
    // breaks because a cell may span several lines.
    const QRegularExpression row(QStringLiteral("<tr><td><code>%1</code></td><td>(.*?)</td>")
                                     .arg(QRegularExpression::escape(value)),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = row.match(html);
    // A missing row gives an empty list, which then differs from the words the caller expects. The
    // codes otherwise come in the order of the document, which storedWords relies on for the line
    // widths.
    if (!match.hasMatch())
        return {};
    static const QRegularExpression code(QStringLiteral("<code>([^<]*)</code>"));
    QStringList codes;
    for (const QRegularExpressionMatch& item : code.globalMatch(match.captured(1)))
        codes.append(item.captured(1));
    return codes;
}

} // namespace

// initTestCase fills html and programTexts once, and the tests after it just read them.
// quoteProblem holds the rule for quotes: quoteRule tries it on known cases before
// everyQuoteIsTheProgramsText applies it to the whole help. The remaining tests compare the help
// with what the settings and the main window really do.
class HelpTest : public QObject {
    Q_OBJECT

    QString html;
    QSet<QString> programTexts;

    // Empty when the quote is one of the program's texts as the help may
    // quote it; otherwise why not. before is the document up to the quote.
    QString quoteProblem(const QString& quote, const QString& before) const {
        // The lookup is exact, including upper and lower case. Exact matches come first, so a
        // program text that itself ends in "…" passes here and never reaches the rule for
        // shortened quotes.
        if (programTexts.contains(quote))
            return {};
        // German drops a quoted sentence's full stop inside a sentence.
        if (programTexts.contains(quote + u'.'))
            return {};
        // "Cannot create file …": a text whose end is left out.
        if (quote.endsWith(u'…')) {
            // "Cannot create file …" is cut to "Cannot create file". A quote of nothing but "…"
            // would leave an empty start, which any text begins with, hence the check for it
            // below.
            const QString start = quote.chopped(1).trimmed();
            for (const QString& text : programTexts)
                if (!start.isEmpty() && text.startsWith(start))
                    return {};
            return QStringLiteral("no program text begins with it");
        }
        // A cell's caption, made from the file named just before it.
        static const QRegularExpression caption(QStringLiteral("^(.+) Icon (\\d+)$"));
        // Just the number is taken from the quote. The name comes from the help's text before it,
        // so the quote can't vouch for its own spelling: "calculator.exe" and 0 make
        // "calculator.ex Icon 0", and that has to equal the quote.
        if (const QRegularExpressionMatch match = caption.match(quote); match.hasMatch()) {
            static const QRegularExpression file(QStringLiteral("<code>([^<]+)</code>"));
            QString name;
            // Each match overwrites the last, which leaves the nearest file name before the quote.
            for (const QRegularExpressionMatch& code : file.globalMatch(before))
                name = code.captured(1);
            const QString made = QString::fromStdString(
                iconCaption(name.toStdString(), match.captured(2).toUShort()));
            return made == quote ? QString()
                                 : QStringLiteral("the caption of %1 is \"%2\"").arg(name, made);
        }
        // The clock in a German session.
        static const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Uhr$"));
        if (clock.match(quote).hasMatch()) {
            // The eight characters of "09:05:07" are read as a time and formatted again by the
            // program's own clock function, so a change to its format makes the help's example
            // fail.
            const QTime time = QTime::fromString(quote.left(8), QStringLiteral("HH:mm:ss"));
            const QString shown = clockText(QLocale(QLocale::German, QLocale::Germany), time);
            return shown == quote ? QString() : QStringLiteral("the clock shows \"%1\"").arg(shown);
        }
        return QStringLiteral("not a text of the program");
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so they can count on
    // both fields being filled. The application has to be initialised before dialogTexts runs, or
    // the buttons wouldn't be in German.
    void initTestCase() {
        // Qt's own German texts, as the program loads them.
        initialiseApplication(*qApp);
        html = readAll(QStringLiteral(":/zendrilo/help/hilfe.html"));
        QVERIFY(html.contains(QStringLiteral("</html>")));

        // The build has to define ZENDRILO_SOURCE_DIR as a string literal, since it is joined with
        // the "/" after it.
        const QString root = QStringLiteral(ZENDRILO_SOURCE_DIR "/");
        QStringList sources;
        for (const char* folder : textFolders) {
            QDirIterator files(root + QLatin1String(folder),
                               {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext())
                if (const QString path = files.next(); !path.contains(QLatin1String("/tools/")))
                    sources.append(path);
        }
        for (const char* file : textFiles)
            sources.append(root + QLatin1String(file));
        for (const QString& path : sources) {
            QFile file(path);
            // Opened here rather than with readAll, so that an unreadable source stops the test by
            // name instead of quietly adding no texts.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            for (const QString& literal : stringLiterals(file.readAll()))
                addShown(programTexts, literal);
        }
        // Both kinds are opened, since an open and a save dialog can label their buttons
        // differently.
        programTexts += dialogTexts(FileDialog::Kind::Open);
        programTexts += dialogTexts(FileDialog::Kind::Save);
        // The collection works: a window's title, a menu entry without its
        // "&", a joined literal and the dialogs' German buttons.
        for (const char* text :
             {"Quorvant - Zendrilo", "Grün", "Alle Dateien", "Öffnen", "Abbrechen"})
            QVERIFY2(programTexts.contains(QString::fromUtf8(text)), text);
    }

    // The quote checker itself: the forms it lets pass and the drifts it
    // catches.
    void quoteRule_data() {
        // The column before stands for the help's text in front of the quote. It matters for
        // captions alone, so the other rows leave it empty.
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text as shown") << "Beim Starten immer in die Taskleiste"
                                       << "" << true;
        QTest::newRow("menu entry without &") << "Grün"
                                              << "" << true;
        QTest::newRow("sentence without its full stop") << "Drücken Sie F1, um die Hilfe aufzurufen"
                                                        << "" << true;
        QTest::newRow("end left out") << "Cannot create file …"
                                      << "" << true;
        QTest::newRow("Qt's German button") << "Öffnen"
                                            << "" << true;
        QTest::newRow("caption") << "calculator.ex Icon 0"
                                 << "aus <code>calculator.exe</code>" << true;
        QTest::newRow("clock") << "09:05:07 Uhr"
                               << "" << true;
        // The grid's caption has lost the last letter of the file name, so the full name must be
        // refused.
        QTest::newRow("caption longer than the grid's")
            << "calculator.exe Icon 0"
            << "aus <code>calculator.exe</code>" << false;
        QTest::newRow("clock without leading zero") << "9:05:07 Uhr"
                                                    << "" << false;
        // The help may leave out a full stop the program has, but not add one.
        QTest::newRow("a full stop the text lacks") << "Beim Starten immer in die Taskleiste."
                                                    << "" << false;
        QTest::newRow("plural the window lacks") << "Datei-Typen hinzufügen"
                                                 << "" << false;
        QTest::newRow("other case") << "Icon-Dateien (*.ICO)"
                                    << "" << false;
        QTest::newRow("made-up beginning") << "Kann Datei nicht anlegen …"
                                           << "" << false;
    }
    void quoteRule() {
        QFETCH(QString, quote);
        QFETCH(QString, before);
        QFETCH(bool, accepted);
        QCOMPARE(quoteProblem(quote, before).isEmpty(), accepted);
    }

    void everyQuoteIsTheProgramsText() {
        // The pattern takes everything up to the closing German quotation mark, line breaks
        // included, which is why the capture goes through whitespaceJoined before it is compared.
        static const QRegularExpression quoted(QStringLiteral("„([^“]*)“"));
        QStringList wrong;
        int quotes = 0;
        for (const QRegularExpressionMatch& match : quoted.globalMatch(html)) {
            const QString quote = whitespaceJoined(match.captured(1));
            ++quotes;
            // The 300 characters in front of the quote are enough context for a caption. Its file
            // name has to stand in a code element that lies wholly within them.
            const QString problem =
                quoteProblem(quote, html.left(match.capturedStart()).right(300));
            if (!problem.isEmpty())
                wrong.append(QStringLiteral("„%1“: %2").arg(quote, problem));
        }
        // Problems are gathered first, so one run lists all the wrong quotes.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        // Without this, a help whose quotation marks had changed would pass because nothing was
        // compared.
        QVERIFY(quotes > 0);
    }

    // The ending a name without one gets, and the help's example of it.
    void savedEnding() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
        // Set before the store is made, to keep the test away from the user's own settings. Locals
        // are destroyed in reverse order: first the form and the store, then the guard puts the
        // variable back, and the folder goes last.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        SettingsStore store;
        TForm1 form(store);
        // DefaultExt holds the ending without its dot: "ico" would give ".ico".
        const QString ending = u'.' + form.SaveDialog1.DefaultExt;

        static const QRegularExpression appended(
            QStringLiteral("hängt Zendrilo <code>([^<]*)</code> an"));
        const QRegularExpressionMatch said = appended.match(html);
        QVERIFY(said.hasMatch());
        QCOMPARE(said.captured(1), ending);
        static const QRegularExpression example(
            QStringLiteral("aus <code>([^<.]+)</code> wird <code>([^<]*)</code>"));
        // The search starts behind the sentence that names the ending, so an earlier phrase of the
        // same shape isn't taken for its example. With ".ico", "bild" has to become "bild.ico".
        const QRegularExpressionMatch shown = example.match(html, said.capturedEnd());
        QVERIFY(shown.hasMatch());
        QCOMPARE(shown.captured(2), shown.captured(1) + ending);
    }

    void settingsFile_data() {
        QTest::addColumn<bool>("configHomeSet");
        QTest::addColumn<QString>("written"); // how the help writes the folder
        // The help writes the home folder as "~" and the other base as the variable's name. The
        // test swaps these in for the real temporary path.
        QTest::newRow("default") << false << "~";
        QTest::newRow("XDG_CONFIG_HOME") << true << "$XDG_CONFIG_HOME";
    }
    void settingsFile() {
        QFETCH(bool, configHomeSet);
        QFETCH(QString, written);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", home.path().toUtf8());
        // The subfolder differs from the home folder, so a location that ignored XDG_CONFIG_HOME
        // would fail the check of its beginning.
        const QString base = configHomeSet ? home.path() + QStringLiteral("/anders") : home.path();
        if (configHomeSet)
            qputenv("XDG_CONFIG_HOME", base.toUtf8());
        else
            qunsetenv("XDG_CONFIG_HOME");
        const QString location = registryLocation();
        QVERIFY2(location.startsWith(base + u'/'), qPrintable(location));
        // The real base is cut off and the help's way of writing it put in front. With the base
        // /tmp/h, a location of /tmp/h/a/b would have to appear in the help as ~/a/b.
        const QString named =
            QStringLiteral("<code>%1</code>").arg(written + location.mid(base.size()));
        QVERIFY2(html.contains(named), qPrintable(named));
    }

    // The value names, the key and the words, as the settings module writes
    // them into the file.
    void storedWords() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        SettingsStore store;

        // Each setting's value name is the one its first write adds.
        static const QRegularExpression valueName(QStringLiteral("^\"([^\"]+)\"="),
                                                  QRegularExpression::MultilineOption);
        QSet<QString> seen;
        // Compares the value names now in the file with those seen so far. It has to be called
        // after the first write of one setting and before that of the next. Any number of new
        // names other than one gives an empty string, which the check further down turns into a
        // failure.
        auto added = [&] {
            QStringList fresh;
            for (const QRegularExpressionMatch& match :
                 valueName.globalMatch(readAll(registryLocation())))
                if (!seen.contains(match.captured(1)))
                    fresh.append(match.captured(1));
            seen.unite(QSet<QString>(fresh.begin(), fresh.end()));
            return fresh.size() == 1 ? fresh.first() : QString();
        };

        QSet<QString> schemeWords;
        // Written once before the loop, so that added finds the new name. The loop's later writes
        // change the word, not the name.
        setColourScheme(store, 0);
        const QString colourValue = added();
        for (std::size_t scheme = 0; scheme < gridSchemes.size(); ++scheme) {
            setColourScheme(store, scheme);
            schemeWords.insert(colourScheme(store));
        }
        setTrayStart(store, true);
        const QString trayValue = added();
        const QString trayWord = trayStart(store);
        setGridLineWidth(store, 1);
        const QString gridValue = added();
        const QString narrowest = gridLineWidth(store);
        setGridLineWidth(store, 5);
        const QString widest = gridLineWidth(store);
        QVERIFY(!colourValue.isEmpty() && !trayValue.isEmpty() && !gridValue.isEmpty());
        // Fewer words than schemes would mean that two schemes are stored under the same word.
        QCOMPARE(schemeWords.size(), qsizetype(gridSchemes.size()));

        const QStringList colourWords = rowCodes(html, colourValue);
        // Compared as sets, so the help may list the colour words in any order. The line widths
        // below are compared as lists and must stand with the narrowest first.
        QCOMPARE(QSet<QString>(colourWords.begin(), colourWords.end()), schemeWords);
        QCOMPARE(rowCodes(html, trayValue), QStringList{trayWord});
        QCOMPARE(rowCodes(html, gridValue), (QStringList{narrowest, widest}));

        static const QRegularExpression section(QStringLiteral("^\\[([^\\]]+)\\]$"),
                                                QRegularExpression::MultilineOption);
        // The key is the section the values stand in.
        const QString file = readAll(registryLocation());
        // Only the headers before the first value are looked at, and the last of them wins: in a
        // file with [A], then [B], then a value, the key is B.
        const qsizetype firstValue = valueName.match(file).capturedStart();
        QString key;
        for (const QRegularExpressionMatch& match : section.globalMatch(file.left(firstValue)))
            key = match.captured(1);
        QVERIFY(!key.isEmpty());
        QVERIFY2(html.contains(QStringLiteral("<code>%1</code>").arg(key)), qPrintable(key));
    }

    void linksLeadSomewhere() {
        // Matches links within the page, those starting with "#". Each needs an element whose id
        // is spelled exactly the same.
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        for (const QRegularExpressionMatch& match : link.globalMatch(html))
            QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(match.captured(1))),
                     qPrintable(match.captured(1)));
    }
};

// Makes the application object that the windows and dialogs need, then runs the slots. The moc
// file has to be included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"

/*
 * Drives the real main window and its add-file-type window with simulated keys and clicks, then
 * checks the text appended to the open dialog's Filter and the entries parsed back from it. One
 * window set is built at the start and shared by the tests, so init() puts the filter back and
 * cleanup() closes the secondary windows and removes the dialog double. addedEntries() reads the
 * offer through that double; runRealDialog() opens Qt's own dialog instead, with choose() and
 * waitForListed() acting inside it. The last two tests check pattern matching alone, without a
 * window.
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/imagebutton.h"
#include "controls/secondarywindow.h"
#include "dialogs/optionswindow.h"
#include "fixtures/testfiles.h"
#include "icons/filetypewindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/filedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zendrilo;

// The add-file-type window on the real window set, and what the open dialog
// then offers.
class FileTypeWindowTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    // The error box double goes in before the windows are built, so a message raised during their
    // construction is collected too. builtIn is taken here, before a test can lengthen the filter,
    // and is the base that the later comparisons add to. The nine entries checked here are the
    // offset used wherever added entries are looked up by position.
    void initTestCase() {
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        form = windowSet->Form4;
        builtIn = main->OpenDialog1.Filter;
        QCOMPARE(parseFilterText(builtIn).size(), 9);
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanupTestCase() { windowSet.reset(); }
    // The filter grows in the shared main window, so without this reset an entry added by one data
    // row would still be there in the next. FilterIndex counts from 1, so 1 selects the first
    // entry.
    void init() {
        main->OpenDialog1.Filter = builtIn;
        main->OpenDialog1.FilterIndex = 1;
        errors.clear();
    }
    // Closing the windows here keeps one left open by a failed check from blocking the main window
    // in the next test. mid(1) leaves out the first window created, and the cast requires the
    // later ones to be SecondaryWindow objects.
    void cleanup() {
        for (QWidget* window : windowSet->creationOrder.mid(1))
            static_cast<SecondaryWindow*>(window)->closeWindow();
        // The double set in addedEntries() holds a reference to a local list of that function, so
        // it must not outlive the test.
        setFileDialogDouble({});
        QVERIFY(errors.isEmpty());
    }

    // adds: description, pattern, description, pattern ... typed and added
    // one window opening each. listed and hidden: file names that the last
    // entry offered does and does not list.
    void addedEntries_data() {
        // grownBy is the exact text expected after the built-in filter: each added pair
        // contributes a bar, the description, a bar and the pattern, with nothing trimmed or
        // escaped.
        QTest::addColumn<QStringList>("adds");
        QTest::addColumn<QString>("grownBy");
        QTest::addColumn<QStringList>("offered"); // after the nine built-in entries
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("hidden");

        // The "bmp" among the hidden names shows that the dot in the pattern counts, and
        // "a.bmp.ico" that the match must reach the end of the name.
        QTest::newRow("bitmaps, last of ten")
            << QStringList{"Bitmaps", "*.bmp"} << "|Bitmaps|*.bmp" << QStringList{"Bitmaps"}
            << QStringList{"a.bmp", "B.BMP"} << QStringList{"a.ico", "bmp", "a.bmp.ico"};
        // The empty pair adds two bars and the next pair starts with a third. Parsing stops at the
        // empty description, so no added entry is offered and the names are tried against the
        // ninth built-in entry, which accepts even a name without a dot.
        QTest::newRow("both empty end the list")
            << QStringList{"", "", "Bitmaps", "*.bmp"} << "|||Bitmaps|*.bmp" << QStringList{}
            << QStringList{"a.bmp", "ohne-punkt"} << QStringList{};
        // A pattern does not rescue an entry whose description is empty: the parser stops there,
        // and the complete Bitmaps pair behind it is lost as well.
        QTest::newRow("empty description ends the list")
            << QStringList{"", "*.bmp", "Bitmaps", "*.bmp"} << "||*.bmp|Bitmaps|*.bmp"
            << QStringList{} << QStringList{"a.exe", "a.bmp"} << QStringList{};
        // The item left over at the end is offered without a pattern: it
        // lists nothing.
        QTest::newRow("bar in description swaps the rest")
            << QStringList{"Bit|maps", "*.bmp", "Icons", "*.ico"} << "|Bit|maps|*.bmp|Icons|*.ico"
            << QStringList{"Bit", "*.bmp", "*.ico"} << QStringList{}
            << QStringList{"a.bmp", "a.ico", "icons", "*.ico"};
        // Split at the bars, the text pairs up as Bitmaps with *.bmp, *.dib with Icons, and *.ico
        // with nothing. The last entry therefore lists no file, not even a.ico.
        QTest::newRow("bar in pattern swaps the rest")
            << QStringList{"Bitmaps", "*.bmp|*.dib", "Icons", "*.ico"}
            << "|Bitmaps|*.bmp|*.dib|Icons|*.ico" << QStringList{"Bitmaps", "*.dib", "*.ico"}
            << QStringList{} << QStringList{"a.dib", "a.ico", "icons"};
        // The three items pair up as A with B, then *.x alone. The names are tried against that
        // last entry, so B stays hidden although it is the pattern of the entry before.
        QTest::newRow("bar leaves the pattern as a description of its own")
            << QStringList{"A|B", "*.x"} << "|A|B|*.x" << QStringList{"A", "*.x"} << QStringList{}
            << QStringList{"a.x", "*.x", "B"};
        // A pattern without a wildcard is compared with the whole name, ignoring case. It is not
        // taken as a file extension, so a.ico stays hidden.
        QTest::newRow("no wildcard: that name only")
            << QStringList{"Icon", "ico"} << "|Icon|ico" << QStringList{"Icon"}
            << QStringList{"ico", "ICO"} << QStringList{"a.ico", "ico.bak", "xico"};
        // Adding does not look for an equal entry already present; both are appended and both are
        // offered.
        QTest::newRow("same pair twice")
            << QStringList{"Bitmaps", "*.bmp", "Bitmaps", "*.bmp"} << "|Bitmaps|*.bmp|Bitmaps|*.bmp"
            << QStringList{"Bitmaps", "Bitmaps"} << QStringList{"a.bmp"} << QStringList{"a.ico"};
        // Blanks do not separate patterns. If they did, "mein" and "text.txt" would each be listed
        // as a name of its own.
        QTest::newRow("blank inside a pattern kept")
            << QStringList{"Notiz", "mein text.txt"} << "|Notiz|mein text.txt"
            << QStringList{"Notiz"} << QStringList{"mein text.txt"}
            << QStringList{"mein", "text.txt", "meintext.txt"};
        // The text ends in a bar, so the description is followed by an empty pattern. The entry is
        // still offered, unlike one with an empty description, but matches nothing.
        QTest::newRow("empty pattern lists no file")
            << QStringList{"Leer", ""} << "|Leer|" << QStringList{"Leer"} << QStringList{}
            << QStringList{"a.bmp", "Leer"};
        // The filter keeps the blank as typed; it is dropped when the text is parsed, otherwise
        // the second pattern would demand a name beginning with a blank.
        QTest::newRow("several patterns, blanks after the semicolon")
            << QStringList{"Bilder", "*.bmp; *.gif"} << "|Bilder|*.bmp; *.gif"
            << QStringList{"Bilder"} << QStringList{"a.bmp", "b.gif"} << QStringList{"c.jpg"};
        // The question mark must take exactly one character: icon.ico has none to give it and
        // icon12.ico has one too many.
        QTest::newRow("question mark is one character")
            << QStringList{"Nummern", "icon?.ico"} << "|Nummern|icon?.ico" << QStringList{"Nummern"}
            << QStringList{"icon1.ico", "ICONa.ico"} << QStringList{"icon.ico", "icon12.ico"};
        // In "abbc" the second star first takes nothing, c fails against the second b, and the
        // star must then grow by one character to succeed. "abcd" fails because a character is
        // left after c, and "acb" because no c follows the b.
        QTest::newRow("stars match again after a false start")
            << QStringList{"Abc", "a*b*c"} << "|Abc|a*b*c" << QStringList{"Abc"}
            << QStringList{"abc", "aXbYc", "abbc", "ab.c"} << QStringList{"abcd", "acb", "bc"};
        // Were the brackets read as a character set, a.txt would be listed and the name written
        // with brackets would not.
        QTest::newRow("brackets are plain characters")
            << QStringList{"Klammern", "[ab].txt"} << "|Klammern|[ab].txt"
            << QStringList{"Klammern"} << QStringList{"[ab].txt"} << QStringList{"a.txt"};
    }
    void addedEntries() {
        QFETCH(QStringList, adds);
        QFETCH(QString, grownBy);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, hidden);

        // Takes two texts a round, description then pattern. A row with four texts thus opens the
        // window twice, which also shows that the second opening starts from cleared fields.
        for (qsizetype i = 0; i + 1 < adds.size(); i += 2) {
            main->DateiTyphinzufgen1Click();
            QVERIFY(form->isVisible());
            QVERIFY(SecondaryWindow::mainWindowBlocked(main));
            QTest::keyClicks(form->Edit1, adds.at(i));
            QTest::keyClicks(form->Edit2, adds.at(i + 1));
            // Compares the field with what was typed, so a character swallowed or altered on entry
            // shows up here and not as a puzzling filter text later.
            QCOMPARE(form->Edit2->text(), adds.at(i + 1));
            QTest::mouseClick(form->ImageButton2, Qt::LeftButton);
            // One click has to do all of this: hide the window, release the main window and empty
            // both fields. The next round types without clearing anything first, so text left
            // behind would end up in its entry.
            QVERIFY(!form->isVisible());
            QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
            QVERIFY(form->Edit1->text().isEmpty());
            QVERIFY(form->Edit2->text().isEmpty());
        }
        QCOMPARE(main->OpenDialog1.Filter, builtIn + grownBy);

        // What the next extraction's dialog offers.
        QList<FilterEntry> entries;
        // Captures the filter at the moment the extraction asks for a file, which proves that the
        // added text reaches the dialog. Answering false is what Execute() gives for a cancelled
        // dialog, so no file has to be supplied.
        setFileDialogDouble([&entries](FileDialog& dialog) {
            entries = parseFilterText(dialog.Filter);
            return false;
        });
        main->Extrahieren1Click();
        QStringList descriptions;
        for (const FilterEntry& entry : entries)
            descriptions.append(entry.description);
        // The count is compared first because a failed QCOMPARE leaves the function: first() and
        // last() below need a list that is not empty, which would be the case had the dialog
        // double not been called.
        QCOMPARE(descriptions.size(), 9 + offered.size());
        QCOMPARE(descriptions.first(), QStringLiteral("Anwendungen (*.exe)"));
        QCOMPARE(descriptions.mid(9), offered);
        // The last entry is the last one added, or the ninth built-in one when the row offers
        // nothing new.
        for (const QString& name : listed)
            QVERIFY2(entries.last().matches(name), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!entries.last().matches(name), qPrintable(name));
    }

    void okAndCloseBoxClearWithoutAdding_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    void okAndCloseBoxClearWithoutAdding() {
        QFETCH(bool, closeBox);
        main->DateiTyphinzufgen1Click();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::keyClicks(form->Edit1, QStringLiteral("Bitmaps"));
        QTest::keyClicks(form->Edit2, QStringLiteral("*.bmp"));
        // close() returns false when the window refuses the close event, so that result together
        // with the hidden state below tells hiding from real closing.
        if (closeBox)
            QVERIFY(!form->close()); // hidden, never destroyed
        else
            QTest::mouseClick(form->ImageButton1, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        QCOMPARE(main->OpenDialog1.Filter, builtIn);

        // The window object is reused, so the check is made after opening it again: this is where
        // text kept from the abandoned entry would reach the user.
        main->DateiTyphinzufgen1Click();
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit2->text().isEmpty());
    }

    void enterAndEscapeNeitherAddNorClose() {
        main->DateiTyphinzufgen1Click();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The first field must have the focus on opening and Tab must lead to the second, so that
        // a pair can be typed without the mouse.
        QCOMPARE(form->focusWidget(), form->Edit1);
        QTest::keyClicks(form->Edit1, QStringLiteral("Bitmaps"));
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QCOMPARE(form->focusWidget(), form->Edit2);
        QTest::keyClicks(form->Edit2, QStringLiteral("*.bmp"));
        // Sends the three keys to both fields, six key presses in all. A line edit passes keys it
        // does not use on to its window, where a default or cancel action could take them; the
        // checks below show that none does.
        for (QLineEdit* edit : {form->Edit1, form->Edit2})
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(edit, key);
        QVERIFY(form->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
        QCOMPARE(main->OpenDialog1.Filter, builtIn);
        QCOMPARE(form->Edit1->text(), QStringLiteral("Bitmaps"));
        QCOMPARE(form->Edit2->text(), QStringLiteral("*.bmp"));
        QTest::mouseClick(form->ImageButton1, Qt::LeftButton);
    }

    // Reached by a hand-over, leaving it re-enables the main window and the
    // first window stays hidden.
    void addAfterHandOver() {
        // The options window opens first and then passes its place to this one. The main window
        // must stay blocked across the change, although the window that first blocked it is now
        // hidden.
        TForm5* options = windowSet->Form5;
        options->openWindow();
        options->handOver(form);
        QVERIFY(form->isVisible());
        QVERIFY(!options->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
        // The pattern is left empty here, so the expected text ends in a bar with nothing behind
        // it.
        QTest::keyClicks(form->Edit1, QStringLiteral("Bitmaps"));
        QTest::mouseClick(form->ImageButton2, Qt::LeftButton);
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        QVERIFY(!options->isVisible());
        QCOMPARE(main->OpenDialog1.Filter, builtIn + QStringLiteral("|Bitmaps|"));
    }

    // The one test on Qt's own dialog: it shows each entry as written, keeps
    // two entries of one text apart, lists by the entry's own patterns, and
    // offers the entry confirmed last.
    void realDialogOffersEntriesByPosition() {
        // The names cover a pattern in the other case, a name with a blank, and "mein", which
        // would be listed wrongly if the pattern "mein text.txt" were split at its blank.
        QTemporaryDir dir;
        for (const char* name : {"a.bmp", "B.BMP", "c.exe", "mein text.txt", "mein"})
            QVERIFY(fixtures::writeFileBytes(dir.filePath(QLatin1String(name)), "x"));
        FileDialog& dialog = main->OpenDialog1;
        // Positions from 0 are 9 and 10 for the two equal Bitmaps entries and 11 for Notiz. With
        // equal texts and patterns, position is the one thing that tells the first two apart.
        dialog.Filter =
            builtIn + QStringLiteral("|Bitmaps|*.bmp|Bitmaps|*.bmp|Notiz|mein text.txt");
        dialog.InitialDir = dir.path();
        dialog.FileName.clear();

        // First opening: the first entry; the user takes the second "Bitmaps".
        bool confirmed = runRealDialog([&](QFileDialog* box, QComboBox* types) {
            QStringList items;
            for (int i = 0; i < types->count(); ++i)
                items.append(types->itemText(i));
            QCOMPARE(items.size(), 12);
            QCOMPARE(items.at(0), QStringLiteral("Anwendungen (*.exe)"));
            QCOMPARE(items.mid(9), (QStringList{"Bitmaps", "Bitmaps", "Notiz"}));
            QCOMPARE(types->currentIndex(), 0);
            QVERIFY(waitForListed(box, {"c.exe"}));
            // Index 10 is the second Bitmaps. A dialog that looked the entry up by its text would
            // find index 9 and report FilterIndex 10 instead of 11.
            choose(types, 10);
            QVERIFY(waitForListed(box, {"B.BMP", "a.bmp"}));
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("a.bmp"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(box, "accept");
        });
        QVERIFY(confirmed);
        // The combo box counts from 0 and FilterIndex from 1, so index 10 comes back as 11.
        QCOMPARE(dialog.FilterIndex, 11);
        QCOMPARE(dialog.FileName, QDir::toNativeSeparators(dir.filePath(QStringLiteral("a.bmp"))));

        // Second opening: that very entry again; a pattern with a blank lists
        // its one file; a cancel changes nothing.
        confirmed = runRealDialog([&](QFileDialog* box, QComboBox* types) {
            // FilterIndex 11 from the confirmed opening must select index 10 again.
            QCOMPARE(types->currentIndex(), 10);
            choose(types, 11);
            QVERIFY(waitForListed(box, {"mein text.txt"}));
            QMetaObject::invokeMethod(box, "reject");
        });
        QVERIFY(!confirmed);
        QCOMPARE(dialog.FilterIndex, 11);
        // The third opening checks the cancel from the user's side: index 11 was chosen before it,
        // yet index 10 is selected again.
        confirmed = runRealDialog([&](QFileDialog* box, QComboBox* types) {
            QCOMPARE(types->currentIndex(), 10);
            QMetaObject::invokeMethod(box, "reject");
        });
        QVERIFY(!confirmed);
    }

    // Patterns made ready once answer as each pattern does on its own, for
    // every kind of pattern the folder's names are tried against.
    void compiledPatternsAnswerAsEachPattern_data() {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        // Mixes endings, a plain name, an inner wildcard and a lone star; the name used with it
        // fits the star alone, so one match among several misses must be enough.
        const QStringList mixed{"*.ICO", "readme", "a?c.*", "*.tar.gz", "*"};
        QTest::newRow("ending, other case") << QStringList{"*.ICO"} << "x.ico" << true;
        QTest::newRow("ending is not a middle") << QStringList{"*.ico"} << "x.ico.bak" << false;
        // The star may stand for nothing, so the name can consist of the ending alone.
        QTest::newRow("ending is the whole name") << QStringList{"*.ico"} << ".ico" << true;
        QTest::newRow("ending longer than name") << QStringList{"*.ico"} << "ico" << false;
        QTest::newRow("two endings") << QStringList{"*.gz", "*.tar.gz"} << "a.tar.gz" << true;
        QTest::newRow("plain name") << QStringList{"Readme"} << "README" << true;
        QTest::newRow("plain name, longer") << QStringList{"readme"} << "readme.txt" << false;
        QTest::newRow("wildcard inside") << QStringList{"a?c.*"} << "ABC.dll" << true;
        // The question mark takes the c, after which the pattern wants another c and meets the
        // dot.
        QTest::newRow("wildcard inside, no") << QStringList{"a?c.*"} << "ac.dll" << false;
        QTest::newRow("star") << mixed << "anything" << true;
        QTest::newRow("star, empty name") << QStringList{"*"} << "" << true;
        QTest::newRow("umlaut folded") << QStringList{"*.Ä"} << "x.ä" << true;
        // An empty list matches nothing; it does not mean "no restriction".
        QTest::newRow("nothing typed") << QStringList{} << "x.ico" << false;
        QTest::newRow("duplicates") << QStringList{"*.exe", "*.EXE", "*.exe"} << "x.Exe" << true;
    }
    void compiledPatternsAnswerAsEachPattern() {
        QFETCH(QStringList, patterns);
        QFETCH(QString, name);
        QFETCH(bool, listed);
        const FilterEntry entry{"Typ", patterns};
        // The same expected value is held against both ways of matching, so FilterEntry and
        // FilePatterns cannot drift apart without a row failing.
        QCOMPARE(entry.matches(name), listed);
        QCOMPARE(FilePatterns(patterns).matches(name), listed);
    }

    // A typed entry of 100,000 patterns: names are looked up, not tried
    // against each pattern in turn.
    void hugeTypedEntryStillMatches() {
        QStringList patterns;
        // Builds *.e0 to *.e99999. The lookups below take both ends of that range, the upper one
        // in the other case, and then *.e100000, one past it, whose first characters equal the
        // existing ending e10000.
        for (int i = 0; i < 100000; ++i)
            patterns.append(QStringLiteral("*.e%1").arg(i));
        const FilePatterns compiled(patterns);
        QVERIFY(compiled.matches("x.E99999"));
        QVERIFY(compiled.matches("x.e0"));
        QVERIFY(!compiled.matches("x.e100000"));
        QVERIFY(!compiled.matches("x.f1"));
    }

private:
    // Opens the real open dialog of the main window and runs check in it.
    bool runRealDialog(const std::function<void(QFileDialog*, QComboBox*)>& check) {
        // With a double still set, Execute() would not reach the real dialog.
        setFileDialogDouble({});
        bool ran = false;
        // Execute() does not return until the dialog is closed, so the work is queued beforehand
        // and runs from the dialog's own event loop. A QVERIFY that fails in here or in check
        // leaves just that lambda, which is why the dialog is closed afterwards in any case where
        // it is still visible.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            ran = true;
            check(box, types);
            if (box->isVisible()) // a failed check leaves it open
                box->reject();
        });
        const bool confirmed = main->OpenDialog1.Execute(main);
        // Without this, a check that was not reached would pass as a cancelled dialog. QVERIFY
        // cannot stand here, since it returns without a value from a function that must return
        // one.
        if (!ran)
            QTest::qFail("the dialog did not open", __FILE__, __LINE__);
        return confirmed;
    }

    // The user picks an entry of the file-type box.
    static void choose(QComboBox* types, int index) {
        // setCurrentIndex() alone does not emit activated(), which Qt reserves for a choice by the
        // user, so the signal is sent by hand.
        types->setCurrentIndex(index);
        emit types->activated(index);
    }

    // Whether the dialog's file list comes to show exactly these files.
    static bool waitForListed(QFileDialog* box, QStringList expected) {
        auto* view = box->findChild<QListView*>(QStringLiteral("listView"));
        if (!view)
            return false;
        // Both lists are sorted the same way, so the order shown in the dialog does not matter.
        // Capitals come first: B.BMP stands before a.bmp.
        expected.sort();
        QStringList files;
        // The dialog reads the folder in the background, so the list is polled, up to 100 times
        // with 50 ms between, about five seconds. The root index is fetched anew each time because
        // it can change while the folder loads.
        for (int tries = 0; tries < 100; ++tries) {
            files.clear();
            const QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row)
                files.append(model->index(row, 0, root).data().toString());
            files.sort();
            if (files == expected)
                return true;
            QTest::qWait(50);
        }
        qWarning() << "listed" << files << "expected" << expected;
        return false;
    }

    // Both pointers belong to the window set and are valid from initTestCase() until
    // cleanupTestCase() destroys it.
    TForm1* main = nullptr;
    TForm4* form = nullptr;
    QString builtIn;
    QStringList errors;
};

QTEST_MAIN(FileTypeWindowTest)
#include "tst_filetypewindow.moc"

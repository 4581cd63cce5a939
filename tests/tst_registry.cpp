/*
 * Checks a registry kept as a text file, from two sides: RegistryKey handles working through a
 * RegistryStore, and the regfile functions that turn text into a tree of keys and back. Many cases
 * write the file by hand, open a key, change a value and then compare the bytes on disk or parse
 * them again. The file's place follows XDG_CONFIG_HOME, which is set to a fresh folder before the
 * store is built for each case. That keeps cases apart, so none may rely on keys left by another.
 * Malformed text, deletions, encodings, partial reads and a store locked by another holder are
 * covered as well.
 */
#include "fixtures/testfiles.h"
#include "platform/io/error.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cstring>
#include <thread>

using namespace zendrilo;

namespace {

// Builds the four data bytes low byte first on any host, as the file's values are held: dword(255)
// gives ff 00 00 00.
QByteArray dword(quint32 number) {
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return data;
}

// Paths given to RegistryKey start below the root. In the file the same key stands as
// HKEY_CURRENT_USER\Software\Quorvant\Config, which is also how regfile's find needs it, step by
// step.
const QString testKey = QStringLiteral("Software\\Quorvant\\Config");
// Parsing refuses a text that does not open with this line, so hand-written samples begin with it.
const QByteArray fileHeader = "Windows Registry Editor Version 5.00\n";

} // namespace

class RegistryTest : public QObject {
    Q_OBJECT

private slots:
    // Every case gets an empty settings folder of its own.
    void init() {
        // The order matters: the folder must exist before its path goes into the environment, and
        // the variable must be set before the store is built, or the store could meet the previous
        // case's folder.
        folder.emplace();
        QVERIFY(folder->isValid());
        qputenv("XDG_CONFIG_HOME", folder->path().toLocal8Bit());
        store.emplace();
    }
    void cleanup() {
        // The store goes first, while the folder it works in still exists.
        store.reset();
        folder.reset();
    }

    void storeLivesInConfigFolder() {
        QCOMPARE(registryLocation(), folder->path() + "/Zendrilo/registry.reg");
        // A relative path counts as if the variable were unset, so both remaining checks expect
        // the folder under the home directory. Only the location is computed here, so nothing is
        // written there.
        qputenv("XDG_CONFIG_HOME", "relative/folder");
        QCOMPARE(registryLocation(), QDir::homePath() + "/.config/Zendrilo/registry.reg");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(registryLocation(), QDir::homePath() + "/.config/Zendrilo/registry.reg");
    }

    // Texts set as strings come back byte for byte; those a quoted line can
    // carry are written as one, the others as hex(1).
    void stringsRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << "Gruen" << QByteArray("\"Wert\"=\"Gruen\"");
        QTest::newRow("backslash")
            << "C:\\Quorvant\\" << QByteArray("\"Wert\"=\"C:\\\\Quorvant\\\\\"");
        QTest::newRow("quotes") << "sag \"Ja\"" << QByteArray("\"Wert\"=\"sag \\\"Ja\\\"\"");
        // The text is a backslash and a quote, a blank, then two backslashes and a quote. Each
        // backslash and quote gets a backslash of its own, so the runs of 2 and 3 characters
        // become 4 and 6. Undoing the escapes in the wrong order would garble exactly such a text.
        QTest::newRow("escape lookalikes")
            << "\\\" \\\\\"" << QByteArray("\"Wert\"=\"\\\\\\\" \\\\\\\\\\\"\"");
        QTest::newRow("umlauts") << "Grün ß" << QByteArray("\"Wert\"=\"Grün ß\"");
        QTest::newRow("blanks kept") << " Rot " << QByteArray("\"Wert\"=\" Rot \"");
        QTest::newRow("empty") << "" << QByteArray("\"Wert\"=\"\"");
        QTest::newRow("beyond the BMP") << "🎨" << QByteArray("\"Wert\"=\"🎨\"");
        // A raw line break would end the quoted line early. The hex form lists UTF-16 units low
        // byte first with the terminator: a is 61,00, the break 0a,00, b 62,00 and the end 00,00.
        QTest::newRow("line break")
            << "a\nb" << QByteArray("\"Wert\"=hex(1):61,00,0a,00,62,00,00,00");
        // Half a surrogate pair has no valid UTF-8 form, so a quoted line could not bring it back.
        // As hex the unit D800 is simply 00,d8.
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD800)) << QByteArray("\"Wert\"=hex(1):00,d8,00,00");
    }
    void stringsRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        const std::optional<RegistryKey> key = RegistryKey::create(*store, testKey);
        QVERIFY(key);
        key->setString("Wert", text);
        // The file is split into lines so that the expected text must be a whole line, not a part
        // of a longer one.
        QVERIFY(fixtures::fileBytes(registryLocation()).split('\n').contains(line));
        const std::optional<RegValue> value = key->queryValue("Wert");
        QVERIFY(value);
        // The type stays Sz even where the line was written as hex(1), because the number in
        // parentheses is the type.
        QCOMPARE(value->type, RegType::Sz);
        QCOMPARE(value->data, registryStringData(text));
        // The size is in bytes and includes the terminator. The empty text takes 2, and the emoji,
        // two UTF-16 units long, takes 6.
        QCOMPARE(key->queryValueInfo("Wert")->size, (text.size() + 1) * 2);
    }

    // Values as a person or the registry's editor writes them; each keeps
    // its type and bytes, also when the program writes the file again.
    void valuesFromFile_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("string") << QByteArray("\"Farbe\"=\"Rot\"") << "Farbe" << 1
                                << registryStringData(u"Rot");
        QTest::newRow("dword") << QByteArray("\"Gitter\"=dword:00000003") << "Gitter" << 4
                               << dword(3);
        // The prefix and the digits may be in either case, and missing leading digits count as
        // zero: fF is 255.
        QTest::newRow("dword, short and upper case")
            << QByteArray("\"Gitter\"=DWORD:fF") << "Gitter" << 4 << dword(255);
        // A byte may be written with one digit, so 0 and 7 are 00 and 07. The expected data names
        // its length because it holds a zero byte, at which a plain C string would stop.
        QTest::newRow("binary") << QByteArray("\"B\"=hex:de,ad,0,7") << "B" << 3
                                << QByteArray("\xde\xad\x00\x07", 4);
        QTest::newRow("expandable") << QByteArray("\"E\"=hex(2):25,00,58,00,25,00,00,00") << "E"
                                    << 2 << registryStringData(u"%X%");
        // The type in parentheses is itself hexadecimal: b is the 11 expected here, and ffff in
        // the next row is 0xffff.
        QTest::newRow("qword") << QByteArray("\"Q\"=hex(b):01,00,00,00,00,00,00,00") << "Q" << 11
                               << QByteArray("\x01\0\0\0\0\0\0\0", 8);
        // A type number the program has no use for must still come through with its bytes, or a
        // rewrite would damage another program's value.
        QTest::newRow("unknown type number")
            << QByteArray("\"U\"=hex(ffff):01") << "U" << 0xffff << QByteArray("\x01");
        // No data at all is different from an empty string, which would hold a two-byte
        // terminator. The value exists and its data has length 0.
        QTest::newRow("empty data") << QByteArray("\"Z\"=hex(1):") << "Z" << 1 << QByteArray();
        // A backslash at the end of a line carries the list on to the next, whose leading blanks
        // are skipped.
        QTest::newRow("wrapped lines") << QByteArray("\"W\"=hex:01,02,\\\n  03,\\\n  04") << "W"
                                       << 3 << QByteArray("\x01\x02\x03\x04");
        // The sign @ stands for the key's unnamed value, which is asked for by the empty name.
        QTest::newRow("default value")
            << QByteArray("@=\"Standard\"") << "" << 1 << registryStringData(u"Standard");
        QTest::newRow("name in other case")
            << QByteArray("\"FARBE\"=\"Rot\"") << "Farbe" << 1 << registryStringData(u"Rot");
        // The two blanks after the closing quote belong to the sample: they are ignored, while
        // other text there makes the file unparsable, as a row of unparsableText_data shows.
        QTest::newRow("comment and blank lines")
            << QByteArray("; Kommentar\n\n\"C\"=\"x\"  \n") << "C" << 1 << registryStringData(u"x");
        QTest::newRow("later line wins")
            << QByteArray("\"D\"=\"alt\"\n\"D\"=\"neu\"") << "D" << 1 << registryStringData(u"neu");
    }
    void valuesFromFile() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        QVERIFY(fixtures::writeFileBytes(
            registryLocation(),
            fileHeader + "\n[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n" + lines + "\n"));
        const std::optional<RegistryKey> key = RegistryKey::open(*store, testKey);
        QVERIFY(key);
        // The first pass reads the lines as a person wrote them. The second reads what the program
        // made of them after setString, so a value that is understood but written back wrongly
        // fails there.
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<RegValue> value = key->queryValue(name);
            QVERIFY(value);
            QCOMPARE(quint32(value->type), quint32(type));
            QCOMPARE(value->data, data);
            // A write of another value rewrites the whole file.
            key->setString("Andere", "x");
        }
    }

    // Lines that delete, values set again and keys in any order, as a
    // person may have edited the file.
    void editedFileReadsAsWritten() {
        // Traced for Config: Fehlt is deleted without having existed, which is no error. Farbe is
        // set and deleted again, so the later FARBE is a new value with its own spelling, placed
        // after Gitter. That leaves Tray, Gitter and FARBE in this order.
        QVERIFY(fixtures::writeFileBytes(
            registryLocation(), fileHeader + "\n"
                                             "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"
                                             "\"Tray\"=\"Ja\"\n"
                                             "\"Fehlt\"=-\n"
                                             "\"Farbe\"=\"Rot\"\n"
                                             "\"Farbe\"=-\n"
                                             "\"Gitter\"=\"3\"\n"
                                             "\"FARBE\"=\"Blau\"\n"
                                             "[HKEY_CURRENT_USER\\Software\\Alt\\Sub]\n"
                                             "\"X\"=\"1\"\n"
                                             "[-HKEY_CURRENT_USER\\Software\\Alt]\n"
                                             "[HKEY_CURRENT_USER\\Software\\T\\c]\n"
                                             "[HKEY_CURRENT_USER\\Software\\T\\B]\n"
                                             "[HKEY_CURRENT_USER\\Software\\t\\a]\n"));
        // The tree is parsed directly because the order of the values and the spelling of their
        // names are checked, and a lookup by name would show neither.
        const std::optional<regfile::Key> root =
            regfile::parse(fixtures::fileBytes(registryLocation()));
        QVERIFY(root);
        const regfile::Key* config =
            root->find({"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"});
        QVERIFY(config);
        QStringList values;
        for (const regfile::Value& value : config->values)
            values << value.name + "=" + registryStringText(value.data);
        QCOMPARE(values, QStringList({"Tray=Ja", "Gitter=3", "FARBE=Blau"}));
        // Only Alt\Sub was ever written out; deleting Alt takes the subkey and the parent it
        // implied.
        QVERIFY(!RegistryKey::open(*store, "Software\\Alt"));
        const std::optional<RegistryKey> t = RegistryKey::open(*store, "Software\\T");
        QVERIFY(t);
        // Software\T and Software\t are one key, so its three subkeys come together. They are
        // numbered by name regardless of case, giving a, B, c; plain character order would put B
        // first.
        QCOMPARE(t->querySubkeyInfo()->count, 3);
        QCOMPARE(t->subkeyName(0).value_or(QString()), QString("a"));
        QCOMPARE(t->subkeyName(1).value_or(QString()), QString("B"));
        QCOMPARE(t->subkeyName(2).value_or(QString()), QString("c"));
    }

    void unicodeFileWithByteOrderMarkIsRead_data() {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-16LE") << "UTF-16LE";
        QTest::newRow("UTF-16BE") << "UTF-16BE";
        QTest::newRow("UTF-8") << "UTF-8";
    }
    void unicodeFileWithByteOrderMarkIsRead() {
        QFETCH(QString, encoding);
        // As the registry's editor exports it: mark, CR LF line ends.
        const QString text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\r\n"
                             "\"Farbe\"=\"Grün\"\r\n\"Gitter\"=dword:00000002\r\n\r\n";
        QByteArray bytes;
        if (encoding == "UTF-16LE") {
            bytes = "\xFF\xFE";
            // Each UTF-16 unit is written low byte first, so W (0057) becomes 57 00. The other
            // branch swaps the two, and the mark in front tells the reader which one it has.
            for (const QChar c : text)
                bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        } else if (encoding == "UTF-16BE") {
            bytes = "\xFE\xFF";
            for (const QChar c : text)
                bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        } else {
            bytes = "\xEF\xBB\xBF" + text.toUtf8();
        }
        QVERIFY(fixtures::writeFileBytes(registryLocation(), bytes));
        const std::optional<RegistryKey> key = RegistryKey::open(*store, testKey);
        QVERIFY(key);
        QCOMPARE(key->queryValue("Farbe")->data, registryStringData(u"Grün"));
        QCOMPARE(key->queryValue("Gitter")->type, RegType::Dword);
        // Written back in its own encoding and line ends.
        key->setString("Tray", "Ja");
        const QByteArray written = fixtures::fileBytes(registryLocation());
        // The comparison covers the mark and the start of the text: 4 bytes are a two-byte mark
        // and W in UTF-16, 5 bytes are the three-byte UTF-8 mark and Wi.
        QVERIFY(written.startsWith(bytes.left(encoding.startsWith("UTF-16") ? 4 : 5)));
        regfile::TextForm form;
        // The optional second argument receives the encoding and line ends that were found, which
        // the tree itself does not show.
        QVERIFY(regfile::parse(written, &form));
        QVERIFY(form.crlf);
        using E = regfile::TextForm::Encoding;
        QCOMPARE(form.encoding, encoding == "UTF-16LE"   ? E::Utf16LE
                                : encoding == "UTF-16BE" ? E::Utf16BE
                                                         : E::Utf8WithMark);
        QCOMPARE(key->queryValue("Tray")->data, registryStringData(u"Ja"));
    }

    // A person's comments stay above what they stood above, in a file of
    // each encoding and line end.
    void rewriteKeepsCommentsAndForm_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("crlf");
        using E = regfile::TextForm::Encoding;
        // Two line ends times four encodings make eight rows, and the test expects the same tree
        // from each.
        for (const bool crlf : {false, true}) {
            const char* ends = crlf ? "CR LF" : "LF";
            QTest::addRow("UTF-8, %s", ends) << int(E::Utf8) << crlf;
            QTest::addRow("UTF-8 with mark, %s", ends) << int(E::Utf8WithMark) << crlf;
            QTest::addRow("UTF-16LE, %s", ends) << int(E::Utf16LE) << crlf;
            QTest::addRow("UTF-16BE, %s", ends) << int(E::Utf16BE) << crlf;
        }
    }
    void rewriteKeepsCommentsAndForm() {
        QFETCH(int, encoding);
        QFETCH(bool, crlf);
        const regfile::TextForm form{regfile::TextForm::Encoding(encoding), crlf};
        const QByteArray text = fileHeader + "; Kopf\n\n; Von Hand: Farben\n"
                                             "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"
                                             "; Blau gefällt mir\n"
                                             "\"Farbe\"=\"Blau\"\n"
                                             "\n; Ende\n";
        const std::optional<regfile::Key> original = regfile::parse(text);
        QVERIFY(original);
        // The sample is written once as UTF-8 with LF, parsed, and serialized in the row's form.
        // The file on disk therefore differs between rows only in its encoding and line ends.
        QVERIFY(fixtures::writeFileBytes(registryLocation(), regfile::serialize(*original, form)));
        const std::optional<RegistryKey> key = RegistryKey::open(*store, testKey);
        QVERIFY(key);
        // A new value goes behind the existing ones but ahead of the closing comment. Farbe
        // already exists, so setting it changes its text in place and leaves the comment above it
        // alone.
        key->setString("Tray", "Ja");
        key->setString("Farbe", "Rot");
        const QByteArray written = fixtures::fileBytes(registryLocation());
        regfile::TextForm found;
        const std::optional<regfile::Key> tree = regfile::parse(written, &found);
        QVERIFY(tree);
        QCOMPARE(int(found.encoding), encoding);
        QCOMPARE(found.crlf, crlf);
        // Serialized without a form, the tree comes out as UTF-8 with LF, so one expected text
        // serves all the rows.
        QCOMPARE(regfile::serialize(*tree), fileHeader +
                                                "; Kopf\n\n; Von Hand: Farben\n"
                                                "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"
                                                "; Blau gefällt mir\n"
                                                "\"Farbe\"=\"Rot\"\n"
                                                "\"Tray\"=\"Ja\"\n"
                                                "\n; Ende\n");
        // Every line end is the file's own.
        if (encoding != int(regfile::TextForm::Encoding::Utf16LE) &&
            encoding != int(regfile::TextForm::Encoding::Utf16BE))
            QCOMPARE(written.count("\r\n"), crlf ? written.count('\n') : 0);
    }

    // Apart from the first rows, which lack the right header, each sample is well formed up to a
    // single fault. A row that parsed would point at that one rule.
    void unparsableText_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray section = "[HKEY_CURRENT_USER\\Software]\n";
        // The length is given because the data starts with a zero byte and would otherwise be
        // empty.
        QTest::newRow("garbage") << QByteArray("\x00\x01\x02zzz", 6);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("older format") << QByteArray("REGEDIT4\n\n") + section;
        QTest::newRow("value before a section") << fileHeader + "\"A\"=\"b\"\n";
        QTest::newRow("open quote") << fileHeader + section + "\"A\"=\"b\n";
        // In the file this is a backslash followed by the letter n. Only the backslash and the
        // quote may follow a backslash in the strings that are accepted above.
        QTest::newRow("unknown escape") << fileHeader + section + "\"A\"=\"\\n\"\n";
        QTest::newRow("text after value") << fileHeader + section + "\"A\"=\"b\" c\n";
        QTest::newRow("bad hex") << fileHeader + section + "\"A\"=hex:1g\n";
        QTest::newRow("hex byte too long") << fileHeader + section + "\"A\"=hex:100\n";
        // Nine digits need more than the 32 bits a dword holds.
        QTest::newRow("dword too long") << fileHeader + section + "\"A\"=dword:123456789\n";
        QTest::newRow("unknown data") << fileHeader + section + "\"A\"=text\n";
        // The last line promises another one, and the text ends instead.
        QTest::newRow("continued past the end") << fileHeader + section + "\"A\"=hex:01,\\\n";
        // Two backslashes in a row leave a step without a name between them.
        QTest::newRow("empty key name") << fileHeader + "[HKEY_CURRENT_USER\\\\x]\n";
        QTest::newRow("unclosed section") << fileHeader + "[HKEY_CURRENT_USER\n";
        // The byte C3 opens a two-byte UTF-8 character, but the quote that follows cannot complete
        // it.
        QTest::newRow("broken UTF-8") << fileHeader + section + "\"A\"=\"\xC3\"\n";
        // One section with 600 steps below the root. Nesting has a limit, and text beyond it must
        // be refused like any other fault.
        QByteArray deep = fileHeader + "[HKEY_CURRENT_USER";
        for (int i = 0; i < 600; ++i)
            deep += "\\k";
        QTest::newRow("nested too deep") << deep + "]\n";
    }
    void unparsableText() {
        QFETCH(QByteArray, bytes);
        // One fault refuses the whole text; there is no partial tree that a later write could
        // store in place of a person's file.
        QVERIFY(!regfile::parse(bytes));
    }

    // The file a person opens after choosing green and the tray start.
    void fileStaysReadable() {
        const std::optional<RegistryKey> key = RegistryKey::create(*store, testKey);
        QVERIFY(key);
        // Farbe is set twice with Tray between. The second call replaces the text where it stands,
        // so the file has one Farbe line, still the first.
        key->setString("Farbe", "Gruen");
        key->setString("Tray", "Ja");
        key->setString("Farbe", "Blau");
        // A key without values must still get its section line, otherwise creating it would leave
        // no trace in the file.
        RegistryKey::create(*store, "Software\\Quorvant\\Config\\Leer");
        QCOMPARE(fixtures::fileBytes(registryLocation()),
                 fileHeader + "\n"
                              "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"
                              "\"Farbe\"=\"Blau\"\n"
                              "\"Tray\"=\"Ja\"\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config\\Leer]\n"
                              "");
    }

    // Hex data a person wrapped keeps its lines while other values change;
    // once the program sets the value, it is written in the program's form.
    void continuedHexKeepsItsLines_data() {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void continuedHexKeepsItsLines() {
        QFETCH(QByteArray, lineEnd);
        const QByteArray wrapped = QByteArray("\"W\"=hex:01,02,\\\n    03,04,\\\n  05\n");
        const QByteArray text = fileHeader + "\n[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n" +
                                wrapped + "\"Farbe\"=\"Rot\"\n";
        // The sample is copied before the replacement, since replace changes the array it is
        // called on and the text is meant to stay in LF form.
        QVERIFY(
            fixtures::writeFileBytes(registryLocation(), QByteArray(text).replace("\n", lineEnd)));
        const std::optional<RegistryKey> key = RegistryKey::open(*store, testKey);
        QVERIFY(key);
        key->setString("Farbe", "Blau");
        QByteArray written = fixtures::fileBytes(registryLocation());
        // The line end in front ties the match to the start of a line. The uneven indents of 4 and
        // 2 blanks must survive too, so the value cannot have been wrapped anew.
        QVERIFY2(written.contains(lineEnd + QByteArray(wrapped).replace("\n", lineEnd)),
                 written.constData());
        QCOMPARE(key->queryValue("W")->data, QByteArray("\x01\x02\x03\x04\x05"));
        // This turns a binary value into a string, so neither its old bytes nor the line breaks
        // kept for them may be reused.
        key->setString("W", "x");
        written = fixtures::fileBytes(registryLocation());
        QVERIFY2(!written.contains("03,04"), written.constData());
        QVERIFY2(written.contains("\"W\"=\"x\"" + lineEnd), written.constData());
    }

    void longHexWrapsAtEightyColumns() {
        // The hundred digits are 50 pairs, each replaced by "ab,", and the last comma is cut off.
        // That makes a list of 50 bytes in 149 characters on a single line.
        QVERIFY(fixtures::writeFileBytes(
            registryLocation(), fileHeader + "[HKEY_CURRENT_USER\\Software]\n\"B\"=hex:" +
                                    QByteArray(100, '1').replace("11", "ab,").chopped(1) + "\n"));
        // Setting A forces a rewrite of the file, in which the untouched but overlong B has to be
        // wrapped.
        RegistryKey::create(*store, "Software")->setString("A", "x");
        const QByteArray written = fixtures::fileBytes(registryLocation());
        for (const QByteArray& line : written.split('\n'))
            QVERIFY2(line.size() <= 80, line.constData());
        // Reading B back shows that wrapping lost or doubled no byte at a break.
        QCOMPARE(regfile::parse(written)->find({"HKEY_CURRENT_USER", "Software"})->value("B")->data,
                 QByteArray(50, '\xab'));
    }

    void subkeysAndDeletion() {
        // Creating A\Tief also creates A, so T ends up with three subkeys, made in another order
        // than they are listed in.
        for (const char* path : {"Software\\T\\b", "Software\\T\\A\\Tief", "Software\\T\\cc"})
            QVERIFY(RegistryKey::create(*store, path));
        // The same key in other case, not a new one.
        QCOMPARE(RegistryKey::create(*store, "SOFTWARE\\t\\B")->path(), QString("SOFTWARE\\t\\B"));
        const std::optional<RegistryKey> key = RegistryKey::open(*store, "Software\\T");
        QVERIFY(key);
        const std::optional<RegSubkeyInfo> info = key->querySubkeyInfo();
        QCOMPARE(info->count, 3);
        // The longest direct subkey name is cc with 2 characters. Tief is longer but lies one
        // level down and does not count.
        QCOMPARE(info->longestName, 2);
        QCOMPARE(key->subkeyName(0).value_or(QString()), QString("A"));
        QCOMPARE(key->subkeyName(1).value_or(QString()), QString("b"));
        QCOMPARE(key->subkeyName(2).value_or(QString()), QString("cc"));
        // Valid indexes run from 0 to one less than the count; outside that range there is no
        // name, on either side.
        QVERIFY(!key->subkeyName(3));
        QVERIFY(!key->subkeyName(-1));

        // A key with subkeys is not deleted, and the refusal must leave its branch whole, as the
        // next check shows.
        QVERIFY(!key->deleteSubkey("A")); // has a subkey
        QVERIFY(RegistryKey::open(*store, "Software\\T\\A\\Tief"));
        // The name matches regardless of case, so B deletes b. The second attempt then fails
        // because the key is gone.
        QVERIFY(key->deleteSubkey("B"));
        QVERIFY(!key->deleteSubkey("b"));
        QVERIFY(!key->deleteSubkey("fehlt"));
        QCOMPARE(key->querySubkeyInfo()->count, 2);
        QVERIFY(!RegistryKey::open(*store, "Software\\T\\b"));
    }

    // Text read a piece at a time and only one branch kept: the branch's key
    // is as the whole tree has it, whatever the case of its names and the
    // deletions above it, and a fault outside it still fails the file.
    void branchReadsAsTheWhole() {
        // The deletion in the middle removes Config with Farbe and Sub. What follows builds it
        // again with Gitter alone, so a reader that skipped the deletion while keeping only its
        // branch would show too much.
        QByteArray text = fileHeader +
                          "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n\"Farbe\"=\"Rot\"\n"
                          "[HKEY_CURRENT_USER\\Software\\Andere]\n\"X\"=\"1\"\n"
                          "[hkey_current_user\\SOFTWARE\\quorvant\\config\\Sub]\n"
                          "\"A\"=hex:01,\\\n  02\n"
                          "[-HKEY_CURRENT_USER\\Software\\Quorvant]\n"
                          "; über Config\n"
                          "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n\"Gitter\"=\"2\"\n";
        // Past the first pieces the text is read in.
        for (int i = 0; i < 3000; ++i)
            text += "[HKEY_CURRENT_USER\\Software\\Andere\\K" + QByteArray::number(i) +
                    "]\n\"W\"=\"" + QByteArray(40, 'x') + "\"\n";
        // This section belongs to Config but comes some 270 kB after the rest of it, so a reader
        // may not stop once the branch seems finished.
        text += "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config\\sub]\n\"B\"=dword:1\n";
        // Returns a source that owns a copy of the bytes and remembers its position, so each one
        // serves a single parse. It returns 0 once the text is used up.
        const auto reader = [](const QByteArray& bytes) {
            return [bytes, at = qsizetype(0)](char* to, qint64 max) mutable {
                // At most 1000 bytes are handed out even if more are asked for. Lines are thereby
                // cut at arbitrary places, and a short read must not be taken for the end.
                const qint64 n = std::min<qint64>({max, bytes.size() - at, 1000});
                std::memcpy(to, bytes.constData() + at, size_t(n));
                at += n;
                return n;
            };
        };
        // The key alone, under a nameless root, in its file form.
        const auto keyText = [](const regfile::Key* key) {
            regfile::Key root;
            if (key)
                root.subkeys.push_back(*key);
            return regfile::serialize(root);
        };
        const std::optional<regfile::Key> whole = regfile::parse(text);
        QVERIFY(whole);
        // The paths cover an exact spelling, a parent in other case, the large branch, one that
        // does not exist and the empty path.
        const QList<QStringList> branches{{"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"},
                                          {"HKEY_CURRENT_USER", "software", "QUORVANT"},
                                          {"HKEY_CURRENT_USER", "Software", "Andere"},
                                          {"HKEY_CURRENT_USER", "Software", "Fehlt"},
                                          {}};
        for (const QStringList& branch : branches) {
            const std::optional<regfile::Key> part = regfile::parse(reader(text), nullptr, branch);
            QVERIFY(part);
            QCOMPARE(keyText(part->find(branch)), keyText(whole->find(branch)));
            // Y has data of no known form. It stands at the very end and, for most of the
            // branches, outside the part that is kept, yet the parse has to fail for each of them.
            QVERIFY(
                regfile::parse(reader(text + "[HKEY_CURRENT_USER\\Software\\Andere]\n\"Y\"=7\n"),
                               nullptr, branch) == std::nullopt);
        }
        const regfile::Key* config =
            whole->find({"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"});
        // Guards the comparisons above against both sides being wrong alike: Config must hold only
        // Gitter and only the subkey from the last section.
        QVERIFY(config && config->values.size() == 1 && config->subkeys.size() == 1);
    }

    // Keys read in turn from different branches of the file, and a change
    // between them, each see the file as it is.
    void readsAcrossBranches() {
        QVERIFY(fixtures::writeFileBytes(
            registryLocation(), fileHeader + "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"
                                             "\"Farbe\"=\"Rot\"\n"
                                             "[HKEY_CURRENT_USER\\Software\\Andere\\Sub]\n"
                                             "\"X\"=\"1\"\n"));
        // This handle stays open through the whole test. It must neither keep old values after the
        // change below nor be disturbed by reads of other branches.
        const std::optional<RegistryKey> config = RegistryKey::open(*store, testKey);
        QVERIFY(config);
        QCOMPARE(config->queryValue("Farbe")->data, registryStringData(u"Rot"));
        const std::optional<RegistryKey> software = RegistryKey::open(*store, "Software");
        QVERIFY(software);
        // The parent needs more of the file than the key read before it. Its two subkeys are
        // Andere and Quorvant, neither of which has a section of its own.
        QCOMPARE(software->querySubkeyInfo()->count, 2);
        QCOMPARE(RegistryKey::open(*store, "Software\\Andere\\Sub")->queryValue("X")->data,
                 registryStringData(u"1"));
        // The write starts from a handle on one branch but replaces the file, so the checks that
        // follow make sure that the other branch is still in it.
        config->setString("Farbe", "Blau");
        QCOMPARE(config->queryValue("Farbe")->data, registryStringData(u"Blau"));
        QCOMPARE(RegistryKey::open(*store, "Software\\Andere\\Sub")->queryValue("X")->data,
                 registryStringData(u"1"));
        QCOMPARE(software->querySubkeyInfo()->count, 2);
    }

    // A read waits about a second for a store another program holds, and only
    // once while it stays held. That allowance is the store's own: a read
    // through a second store still waits, and gets its key when the holder
    // lets go meanwhile.
    void readWaitBelongsToItsStore() {
        // QLockFile does not create folders, and in a fresh case nothing has made this one yet.
        // Without it the lock could not be taken.
        QVERIFY(QDir().mkpath(QFileInfo(registryLocation()).path()));
        QLockFile held(registryLocation() + ".lock");
        QVERIFY(held.tryLock(0));
        // This spends the first store's waiting time: the lock is held throughout, so the call
        // gives up without a key.
        QVERIFY(!RegistryKey::create(*store, testKey, RegistryKey::Wait::ForRead));

        // If the allowance were shared between stores, this one would find it used up and fail at
        // once instead of waiting.
        RegistryStore other;
        // The lock is released after 300 ms, well within the wait of about a second. The thread
        // uses the lock by reference, so it has to end before the lock goes out of scope.
        std::thread holder([&held] {
            QThread::msleep(300);
            held.unlock();
        });
        const std::optional<RegistryKey> key =
            RegistryKey::create(other, testKey, RegistryKey::Wait::ForRead);
        // Joined before the check, because a failed QVERIFY returns from the function, and
        // destroying a thread that is still joinable ends the program.
        holder.join();
        QVERIFY(key);
        // The first store is usable again once the lock is free, and it sees the key that the
        // other one created.
        QVERIFY(RegistryKey::open(*store, testKey));
    }

    void badKeyPathsAreRefused_data() {
        QTest::addColumn<QString>("path");
        // The path holds two backslashes in a row, so its middle step is empty. In the next row it
        // is the last step that is empty.
        QTest::newRow("empty step") << "Software\\\\Quorvant";
        QTest::newRow("trailing backslash") << "Software\\";
        // A line break in a name would split its section line in two and leave a file that cannot
        // be parsed.
        QTest::newRow("line break") << "Soft\nware";
        // The last step has 256 characters, one more than Windows allows for the name of a key.
        QTest::newRow("name too long") << "Software\\" + QString(256, 'x');
    }
    void badKeyPathsAreRefused() {
        QFETCH(QString, path);
        QVERIFY(!RegistryKey::create(*store, path));
        // The refusal comes before anything is written, so not even an empty store file may
        // appear.
        QVERIFY(!QFile::exists(registryLocation()));
    }

private:
    // Both are optional so that init can build them anew for each case. The store is declared
    // after the folder and is therefore also destroyed before it.
    std::optional<QTemporaryDir> folder;
    std::optional<RegistryStore> store;
};

QTEST_MAIN(RegistryTest)
#include "tst_registry.moc"

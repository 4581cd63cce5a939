/*
 * Runs the built command-line program as a child process and checks what its caller can see: the
 * exit status, both output streams and the files left behind. One shared folder of small icon
 * files, a picture, a text file and a built PE file is filled before the first test, and many
 * tests add further sources to it. Expected results come from literal text, from the engine called
 * in this process, or from a second run of the program in another mode, so the modes are checked
 * against each other. Cases that need a read-only or full disk run inside a private mount
 * namespace, and those where root would ignore permissions run as another user. Data functions
 * hold argument lists with placeholders such as "@in", which the test body replaces with real
 * paths before the run.
 */
#include "controls/iconimage.h"
#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "engine/iconcontainer.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <unistd.h>

using namespace zendrilo;

namespace {

// The build passes in its binary directory as a macro, so the tests run the program of the same
// build tree and not one found on PATH.
const QString cli = QStringLiteral(ZENDRILO_BINARY_DIR "/cli/zendrilo-cli");

using Run = fixtures::ProgramRun;

// Each run gets a fresh process and a limit of 60000 ms. Tests that must act while the program
// runs, or redirect its output, set up a QProcess of their own instead.
Run runProgram(const QString& program, const QStringList& args) {
    QProcess process;
    return fixtures::runToEnd(process, program, args, 60000);
}

// The statuses the tests expect are 0 for success, 1 for a source that gives no icon or an output
// stream that fails, 2 for wrong usage, 3 for a target that could not be written, 4 for a limit
// that was hit and 5 for a source cut short while being read.
Run runCli(const QStringList& args) {
    return runProgram(cli, args);
}

// Pixel (x, y) is palette colour (x + y) % 16; the left column is masked.
Icon paletteIcon() {
    // The icon is built in memory from the engine's palette, so it fits 16 colours exactly. That
    // is what lets a saved copy match its source byte for byte. For example pixel (3, 15) gets
    // colour 18 % 16 = 2.
    Icon icon;
    QImage colour;
    QImage mask;
    colour = QImage(32, 32, QImage::Format_ARGB32);
    mask = QImage(32, 32, QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb c = iconPalette[(x + y) % 16];
            // Alpha agrees with the mask: column 0 has alpha 0 and a set mask bit, while the other
            // columns have alpha 255 and a clear bit.
            colour.setPixel(x, y, x == 0 ? (c & 0xFFFFFF) : (c | 0xFF000000));
            mask.setPixel(x, y, x == 0 ? 1 : 0);
        }
    }
    icon.colour = zendrilo::pixelsOf(colour);
    icon.mask = zendrilo::maskBitsOf(mask);
    return icon;
}

// A 32 x 32 black-and-white icon file: the left 4 columns white, the rest
// black, the right column transparent.
QByteArray monoIconFile() {
    // The drawing has only two colours and is stored at 1 bit per pixel, so the program lists it
    // as mono and refuses to save it in its 16-colour form. The error tests rely on that.
    QImage colour(32, 32, QImage::Format_RGB32);
    colour.fill(Qt::black);
    QImage mask(32, 32, QImage::Format_Mono);
    // A new QImage holds undefined pixels, and the loop sets only column 31 of the mask, so the
    // other 31 columns must be cleared first.
    mask.fill(0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 4; ++x)
            colour.setPixel(x, y, 0xFFFFFFFF);
        mask.setPixel(31, y, 1);
    }
    // With a single image the file is a 6-byte header, a 16-byte entry and then the DIB. Callers
    // use mid(22) or subtract 22 to get at the bare image.
    return fixtures::iconFile({fixtures::dib(colour, mask, 1)});
}

// What ends each image of sparseIconFile.
const QByteArray sparseMark("ENDE");

// An icon file of count entries that all list one image of imageSize bytes:
// a 32 x 32 DIB, padding that takes no room on the disk, and sparseMark.
// Small on disk, however much its icon stores. Returns its directory.
QByteArray writeSparseIconFile(const QString& path, int count, qint64 imageSize) {
    // The head is a real, readable image. What follows it up to imageSize is padding that the
    // entry counts as part of the image.
    const QByteArray head = fixtures::dib(32, 32, 32);
    // An icon file starts with a 6-byte header and has 16 bytes for each entry, so 4 entries take
    // 6 + 64 = 70 bytes.
    const qsizetype directorySize = 6 + 16 * count;
    // A complete file with count copies of the image is built and then cut back to its directory.
    // This gives valid entries in which only size and offset need changing.
    QByteArray directory = fixtures::iconFile(QList<QByteArray>(count, head)).left(directorySize);
    for (int i = 0; i < count; ++i) {
        // Inside an entry the byte size is at 8 and the file offset at 12. For entry 1 that is 6 +
        // 16 + 8 = 30 and 34. All entries get the same offset, right behind the directory, and so
        // share one image. Both fields are 32 bits wide, so the sizes passed in have to fit that.
        fixtures::put32(directory, 6 + 16 * i + 8, quint32(imageSize));
        fixtures::put32(directory, 6 + 16 * i + 12, quint32(directorySize));
    }
    QFile file(path);
    // The steps depend on their order: resize extends the file with a hole that reads as zeros,
    // and only then is the mark written over its last bytes. If one step fails the result is
    // empty, which is why callers check it before they run the program.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(directory + head) != directorySize + head.size() ||
        !file.resize(directorySize + imageSize) ||
        !file.seek(directorySize + imageSize - sparseMark.size()) ||
        file.write(sparseMark) != sparseMark.size())
        return {};
    // The directory goes back to the caller so that a test can work out the one expected in a
    // saved copy, where the offsets differ.
    return directory;
}

} // namespace

// QtTest calls the private slots in the order they are declared, initTestCase first, and pairs
// each test with the slot of the same name plus _data. The object lives through the whole run, so
// the paths and the input folder are shared by all tests.
class CliTest : public QObject {
    Q_OBJECT

    QTemporaryDir inputs;
    // Paths of the common sources, empty until initTestCase has written the files. Tests read
    // these files but do not change them, because later tests compare against the same bytes.
    QString colourIco, qtIco, monoIco, picture, text, program;
    // Named icons come first, then IDs ascending: index 2, 1, 0.
    const std::vector<std::pair<fixtures::ResourceName, QList<QByteArray>>> programIcons{
        {fixtures::numbered(7), {monoIconFile().mid(22)}},
        {fixtures::numbered(1), {fixtures::dib(16, 16, 8)}},
        {fixtures::named("APP"),
         {fixtures::dib(48, 48, 32), fixtures::dib(32, 32, 4), fixtures::png(64, 64)}},
    };

    // This only joins the name to the shared folder and creates nothing. A file written under such
    // a path stays there for the tests that follow, so a new test needs a name not yet taken.
    QString input(const QString& name) { return inputs.filePath(name); }

    // Runs a shell script in a mount namespace of its own, so it can mount a
    // read-only folder or a tiny file system even though root ignores file
    // permissions. Empty when the system allows no such namespace.
    std::optional<Run> inMountNamespace(const QString& script, const QStringList& args) {
        // Returning nullopt means that the system can't do this, and callers turn it into a skip.
        // A script that fails still returns a Run with its status, so a real failure is not
        // mistaken for a missing feature.
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            return std::nullopt;
        // As a user, a user namespace of its own grants the mount rights.
        const QString flags = ::geteuid() == 0 ? "-m" : "-rm";
        // A harmless command is tried with the same flags first. unshare may be installed while
        // the kernel or a container denies the namespace, and that could not be told from a
        // failing script later on.
        if (runProgram(unshare, {flags, "true"}).status != 0)
            return std::nullopt;
        // The "sh" after the script becomes $0, so the first of args is $1. With -e a failed mount
        // ends the script before the program can run on the ordinary file system, and -u makes an
        // unset variable an error.
        return runProgram(unshare, QStringList{flags, "sh", "-euc", script, "sh"} + args);
    }

private slots:
    // A check that fails here makes QtTest skip the test functions, so they may take it for
    // granted that the common files exist.
    void initTestCase() {
        QVERIFY(QFileInfo(cli).isExecutable());
        // Readable by the other user of readOnlyFileAsAnotherUser.
        QVERIFY(QFile::setPermissions(inputs.path(), QFileDevice::Permissions(0x7755)));
        // This file comes from the engine's own writer. A plain save uses the same writer, so its
        // result can be compared with the source byte for byte.
        colourIco = input("sixteen.ico");
        QVERIFY(
            fixtures::writeFileBytes(colourIco, zendrilo::bytesOf(iconFileImage(paletteIcon()))));
        // A 48 x 48 true-colour icon from Qt's own writer.
        QImage big(48, 48, QImage::Format_ARGB32);
        big.fill(0xFF3366CC);
        // The name is longer than 13 characters on purpose: the listing cuts it to
        // "truecolour-fr", while "sixteen.ico" with its 11 characters stays whole.
        qtIco = input("truecolour-from-another-writer.ico");
        QVERIFY(big.save(qtIco, "ICO"));
        monoIco = input("mono.ico");
        QVERIFY(fixtures::writeFileBytes(monoIco, monoIconFile()));
        picture = input("picture.png");
        // The picture is twice as wide as high, so a test can tell whether it was fitted into the
        // square icon or stretched over it.
        QImage wide(64, 32, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(picture, "PNG"));
        // The icons go in as ID 7, ID 1 and "APP", while the program is expected to list them in
        // the opposite order. The order in the listing therefore can't come from the order of
        // adding.
        fixtures::PeBuilder pe;
        for (const auto& [name, images] : programIcons)
            pe.addIcon(name, images);
        program = input("Verwaltungsprogramm.exe");
        QVERIFY(fixtures::writeFileBytes(program, pe.build()));
        text = input("notes.txt");
        QVERIFY(fixtures::writeFileBytes(text, "no icons in here\n"));
    }

    void helpAndVersion() {
        // The version is compared as a whole, newline included, so a new version number has to be
        // changed here too.
        const Run version = runCli({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("zendrilo-cli 2.0\n"));
        for (const char* option : {"--help", "-h"}) {
            const Run help = runCli({QString::fromLatin1(option)});
            QCOMPARE(help.status, 0);
            QVERIFY(help.out.contains("zendrilo-cli save FILE INDEX OUT.ico"));
        }
    }

    // Standard output on a full disk: the command says so and fails, also
    // when everything else went well.
    void fullStandardOutput_data() {
        // QtTest calls data functions after initTestCase, so program already holds its path when
        // these rows are built.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("list") << QStringList{"list", program};
        QTest::newRow("list --json") << QStringList{"list", program, "--json"};
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("--version") << QStringList{"--version"};
    }
    void fullStandardOutput() {
        QFETCH(QStringList, args);
        // Every write to /dev/full fails with "no space left on device", which gives a full disk
        // without having to fill one.
        if (!QFile::exists("/dev/full"))
            QSKIP("this system has no /dev/full");
        QProcess process;
        // Standard output goes straight to the device and can't be read back here. The error
        // stream is still a pipe and carries the message.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(cli, args);
        QVERIFY(process.waitForFinished(60000));
        // A crash also ends the process, so the normal exit is checked before the exit code is
        // given any meaning.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        // Only the part up to the colon is compared. The reason that follows is not tied to a
        // fixed text.
        QVERIFY(QString::fromUtf8(process.readAllStandardError())
                    .contains("zendrilo-cli: cannot write to standard output: "));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        // The rows name files such as "a" that the tests never create. A missing file gives status
        // 1 elsewhere, so status 2 here also shows that the arguments are judged before a file is
        // opened.
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"show", "x.ico"};
        QTest::newRow("list without a file") << QStringList{"list"};
        QTest::newRow("--null without a list") << QStringList{"list", "a", "--null"};
        QTest::newRow("--files-from without LIST") << QStringList{"list", "--files-from"};
        // The option is given once with its value as a separate argument and once with "=", so
        // both spellings have to count as the same option for the second to be refused.
        QTest::newRow("two lists") << QStringList{"list", "--files-from", "a", "--files-from=b"};
        QTest::newRow("--png belongs to extract") << QStringList{"list", "a", "--png"};
        QTest::newRow("unknown option") << QStringList{"extract", "a", "d", "--bmp"};
        QTest::newRow("index not a number") << QStringList{"save", "a", "x", "o.ico"};
        // An icon index is a 16-bit number with 65535 as its largest value, so 65536 is the first
        // one that must be refused instead of wrapping round to 0.
        QTest::newRow("index past 16 bits") << QStringList{"save", "a", "65536", "o.ico"};
        QTest::newRow("negative index") << QStringList{"save", "a", "-1", "o.ico"};
        QTest::newRow("save without target") << QStringList{"save", "a", "0"};
        QTest::newRow("extract without folder") << QStringList{"extract", "a"};
        QTest::newRow("extract into an empty folder name") << QStringList{"extract", "a", ""};
        QTest::newRow("--original is not for list") << QStringList{"list", "a", "--original"};
        QTest::newRow("--png with --original")
            << QStringList{"extract", "a", "d", "--png", "--original"};
        QTest::newRow("--by-hash without --original")
            << QStringList{"extract", "a", "d", "--by-hash"};
        QTest::newRow("--by-hash is not for list") << QStringList{"list", "a", "--by-hash"};
        QTest::newRow("save takes no list")
            << QStringList{"save", "a", "0", "o.ico", "--files-from=l"};
        // The "a" is taken as the value of --files-from, which leaves no positional argument to
        // serve as the folder.
        QTest::newRow("extract from a list without DIR")
            << QStringList{"extract", "--files-from", "a"};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run run = runCli(args);
        QCOMPARE(run.status, 2);
        // Usage after an error belongs on the error stream, so that a script reading standard
        // output does not take it for results. The help asked for with --help goes to standard
        // output instead.
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("Usage:"));
    }

    // Several files, or names from a list: each file's own lines or JSON
    // record, a failing file among them reported and passed, and the
    // highest status at the end.
    void manyFiles() {
        // The file without icons stands in the middle, so the run passes only if the program goes
        // on after the failure and still reaches the last file.
        const QStringList files{colourIco, text, program};
        const Run lines = runCli(QStringList{"list"} + files);
        QCOMPARE(lines.status, 1);
        QCOMPARE(lines.err, QStringLiteral("zendrilo-cli: %1: no icons\n").arg(text));
        QStringList expected;
        // The expected lines are those of separate runs, with the path and a tab in front. The
        // prefix is thus the one difference allowed between listing a file alone and listing it
        // among others.
        for (const QString& file : {colourIco, program})
            for (const QString& line : runCli({"list", file}).out.split('\n', Qt::SkipEmptyParts))
                expected << file + '\t' + line;
        QCOMPARE(lines.out.split('\n', Qt::SkipEmptyParts), expected);

        // With several files the output is one JSON object per line, not the array a single file
        // gives. That is why each line is parsed by itself.
        const Run json = runCli(QStringList{"list", "--json"} + files);
        QCOMPARE(json.status, 1);
        const QStringList records = json.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject record = QJsonDocument::fromJson(records[i].toUtf8()).object();
            QCOMPARE(record["path"].toString(), files[i]);
            if (files[i] == text) {
                // QJsonObject returns its keys sorted, so the comparison pins the exact set of
                // keys whatever order they were written in. "error" and "exit" appear only in the
                // record of the failed file.
                QCOMPARE(record.keys(), QStringList({"error", "exit", "icons", "path", "status"}));
                QCOMPARE(record["status"].toString(), QStringLiteral("error"));
                QCOMPARE(record["exit"].toInt(), 1);
                QCOMPARE(record["error"].toString(), text + ": no icons");
                QVERIFY(record["icons"].toArray().isEmpty());
            } else {
                QCOMPARE(record.keys(), QStringList({"icons", "path", "status"}));
                QCOMPARE(record["status"].toString(), QStringLiteral("ok"));
                // The icons inside a record must equal the whole array printed for that file
                // alone, so the two forms of JSON can't drift apart.
                const QJsonArray alone =
                    QJsonDocument::fromJson(runCli({"list", files[i], "--json"}).out.toUtf8())
                        .array();
                QCOMPARE(record["icons"].toArray(), alone);
            }
        }
    }

    // A corpus spread over two local workers by GNU parallel, the names
    // going through the pipe a few at a time as the README shows: the
    // merged records are those of one run, in some order.
    void spreadWithParallel() {
        const QString parallel = QStandardPaths::findExecutable("parallel");
        ZENDRILO_NEED_STARTED(parallel.isEmpty() ? QStringLiteral("GNU parallel is missing")
                                                 : QString());
        QByteArray names;
        QStringList files;
        // The corpus is whatever the shared folder holds by now, including the text file, whose
        // error record has to survive the merging as well.
        for (const QString& name : QDir(inputs.path()).entryList(QDir::Files, QDir::Name)) {
            files << inputs.filePath(name);
            // Each name ends with a NUL byte, the last one too, because --null and the record end
            // given to parallel both rely on it.
            names += QFile::encodeName(files.last()) + '\0';
        }
        QVERIFY(files.size() >= 5);
        // The list is written after the folder was read, so it does not name itself.
        const QString list = input("corpus.list");
        QVERIFY(fixtures::writeFileBytes(list, names));
        QProcess spread;
        spread.setStandardInputFile(list);
        // parallel cuts its input after every second NUL and hands each piece to a job on standard
        // input, which the program reads through "-". The "2/:" allows two jobs at a time on the
        // local machine.
        const Run merged =
            fixtures::runToEnd(spread, parallel,
                               {"-0", "--pipe", "--recend", "\\0", "-N", "2", "--sshlogin",
                                "2/:", cli, "list", "--json", "--null", "--files-from", "-"},
                               60000);
        const Run one = runCli({"list", "--json", "--null", "--files-from", list});
        // parallel's status counts the jobs that failed: here those that
        // met a file without icons.
        QVERIFY2(merged.status >= 0 && merged.status <= 100, qPrintable(merged.err));
        QStringList mergedRecords = merged.out.split('\n', Qt::SkipEmptyParts);
        QStringList oneRecords = one.out.split('\n', Qt::SkipEmptyParts);
        // Every file must give a record, the failing one included. The check also keeps the
        // comparison below from passing on two empty lists.
        QCOMPARE(oneRecords.size(), files.size());
        // Jobs finish in any order, so both sides are sorted. Whole lines are compared, which also
        // shows that no record was torn or mixed with another.
        mergedRecords.sort();
        oneRecords.sort();
        QCOMPARE(mergedRecords, oneRecords);
    }

    // Names from a list, a line or a NUL byte apart, as bytes: a name that
    // is not UTF-8 is found, and its record gives its bytes back as
    // surrogate escapes. Empty names are passed over.
    void namesFromAList_data() {
        QTest::addColumn<char>("separator");
        QTest::newRow("lines") << '\n';
        QTest::newRow("NUL bytes") << '\0';
    }
    void namesFromAList() {
        QFETCH(char, separator);
        // The literal is split because a hex escape takes in all hex digits that follow: "\x01b"
        // would be read as one character. The name is "a", the byte 0xFF, the byte 0x01 and then
        // "b.ico".
        const QByteArray odd = QFile::encodeName(inputs.path()) + "/a\xff\x01"
                                                                  "b.ico";
        const QByteArray content = fixtures::fileBytes(colourIco);
        {
            // The C function takes the name as bytes. A QString can't carry the lone 0xFF to the
            // file system unchanged.
            std::FILE* file = std::fopen(odd.constData(), "wb");
            QVERIFY(file);
            QCOMPARE(std::fwrite(content.constData(), 1, size_t(content.size()), file),
                     size_t(content.size()));
            // fclose writes out what is still buffered, so a failed write may show up only here.
            QCOMPARE(std::fclose(file), 0);
        }
        const QString list = input(separator ? "names.txt" : "names.bin");
        // The doubled separator puts an empty name between the two real ones. Two records in the
        // output then mean it was passed over and not reported as a missing file.
        QVERIFY(fixtures::writeFileBytes(list, odd + separator + separator +
                                                   QFile::encodeName(program) + separator));
        QStringList args{"list", "--json", "--files-from", list};
        if (!separator)
            args << "--null";
        // The odd file is removed right after the run and before the checks. A failing check
        // leaves the function, and the name would otherwise stay in the folder that other tests
        // read.
        const Run run = runCli(args);
        ::unlink(odd.constData());
        QCOMPARE(run.status, 0);
        const QStringList records = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 2);
        // The caption is for display, so the byte that can't be decoded shows as U+FFFD there. The
        // raw text of the record is compared because parsing it would already turn the escapes
        // back into characters.
        QVERIFY2(records[0].startsWith(
                     QStringLiteral("{\"icons\":[{\"caption\":\"a\uFFFD\\u0001b.ico Icon 0\"")),
                 qPrintable(records[0].left(80)));
        // The path has to lead back to the file, so the byte 0xFF is written as the lone surrogate
        // 0xDC00 + 0xFF = 0xDCFF. A reader that knows this convention can restore the original
        // byte.
        QVERIFY2(records[0].contains(
                     QStringLiteral("\"path\":\"%1/a\\udcff\\u0001b.ico\"").arg(inputs.path())),
                 qPrintable(records[0]));
        QCOMPARE(QJsonDocument::fromJson(records[1].toUtf8())["path"].toString(), program);
    }

    void noIcons_data() {
        QTest::addColumn<QStringList>("args");
        // A leading "@" stands for the shared folder and a slash, so "@notes.txt" becomes a file
        // in it and "@" alone becomes the folder itself.
        QTest::newRow("list of a text file") << QStringList{"list", "@notes.txt"};
        QTest::newRow("list of a missing file") << QStringList{"list", "@missing.exe"};
        QTest::newRow("list of a folder") << QStringList{"list", "@"};
        QTest::newRow("save from a text file") << QStringList{"save", "@notes.txt", "0", "@o.ico"};
        // The file holds one icon with index 0, so index 1 is the first that does not exist.
        QTest::newRow("save past the last icon")
            << QStringList{"save", "@sixteen.ico", "1", "@o.ico"};
        QTest::newRow("extract from a text file") << QStringList{"extract", "@notes.txt", "@out"};
        QTest::newRow("list from a missing list") << QStringList{"list", "--files-from", "@none"};
    }
    void noIcons() {
        QFETCH(QStringList, args);
        for (QString& arg : args)
            arg.replace("@", inputs.path() + "/");
        // The listing from before the run is compared with the one after it, so a command that
        // finds no icon must not leave a target, a temporary file or an empty output folder
        // behind.
        const QStringList before = QDir(inputs.path()).entryList(QDir::AllEntries);
        const Run run = runCli(args);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        // Exactly one complete line is allowed, so one failure is neither reported twice nor left
        // without a newline.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
        QCOMPARE(QDir(inputs.path()).entryList(QDir::AllEntries), before);
    }

    void listLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        // The seven columns are index, caption, size as drawn, size of the stored source, its bits
        // per pixel, its format, and colour or mono.
        QTest::newRow("16 colours") << "sixteen.ico"
                                    << "0\tsixteen.ico Icon 0\t32x32\t32x32\t4\tdib\tcolour";
        // The two sizes differ here: the source is 48x48, and the icon made from it is 32x32.
        QTest::newRow("48x48 true colour, caption cut")
            << "truecolour-from-another-writer.ico"
            << "0\ttruecolour-fr Icon 0\t32x32\t48x48\t32\tdib\tcolour";
        QTest::newRow("black and white") << "mono.ico"
                                         << "0\tmono.ico Icon 0\t32x32\t32x32\t1\tdib\tmono";
    }
    void listLines() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        const Run run = runCli({"list", input(name)});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, line + "\n");
        QVERIFY(run.err.isEmpty());
    }

    void listOfAProgramFile() {
        const Run run = runCli({"list", program});
        QCOMPARE(run.status, 0);
        // Icon 0 stores images of 48x48, 32x32 and 64x64, and the listing names the 32x32 one at 4
        // bits as the source, not the largest or the first. Icon 1 has only a 16x16 image, which
        // is still drawn at 32x32.
        QCOMPARE(run.out, QStringLiteral("0\tVerwaltungspr Icon 0\t32x32\t32x32\t4\tdib\tcolour\n"
                                         "1\tVerwaltungspr Icon 1\t32x32\t16x16\t8\tdib\tcolour\n"
                                         "2\tVerwaltungspr Icon 2\t32x32\t32x32\t1\tdib\tmono\n"));
        const QJsonArray json =
            QJsonDocument::fromJson(runCli({"list", program, "--json"}).out.toUtf8()).array();
        QCOMPARE(json.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(json[i]["index"].toInt(), i);
            QCOMPARE(json[i]["caption"].toString(), QStringLiteral("Verwaltungspr Icon %1").arg(i));
        }
        QCOMPARE(json[1]["source"]["width"].toInt(), 16);
        QCOMPARE(json[1]["source"]["bits"].toInt(), 8);
        // The default of true matters: if the key were missing, toBool would return true and the
        // comparison would fail instead of passing by accident.
        QCOMPARE(json[2]["colour"].toBool(true), false);
    }

    void listPicture() {
        const Run run = runCli({"list", picture});
        QCOMPARE(run.status, 0);
        const QStringList fields = run.out.trimmed().split('\t');
        // The number of columns is checked before single ones are read, as an index past the end
        // of the list would stop the test program.
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields[1], QStringLiteral("picture.png Icon 0"));
        QCOMPARE(fields[2], QStringLiteral("32x32"));
        // The source size is that of the picture itself, 64x32, although the icon drawn from it is
        // square.
        QCOMPARE(fields[3], QStringLiteral("64x32"));
        QCOMPARE(fields[5], QStringLiteral("picture"));
    }

    void listJson() {
        const Run run = runCli({"list", qtIco, "--json"});
        QCOMPARE(run.status, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        QCOMPARE(doc.array().size(), 1);
        const QJsonObject icon = doc.array().at(0).toObject();
        // The complete set of keys is pinned, so adding, renaming or dropping one fails here.
        // Scripts that read this output depend on the names.
        QCOMPARE(icon.keys(), QStringList({"caption", "colour", "height", "images", "index",
                                           "sha256", "source", "width"}));
        QCOMPARE(icon["index"].toInt(), 0);
        QCOMPARE(icon["caption"].toString(), QStringLiteral("truecolour-fr Icon 0"));
        QCOMPARE(icon["width"].toInt(), 32);
        QCOMPARE(icon["height"].toInt(), 32);
        QCOMPARE(icon["colour"].toBool(), true);
        const QJsonObject source = icon["source"].toObject();
        QCOMPARE(source["width"].toInt(), 48);
        QCOMPARE(source["height"].toInt(), 48);
        QCOMPARE(source["bits"].toInt(), 32);
        QCOMPARE(source["format"].toString(), QStringLiteral("dib"));
        QCOMPARE(icon["images"].toArray().size(), 1);
        const QJsonObject stored = icon["images"].toArray().at(0).toObject();
        QCOMPARE(stored.keys(), QStringList({"bits", "bytes", "format", "height", "width"}));
        // The file holds a single image, so all of it but the 6-byte header and the one 16-byte
        // entry belongs to that image.
        QCOMPARE(stored["bytes"].toInt(), fixtures::fileBytes(qtIco).size() - 22);
        QCOMPARE(QJsonDocument::fromJson(runCli({"list", monoIco, "--json"}).out.toUtf8())
                     .array()
                     .at(0)["colour"]
                     .toBool(true),
                 false);
    }

    void saveWritesWhatTheProgramSaves() {
        QTemporaryDir dir;
        const QString target = dir.filePath("saved.ico");
        const Run run = runCli({"save", qtIco, "0", target});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        // The engine is called in this process for the same icon, and its bytes are the yardstick.
        // The test shows that the command adds nothing of its own to what the engine writes.
        Extracted extracted = extractIcon(zendrilo::nativePathOf(qtIco), 0);
        QCOMPARE(extracted.status, ExtractStatus::Found);
        QCOMPARE(fixtures::fileBytes(target), zendrilo::bytesOf(iconFileImage(extracted.icon)));
        // Qt's reader is independent of the engine's writer, so it would notice a file that both
        // sides of the comparison above got wrong in the same way.
        QImageReader reader(target, "ico");
        QCOMPARE(reader.read().size(), QSize(32, 32));

        // A 16-colour icon comes back byte for byte.
        QCOMPARE(runCli({"save", colourIco, "0", target}).status, 0);
        QCOMPARE(fixtures::fileBytes(target), fixtures::fileBytes(colourIco));
    }

    // A 32-bit image with alpha of its own is drawn by its alpha alone: the
    // faint shadow under set AND bits reaches the PNG; the .ico keeps the
    // mask.
    void extractPngKeepsFaintAlpha() {
        QImage picture(32, 32, QImage::Format_ARGB32);
        QImage mask(32, 32, QImage::Format_Mono);
        // A mono image takes its colours from a table. It is set explicitly so that index 0 means
        // black and index 1 white in the mask.
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The left half is opaque blue. The right half is black with a low alpha from 1 to
                // 51, so none of its pixels is fully transparent: (16, 0) gets 17, and (31, 31)
                // gets 1 + 62 % 51 = 12. The cast keeps the shift in unsigned arithmetic.
                picture.setPixel(x, y, x < 16 ? 0xFF0000FF : QRgb(1 + (x + y) % 51) << 24);
                // The mask hides the whole right half. Alpha and mask therefore contradict each
                // other there, and the result shows which of them was used.
                mask.setPixel(x, y, x < 16 ? 0 : 1);
            }
        }
        const QString shadowed = input("shadowed.ico");
        QVERIFY(fixtures::writeFileBytes(shadowed,
                                         fixtures::iconFile({fixtures::dib(picture, mask, 32)})));
        QTemporaryDir dir;
        QCOMPARE(runCli({"extract", shadowed, dir.path(), "--png"}).status, 0);
        // The PNG is brought to the format of the source image first, since comparing images of
        // different formats could fail for reasons unrelated to their pixels.
        QCOMPARE(QImage(dir.filePath("shadowed.ico-0.png"), "PNG")
                     .convertToFormat(QImage::Format_ARGB32),
                 picture);
        QCOMPARE(runCli({"extract", shadowed, dir.path()}).status, 0);
        const QImage saved(dir.filePath("shadowed.ico-0.ico"), "ICO");
        // In the .ico the mask decides, so alpha is either 255 or 0 and the faint values are gone.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(qAlpha(saved.pixel(x, y)), x < 16 ? 255 : 0);
    }

    void extractIcoAndPng() {
        QTemporaryDir dir;
        // Neither "new" nor "folder" exists yet, so the command has to create the whole path.
        const QString out = dir.filePath("new/folder");
        QCOMPARE(runCli({"extract", colourIco, out}).status, 0);
        // An output name is the full source name, extension included, then a dash and the index.
        // Sources that differ only in their extension thus don't collide.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"sixteen.ico-0.ico"});
        QCOMPARE(fixtures::fileBytes(out + "/sixteen.ico-0.ico"), fixtures::fileBytes(colourIco));

        QCOMPARE(runCli({"extract", colourIco, out, "--png"}).status, 0);
        const QImage png(out + "/sixteen.ico-0.png", "PNG");
        QCOMPARE(png.size(), QSize(32, 32));
        QVERIFY(png.hasAlphaChannel());
        const Icon expected = paletteIcon();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // In the masked column only alpha is compared, since the colour of a fully
                // transparent pixel can't be seen.
                if (x == 0)
                    QCOMPARE(qAlpha(png.pixel(x, y)), 0);
                else
                    QCOMPARE(png.pixel(x, y), toImage(expected.colour).pixel(x, y));
            }
        }
    }

    // The black-and-white icon can't be held in 16 colours: the others are
    // written all the same, and the exit status tells.
    void extractProgramFile() {
        QTemporaryDir dir;
        const Run ico = runCli({"extract", program, dir.path()});
        // Status 3 reports the one icon that failed, though two others were written. A caller
        // can't conclude from a failure that the folder is empty.
        QCOMPARE(ico.status, 3);
        QVERIFY(
            ico.err.startsWith("zendrilo-cli: " + dir.filePath("Verwaltungsprogramm.exe-2.ico") +
                               ": Bitmap image is not valid: icon 2 is black and white"));
        QCOMPARE(ico.err.count('\n'), 1);
        // Hidden files are listed too, so a temporary file left over from the failed icon would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Verwaltungsprogramm.exe-0.ico", "Verwaltungsprogramm.exe-1.ico"}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(fixtures::fileBytes(
                         dir.filePath(QStringLiteral("Verwaltungsprogramm.exe-%1.ico").arg(i))),
                     zendrilo::bytesOf(iconFileImage(
                         extractIcon(zendrilo::nativePathOf(program), quint16(i)).icon)));
        }
        // PNG output is not bound to 16 colours, so all three icons succeed, and the files go into
        // the folder that already holds the .ico files.
        const Run png = runCli({"extract", program, dir.path(), "--png"});
        QCOMPARE(png.status, 0);
        for (int i = 0; i < 3; ++i) {
            const QImage read(
                dir.filePath(QStringLiteral("Verwaltungsprogramm.exe-%1.png").arg(i)));
            QCOMPARE(read.size(), QSize(32, 32));
        }
    }

    void extractBlackAndWhite() {
        QTemporaryDir dir;
        const Run ico = runCli({"extract", monoIco, dir.path()});
        // The writer's own message, then the cause and the way out.
        const QString why = QStringLiteral(
            "Bitmap image is not valid: icon 0 is black and white and has no 16-colour form; "
            "--original saves it as stored\n");
        QCOMPARE(ico.status, 3);
        // extract puts the target path in front of the reason because it may write many files.
        // save has a single target and gives the reason alone.
        QCOMPARE(ico.err, "zendrilo-cli: " + dir.filePath("mono.ico-0.ico") + ": " + why);
        // The refused icon must leave nothing behind, neither an empty file nor a temporary one.
        // The folder itself may stay.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        const Run save = runCli({"save", monoIco, "0", dir.filePath("x.ico")});
        QCOMPARE(save.status, 3);
        QCOMPARE(save.err, "zendrilo-cli: " + why);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        QCOMPARE(runCli({"extract", monoIco, dir.path(), "--png"}).status, 0);
        const QImage png(dir.filePath("mono.ico-0.png"), "PNG");
        // The three pixels lie in the three regions of the drawing: column 0 is white, column 4 is
        // the first black one, and column 31 is masked.
        QCOMPARE(png.pixel(0, 0), 0xFFFFFFFF);
        QCOMPARE(png.pixel(4, 0), 0xFF000000);
        QCOMPARE(qAlpha(png.pixel(31, 5)), 0);
    }

    // Each icon as stored: all its images byte for byte, black and white
    // included; Qt's reader reads every image back.
    void extractOriginal() {
        QTemporaryDir dir;
        const Run run = runCli({"extract", program, dir.path(), "--original"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Verwaltungsprogramm.exe-0.ico", "Verwaltungsprogramm.exe-1.ico",
                              "Verwaltungsprogramm.exe-2.ico"}));
        for (int index = 0; index < 3; ++index) {
            // programIcons is stored in the reverse of the listed order, so index 0 is element 2,
            // "APP", and index 2 is element 0, the black-and-white icon.
            const QList<QByteArray>& images = programIcons[size_t(2 - index)].second;
            const QString written =
                dir.filePath(QStringLiteral("Verwaltungsprogramm.exe-%1.ico").arg(index));
            // The expected file is built from the same images by the fixture writer, so their
            // order, directory entries and bytes all have to agree.
            QCOMPARE(fixtures::fileBytes(written), fixtures::iconFile(images));
            QImageReader reader(written, "ico");
            QCOMPARE(reader.imageCount(), images.size());
            // Each image is decoded on its own, so a wrong offset in one entry is noticed even
            // when the first image is readable.
            for (int i = 0; i < images.size(); ++i) {
                QVERIFY(reader.jumpToImage(i));
                QVERIFY(!reader.read().isNull());
            }
        }
    }

    // Several files into one folder, given and from a list: each file's
    // icons under its own name, a file without icons said and passed.
    void extractManyFiles() {
        QTemporaryDir dir;
        const QString list = input("extract.list");
        QVERIFY(fixtures::writeFileBytes(list, QFile::encodeName(program) + '\0'));
        const Run run = runCli(
            {"extract", colourIco, text, "--files-from", list, "--null", dir.path(), "--original"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("zendrilo-cli: %1: no icons\n").arg(text));
        // QDir sorts by name without regard to case unless told otherwise, so "sixteen" comes
        // before "Verwaltungsprogramm" despite the capital letter.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"sixteen.ico-0.ico", "Verwaltungsprogramm.exe-0.ico",
                              "Verwaltungsprogramm.exe-1.ico", "Verwaltungsprogramm.exe-2.ico"}));
        QCOMPARE(fixtures::fileBytes(dir.filePath("sixteen.ico-0.ico")),
                 fixtures::fileBytes(colourIco));
        QCOMPARE(fixtures::fileBytes(dir.filePath("Verwaltungsprogramm.exe-0.ico")),
                 fixtures::iconFile(programIcons[2].second));
    }

    // Each distinct icon once, named by its sha256, and an index of which
    // file and index it came from. A run again over the folder writes no
    // icon that is there, and replaces what only looks like one: a link, a
    // file of another size.
    void extractByHash() {
        // This icon file holds exactly the images of the program's icon 0, so one icon is present
        // in two sources and must be stored once.
        const QString sameAsProgram = input("same-as-app-2.ico");
        QVERIFY(
            fixtures::writeFileBytes(sameAsProgram, fixtures::iconFile(programIcons[2].second)));
        const QStringList files{program, sameAsProgram, text, picture};
        QTemporaryDir dir;
        const QString out = dir.filePath("by-hash");
        // The same command is run twice, so the second run meets a folder that is already filled.
        const QStringList command =
            QStringList{"extract"} + files + QStringList{out, "--original", "--by-hash"};
        const Run run = runCli(command);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("zendrilo-cli: %1: no icons\n").arg(text));

        QStringList hashes;
        const QStringList records =
            QString::fromUtf8(fixtures::fileBytes(out + "/index.jsonl")).split('\n');
        // The index ends with a newline, so splitting gives one empty element after the four
        // records. The failed file has a record as well.
        QCOMPARE(records.size(), files.size() + 1);
        QVERIFY(records.last().isEmpty());
        for (int i = 0; i < files.size(); ++i) {
            const QJsonObject record = QJsonDocument::fromJson(records[i].toUtf8()).object();
            QCOMPARE(record["path"].toString(), files[i]);
            QCOMPARE(record["status"].toString(), files[i] == text ? "error" : "ok");
            const QJsonArray listed =
                QJsonDocument::fromJson(runCli({"list", files[i], "--json"}).out.toUtf8()).array();
            const QJsonArray indexed = record["icons"].toArray();
            QCOMPARE(indexed.size(), listed.size());
            for (int j = 0; j < listed.size(); ++j) {
                QCOMPARE(indexed[j].toObject().keys(), QStringList({"index", "sha256"}));
                // The index keeps just index and hash for an icon. Both must match what list
                // prints, so the two outputs can be joined on them.
                QCOMPARE(indexed[j]["index"], listed[j]["index"]);
                QCOMPARE(indexed[j]["sha256"], listed[j]["sha256"]);
                hashes << indexed[j]["sha256"].toString();
            }
        }
        // Duplicates are dropped with the first occurrence kept, so elements 0 to 2 are the
        // program's three icons. The changes made to the files below use these.
        hashes.removeDuplicates();
        QCOMPARE(hashes.size(), 4); // the icon file's icon is the program's first
        QStringList expected;
        for (const QString& hash : hashes) {
            expected << hash + ".ico";
            const QByteArray bytes = fixtures::fileBytes(out + "/" + hash + ".ico");
            // The name is checked against the content, not only against the index: whoever has
            // such a file can verify it from its name alone.
            QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                     hash.toLatin1());
        }
        expected << "index.jsonl";
        // Plain sorting agrees with QDir's order here, because hashes in lower-case hex and
        // "index.jsonl" contain no capitals.
        expected.sort();
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 expected);

        // Again, with one icon aged, one a link elsewhere, one cut short.
        const QString aged = out + "/" + hashes[0] + ".ico";
        const QString linked = out + "/" + hashes[1] + ".ico";
        const QString cut = out + "/" + hashes[2] + ".ico";
        const QByteArray linkedBytes = fixtures::fileBytes(linked);
        // A time three days back can't be confused with the time of a fresh write, so an unchanged
        // time proves that the file was not written again.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            // The inner block closes the file before the second run starts, so nothing is written
            // to it later that could change its time again.
            QFile file(aged);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // The link leads to a file with other content. If the program wrote through the link, this
        // content would be lost, and if it trusted the name, the link would remain.
        const QString victim = dir.filePath("victim");
        QVERIFY(fixtures::writeFileBytes(victim, "kostbar"));
        QVERIFY(QFile::remove(linked));
        QVERIFY(QFile::link(victim, linked));
        // Dropping one byte changes the size, which is enough to mark the file as not being the
        // icon its name promises.
        QVERIFY(fixtures::writeFileBytes(cut, fixtures::fileBytes(cut).chopped(1)));
        const Run again = runCli(command);
        QCOMPARE(again.status, 1);
        QCOMPARE(QFileInfo(aged).lastModified(), old);
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(fixtures::fileBytes(linked), linkedBytes);
        QCOMPARE(fixtures::fileBytes(victim), QByteArray("kostbar"));
        QCOMPARE(
            QCryptographicHash::hash(fixtures::fileBytes(cut), QCryptographicHash::Sha256).toHex(),
            hashes[2].toLatin1());
        // The index is written anew by the second run, and since the sources are the same it must
        // come out byte for byte as before.
        QCOMPARE(fixtures::fileBytes(out + "/index.jsonl"), records.join('\n').toUtf8());
    }

    void saveOriginal() {
        QTemporaryDir dir;
        const QString target = dir.filePath("out.ico");
        // A file of one writer comes back as it was.
        for (const QString& input : {qtIco, colourIco, monoIco}) {
            const Run run = runCli({"save", input, "0", target, "--original"});
            QCOMPARE(run.status, 0);
            QCOMPARE(fixtures::fileBytes(target), fixtures::fileBytes(input));
        }
        // A picture gives its icon at 32 bits.
        QCOMPARE(runCli({"save", picture, "0", target, "--original"}).status, 0);
        const QByteArray bytes = fixtures::fileBytes(target);
        // Offset 4 holds the number of images. Offset 12 lies 6 bytes into the first entry, which
        // starts at 6, and holds the bits per pixel.
        QCOMPARE(fixtures::get16(bytes, 4), quint16(1));
        QCOMPARE(fixtures::get16(bytes, 12), quint16(32));
        const QImage read(target, "ico");
        QCOMPARE(read.size(), QSize(32, 32));
        // Fitted into 32x32, the 64x32 picture covers 32x16 and leaves 8 rows free above and
        // below. Row 16 therefore lies in the red area, and row 2 in the transparent strip.
        QCOMPARE(read.pixel(16, 16), 0xFFFF0000u);
        QCOMPARE(qAlpha(read.pixel(16, 2)), 0);

        // The program has icons 0 to 2, so 3 is the first index past the end. The message names
        // the index asked for, not just the file.
        const Run past = runCli({"save", program, "3", target, "--original"});
        QCOMPARE(past.status, 1);
        QCOMPARE(past.err, "zendrilo-cli: " + program + ": no icon 3\n");
    }

    void listStoredImages() {
        const QJsonArray json =
            QJsonDocument::fromJson(runCli({"list", program, "--json"}).out.toUtf8()).array();
        QCOMPARE(json.size(), 3);
        // Each image becomes one short line, so a mismatch prints readable text instead of two
        // JSON trees.
        auto describe = [](const QJsonValue& images) {
            QStringList list;
            for (const QJsonValue& image : images.toArray())
                list << QStringLiteral("%1x%2 %3 %4 %5")
                            .arg(image["width"].toInt())
                            .arg(image["height"].toInt())
                            .arg(image["bits"].toInt())
                            .arg(image["format"].toString())
                            .arg(image["bytes"].toInt());
            return list;
        };
        const QList<QByteArray>& app = programIcons[2].second;
        // The images are listed in the order in which the group stores them, including those the
        // drawn icon was not made from. Their sizes in bytes are those of the bare images.
        QCOMPARE(describe(json[0]["images"]),
                 QStringList({QStringLiteral("48x48 32 dib %1").arg(app[0].size()),
                              QStringLiteral("32x32 4 dib %1").arg(app[1].size()),
                              QStringLiteral("64x64 32 png %1").arg(app[2].size())}));
        // The 22 bytes of header and entry belong to the file around the image, so they do not
        // count towards the size listed.
        QCOMPARE(describe(json[2]["images"]),
                 QStringList{QStringLiteral("32x32 1 dib %1").arg(monoIconFile().size() - 22)});
        const QJsonArray pictureJson =
            QJsonDocument::fromJson(runCli({"list", picture, "--json"}).out.toUtf8()).array();
        // A picture holds no icon images.
        QVERIFY(pictureJson[0]["images"].isArray());
        QVERIFY(pictureJson[0]["images"].toArray().isEmpty());
    }

    // Groups that all list one large image many times, past the cap on
    // stored bytes a run hands out: list --json reads and hashes those
    // images once, not once per group, so it lists them all and never
    // reaches the cap.
    void listJsonReadsRepeatedImagesOnce() {
        const QByteArray image = fixtures::dib(256, 256, 32);
        fixtures::PeBuilder pe;
        // The image is stored once under ID 1, and every group entry refers to that ID. The file
        // stays small, although the groups together list far more bytes than it contains.
        pe.addImage(1, image);
        const QList<QByteArray> many(maxImagesPerIcon, image);
        const QList<quint16> ids(maxImagesPerIcon, 1);
        const quint64 perIcon = quint64(image.size()) * maxImagesPerIcon;
        // The division gives the number of whole groups that stay within the cap. The loop runs up
        // to and including it and so makes one more: a quotient of 15 gives 16 groups, just past
        // the cap if every image were counted each time.
        const int fitting = int(maxStoredBytesPerRun / perIcon);
        for (int group = 0; group <= fitting; ++group)
            pe.addGroup(fixtures::numbered(quint16(group + 1)),
                        fixtures::groupDirectory(many, ids));
        const QString shared = input("shared.dll");
        QVERIFY(fixtures::writeFileBytes(shared, pe.build()));

        const Run run = runCli({"list", shared, "--json"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QJsonParseError error{};
        const QJsonArray json = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.size(), fitting + 1);
        // The last group is inspected because it is the one that would be missing if repeated
        // images counted towards the cap.
        const QJsonArray images = json.last()["images"].toArray();
        QCOMPARE(images.size(), maxImagesPerIcon);
        QCOMPARE(images.first()["bytes"].toInteger(), image.size());
        QCOMPARE(images.first()["width"].toInt(), 256);
        // All groups list the same images in the same order, so the files they stand for are
        // equal, and so are their hashes.
        for (const QJsonValue& icon : json)
            QCOMPARE(icon["sha256"], json.first()["sha256"]);
    }

    // An icon's sha256 is that of the file save --original writes for it,
    // so the same icon has the same one in every file: here a program's
    // icon and an icon file holding the same images.
    void iconHashNamesTheOriginalFile() {
        const QString sameAsProgram = input("same-as-app.ico");
        QVERIFY(
            fixtures::writeFileBytes(sameAsProgram, fixtures::iconFile(programIcons[2].second)));
        QTemporaryDir dir;
        const QString saved = dir.filePath("saved.ico");
        QSet<QString> seen;
        for (const QString& file : {program, sameAsProgram, colourIco, monoIco, picture}) {
            const Run list = runCli({"list", file, "--json"});
            QCOMPARE(list.status, 0);
            const QJsonArray icons = QJsonDocument::fromJson(list.out.toUtf8()).array();
            // An empty array would let the loop below pass without checking anything.
            QVERIFY(!icons.isEmpty());
            for (const QJsonValue& icon : icons) {
                const QString index = QString::number(icon["index"].toInt());
                // The same target is overwritten for each icon, so the hash is always taken from
                // the file the latest save wrote.
                QCOMPARE(runCli({"save", file, index, saved, "--original"}).status, 0);
                const QByteArray expected =
                    QCryptographicHash::hash(fixtures::fileBytes(saved), QCryptographicHash::Sha256)
                        .toHex();
                QCOMPARE(icon["sha256"].toString().toLatin1(), expected);
                seen << icon["sha256"].toString();
            }
        }
        // The program's three (its black-and-white one is mono.ico's image),
        // the colour icon and the picture; the icon file adds none.
        QCOMPARE(seen.size(), 5);
        const QJsonArray fromProgram =
            QJsonDocument::fromJson(runCli({"list", program, "--json"}).out.toUtf8()).array();
        const QJsonArray fromFile =
            QJsonDocument::fromJson(runCli({"list", sameAsProgram, "--json"}).out.toUtf8()).array();
        QCOMPARE(fromFile[0]["sha256"], fromProgram[0]["sha256"]);
    }

    // An icon file's directory may list up to 65,535 images: all are kept.
    void originalKeepsEveryImageOfAnIconFile() {
        QList<QByteArray> images;
        // More images are used than the 256 a program's icon group is read for. Widths run from 16
        // to 32 and the depth alternates between 8 and 4, so a lost or swapped image changes the
        // file.
        for (int i = 0; i < 300; ++i)
            images << fixtures::dib(16 + i % 17, 16, i % 2 ? 4 : 8);
        const QString path = input("three-hundred.ico");
        QVERIFY(fixtures::writeFileBytes(path, fixtures::iconFile(images)));
        QTemporaryDir dir;
        const QString target = dir.filePath("out.ico");
        const Run save = runCli({"save", path, "0", target, "--original"});
        QCOMPARE(save.status, 0);
        QCOMPARE(fixtures::fileBytes(target), fixtures::fileBytes(path));
        const Run list = runCli({"list", path, "--json"});
        QCOMPARE(list.status, 0);
        const QJsonArray listed = QJsonDocument::fromJson(list.out.toUtf8()).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0]["images"].toArray().size(), 300);
    }

    // A program's icon group past the images it is read for: a copy would
    // lack some, so none is made, and the cap is said like the others.
    void programGroupPastTheImageCap_data() {
        // In the rows "@in" stands for the source and "@dir" for the output folder, since neither
        // path exists yet when the rows are made.
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("before"); // icons handled before the group
        QTest::newRow("list --json") << QStringList{"list", "@in", "--json"} << 1;
        // save goes straight to icon 1, the crowded one, so it has handled no icon before it
        // stops. The other two commands finish icon 0 first.
        QTest::newRow("save --original")
            << QStringList{"save", "@in", "1", "@dir/out.ico", "--original"} << 0;
        QTest::newRow("extract --original")
            << QStringList{"extract", "@in", "@dir", "--original"} << 1;
    }
    void programGroupPastTheImageCap() {
        QFETCH(QStringList, command);
        QFETCH(int, before);
        const QByteArray image = fixtures::dib(32, 32, 4);
        fixtures::PeBuilder pe;
        pe.addImage(1, image);
        // A well-formed group comes first, so the test can see that its icon is still delivered
        // before the run stops at the next one.
        pe.addGroup(fixtures::numbered(1), fixtures::groupDirectory({image}, {1}));
        // One entry more than the limit is the smallest case that must be refused. All entries
        // refer to image 1, so neither a missing image nor the size of the file can be the cause.
        pe.addGroup(fixtures::numbered(2),
                    fixtures::groupDirectory(QList<QByteArray>(maxImagesPerIcon + 1, image),
                                             QList<quint16>(maxImagesPerIcon + 1, 1)));
        const QString path = input("crowded-group.dll");
        QVERIFY(fixtures::writeFileBytes(path, pe.build()));
        QTemporaryDir dir;
        for (QString& arg : command)
            arg.replace("@in", path).replace("@dir", dir.path());
        const Run run = runCli(command);
        QCOMPARE(run.status, 4);
        QCOMPARE(run.err, QStringLiteral("zendrilo-cli: %1: stopped after %2 icons: an icon lists "
                                         "more than 256 images\n")
                              .arg(path)
                              .arg(before));
        const QStringList written = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // What was finished before the stop is kept: extract leaves the file of icon 0, while save
        // leaves nothing, not even a partial target.
        QCOMPARE(written,
                 command[0] == "extract" ? QStringList{"crowded-group.dll-0.ico"} : QStringList{});
        // The output of list must still be valid JSON after the stop, with the array closed behind
        // the one icon it contains.
        if (command[0] == "list")
            QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array().size(), 1);
    }

    // One image listed many times makes an icon file far larger than its
    // source; it is written as the images are read.
    void saveOriginalLargerThanItsSource() {
        // Four entries of 48 MiB make an output of about 192 MiB from a source that holds the
        // image only once.
        const int count = 4;
        const qint64 imageSize = qint64(48) << 20;
        const QString path = input("one-image-many-times.ico");
        QByteArray directory = writeSparseIconFile(path, count, imageSize);
        QVERIFY(!directory.isEmpty());
        QTemporaryDir dir;
        const QString target = dir.filePath("out.ico");
        const Run run = runCli({"save", path, "0", target, "--original"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());

        // The images follow the directory one after the other.
        const qint64 start = directory.size();
        // In the source all entries share one offset, but in the copy each image has its own
        // place: with a directory of 70 bytes the first is at 70, the second at 70 + 48 MiB, and
        // so on. The rest of the directory must not change.
        for (int i = 0; i < count; ++i)
            fixtures::put32(directory, 6 + 16 * i + 12, quint32(start + i * imageSize));
        QFile out(target);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.size(), start + count * imageSize);
        QCOMPARE(out.read(start), directory);
        const QByteArray head = fixtures::dib(32, 32, 32);
        // Every copy is sampled at its head, in the middle and at its very end, which finds
        // shifted or truncated images without loading the whole file.
        for (int i = 0; i < count; ++i) {
            const qint64 at = start + i * imageSize;
            QVERIFY(out.seek(at));
            QCOMPARE(out.read(head.size()), head);
            QVERIFY(out.seek(at + imageSize / 2));
            QCOMPARE(out.read(4), QByteArray(4, '\0'));
            QVERIFY(out.seek(at + imageSize - sparseMark.size()));
            QCOMPARE(out.read(sparseMark.size()), sparseMark);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ico"});
    }

    // The first icon alone lists more stored bytes than a run hands out:
    // said, and nothing written.
    void storedBytesCap_data() {
        QTest::addColumn<QStringList>("command");
        // Only --by-hash leaves something: its index is there even though no icon was finished.
        QTest::addColumn<QStringList>("left"); // what is in the folder afterwards
        QTest::newRow("extract") << QStringList{"extract", "@in", "@dir", "--original"}
                                 << QStringList();
        QTest::newRow("save") << QStringList{"save", "@in", "0", "@dir/out.ico", "--original"}
                              << QStringList();
        QTest::newRow("list --json") << QStringList{"list", "@in", "--json"} << QStringList();
        QTest::newRow("extract --by-hash")
            << QStringList{"extract", "@in", "@dir", "--original", "--by-hash"}
            << QStringList{"index.jsonl"};
    }
    void storedBytesCap() {
        QFETCH(QStringList, command);
        const qint64 imageSize = qint64(100) << 20;
        // The division gives the whole images that fit under the cap, and one is added to pass it:
        // 1024 / 100 = 10, so 11 entries list 1100 MiB. The source stays sparse and needs hardly
        // any disk space.
        const int count = int(maxStoredBytesPerRun / quint64(imageSize)) + 1;
        const QString path = input("over-the-cap.ico");
        QVERIFY(!writeSparseIconFile(path, count, imageSize).isEmpty());
        QTemporaryDir dir;
        for (QString& arg : command)
            arg.replace("@in", path).replace("@dir", dir.path());
        const Run run = runCli(command);
        QCOMPARE(run.status, 4);
        QCOMPARE(run.err, "zendrilo-cli: " + path +
                              ": stopped after 0 icons: more than 1024 MiB of stored images\n");
        QFETCH(QStringList, left);
        // Folders and hidden entries are listed as well, so neither a partial icon nor a temporary
        // file can go unnoticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 left);
    }

    void cannotCreateInAMissingFolder() {
        QTemporaryDir dir;
        // Unlike extract, save does not create the folder its target lies in. It fails, and the
        // folder "missing" must not appear either.
        const QString target = dir.filePath("missing/x.ico");
        const Run run = runCli({"save", colourIco, "0", target});
        QCOMPARE(run.status, 3);
        QCOMPARE(run.err, "zendrilo-cli: Cannot create file " + target + "\n");
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // The folder is bound onto itself read-only in a namespace of its own, so
    // the test sees afterwards what the program left in it.
    void readOnlyTarget_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("failedPath");
        // One row replaces a file and another creates one, because the two may take different ways
        // to the disk. Both have to end with the same message.
        QTest::newRow("save over an existing file")
            << QStringList{"save", "@in", "0", "@dir/old.ico"} << "@dir/old.ico";
        QTest::newRow("save a new file")
            << QStringList{"save", "@in", "0", "@dir/new.ico"} << "@dir/new.ico";
        QTest::newRow("extract as png")
            << QStringList{"extract", "@in", "@dir", "--png"} << "@dir/sixteen.ico-0.png";
        QTest::newRow("extract as stored")
            << QStringList{"extract", "@in", "@dir", "--original"} << "@dir/sixteen.ico-0.ico";
    }
    void readOnlyTarget() {
        QFETCH(QStringList, command);
        QFETCH(QString, failedPath);
        QTemporaryDir dir;
        // The old file is there in every row, so each command also shows that a failure leaves
        // existing content alone.
        QVERIFY(fixtures::writeFileBytes(dir.filePath("old.ico"), "old"));
        for (QString& arg : command)
            arg.replace("@in", colourIco).replace("@dir", dir.path());
        failedPath.replace("@dir", dir.path());

        // The folder is first mounted onto itself and then remounted read-only, since that needs a
        // mount point of its own. After the shift "$@" is the program with its arguments, and exec
        // makes its exit status that of the script.
        const auto run = inMountNamespace(
            R"(dir=$1; shift
               mount --bind "$dir" "$dir"
               mount -o remount,ro,bind "$dir"
               exec "$@")",
            QStringList{dir.path(), cli} + command);
        // Without a namespace the folder would stay writable and the save would succeed, so the
        // test is skipped.
        if (!run)
            QSKIP("no mount namespace on this system; tst_iconsave covers a read-only file as a "
                  "user");
        QCOMPARE(run->status, 3);
        QCOMPARE(run->err, "zendrilo-cli: Cannot create file " + failedPath + "\n");
        // The read-only mount went away with the namespace, so the folder can be read here, and
        // QTemporaryDir can remove it later.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"old.ico"});
        QCOMPARE(fixtures::fileBytes(dir.filePath("old.ico")), QByteArray("old"));
    }

    // Root may write any file, so a read-only file in a writable folder is
    // saved over by another user. Replacing it by a rename would succeed.
    void readOnlyFileAsAnotherUser() {
        if (::geteuid() != 0)
            QSKIP("tst_iconsave saves over a read-only file as this user");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is missing");
        QTemporaryDir dir;
        // Everyone may write to the folder, so the other user could create, rename and delete
        // files in it. That leaves the file's own permissions as the only reason for the save to
        // fail.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
        const QString target = dir.filePath("old.ico");
        QVERIFY(fixtures::writeFileBytes(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        const Run run = runProgram(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                             cli, "save", colourIco, "0", target});
        // The message is compared before the status, so if setpriv itself fails its own words
        // appear in the test report.
        QCOMPARE(run.err, "zendrilo-cli: Cannot create file " + target + "\n");
        QCOMPARE(run.status, 3);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.ico"});
        // The content must still be the old one, which a save that had swapped in a new file would
        // have changed.
        QCOMPARE(fixtures::fileBytes(target), QByteArray("old"));
    }

    // A tiny file system filled to the last block. What is left on it is
    // listed into the test's own folder before the namespace goes away.
    // The stored images of a large icon are copied onto a disk that has
    // room for a few pieces of them: it fills up halfway through the copy.
    void fullDisk_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("original");
        QTest::newRow("over an existing file") << "old.ico" << false;
        QTest::newRow("a new file") << "new.ico" << false;
        QTest::newRow("stored images, full halfway") << "old.ico" << true;
    }
    void fullDisk() {
        QFETCH(QString, target);
        QFETCH(bool, original);
        QString in = colourIco;
        if (original) {
            in = input("large-for-a-small-disk.ico");
            // Two entries of 4 MiB need 8 MiB, while the file system made below has 3 MiB. The
            // first image is already too large for it, so the copy has begun when space runs out.
            QVERIFY(!writeSparseIconFile(in, 2, qint64(4) << 20).isEmpty());
        }
        // The results go to a folder outside the mount, because the tmpfs and all its files vanish
        // with the namespace.
        QTemporaryDir report;
        QTemporaryDir mountPoint;
        // The old file is written while there is still room, and then dd fills the rest; it is
        // expected to fail, hence "|| true". The status of the save is caught with "|| status=$?",
        // as -e would otherwise end the script before the results are copied out.
        const auto run = inMountNamespace(
            R"(mnt=$1 report=$2 cli=$3 in=$4 target=$5 original=$6
               if [ "$original" = 1 ]; then
                   mount -t tmpfs -o size=3m tmpfs "$mnt"
                   printf old > "$mnt/old.ico"
                   set -- --original
               else
                   mount -t tmpfs -o size=64k tmpfs "$mnt"
                   printf old > "$mnt/old.ico"
                   dd if=/dev/zero of="$mnt/filler" bs=4096 2>/dev/null || true
                   set --
               fi
               status=0
               "$cli" save "$in" 0 "$mnt/$target" "$@" 2>"$report/err" || status=$?
               echo $status > "$report/status"
               ls -A "$mnt" > "$report/listing"
               cat "$mnt/old.ico" > "$report/old")",
            {mountPoint.path(), report.path(), cli, in, target, original ? "1" : "0"});
        if (!run)
            QSKIP("no mount namespace on this system");
        // This is the status of the script, so 0 means that mounting and copying worked. The
        // program's own status was written to the report folder and is checked next.
        QCOMPARE(run->status, 0);
        QCOMPARE(fixtures::fileBytes(report.filePath("status")), QByteArray("3\n"));
        QCOMPARE(fixtures::fileBytes(report.filePath("err")),
                 QByteArray("zendrilo-cli: Stream write error\n"));
        // ls -A also shows hidden names, so a temporary file left on the full disk would be found.
        // The new target must be absent as well.
        QCOMPARE(fixtures::fileBytes(report.filePath("listing")),
                 QByteArray(original ? "old.ico\n" : "filler\nold.ico\n"));
        QCOMPARE(fixtures::fileBytes(report.filePath("old")), QByteArray("old"));
    }

    // Names that are not UTF-8 reach the file system as the bytes given; the
    // shell makes them, since QProcess passes arguments as text.
    void namesThatAreNotUtf8() {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        // An octal escape takes at most three digits, so "\377\376" ends before the "n" and the
        // literal need not be split.
        const QByteArray source = folder + "/bad\377\376name.ico";
        // The file is first written under a plain name, because the helper takes its path as text.
        // rename then gives it the odd name as bytes.
        QVERIFY(fixtures::writeFileBytes(QFile::decodeName(folder) + "/plain.ico",
                                         zendrilo::bytesOf(iconFileImage(paletteIcon()))));
        QVERIFY(::rename((folder + "/plain.ico").constData(), source.constData()) == 0);
        // The shell's printf turns the octal escapes into raw bytes, which reach the program
        // unchanged. $1 is the folder and $2 the program. With -e a failing list or save ends the
        // script, so status 0 covers all three commands.
        const Run run = runProgram(
            "sh", {"-euc",
                   R"(cd "$1"; f=$(printf 'bad\377\376name.ico'); d=$(printf 'out\377dir')
                      "$2" list "$f"; "$2" save "$f" 0 "$d.ico"; "$2" extract "$f" "$d")",
                   "sh", dir.path(), cli});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(run.out.startsWith("0\t"));
        const QByteArray saved = folder + "/out\377dir.ico";
        // extract must build its output name from the raw bytes of the source name and keep them
        // in front of "-0.ico".
        const QByteArray extracted = folder + "/out\377dir/bad\377\376name.ico-0.ico";
        QCOMPARE(::access(saved.constData(), R_OK), 0);
        QCOMPARE(::access(extracted.constData(), R_OK), 0);
        // QTemporaryDir can't remove names it can't hold as text.
        for (const QByteArray& name : {extracted, saved, source})
            QCOMPARE(::unlink(name.constData()), 0);
        // rmdir removes only an empty folder, so this also checks that extract left nothing else
        // in it.
        QCOMPARE(::rmdir((folder + "/out\377dir").constData()), 0);
    }

    // The system's own reason is given, not "no such file" for any failure.
    // Root reads any file and searches any folder, so those rows run as
    // another user; a file used as a folder fails for root as well.
    void unreadableFileSaysWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreadable file") << "locked.ico"
                                         << "cannot be read: Permission denied";
        QTest::newRow("folder that can't be searched") << "closed/sixteen.ico"
                                                       << "cannot be read: Permission denied";
        QTest::newRow("file used as a folder") << "sixteen.ico/x.ico"
                                               << "cannot be read: Not a directory";
        QTest::newRow("missing file") << "gone.ico"
                                      << "no such file";
    }
    void unreadableFileSaysWhy() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Others may enter the folder, so that for the other user the failure comes from the entry
        // under test and not from the folder above it.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(fixtures::writeFileBytes(dir.filePath("locked.ico"),
                                         zendrilo::bytesOf(iconFileImage(paletteIcon()))));
        // No permission is left, not even for the owner, so the row works both for an ordinary
        // user and for the one root switches to.
        QVERIFY(QFile::setPermissions(dir.filePath("locked.ico"), QFileDevice::Permissions()));
        QVERIFY(fixtures::writeFileBytes(dir.filePath("sixteen.ico"),
                                         zendrilo::bytesOf(iconFileImage(paletteIcon()))));
        QVERIFY(QDir(dir.path()).mkdir("closed"));
        // The copy has to be made before the folder is closed, since the row for the closed folder
        // needs a file that does exist in it.
        QVERIFY(QFile::copy(dir.filePath("sixteen.ico"), dir.filePath("closed/sixteen.ico")));
        // Readable, but not searchable, by others.
        QVERIFY(QFile::setPermissions(dir.filePath("closed"), QFileDevice::Permissions(0x7744)));
        const QString path = dir.filePath(name);
        // The program's path stands first so that the list can follow setpriv's options as it is.
        QStringList command{cli, "list", path};
        QString program = cli;
        if (::geteuid() == 0) {
            program = QStandardPaths::findExecutable("setpriv");
            if (program.isEmpty())
                QSKIP("setpriv is missing");
            command = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
        } else {
            // Run directly, the program is started by its own path, so that path must not be
            // passed to it again as an argument.
            command.removeFirst();
        }
        const Run run = runProgram(program, command);
        // The path is repeated as it was given, and the reason tells the four cases apart. A
        // missing file has its own wording, without "cannot be read".
        QCOMPARE(run.err, "zendrilo-cli: " + path + ": " + reason + "\n");
        QCOMPARE(run.status, 1);
    }

    void captionsAreEscapedInLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // A tab or a newline in a name would otherwise add a column or a line to the output, and
        // scripts could no longer split it.
        QTest::newRow("tab") << "a\tb.ico"
                             << "a\\tb.ico Icon 0";
        QTest::newRow("newline") << "a\nb.ico"
                                 << "a\\nb.ico Icon 0";
        // The hex escape ends at the dot, which is no hex digit. A "b" after it, as in the other
        // rows, would be taken as part of the escape.
        QTest::newRow("escape character") << "a\x1b.ico"
                                          << "a\\x1b.ico Icon 0";
        QTest::newRow("carriage return") << "a\rb.ico"
                                         << "a\\rb.ico Icon 0";
        // "\" and ":" are part of a name here, so a caption can hold them.
        QTest::newRow("backslash") << "a\\b.ico"
                                   << "a\\\\b.ico Icon 0";
        QTest::newRow("drive colon") << "C:b.ico"
                                     << "C:b.ico Icon 0";
        QTest::newRow("C1 next line") << QStringLiteral("a\u0085b.ico") << "a\\x85b.ico Icon 0";
        QTest::newRow("C1 last") << QStringLiteral("a\u009Fb.ico") << "a\\x9fb.ico Icon 0";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b.ico") << "a\\u2028b.ico Icon 0";
        QTest::newRow("paragraph separator")
            << QStringLiteral("a\u2029b.ico") << "a\\u2029b.ico Icon 0";
        // These characters lie at the edges of the escaped ranges: U+00A0 follows U+009F, and
        // U+2027 and U+202A enclose the two separators. An escaping range that is one too wide
        // fails here.
        QTest::newRow("letters past the controls stay")
            << QStringLiteral("\u00A0\u00FC\u2027\u202A.ico")
            << QStringLiteral("\u00A0\u00FC\u2027\u202A.ico Icon 0");
    }
    void captionsAreEscapedInLines() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(fixtures::writeFileBytes(path, zendrilo::bytesOf(iconFileImage(paletteIcon()))));
        const Run run = runCli({"list", path});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.endsWith('\n'));
        QCOMPARE(run.out.count('\n'), 1);
        // Only the final newline is taken off. Trimming would also remove white space that belongs
        // to a field and could hide a missing escape.
        const QStringList fields = run.out.chopped(1).split('\t');
        // Seven fields show that no character of the name was left to act as a separator.
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields[1], caption);
        // JSON keeps the caption as it is.
        const QJsonArray json =
            QJsonDocument::fromJson(runCli({"list", path, "--json"}).out.toUtf8()).array();
        QCOMPARE(json.size(), 1);
        QCOMPARE(json[0]["caption"].toString(), name + " Icon 0");
    }

    // Names differ after the last "/" only: a name holding a backslash or a
    // colon is not taken for the part after it.
    void extractNamesAfterTheLastSlash() {
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        // If a backslash or a colon ended the folder part, all three sources would be called
        // "b.ico" and would overwrite each other's output in the shared folder.
        for (const QString& name : QStringList{"a\\b.ico", "b.ico", "C:b.ico"}) {
            QVERIFY(fixtures::writeFileBytes(dir.filePath(name),
                                             zendrilo::bytesOf(iconFileImage(paletteIcon()))));
            QCOMPARE(runCli({"extract", dir.filePath(name), out}).status, 0);
        }
        // Three names for three sources show that nothing was overwritten. QDir ignores case when
        // sorting, hence "C:b.ico" comes last.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"a\\b.ico-0.ico", "b.ico-0.ico", "C:b.ico-0.ico"}));
    }

    // A broken PNG makes libpng complain through Qt's log; that is shown only
    // when asked for.
    void libraryMessagesOnlyWhenVerbose() {
        QByteArray image = fixtures::png(32, 32);
        // The four letters name the chunk with the compressed pixels, and its data starts right
        // behind them. Overwriting 20 bytes from there spoils the pixels, while the header in
        // front stays readable.
        const qsizetype idat = image.indexOf("IDAT");
        QVERIFY(idat > 0);
        for (qsizetype i = idat + 4; i < idat + 24; ++i)
            image[i] = char(0x55);
        const QString path = input("broken-png.ico");
        QVERIFY(fixtures::writeFileBytes(path, fixtures::iconFile({image})));
        const Run quiet = runCli({"list", path});
        QCOMPARE(quiet.status, 1);
        // The whole error output is compared, so a line from the library would fail the test. The
        // status is the same with and without --verbose.
        QCOMPARE(quiet.err, "zendrilo-cli: " + path + ": no icons\n");
        const Run verbose = runCli({"list", path, "--verbose"});
        QCOMPARE(verbose.status, 1);
        QVERIFY2(verbose.err.contains("libpng"), qPrintable(verbose.err));
        // The program's own message still comes last, after what the library reported.
        QVERIFY(verbose.err.endsWith("zendrilo-cli: " + path + ": no icons\n"));
    }

    // A file past the size the engine reads: said, and not taken for a file
    // without icons.
    // Someone else's link under an icon's name in a shared folder: the link
    // is replaced, what it points at is left alone.
    void extractReplacesALinkInTheFolder_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file") << "file";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("link to the png") << "png";
    }
    void extractReplacesALinkInTheFolder() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim");
        // For the dangling row the target is left out, so writing through the link would create a
        // file that can be looked for afterwards.
        if (kind != "dangling")
            QVERIFY(fixtures::writeFileBytes(victim, "kostbar"));
        const QString out = dir.filePath("shared");
        QVERIFY(QDir().mkpath(out));
        // The link must bear exactly the name that extract will use, or it would not stand in the
        // way at all.
        const QString name = kind == "png" ? "sixteen.ico-0.png" : "sixteen.ico-0.ico";
        QVERIFY(QFile::link(victim, out + "/" + name));
        const Run run = kind == "png" ? runCli({"extract", colourIco, out, "--png"})
                                      : runCli({"extract", colourIco, out});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(!QFileInfo(out + "/" + name).isSymLink());
        // isFile follows links, so it proves a plain file only together with the link check before
        // it.
        QVERIFY(QFileInfo(out + "/" + name).isFile());
        if (kind == "dangling")
            QVERIFY(!QFileInfo::exists(victim));
        else
            QCOMPARE(fixtures::fileBytes(victim), QByteArray("kostbar"));
    }

    // A save to a name the user typed still follows the link there.
    void saveThroughALinkWritesItsTarget() {
        QTemporaryDir dir;
        QVERIFY(fixtures::writeFileBytes(dir.filePath("target.ico"), "alt"));
        QVERIFY(QFile::link(dir.filePath("target.ico"), dir.filePath("link.ico")));
        QCOMPARE(runCli({"save", colourIco, "0", dir.filePath("link.ico")}).status, 0);
        // The link must survive, so the save can't simply rename a finished file over the name it
        // was given, as that would put a plain file in the link's place.
        QVERIFY(QFileInfo(dir.filePath("link.ico")).isSymLink());
        QCOMPARE(fixtures::fileBytes(dir.filePath("target.ico")), fixtures::fileBytes(colourIco));
    }

    // A link that points nowhere is not followed: what it would create could
    // be anywhere, also in someone else's folder.
    void saveOntoADanglingLinkIsRefused() {
        QTemporaryDir dir;
        const QString link = dir.filePath("link.ico");
        QVERIFY(QFile::link(dir.filePath("nowhere.ico"), link));
        const Run run = runCli({"save", colourIco, "0", link});
        QCOMPARE(run.status, 3);
        QCOMPARE(run.err, "zendrilo-cli: Cannot create file " + link + "\n");
        // A refused save leaves the link as it was and neither replaces nor removes it.
        QVERIFY(QFileInfo(link).isSymLink());
        // QDir counts a link without a target as a system entry, so it is listed only with
        // QDir::System. The list also shows that "nowhere.ico" was not created.
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"link.ico"});
    }

    // Names up to the file system's 255 bytes: the temporary file beside
    // the target must fit too.
    void longestNamesCanBeSaved_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("248 bytes") << 248;
        QTest::newRow("255 bytes") << 255;
        // A negative length is the sign for a name made of umlauts; its absolute value is the
        // number of bytes wanted.
        QTest::newRow("255 bytes of umlauts") << -255;
    }
    void longestNamesCanBeSaved() {
        QFETCH(int, length);
        QTemporaryDir dir;
        // A plain name has length - 4 letters and ".ico". An umlaut takes two bytes in UTF-8, so
        // 255 gives (255 - 5) / 2 = 125 of them, or 250 bytes, and "x.ico" adds the other 5.
        const QString name = length > 0 ? QString(length - 4, 'n') + ".ico"
                                        : QString((-length - 5) / 2, u'\u00FC') + "x.ico";
        // The limit is one of bytes, not characters, so the encoded length is checked before the
        // run. It fails here if file names are not encoded as UTF-8.
        QCOMPARE(QFile::encodeName(name).size(), qAbs(length));
        const QString target = dir.filePath(name);
        QCOMPARE(runCli({"save", colourIco, "0", target}).status, 0);
        QCOMPARE(fixtures::fileBytes(target), fixtures::fileBytes(colourIco));
        // Only the target may remain, which shows that the temporary file was renamed or removed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // The file is cut to half while extract runs: what was written stays,
    // and the command says the file was cut short, with its own status.
    void fileCutShortWhileExtracting() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shrinking.dll");
        fixtures::PeBuilder pe;
        // The large number keeps extract busy long enough for the file to be cut under it. IDs
        // start at 1, and the depth alternates between 4 and 8 bits.
        for (int i = 0; i < 20000; ++i)
            pe.addIcon(fixtures::numbered(quint16(i + 1)),
                       {fixtures::dib(32, 32, 4 + 4 * (i % 2))});
        const QByteArray bytes = pe.build();
        QVERIFY(fixtures::writeFileBytes(path, bytes));
        const QString out = dir.filePath("out");
        // This test has to act while the program is running, so it starts the process itself and
        // does not use the helper that waits for the end.
        QProcess process;
        process.start(cli, {"extract", path, out});
        // The first output file proves that the source was opened and reading has begun. Cutting
        // it earlier would test a file that was short from the start.
        QVERIFY(
            QTest::qWaitFor([&] { return QFile::exists(out + "/shrinking.dll-0.ico"); }, 60000));
        // Half the size removes many icons not yet read, while those already written are not
        // touched.
        QVERIFY(QFile::resize(path, bytes.size() / 2));
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 5);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // How many icons were finished depends on timing, so the message is compared only before
        // and after the number.
        QVERIFY2(err.startsWith("zendrilo-cli: " + path + ": stopped after ") &&
                     err.endsWith(" icons: the file was cut short while being read\n"),
                 qPrintable(err));
        // Fewer files than icons shows that the cut came in time and that the run did stop early.
        QVERIFY(QDir(out).entryList(QDir::Files).size() < 20000);
    }

    void limitIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.dll");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        // One byte past the limit is the smallest size that must be refused.
        QVERIFY(file.resize(maxIconSourceBytes + 1)); // sparse: no disk space
        // Closing writes out what is buffered and lets go of the file before the program looks at
        // it.
        file.close();
        const Run run = runCli({"list", path});
        // Status 4 sets a file over the limit apart from one without icons, which gives 1.
        QCOMPARE(run.status, 4);
        QCOMPARE(run.err, "zendrilo-cli: " + path +
                              ": stopped after 0 icons: larger than 128 MiB, not read\n");
        QVERIFY(run.out.isEmpty());
    }
};

// The macro supplies main and runs the class. The .moc file is included after it because a class
// with Q_OBJECT that is declared in a source file needs its generated code in the same translation
// unit.
QTEST_MAIN(CliTest)
#include "tst_cli.moc"

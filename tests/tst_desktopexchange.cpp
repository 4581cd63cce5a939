#include "controls/iconimage.h"
// Files coming in from the desktop (command line, drops) and icons going out
// (drag, copy), on the offscreen platform.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/secondarywindow.h"
#include "dialogs/optionswindow.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/testfiles.h"
#include "icons/iconexchange.h"
#include "icons/iconobject.h"
#include "platform/desktop/endsignals.h"
#include "platform/desktop/errorbox.h"
#include "platform/io/error.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zendrilo;
using namespace zendrilo::fixtures;

namespace {

// extractFiles() takes names as bytes, so that names which are no valid text can be passed too;
// this turns ordinary paths into that form.
QList<QByteArray> native(const QStringList& paths) {
    QList<QByteArray> bytes;
    for (const QString& path : paths)
        bytes.append(QFile::encodeName(path));
    return bytes;
}

// What zendrilo-cli writes for "save FILE INDEX OUT --original".
QByteArray cliOriginal(const QString& file, int index, const QString& out) {
    QProcess cli;
    cli.start(
        QStringLiteral(ZENDRILO_BINARY_DIR "/cli/zendrilo-cli"),
        {QStringLiteral("save"), file, QString::number(index), out, QStringLiteral("--original")});
    // A tool that doesn't start, runs longer than 30 seconds or reports an error gives an empty
    // result, which can't match the icon file a caller compares it with.
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {};
    return fileBytes(out);
}

// The colour under a clear pixel is no part of what a picture shows.
QImage visible(const QImage& image) {
    // Premultiplying turns each pixel with alpha 0 into plain 0, so a clear red pixel (0x00ff0000)
    // and a clear black one compare equal. Both sides of a comparison must go through here.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Missing or unreadable PNG data leaves a null image, which then fails the caller's comparison
// with the expected picture.
QImage pngPixels(const QMimeData& data) {
    QImage image;
    image.loadFromData(data.data(QStringLiteral("image/png")), "PNG");
    return visible(image);
}

// testPicture with the testMask corner clear, as a picture shows it.
QImage maskedPicture(int side, int seed) {
    // The picture needs an alpha channel before the loop, or setting a pixel to 0 would make it
    // black instead of clear. Mask index 1 marks the clear pixels.
    QImage picture = testPicture(side, side, seed).convertToFormat(QImage::Format_ARGB32);
    const QImage mask = testMask(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (mask.pixelIndex(x, y) == 1)
                picture.setPixel(x, y, 0);
    return visible(picture);
}

// A DIB followed by padding, which is stored and copied but never decoded.
QByteArray paddedDib(int width, int height, int bits, quint64 size) {
    QByteArray image = dib(width, height, bits);
    // size must be at least the DIB's own length: a smaller one would make resize() cut the image
    // instead of padding it.
    image.resize(qsizetype(size), '\x5a');
    return image;
}

// An icon file holding each image once, its directory listing it times[i]
// times.
QByteArray listedIconFile(const QList<QByteArray>& images, const QList<int>& times) {
    // The plain file supplies finished directory entries. Entry i starts at byte 6 + 16 * i and
    // can be copied as it is, except for its offset. times needs one number for each image.
    const QByteArray stored = iconFile(images);
    int count = 0;
    for (const int n : times)
        count += n;
    // The whole directory is laid out before the first image, as the offsets depend on its length:
    // 255 entries take 6 + 16 * 255 = 4086 bytes.
    QByteArray file(6 + 16 * qsizetype(count), '\0');
    put16(file, 2, 1);
    put16(file, 4, quint16(count));
    qsizetype entry = 6;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Taken before the image is appended, the file's size is just where the image will start.
        // Each of the times[i] entries gets this same offset, while entry runs on from one image
        // to the next.
        const quint32 offset = quint32(file.size());
        for (int n = 0; n < times[i]; ++n, entry += 16) {
            file.replace(entry, 16, stored.mid(6 + 16 * i, 16));
            put32(file, entry + 12, offset);
        }
        file.append(images[i]);
    }
    return file;
}

// Whether process pid has a handler of its own for signal.
bool catches(pid_t pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Empty when the folder found no usable place.
QString runFolder(const OfferFolder& folder) {
    return QString::fromStdString(folder.runFolder());
}

// bytes offered as name; the file's path.
QString offer(OfferFolder& folder, OfferFolder::Use use, const char* name,
              const QByteArray& bytes) {
    // write() calls the function with a sink for the bytes; returning true keeps the file, false
    // drops it. Without a usable folder it throws PlatformError, which passes through to the
    // caller.
    return QString::fromStdString(folder.write(use, name, [&bytes](const OfferFolder::Sink& sink) {
        sink(std::span<const char>(bytes.constData(), size_t(bytes.size())));
        return true;
    }));
}

// Puts the variables back as they were when it goes.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const QList<const char*>& names) {
        // A null value stands for a variable that was not set and an empty one for a variable set
        // to nothing. The destructor needs the difference to choose between unsetting and setting.
        for (const char* name : names)
            saved_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    // Runs on each way out of a test, also when a failed check returns early, so later tests see
    // the old environment.
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    // Holds the name pointers, not copies, so the names must outlive the guard; string literals
    // do.
    QList<std::pair<const char*, QByteArray>> saved_;
};

} // namespace

class DesktopExchangeTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        // Both doubles are in place before the first window is made. Error texts land in errors,
        // where tests look for them, and a file dialog returns false at once, so no modal box
        // waits for a user.
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        setFileDialogDouble([](FileDialog&) { return false; });
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        grid = main->StringGrid1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanupTestCase() { windowSet.reset(); }
    // Qt Test calls this before each row, so the error texts a test finds are its own.
    void init() { errors.clear(); }

    // argv: the arguments after the program's name; qt: what Qt is handed
    // after the name; files: the files, relative ones made absolute.
    void commandLine_data() {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<QList<QByteArray>>("qt");
        QTest::addColumn<QList<QByteArray>>("files");
        // Relative names are expected under the folder the test runs in, so the rows hold wherever
        // it is started.
        const QByteArray here = QFile::encodeName(QDir::currentPath()) + '/';
        QTest::newRow("none") << QList<QByteArray>{} << QList<QByteArray>{} << QList<QByteArray>{};
        QTest::newRow("files in order")
            << QList<QByteArray>{"/a/b.exe", "c.ico"} << QList<QByteArray>{"/a/b.exe", "c.ico"}
            << QList<QByteArray>{"/a/b.exe", here + "c.ico"};
        // Only the first "--" divides. Qt gets what comes before it, while the second "--" and
        // "-style" are taken as names of files and made absolute like others.
        QTest::newRow("after -- nothing is an option")
            << QList<QByteArray>{"/x.dll", "--", "-style", "--", "/y.icl"}
            << QList<QByteArray>{"/x.dll"}
            << QList<QByteArray>{"/x.dll", here + "-style", here + "--", "/y.icl"};
        QTest::newRow("name that is not UTF-8")
            << QList<QByteArray>{"/tmp/\xff\xfe.ico"} << QList<QByteArray>{"/tmp/\xff\xfe.ico"}
            << QList<QByteArray>{"/tmp/\xff\xfe.ico"};
    }
    void commandLine() {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QList<QByteArray>, qt);
        QFETCH(QList<QByteArray>, files);
        QByteArray program = "Zendrilo";
        // The pointers lead into program and argv, so both must stay alive and unchanged while
        // line is used. The size is passed as the count, and no null follows the last argument
        // here.
        std::vector<char*> args{program.data()};
        for (QByteArray& arg : argv)
            args.push_back(arg.data());
        const CommandLine line(int(args.size()), args.data());
        // The extra one is the program's name, which comes before the arguments listed in qt.
        QCOMPARE(line.qtArgc, int(qt.size()) + 1);
        // As in main()'s argv, a null pointer has to follow the last argument, even though args
        // was handed over without one.
        QCOMPARE(line.qtArgv.back(), nullptr);
        for (int i = 0; i < qt.size(); ++i)
            QCOMPARE(QByteArray(line.qtArgv[std::size_t(i) + 1]), qt[i]);
        QCOMPARE(line.files(), files);
    }

    // Files from outside go the open dialog's way, leaving its memory alone.
    void filesExtractedLikeDialogChoice() {
        QTemporaryDir dir;
        PeBuilder pe;
        // Two groups with one image each make two icons. Their resource names count from 1, the
        // captions below from 0.
        for (int i = 0; i < 2; ++i)
            pe.addIcon(numbered(quint16(i + 1)), {dib(32, 32, 4)});
        const QString library = dir.filePath(QStringLiteral("Verwaltungsprogramm.dll"));
        QVERIFY(writeFileBytes(library, pe.build()));
        const QString none = dir.filePath(QStringLiteral("leer.txt"));
        QVERIFY(writeFileBytes(none, "kein Icon"));
        // A name whose bytes are no UTF-8.
        const QByteArray odd = QFile::encodeName(dir.path()) + "/bild\xe4.ico";
        const QByteArray icon = iconFile({dib(16, 16, 8)});
        // Made with the system calls because the name holds the lone byte 0xE4, which a QString
        // turned back into a UTF-8 file name could not give.
        const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, icon.constData(), size_t(icon.size())), ssize_t(icon.size()));
        ::close(fd);

        // Values that no extraction would produce, so that the comparisons at the end notice any
        // change to the dialog's memory.
        main->OpenDialog1.FileName = QStringLiteral("/zuletzt/gewählt.exe");
        main->OpenDialog1.FilterIndex = 7;
        const int before = filledCells();
        // Four files in one call, with the library first and last: order is kept and a repeated
        // file is extracted again.
        main->extractFiles(native({library, none}) + QList<QByteArray>{odd} + native({library}));
        // extractFiles() can return before the work is done. The macro keeps the event loop
        // running while it waits, which the extraction needs to go on.
        QTRY_VERIFY(!main->extracting());
        // The library gives 2 icons, the text file none, the oddly named file 1 and the library
        // again 2. The text file also raises no error box.
        QCOMPARE(filledCells(), before + 5);
        const auto caption = [this, before](int n) {
            // Icons fill the grid row by row in five columns: with before = 3, the icon n = 2 is
            // in column 0 of row 1.
            return grid->text((before + n) % 5, (before + n) / 5);
        };
        // The caption takes the first 13 characters of a long file name, then the icon's number
        // within its file.
        QCOMPARE(caption(0), QStringLiteral("Verwaltungspr Icon 0"));
        QCOMPARE(caption(1), QStringLiteral("Verwaltungspr Icon 1"));
        // Just the two ends are compared here; the row in drops_data() for the same name says
        // which character shows for the odd byte.
        QVERIFY(caption(2).startsWith(QStringLiteral("bild")));
        QVERIFY(caption(2).endsWith(QStringLiteral(".ico Icon 0")));
        QCOMPARE(caption(3), QStringLiteral("Verwaltungspr Icon 0"));
        // The last of the five new icons becomes the current cell. extractOne() relies on this to
        // find its icon.
        QCOMPARE(grid->currentColumn(), (before + 4) % 5);
        QCOMPARE(grid->currentRow(), (before + 4) / 5);
        QCOMPARE(main->OpenDialog1.FileName, QStringLiteral("/zuletzt/gewählt.exe"));
        QCOMPARE(main->OpenDialog1.FilterIndex, 7);
        QVERIFY(errors.isEmpty());
        // QTemporaryDir can't name it to remove it.
        QCOMPARE(::unlink(odd.constData()), 0);
    }

    // urls: local paths (relative to the fixture folder) or whole addresses.
    void drops_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("captions");
        const int copyMove = int(Qt::CopyAction | Qt::MoveAction);
        QTest::newRow("two files, in order")
            << QStringList{"eins.ico", "zwei.ico"} << copyMove << false
            << QStringList{"eins.ico Icon 0", "zwei.ico Icon 0"};
        QTest::newRow("folder and web address left out")
            << QStringList{"ordner", "https://example.org/eins.ico", "zwei.ico"} << copyMove
            << false << QStringList{"zwei.ico Icon 0"};
        // The prefix marks a name already percent-encoded, as %E4 can't be written as ordinary
        // text in a local path.
        QTest::newRow("name that is not UTF-8")
            << QStringList{"raw:bild%E4.ico"} << copyMove << false
            << QStringList{QStringLiteral("bild\uFFFD.ico Icon 0")};
        QTest::newRow("only a folder")
            << QStringList{"ordner"} << copyMove << false << QStringList{};
        // The scheme alone is not enough: a file address that names a host is refused.
        QTest::newRow("file on another machine")
            << QStringList{"file://server/share/eins.ico"} << copyMove << false << QStringList{};
        // In a move the source may delete its file afterwards, so a source that offers nothing but
        // a move is turned down.
        QTest::newRow("move only")
            << QStringList{"eins.ico"} << int(Qt::MoveAction) << false << QStringList{};
        QTest::newRow("secondary window open")
            << QStringList{"eins.ico"} << copyMove << true << QStringList{};
    }
    void drops() {
        QFETCH(QStringList, urls);
        QFETCH(int, actions);
        QFETCH(bool, blocked);
        QFETCH(QStringList, captions);
        QTemporaryDir dir;
        QVERIFY(
            writeFileBytes(dir.filePath(QStringLiteral("eins.ico")), iconFile({dib(32, 32, 4)})));
        QVERIFY(
            writeFileBytes(dir.filePath(QStringLiteral("zwei.ico")), iconFile({dib(16, 16, 24)})));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
        const QByteArray raw = QFile::encodeName(dir.path()) + "/bild\xe4.ico";
        const QByteArray icon = iconFile({dib(16, 16, 8)});
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, icon.constData(), size_t(icon.size())), ssize_t(icon.size()));
        ::close(fd);
        // Declared after dir and so run before it: the file is gone when QTemporaryDir removes the
        // folder. It also runs when a failed check returns early.
        const auto removeRaw = qScopeGuard([&raw] { ::unlink(raw.constData()); });
        QMimeData data;
        QList<QUrl> list;
        for (const QString& url : urls) {
            // The address is joined from encoded bytes, which keeps %E4 as that one byte. Other
            // entries are whole addresses if they contain a colon, else names in the fixture
            // folder.
            if (url.startsWith(QLatin1String("raw:")))
                list.append(QUrl::fromEncoded(QUrl::fromLocalFile(dir.path()).toEncoded() + '/' +
                                              url.mid(4).toLatin1()));
            else
                list.append(url.contains(QLatin1Char(':'))
                                ? QUrl(url)
                                : QUrl::fromLocalFile(dir.filePath(url)));
        }
        data.setUrls(list);
        // While this window is open the main window must refuse the drop, though the file itself
        // is fine.
        if (blocked)
            windowSet->Form5->openWindow();

        const int before = filledCells();
        // The events go to the main window, so a point inside the grid is converted to the
        // window's coordinates.
        const QPoint at = grid->mapTo(main, QPoint(30, 30));
        const auto possible = Qt::DropActions(actions);
        // The enter and the drop are sent by hand, one after the other, so each answer is checked
        // by itself. The drop has to be refused even if its source ignores the refused enter.
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(main, &enter);
        // A row without captions expects a refusal; one usable file among the addresses is enough
        // to be accepted.
        QCOMPARE(enter.isAccepted(), !captions.isEmpty());
        QDropEvent drop(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(main, &drop);
        QCOMPARE(drop.isAccepted(), !captions.isEmpty());
        // The rows that get here allow both copying and moving; the window must settle on copying,
        // which leaves the source's file in place.
        if (!captions.isEmpty())
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The extraction is posted, to answer the drop first.
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY(!main->extracting());
        // After a refused drop this says that the grid did not change.
        QCOMPARE(filledCells(), before + captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(grid->text((before + i) % 5, (before + i) / 5), captions[i]);
        if (blocked)
            windowSet->Form5->closeWindow();
    }

    // The two forms handed out, for files of every kind with stored images.
    void iconData_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("largest");
        // The largest image stands in the middle, so taking the first or the last one would fail.
        QTest::newRow("icon file, PNG largest")
            << iconFile({dib(16, 16, 4), png(maskedPicture(48, 1)), dib(32, 32, 8)})
            << QStringLiteral("drei.ico") << maskedPicture(48, 1);
        PeBuilder pe;
        pe.addIcon(numbered(7), {dib(32, 32, 4), dib(48, 48, 24)});
        QTest::newRow("library, DIB largest with its mask")
            << pe.build() << QStringLiteral("programm.exe") << maskedPicture(48, 0);
        QTest::newRow("cursor") << iconFile({dib(32, 32, 4)}, 2) << QStringLiteral("zeiger.cur")
                                << maskedPicture(32, 0);
    }
    void iconData() {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QImage, largest);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeFileBytes(path, file));
        const IconObject* object = extractOne(path);
        QVERIFY(object);

        // The folder sits inside dir and is declared later, so it cleans up its files before dir
        // goes.
        OfferFolder folder({dir.filePath(QStringLiteral("angebote")).toStdString()});
        // extractOne() left the new icon as the current cell, so this is that icon's caption.
        const QString caption = grid->text(grid->currentColumn(), grid->currentRow());
        const std::unique_ptr<QMimeData> data =
            iconMimeData(*object, caption, folder, OfferFolder::Use::Drag);
        QVERIFY(data->hasUrls());
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        QCOMPARE(data->urls().size(), 1);
        const QString offered = data->urls().first().toLocalFile();
        // .ico is added to the whole caption whatever the source was: zeiger.cur goes out as
        // "zeiger.cur Icon 0.ico".
        QCOMPARE(QFileInfo(offered).fileName(), caption + QStringLiteral(".ico"));
        // The added slash keeps a folder whose name merely begins like the run's from passing.
        QVERIFY(offered.startsWith(runFolder(folder) + QLatin1Char('/')));
        const QByteArray expected = cliOriginal(path, 0, dir.filePath(QStringLiteral("cli.ico")));
        QVERIFY(!expected.isEmpty());
        // Byte for byte the same, so the stored images go out as they are, with all their sizes,
        // not as a redrawn picture.
        QCOMPARE(fileBytes(offered), expected);
        QCOMPARE(pngPixels(*data), largest);
        // File managers read the action from the first line and the addresses after it; no line
        // break follows the last address.
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
                 "copy\n" + QUrl::fromLocalFile(offered).toEncoded());
    }

    // An icon file that lists images many times makes a file far larger
    // than itself. Up to the bound the offer carries it, as zendrilo-cli
    // writes it; past it the picture goes alone and nothing is written.
    void offerSizeBound_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("offered");
        // One 32 KiB image listed 254 times and a 48 x 48 one whose padding
        // brings the file written to the bound.
        const quint64 listed = 6 + 16 * 255 + 254 * 32768;
        const QByteArray small = paddedDib(32, 32, 8, 32768);
        // Written out, each directory entry gets its own copy of the image. That makes 6 + 16 *
        // 255 + 254 * 32768 = 8,327,158 bytes before the 48 x 48 image, whose padding fills the
        // rest up to the bound exactly.
        QTest::newRow("at the bound")
            << listedIconFile({small, paddedDib(48, 48, 24, maxOfferedIconFileBytes - listed)},
                              {254, 1})
            << true;
        // The same file with one more byte of padding: the bound itself is still allowed, anything
        // above it is not.
        QTest::newRow("one byte over")
            << listedIconFile({small, paddedDib(48, 48, 24, maxOfferedIconFileBytes - listed + 1)},
                              {254, 1})
            << false;
        // The source takes 4086 + 65,536 = 69,622 bytes, but written out with 255 copies it would
        // take 4086 + 255 * 65,536 = 16,715,766.
        QTest::newRow("one image listed 255 times")
            << listedIconFile({paddedDib(48, 48, 24, 64 << 10)}, {255}) << false;
    }
    void offerSizeBound() {
        QFETCH(QByteArray, file);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("viele.ico"));
        QVERIFY(writeFileBytes(path, file));
        const IconObject* object = extractOne(path);
        QVERIFY(object);
        OfferFolder folder({dir.filePath(QStringLiteral("angebote")).toStdString()});
        const std::unique_ptr<QMimeData> data =
            iconMimeData(*object, QStringLiteral("viele"), folder, OfferFolder::Use::Copy);
        QCOMPARE(data->hasUrls(), offered);
        // The picture goes out in either case, and it is the 48 x 48 image although the smaller
        // one is listed first and far more often.
        QCOMPARE(pngPixels(*data), maskedPicture(48, 0));
        if (offered) {
            const QString offeredFile = data->urls().first().toLocalFile();
            QCOMPARE(QFileInfo(offeredFile).size(), qint64(maxOfferedIconFileBytes));
            QCOMPARE(fileBytes(offeredFile),
                     cliOriginal(path, 0, dir.filePath(QStringLiteral("cli.ico"))));
        } else {
            // Without a file there must be no list of files for a file manager either, as it would
            // name something that does not exist.
            QVERIFY(!data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
            QCOMPARE(QDir(runFolder(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{});
        }
    }

    // Ctrl+C puts the same data on the clipboard; an empty cell copies nothing.
    void copyShortcut() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kopie.ico"));
        QVERIFY(writeFileBytes(path, iconFile({dib(16, 16, 4), dib(32, 32, 24)})));
        QVERIFY(extractOne(path));
        // Emptied first, so that the addresses found below can only come from this copy.
        QGuiApplication::clipboard()->clear();
        // A secondary window shown before took the activation with it.
        main->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == main; }, 5000));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasUrls());
        const QString offered = data->urls().first().toLocalFile();
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("kopie.ico Icon 0.ico"));
        QCOMPARE(fileBytes(offered), cliOriginal(path, 0, dir.filePath(QStringLiteral("cli.ico"))));
        // The larger of the two images, 32 x 32, is the one shown as a picture.
        QCOMPARE(pngPixels(*data), maskedPicture(32, 0));

        QGuiApplication::clipboard()->clear();
        // The last cell of the grid is taken as the empty one; the next line makes sure that no
        // icon has reached it.
        grid->setCurrentCell(4, grid->rowCount() - 1);
        QVERIFY(!grid->hasObject(4, grid->rowCount() - 1));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Fetched again because the clipboard owns its data: the earlier pointer may be dead once
        // the contents were cleared.
        data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!data || data->formats().isEmpty());
        QVERIFY(errors.isEmpty());
    }

    // A file changed or gone after extraction: the icon shown goes out, as
    // one 32-bit image, never what the file holds now.
    void fileChangedSinceExtraction_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("changed") << false;
        QTest::newRow("removed") << true;
    }
    void fileChangedSinceExtraction() {
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wechsel.ico"));
        QVERIFY(writeFileBytes(path, iconFile({dib(32, 32, 8)})));
        const IconObject* object = extractOne(path);
        QVERIFY(object);
        if (removed)
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(writeFileBytes(path, iconFile({png(testPicture(32, 32, 3))})));

        IconOffer offer(*object);
        const QImage shown = visible(toImage(object->icon().colour));
        QCOMPARE(visible(offer.picture()), shown);
        QByteArray file;
        QVERIFY(offer.writeIconFile([&file](QByteArrayView bytes) { file.append(bytes); }));
        QCOMPARE(quint64(file.size()), offer.iconFileSize());
        QBuffer buffer;
        buffer.setData(file);
        QImageReader reader(&buffer, "ico");
        QCOMPARE(reader.imageCount(), 1);
        QCOMPARE(visible(reader.read()), shown);
    }

    // A drag's file stays until the next drag, a copy's until the next copy;
    // the run's folder and its lock go with it, and a dead run's folder at
    // the next start.
    void offerFolderCleanUp() {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("angebote"));
        // A dead run as it is left on disk: a run folder with a numbered folder inside and, beside
        // it, a lock file that no process holds.
        QVERIFY(QDir().mkpath(base + QStringLiteral("/run-abgestuerzt/1")));
        QVERIFY(writeFileBytes(base + QStringLiteral("/run-abgestuerzt/1/a.ico"), "alt"));
        QVERIFY(writeFileBytes(base + QStringLiteral("/run-abgestuerzt.lock"), ""));
        QString firstRun;
        {
            OfferFolder folder({base.toStdString()});
            firstRun = runFolder(folder);
            QVERIFY(QFileInfo(firstRun).isDir());
            // 0x0077 covers the bits for group and others in QFileDevice::Permissions, so nobody
            // but the owner may have any right here.
            QCOMPARE(QFileInfo(base).permissions() & 0x0077, QFileDevice::Permissions{});
            QVERIFY(QFileInfo::exists(firstRun + QStringLiteral(".lock")));
            QVERIFY(!QFileInfo::exists(base + QStringLiteral("/run-abgestuerzt")));
            QVERIFY(!QFileInfo::exists(base + QStringLiteral("/run-abgestuerzt.lock")));

            // Drag and copy use the same file name on purpose: each offer gets a folder of its
            // own, so neither overwrites the other.
            const QString drag1 = offer(folder, OfferFolder::Use::Drag, "a Icon 0.ico", "1");
            const QString copy1 = offer(folder, OfferFolder::Use::Copy, "a Icon 0.ico", "2");
            QVERIFY(drag1 != copy1);
            const QString drag2 = offer(folder, OfferFolder::Use::Drag, "b Icon 0.ico", "3");
            QVERIFY(!QFileInfo::exists(drag1));
            // The numbered folder goes with its file, otherwise empty folders would pile up with
            // each drag.
            QVERIFY(!QFileInfo::exists(QFileInfo(drag1).path()));
            QCOMPARE(fileBytes(copy1), QByteArray("2"));
            QCOMPARE(fileBytes(drag2), QByteArray("3"));

            // A second running copy leaves the first one's files alone.
            OfferFolder other({base.toStdString()});
            // Making other clears away dead runs as above. The first run has to count as alive,
            // even though both belong to one process.
            QVERIFY(runFolder(other) != firstRun);
            QCOMPARE(fileBytes(drag2), QByteArray("3"));
        }
        QVERIFY(!QFileInfo::exists(firstRun));
        // Hidden and System bring up dot files and broken links as well, so the base folder is
        // really empty, without leftover locks.
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A write that gives up or fails leaves nothing, and the file before it
    // of the same use stays.
    void offerWriteGivesUp() {
        QTemporaryDir dir;
        OfferFolder folder({dir.filePath(QStringLiteral("angebote")).toStdString()});
        const QString kept = offer(folder, OfferFolder::Use::Copy, "a.ico", "1");
        // The function has already written some bytes when it returns false. The half file must
        // go, and the empty path tells the caller that there is nothing to offer.
        const std::string given =
            folder.write(OfferFolder::Use::Copy, "b.ico", [](const OfferFolder::Sink& sink) {
                sink(std::span<const char>("halb", 4));
                return false;
            });
        QVERIFY(given.empty());
        // An error thrown while writing reaches the caller unchanged in type, after the half file
        // is removed.
        QVERIFY_THROWS_EXCEPTION(
            PlatformError,
            folder.write(OfferFolder::Use::Copy, "c.ico", [](const OfferFolder::Sink& sink) {
                sink(std::span<const char>("halb", 4));
                throw PlatformError(std::string("Stream write error"));
                // Not reached, but it gives the lambda the bool result that write() asks of its
                // function.
                return true;
            }));
        QCOMPARE(fileBytes(kept), QByteArray("1"));
        // The one entry left is the numbered folder of the first file, so the two failed writes
        // left no empty folders behind.
        QCOMPARE(QDir(runFolder(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(QFileInfo(kept).path()).fileName()});
    }

    // An offer folder that is not ours alone is never used or cleaned up:
    // the next place is taken, and with none left the offer fails with a
    // message. The victim's files, named as a dead run's would be, stay.
    void foreignOfferFolderRefused_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to another user's folder") << QStringLiteral("link");
        QTest::newRow("writable by others, run folder a link") << QStringLiteral("shared");
        QTest::newRow("another user's, run folder a link") << QStringLiteral("foreign");
    }
    void foreignOfferFolderRefused() {
        QFETCH(QString, planted);
        // Changing a folder's owner needs root, so this row is skipped for ordinary users.
        if (planted == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir dir;
        // The victim's folder, filled as a run folder of ours would be.
        const QString victim = dir.filePath(QStringLiteral("opfer"));
        QVERIFY(QDir().mkpath(victim + QStringLiteral("/1")));
        QVERIFY(writeFileBytes(victim + QStringLiteral("/1/brief.txt"), "wichtig"));
        QVERIFY(writeFileBytes(victim + QStringLiteral("/foto.png"), "auch"));
        // Another user's offer folder, with a run folder that looks dead.
        const QString planter = dir.filePath(QStringLiteral("fremd"));
        QVERIFY(QDir().mkpath(planter));
        // It has no lock beside it and so looks like a dead run. A clean-up that followed the link
        // would delete the victim's files.
        QVERIFY(QFile::link(victim, planter + QStringLiteral("/run-x")));
        const QString base = dir.filePath(QStringLiteral("cache/zendrilo-offers"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        // In the first row the base path itself is a link; in the other two the planted folder is
        // moved to that path and then opened to others or given away.
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(planter, base));
        } else {
            QVERIFY(QFile::rename(planter, base));
            if (planted == QLatin1String("shared"))
                QCOMPARE(::chmod(QFile::encodeName(base).constData(), 0777), 0);
            else
                QCOMPARE(::lchown(QFile::encodeName(base).constData(), 65534, 65534), 0);
        }
        // Its parent folder does not exist yet, so taking this place includes making the folders
        // above it.
        const QString fallback = dir.filePath(QStringLiteral("laufzeit/zendrilo-offers"));
        {
            // The places are tried in order: the planted one has to be passed over and the second
            // one used, and an offer works there.
            OfferFolder folder({base.toStdString(), fallback.toStdString()});
            QVERIFY(runFolder(folder).startsWith(fallback + QStringLiteral("/run-")));
            offer(folder, OfferFolder::Use::Copy, "a.ico", "1");
        }
        {
            // Finding no place is no error yet: the object is made with an empty run folder, and
            // the offer below is what fails.
            OfferFolder folder({base.toStdString()});
            QVERIFY(folder.runFolder().empty());
            // Caught by hand because the message is compared as well. It names the place that was
            // refused and the file asked for.
            try {
                offer(folder, OfferFolder::Use::Drag, "a.ico", "1");
                QFAIL("an offer without a usable folder");
            } catch (const PlatformError& error) {
                QCOMPARE(QString::fromUtf8(error.message()),
                         QStringLiteral("Cannot create file ") + base + QStringLiteral("/a.ico"));
            }
        }
        QCOMPARE(fileBytes(victim + QStringLiteral("/1/brief.txt")), QByteArray("wichtig"));
        QCOMPARE(fileBytes(victim + QStringLiteral("/foto.png")), QByteArray("auch"));
    }

    // In our own folder, links where a dead run's folders would be are
    // removed or left, never followed; names not of ours stay. A run folder
    // swapped for a link before the end leaves the link's target alone too.
    void cleanUpFollowsNoLink() {
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("opfer"));
        QVERIFY(QDir().mkpath(victim + QStringLiteral("/1")));
        QVERIFY(writeFileBytes(victim + QStringLiteral("/1/brief.txt"), "wichtig"));
        const QString base = dir.filePath(QStringLiteral("angebote"));
        // run-b has no lock and counts as dead, while fremd does not have the name of a run folder
        // and must stay.
        QVERIFY(QDir().mkpath(base + QStringLiteral("/run-b/1")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/fremd")));
        QVERIFY(writeFileBytes(base + QStringLiteral("/fremd/notiz.txt"), "bleibt"));
        // Three links for the clean-up to meet: one in place of a run folder, one in place of a
        // numbered folder and one in place of an offered file. Each leads to the victim's data.
        QVERIFY(QFile::link(victim, base + QStringLiteral("/run-a")));
        QVERIFY(QFile::link(victim + QStringLiteral("/1"), base + QStringLiteral("/run-b/2")));
        QVERIFY(QFile::link(victim + QStringLiteral("/1/brief.txt"),
                            base + QStringLiteral("/run-b/1/brief.txt")));
        {
            OfferFolder folder({base.toStdString()});
            const QString run = runFolder(folder);
            QVERIFY(!run.isEmpty());
            offer(folder, OfferFolder::Use::Copy, "a.ico", "1");
            // The run's own folder made a link to the victim's.
            QVERIFY(QFile::rename(run, run + QStringLiteral("-weg")));
            // At the end of the block the folder removes its run by a path that now leads to the
            // victim, so it must notice the link.
            QVERIFY(QFile::link(victim, run));
        }
        QCOMPARE(fileBytes(victim + QStringLiteral("/1/brief.txt")), QByteArray("wichtig"));
        QCOMPARE(fileBytes(base + QStringLiteral("/fremd/notiz.txt")), QByteArray("bleibt"));
        // The link in a dead run's file folder was ours to remove.
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/run-b/1")));
    }

    // Where the offers go: the runtime folder, then the cache folder; an
    // unset, empty or relative location is left out, never taken as "".
    void offerPlaces_data() {
        QTest::addColumn<QByteArray>("runtime");
        QTest::addColumn<QByteArray>("cache");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QStringList>("places");
        const QString offers = QStringLiteral("/zendrilo-offers");
        // Both places are listed, the runtime folder first. HOME plays no part here, as the cache
        // location is given.
        QTest::newRow("runtime and cache folder")
            << QByteArray("/run/user/7") << QByteArray("/c") << QByteArray("/home/u")
            << QStringList{"/run/user/7" + offers, "/c" + offers};
        // A null QByteArray leaves the variable unset. Without XDG_CACHE_HOME the cache is .cache
        // in the home folder.
        QTest::newRow("no runtime folder, cache in home")
            << QByteArray() << QByteArray() << QByteArray("/home/u")
            << QStringList{"/home/u/.cache" + offers};
        // Set but empty, unlike the row before; joined blindly it would give "/zendrilo-offers" at
        // the root.
        QTest::newRow("empty runtime folder")
            << QByteArray("") << QByteArray("/c") << QByteArray() << QStringList{"/c" + offers};
        // A relative runtime folder is dropped, while a relative cache location is replaced by the
        // one in the home folder.
        QTest::newRow("relative locations")
            << QByteArray("run") << QByteArray("cache") << QByteArray("/home/u")
            << QStringList{"/home/u/.cache" + offers};
        QTest::newRow("none at all")
            << QByteArray() << QByteArray() << QByteArray("") << QStringList{};
    }
    void offerPlaces() {
        QFETCH(QByteArray, runtime);
        QFETCH(QByteArray, cache);
        QFETCH(QByteArray, home);
        QFETCH(QStringList, places);
        // Made before the first change, so that it saves the real values of all three variables.
        const EnvironmentGuard guard({"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"});
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_RUNTIME_DIR", runtime);
        set("XDG_CACHE_HOME", cache);
        set("HOME", home);
        QStringList found;
        for (const std::string& base : OfferFolder::defaultBases())
            found.append(QString::fromStdString(base));
        QCOMPARE(found, places);
    }

    // A runtime folder that can't hold ours sends the offer to the cache
    // folder, and nothing is made at the root.
    void unusableRuntimeFolder() {
        QTemporaryDir dir;
        // A plain file as runtime folder: no folder can be made below it, not even by root, so the
        // first place fails for any user.
        const QString notFolder = dir.filePath(QStringLiteral("keinordner"));
        QVERIFY(writeFileBytes(notFolder, "x"));
        const EnvironmentGuard guard({"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"});
        for (const QByteArray& runtime : {QFile::encodeName(notFolder), QByteArray("")}) {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
            // Made without places of its own, so it takes the default ones from the environment
            // set just above.
            OfferFolder folder;
            QVERIFY2(runFolder(folder).startsWith(
                         dir.filePath(QStringLiteral("cache/zendrilo-offers/run-"))),
                     qPrintable(runFolder(folder)));
            // The empty value would lead here if it were joined with the folder's name as it
            // stands.
            QVERIFY(!QFileInfo::exists(QStringLiteral("/zendrilo-offers")));
        }
    }

    // A signal to end (logout, Ctrl+C, a closed terminal) ends the run as
    // "Beenden" does: the loop ends through the main window, and the offered
    // files and their lock go with the windows.
    void endSignals_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void endSignals() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ende.ico"));
        QVERIFY(writeFileBytes(path, iconFile({dib(32, 32, 4)})));
        QVERIFY(extractOne(path));
        QGuiApplication::clipboard()->clear();
        main->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == main; }, 5000));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasUrls());
        // Two steps up: the first path() gives the numbered folder of the file, the second the run
        // folder that holds it.
        const QString run = QFileInfo(QFileInfo(data->urls().first().toLocalFile()).path()).path();
        QVERIFY(QFileInfo::exists(run + QStringLiteral(".lock")));

        int ended = -1;
        {
            const EndSignals endSignals([] { QCoreApplication::quit(); });
            // The timer fires only once the loop runs, so the signal can't arrive before exec() is
            // there to be ended.
            QTimer::singleShot(0, [signal] { ::kill(::getpid(), signal); });
            QTimer deadline;
            deadline.setSingleShot(true);
            // If the signal has no effect, the loop ends here with 1 after 20 seconds. The check
            // for 0 then fails instead of the test hanging.
            QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            deadline.start(20000);
            ended = QApplication::exec();
        }
        QCOMPARE(ended, 0);
        QVERIFY(!main->isVisible());
        // The end of the loop alone removes nothing; the offered files go when the windows are
        // destroyed below.
        QVERIFY(QFileInfo::exists(run));
        windowSet.reset();
        QVERIFY(!QFileInfo::exists(run));
        QVERIFY(!QFileInfo::exists(run + QStringLiteral(".lock")));

        // The next rows and tests need windows again, and main and grid still point into the set
        // just destroyed.
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        grid = main->StringGrid1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    // The program itself, sent each of them, ends as after "Beenden".
    void programEndsOnSignal_data() { endSignals_data(); }
    void programEndsOnSignal() {
        QFETCH(int, signal);
        QProcess program;
        // What the program writes to its error channel shows up in the test's own output, which
        // helps when it does not start.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ZENDRILO_BINARY_DIR "/app/Zendrilo"), {});
        QVERIFY(program.waitForStarted(20000));
        const auto pid = pid_t(program.processId());
        // Sent before the program catches it, it would end the program on
        // the spot, which is what this looks for.
        QVERIFY2(QTest::qWaitFor([pid, signal] { return catches(pid, signal); }, 20000),
                 "the program does not catch the signal");
        QCOMPARE(::kill(pid, signal), 0);
        QVERIFY(program.waitForFinished(20000));
        // A process killed by the signal itself would report CrashExit; a normal end means that
        // the program handled it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A press then a move past the drag distance starts one drag of the
    // pressed cell; a shorter move is a click, which only selects.
    void dragStartsPastDistance_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<int>("distance");
        QTest::addColumn<QPoint>("dragged");
        // Asked of Qt because the distance is a setting. The rows show that the distance itself
        // already starts a drag and one pixel less does not.
        const int far = QApplication::startDragDistance();
        QTest::newRow("short move") << QPoint(120, 70) << far - 1 << QPoint(-1, -1);
        // With columns of 109 and rows of 61 pixels, x = 120 lies in the second column and y = 70
        // in the second row, so the cell is (1, 1).
        QTest::newRow("past the distance") << QPoint(120, 70) << far << QPoint(1, 1);
        // Three rows of 61 pixels end far above y = 400, so the press hits no cell and even a long
        // move drags nothing.
        QTest::newRow("outside every cell") << QPoint(120, 400) << far + 5 << QPoint(-1, -1);
    }
    void dragStartsPastDistance() {
        QFETCH(QPoint, press);
        QFETCH(int, distance);
        QFETCH(QPoint, dragged);
        CellGrid cells;
        cells.setColumnCount(3);
        cells.setRowCount(3);
        cells.setDefaultColumnWidth(109);
        cells.setDefaultRowHeight(61);
        cells.resize(400, 500);
        QList<QPoint> drags;
        cells.OnStartDrag = [&drags](CellGrid&, int column, int row) {
            drags.append(QPoint(column, row));
        };
        QWidget* view = cells.viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, press);
        const QPoint moved = press + QPoint(distance, 0);
        // The left button is given as held during the move, since a move without it is no drag.
        QMouseEvent move(QEvent::MouseMove, moved, view->mapToGlobal(moved), Qt::NoButton,
                         Qt::LeftButton, {});
        // The same move is sent twice: the second must not start another drag while the button is
        // still down.
        QApplication::sendEvent(view, &move);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, moved, view->mapToGlobal(moved),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &release);
        QCOMPARE(drags, dragged.x() < 0 ? QList<QPoint>{} : QList<QPoint>{dragged});
        // A press outside the cells gives a negative column and selects nothing to compare.
        // Otherwise the pressed cell is the current one, whether or not a drag followed.
        if (cells.cellAt(press).x() >= 0)
            QCOMPARE(QPoint(cells.currentColumn(), cells.currentRow()), cells.cellAt(press));
    }

private:
    // Meant for files with one icon: the result is the object in the current cell, which is the
    // last icon extracted. The object stays with the grid, so callers don't delete it.
    const IconObject* extractOne(const QString& path) {
        main->extractFiles(native({path}));
        // Null, as a failed extraction, if the run doesn't end.
        if (!QTest::qWaitFor([this] { return !main->extracting(); }))
            return nullptr;
        return grid->object<IconObject>(grid->currentColumn(), grid->currentRow());
    }

    // Since icons fill the grid without gaps, the count is also the position of the next free
    // cell: with 7 filled, the next icon goes to column 2 of row 1.
    int filledCells() const {
        int filled = 0;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                filled += grid->hasObject(column, row) ? 1 : 0;
        return filled;
    }

    // Borrowed from windowSet, as is grid; both are valid only as long as that set lives.
    TForm1* main = nullptr;
    CellGrid* grid = nullptr;
    // Texts of the error boxes since init() last ran, in the order they came.
    QStringList errors;
};

QTEST_MAIN(DesktopExchangeTest)
#include "tst_desktopexchange.moc"

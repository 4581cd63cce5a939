/*
 * Checks the making of thumbnails from the inside out. The choice of an image, the decoding,
 * scaling and PNG writing are called directly; then the built programs run as child processes, and
 * last the thumbnailer works under a real thumbnail service and in a sandbox. The direct tests
 * compare with pictures made by hand or read by Qt, while the program tests compare the written
 * file with what makeThumbnail gives in this process, so a wrong picture shows in the first group
 * and a wrong way of delivering it in the second. Tests that write files make their own temporary
 * folder and so need no order among themselves.
 */
#include "cli/thumbnailcommand.h"
#include "controls/iconimage.h"
#include "engine/imagechoice.h"
#include "engine/thumbnail.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"
#include "platform/io/filenames.h"
#include "platform/io/pathtext.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

using namespace zendrilo;

namespace {

// The paths lead into the build directory, so the tests run the programs just built and not ones
// installed on the system.
const QString cli = QStringLiteral(ZENDRILO_BINARY_DIR "/cli/zendrilo-cli");
const QString thumbnailer = QStringLiteral(ZENDRILO_BINARY_DIR "/cli/zendrilo-thumbnailer");

// Only size and depth vary between candidates; the format is the same for all, so it cannot decide
// a choice.
IconSource image(int width, int height, int bits = 32) {
    return {width, height, bits, IconSource::Format::Dib};
}

// A status of -1 is no exit code a program here is expected to give, so a crash fails every
// comparison with an expected status.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects what it said. QProcess takes in both output channels
// while waiting, so a child that writes much does not stall on a full pipe, and both can be read
// once it has ended.
Run runProgram(const QString& program, const QStringList& args,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.waitForFinished(60000);
    Run run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// In the test command every tool is installed, and a missing one fails;
// elsewhere the test says what it misses and is skipped.
#define REQUIRE_TOOL(path)                                                                         \
    do {                                                                                           \
        if (!QFileInfo(path).isExecutable()) {                                                     \
            if (fixtures::toolsRequired())                                                         \
                QFAIL(qPrintable(QStringLiteral("missing: %1").arg(path)));                        \
            QSKIP(qPrintable(QStringLiteral("not installed: %1").arg(path)));                      \
        }                                                                                          \
    } while (false)

// The result is never empty: a tool not found on the PATH gets the name it would have in /usr/bin,
// for example /usr/bin/bwrap. REQUIRE_TOOL then finds nothing executable there and has a full path
// to name in its message.
QString tool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStringLiteral("/usr/bin/") + name : found;
}

// Two colours left and right, so that a mirrored or shifted image shows.
QImage halves(int side, QRgb left, QRgb right) {
    // The format is not premultiplied, so a half-transparent colour such as 0x8000FF00 is kept
    // exactly as given and can be compared bit by bit.
    QImage picture(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, x < side / 2 ? left : right);
    return picture;
}

// QImages of different formats do not compare equal even when they show the same picture, so both
// sides of a comparison are brought to this one format.
QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Opaque red on the left; on the right the AND mask is set, under it black
// of alpha 1 to 51 (a drop shadow), or with alphaUsed false, alpha 0.
struct ShadowedIcon {
    QByteArray file;
    QImage shown; // as the platform draws it
};
// Builds the file and the expected picture from the same pixels. With alphaUsed the expected
// picture is simply the stored one; without it the stored left half is red of alpha 0 and must
// still come out opaque, because the mask alone then says what is visible.
ShadowedIcon shadowedIcon(bool alphaUsed) {
    QImage picture = halves(48, 0xFFFF0000, 0);
    QImage mask(48, 48, QImage::Format_Mono);
    // In a Mono image setPixel takes an index into this table, so the 1 set below is a white, set
    // mask bit and the 0 a black, clear one.
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            mask.setPixel(x, y, x < 24 ? 0 : 1);
            // The alpha is never 0 here: at x 24, y 0 it is 1 + 24 = 25, and where x + y is 51 it
            // falls back to 1. Each pixel under the set mask bits thus has some alpha that would
            // be lost if the mask were applied to it.
            if (x >= 24)
                picture.setPixel(x, y, alphaUsed ? QRgb(1 + (x + y) % 51) << 24 : 0);
            else if (!alphaUsed)
                picture.setPixel(x, y, 0x00FF0000);
        }
    }
    ShadowedIcon icon{fixtures::iconFile({fixtures::dib(picture, mask, 32)}), picture};
    // Alpha zero throughout: opaque where the mask is clear, else clear.
    if (!alphaUsed)
        icon.shown = halves(48, 0xFFFF0000, 0);
    return icon;
}

// The reference for the files the programs write: the same bytes and size, handled in this
// process.
QImage madeOf(const QByteArray& file, int size) {
    return toImage(makeThumbnail(file, size).image);
}

// Both programs run the same command: the thumbnailer that file managers
// run, and zendrilo-cli's subcommand.
struct Command {
    QString program;
    QStringList args; // before the command's own
    QByteArray name;  // what its messages start with
};
// The list reads thumbnailer and cli while it is built, so it has to stand after them: globals of
// one file are initialised in the order of their definition. The args go in front of a test's own,
// which puts the subcommand before any option.
const QList<Command> commands{{thumbnailer, {}, "zendrilo-thumbnailer: "},
                              {cli, {"thumbnail"}, "zendrilo-cli: "}};

// A program whose first group holds a 16-colour 16 x 16, a 32 x 32 and a
// 48 x 48 DIB and a 256 x 256 PNG, each with its own colours; a second group
// stands behind it.
QByteArray sampleProgram() {
    // Each image has its own look so that a test can tell which one was taken. The right half of
    // the PNG has alpha 0x80, which shows whether transparency survives. The second group also
    // holds a 32 x 32 image; if groups were mixed or taken in the wrong order, a request for 32
    // could give that one. The file is built anew on each call, and tests compare results across
    // calls, so the builder must give the same pictures each time.
    fixtures::PeBuilder pe;
    pe.addIcon(fixtures::numbered(1),
               {fixtures::dib(16, 16, 4), fixtures::dib(halves(32, 0xFF0000FF, 0xFFFFFF00), {}, 32),
                fixtures::dib(48, 48, 8), fixtures::png(halves(256, 0xFFFF0000, 0x8000FF00))});
    pe.addIcon(fixtures::numbered(2), {fixtures::dib(32, 32, 24)});
    return pe.build();
}

// The daemon is named by its full path since it lies outside the usual PATH folders. Where the
// libraries are laid out otherwise, REQUIRE_TOOL ends the test before anything is started.
const QString tumblerd = QStringLiteral("/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd");
// The same text serves as the bus name to wait for and as the interface of the call and the
// signals.
const QString thumbnailService = QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1");
const QString thumbnailPath = QStringLiteral("/org/freedesktop/thumbnails/Thumbnailer1");

// An NE icon library of two icons.
QByteArray sampleLibrary() {
    // For a size of 128 both images of the first group are too small, so the larger one, 48 x 48,
    // is expected, and it is not enlarged.
    fixtures::NeBuilder ne;
    ne.addIcon(fixtures::numbered(1), {fixtures::dib(32, 32, 4), fixtures::dib(48, 48, 8)});
    ne.addIcon(fixtures::numbered(2), {fixtures::dib(32, 32, 24)});
    return ne.build();
}

// A child process ended when the test is done with it.
struct Child {
    QProcess process;
    // Also runs when a failing check leaves the test early, so no daemon outlives it. The child is
    // first asked to end and has five seconds for it; only then is it killed. The last wait lets
    // the process be gone before the QProcess member is destroyed.
    ~Child() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

// The thumbnail service's answers to one request.
class ServiceAnswers : public QObject {
    Q_OBJECT
public:
    // The test waits until one of the two lists has an entry, so success and failure both end the
    // wait at once.
    QList<uint> ready;
    QStringList errors;
public slots:
    // The slots are connected by their text signatures over D-Bus, so their names and parameter
    // types must agree with the SLOT strings in the test and with the arguments the signals carry.
    void onReady(uint handle, const QStringList&) { ready << handle; }
    void onError(uint, const QStringList&, int, const QString& message) { errors << message; }
};

// QTest calls each private slot as a test of its own, and takes its rows from the slot of the same
// name ending in _data. The member dir is the only thing the tests share, and it merely lends its
// path to one row of path texts.
class ThumbnailTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The column chosen is an index into images as listed in the row, not a place in the sorted
    // order. Together the rows fix the ranking: an image at least as large as asked beats a
    // smaller one, then the closest size wins, then the larger area, then the depth, then the
    // earlier place.
    void choice_data() {
        QTest::addColumn<QList<IconSource>>("images");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chosen");
        const QList<IconSource> usual{image(16, 16), image(32, 32), image(48, 48), image(256, 256)};
        QTest::newRow("exact size") << usual << 48 << 2;
        // For 40 the 16 and 32 are too small, and of 48 and 256 the 48 is nearer, hence index 2.
        QTest::newRow("smallest at least the size") << usual << 40 << 2;
        QTest::newRow("larger than all but one") << usual << 128 << 3;
        QTest::newRow("larger than all: the largest") << usual << 512 << 3;
        QTest::newRow("smaller than all: the smallest") << usual << 8 << 0;
        QTest::newRow("order of the directory does not matter")
            << QList<IconSource>{image(256, 256), image(48, 48), image(16, 16)} << 32 << 1;
        QTest::newRow("same side: the deeper")
            << QList<IconSource>{image(32, 32, 4), image(32, 32, 32), image(32, 32, 8)} << 32 << 1;
        QTest::newRow("same side and depth: the first")
            << QList<IconSource>{image(32, 32, 8), image(32, 32, 8)} << 32 << 0;
        // Both images reach 40 by their longer side, 64 and 48. The 48 is the smaller of the two
        // that suffice, so index 1 wins although the other image is only 16 high.
        QTest::newRow("longer side decides")
            << QList<IconSource>{image(64, 16), image(48, 48)} << 40 << 1;
        // Both have a longer side of 48, so the area decides: 48 x 24 is 1152 pixels, 48 x 48 is
        // 2304.
        QTest::newRow("same longer side: the larger area")
            << QList<IconSource>{image(48, 24), image(48, 48)} << 48 << 1;
        // The 4-bit image fits exactly and wins over the 32-bit one, since depth counts only
        // between images of equal size.
        QTest::newRow("depth does not outweigh size")
            << QList<IconSource>{image(48, 48, 4), image(256, 256, 32)} << 48 << 0;
    }
    void choice() {
        QFETCH(QList<IconSource>, images);
        QFETCH(int, size);
        QFETCH(int, chosen);
        // imageOrder gives indexes into its input, the best first. The comparison answers whether
        // a serves better than b and must be false for equals, as in the row with two like images,
        // where the first has to stay in front.
        const std::vector<size_t> order =
            imageOrder(std::vector<IconSource>(images.begin(), images.end()),
                       [size](const IconSource& a, const IconSource& b) {
                           return servesThumbnailBetter(a, b, size);
                       });
        // No image may drop out of the order, not even one that suits the size badly.
        QCOMPARE(order.size(), size_t(images.size()));
        QCOMPARE(int(order.front()), chosen);
    }

    // The image chosen, as stored, or scaled down to the size.
    void imageOfAProgram_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QImage>("expected");
        // These are the colours sampleProgram gives its PNG, so a change there has to be made here
        // too.
        const QImage png = halves(256, 0xFFFF0000, 0x8000FF00);
        // The second group's 32 x 32 image must not win here: the exact size is looked for in the
        // first group only.
        QTest::newRow("32: the 32-bit DIB as stored") << 32 << halves(32, 0xFF0000FF, 0xFFFFFF00);
        QTest::newRow("256: the PNG, alpha kept") << 256 << png;
        QTest::newRow("1024: the PNG, never scaled up") << 1024 << png;
        // Going from 256 to 128, each target pixel covers two by two source pixels. The colours
        // meet at column 128, which is the edge between target columns 63 and 64, so no pixel
        // mixes them and the result is again two plain halves.
        QTest::newRow("128: the PNG scaled down") << 128 << halves(128, 0xFFFF0000, 0x8000FF00);
    }
    void imageOfAProgram() {
        QFETCH(int, size);
        QFETCH(QImage, expected);
        const Thumbnail thumbnail = makeThumbnail(sampleProgram(), size);
        QCOMPARE(thumbnail.status, Thumbnail::Status::Made);
        QCOMPARE(toImage(thumbnail.image), argb(expected));
    }

    // Every kind of icon source gives its own first icon.
    void kindsOfSource_data() {
        // In the sources with two icons red stands for the one that should be taken and blue for
        // the other, except in the row with the broken group, where only the blue one can be had.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        const QImage red = halves(48, 0xFFFF0000, 0xFF800000);
        const QImage blue = halves(48, 0xFF0000FF, 0xFF000080);
        const QByteArray redDib = fixtures::dib(red, {}, 32);
        const QByteArray blueDib = fixtures::dib(blue, {}, 32);
        // The small image comes first in the file, so taking simply the first image instead of the
        // best would not give red.
        QTest::newRow("icon file") << fixtures::iconFile({fixtures::dib(16, 16, 4), redDib}) << red;
        // The argument 2 makes iconFile write a cursor instead of an icon.
        QTest::newRow("cursor") << fixtures::iconFile({redDib}, 2) << red;
        QTest::newRow("animated cursor: first frame")
            << fixtures::aniFile(
                   {fixtures::iconFile({redDib}, 2), fixtures::iconFile({blueDib}, 2)})
            << red;
        fixtures::NeBuilder ne;
        ne.addIcon(fixtures::numbered(1), {redDib});
        ne.addIcon(fixtures::numbered(2), {blueDib});
        QTest::newRow("NE icon library: first group") << ne.build() << red;
        fixtures::PeBuilder pe;
        // A resource directory lists its named entries before the numbered ones, so ZZZ comes
        // ahead of 1 and its red icon is the first.
        pe.addIcon(fixtures::named("ZZZ"), {redDib});
        pe.addIcon(fixtures::numbered(1), {blueDib});
        QTest::newRow("PE: resource order, named first") << pe.build() << red;
        fixtures::PeBuilder broken;
        // The directory refers to an image 77 that is never added. The group thus exists but
        // yields no picture, and the search has to go on to group 2 instead of giving up.
        broken.addGroup(fixtures::numbered(1), fixtures::groupDirectory({redDib}, {77}));
        broken.addIcon(fixtures::numbered(2), {blueDib});
        QTest::newRow("PE: a group that gives nothing is skipped") << broken.build() << blue;
        const QImage bw = fixtures::blackAndWhite(fixtures::testPicture(32, 32));
        QTest::newRow("black and white")
            << fixtures::iconFile({fixtures::dib(bw, fixtures::testMask(32, 32), 1)}) << [&] {
                   // Where the mask is set the whole pixel becomes 0, colour included. The
                   // comparison covers all four channels, so white left under alpha 0 would fail
                   // it.
                   QImage expected = argb(bw);
                   const QImage mask = fixtures::testMask(32, 32);
                   for (int y = 0; y < 32; ++y)
                       for (int x = 0; x < 32; ++x)
                           if (mask.pixelIndex(x, y) == 1)
                               expected.setPixel(x, y, 0);
                   return expected;
               }();
        // With alpha of its own an image is drawn by its alpha alone: the
        // shadow under the set mask bits stays. Without, the mask decides.
        const ShadowedIcon shadowed = shadowedIcon(true);
        QTest::newRow("32 bits, faint alpha under set AND bits") << shadowed.file << shadowed.shown;
        const ShadowedIcon maskOnly = shadowedIcon(false);
        QTest::newRow("32 bits, alpha all zero: the AND mask") << maskOnly.file << maskOnly.shown;
    }
    void kindsOfSource() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        // Asking for 48 keeps scaling out of these rows: the coloured pictures have that size, and
        // the 32 x 32 black and white one is smaller and is not enlarged.
        const Thumbnail thumbnail = makeThumbnail(file, 48);
        QCOMPARE(thumbnail.status, Thumbnail::Status::Made);
        QCOMPARE(toImage(thumbnail.image), argb(expected));
    }

    // Scaling averages the area under each pixel, weighted by alpha.
    void scaledDown_data() {
        QTest::addColumn<QList<quint32>>("source");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QList<quint32>>("expected");
        // The alpha is the mean of 255, 255, 0 and 0, that is 127.5, rounded to 0x80. The colours
        // count by their alpha, so red and blue each give 127.5, again 0x80, and the green with
        // alpha 0 adds nothing. A plain mean would give green 0x80 and the others 0x40.
        QTest::newRow("transparent colour does not bleed")
            << QList<quint32>{0xFFFF0000, 0xFF0000FF, 0x0000FF00, 0x0000FF00} << QSize(2, 2)
            << QSize(1, 1) << QList<quint32>{0x80800080};
        // Three pixels into two: each target pixel covers one and a half.
        QTest::newRow("pixels shared by two targets")
            << QList<quint32>{0xFF000000, 0xFF969696, 0xFF000000} << QSize(3, 1) << QSize(2, 1)
            << QList<quint32>{0xFF323232, 0xFF323232};
        // The alphas add up to zero, so there is no weight to divide by. The answer is then 0, and
        // the white stored under alpha 0 is dropped.
        QTest::newRow("wholly transparent stays transparent black")
            << QList<quint32>{0x00FFFFFF, 0x00FFFFFF} << QSize(1, 2) << QSize(1, 1)
            << QList<quint32>{0};
        // With equal sizes the values must pass through untouched. Weighting by the low alpha 0x12
        // and dividing again could round the colour away from what was stored.
        QTest::newRow("same size: as it is")
            << QList<quint32>{0x12345678, 0x9ABCDEF0} << QSize(2, 1) << QSize(2, 1)
            << QList<quint32>{0x12345678, 0x9ABCDEF0};
        // Twice the width and height turns each source pixel into a block of two by two, with hard
        // edges and no blending between black and white.
        QTest::newRow("growing by a whole factor repeats pixels")
            << QList<quint32>{0xFF000000, 0xFFFFFFFF} << QSize(2, 1) << QSize(4, 2)
            << QList<quint32>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF,
                              0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    }
    void scaledDown() {
        QFETCH(QList<quint32>, source);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QList<quint32>, expected);
        // The pixels lie row after row without gaps, so a row of the table must give exactly width
        // times height values.
        const Pixels in{from.width(), from.height(), {source.begin(), source.end()}};
        // In the row of three grey pixels going into two, the first target takes all of the first
        // pixel, 0, and half of the second, 0x96 or 150. That is 75 over an area of 1.5, so 50 or
        // 0x32. The second target is its mirror image and gets the same value.
        const Pixels out = zendrilo::scaled(in, to.width(), to.height());
        QCOMPARE(out.width, to.width());
        QCOMPARE(out.height, to.height());
        QCOMPARE(QList<quint32>(out.argb.begin(), out.argb.end()), expected);
    }

    // A mask pixel is transparent where half or more of the area under it is.
    void scaledMask_data() {
        QTest::addColumn<QList<int>>("source"); // 1 = transparent, row after row
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QList<int>>("expected");
        // Two of the four pixels under the target are transparent, which is exactly half, and the
        // tie goes to transparent. In the next row one of four is too few.
        QTest::newRow("half transparent")
            << QList<int>{1, 0, 0, 1} << QSize(2, 2) << QSize(1, 1) << QList<int>{1};
        QTest::newRow("a quarter transparent")
            << QList<int>{0, 0, 0, 1} << QSize(2, 2) << QSize(1, 1) << QList<int>{0};
        QTest::newRow("growing") << QList<int>{1, 0} << QSize(2, 1) << QSize(4, 1)
                                 << QList<int>{1, 1, 0, 0};
    }
    void scaledMask() {
        QFETCH(QList<int>, source);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QList<int>, expected);
        MaskBits in = newMaskBits(from.width(), from.height());
        // Only transparent pixels are written, so the mask must start out all clear. A byte holds
        // eight pixels: x >> 3 finds the byte and monoBit the bit in it. With a width of 2, index
        // 3 lands in row 1 at x 1.
        for (int i = 0; i < source.size(); ++i)
            if (source[i])
                in.row(i / from.width())[(i % from.width()) >> 3] |= monoBit(i % from.width());
        // The qualified name is needed: inside the class the plain one means the test slot itself,
        // which hides the function under test.
        const MaskBits out = zendrilo::scaledMask(in, 0, from.height(), to.width(), to.height());
        QList<int> bits;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                bits << ((out.row(y)[x >> 3] & monoBit(x)) ? 1 : 0);
        QCOMPARE(bits, expected);
    }

    // Every kind of PNG an icon may hold reads as Qt reads it: the stored
    // values, no gamma applied.
    void pngImages_data() {
        QTest::addColumn<QImage>("picture");
        // The width of 33 is no multiple of eight, so in the 1-bit row each line ends with a byte
        // of which only one bit is used.
        const QImage picture = fixtures::testPicture(33, 17);
        QTest::newRow("RGBA") << picture;
        QTest::newRow("RGB") << picture.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("16 bits a channel") << picture.convertToFormat(QImage::Format_RGBA64);
        QTest::newRow("grey") << picture.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("grey, 16 bits") << picture.convertToFormat(QImage::Format_Grayscale16);
        QImage palette(5, 3, QImage::Format_Indexed8);
        // One entry is opaque, one half transparent and one wholly transparent but with a colour.
        // The pixels below run through all three, so both the palette and its alpha values are
        // needed to read the picture.
        palette.setColorTable({0xFF102030, 0x80405060, 0x00708090});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                palette.setPixel(x, y, (x + y) % 3);
        QTest::newRow("palette with transparency") << palette;
        QTest::newRow("1 bit") << fixtures::blackAndWhite(picture).convertToFormat(
            QImage::Format_Mono);
    }
    // Two decoders read the same PNG bytes. The expected picture is what Qt reads back, not the
    // picture put in, because storing it as RGB or grey has already dropped some of it.
    void pngImages() {
        QFETCH(QImage, picture);
        const QByteArray png = fixtures::png(picture);
        // The budget is handed on by reference and used up by decoding, so each row starts with a
        // fresh one.
        DecodeBudget budget(thumbnailBudget);
        const std::optional<DecodedPixels> decoded = decodeIconPixels(png, budget);
        QVERIFY(decoded);
        QImage expected;
        QVERIFY(expected.loadFromData(png, "PNG"));
        QCOMPARE(toImage(decoded->colour), argb(expected));
    }

    // What Qt reads from the PNG written is the picture, whatever the width
    // and the zlib level.
    void pngWritten_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("level");
        QImage odd = argb(fixtures::testPicture(13, 7));
        // The first and the last pixel get special values: a colour under alpha 0 and one under
        // alpha 0x7F. Both must come back exactly, so the writer may not clear hidden colours or
        // multiply by alpha.
        odd.setPixel(0, 0, 0x00123456);
        odd.setPixel(12, 6, 0x7F654321);
        QTest::newRow("odd width, fastest") << odd << 1;
        QTest::newRow("odd width, smallest") << odd << 9;
        QImage one(1, 1, QImage::Format_ARGB32);
        one.fill(0x80FFFFFFu);
        QTest::newRow("one pixel") << one << 1;
    }
    // The picture is compared without conversion and therefore has to be ARGB32 already, as both
    // pictures in the table are.
    void pngWritten() {
        QFETCH(QImage, picture);
        QFETCH(int, level);
        Pixels pixels = newPixels(picture.width(), picture.height());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                pixels.row(y)[x] = picture.pixel(x, y);
        const std::optional<std::vector<char>> png = encodePng(pixels, level);
        QVERIFY(png);
        QImage read;
        // The view does not copy, so the vector in png has to live until the image has been read.
        QVERIFY(read.loadFromData(QByteArrayView(*png), "PNG"));
        QCOMPARE(argb(read), picture);
    }

    void noThumbnail_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << QByteArray() << int(Thumbnail::Status::NoIcon);
        // The two letters are the mark a program starts with, but no header follows. The bytes
        // must be turned down as having no icon and not be read past their end.
        QTest::newRow("text") << QByteArray("MZ but nothing else")
                              << int(Thumbnail::Status::NoIcon);
        QTest::newRow("a picture is left to its own thumbnailers")
            << fixtures::picture(fixtures::testPicture(32, 32), "png")
            << int(Thumbnail::Status::NoIcon);
        fixtures::PeBuilder noImages;
        // The group lists image 9, and no image is ever added to the file. Unlike the test with a
        // second, whole group, there is nothing to fall back on.
        noImages.addGroup(fixtures::numbered(1),
                          fixtures::groupDirectory({fixtures::dib(32, 32, 4)}, {9}));
        QTest::newRow("group without its images")
            << noImages.build() << int(Thumbnail::Status::NoIcon);
        // Many groups that all fail: the budget ends the search, not the
        // group count.
        fixtures::PeBuilder manyBroken;
        // The damage lies close to the end, so a decoder that reads from front to back has done
        // most of the work on 1024 x 1024 pixels before it can notice. That makes each failed
        // attempt costly.
        const QByteArray badPng = [] {
            QByteArray png = fixtures::png(1024, 1024);
            png[png.size() - 20] = char(png[png.size() - 20] ^ 0x55); // the last IDAT's CRC
            return png;
        }();
        // The image is stored once and all 64 groups refer to it, which keeps the file small while
        // every group tried costs another decode. The status tells the two endings apart: NoIcon
        // if the search had gone through all groups, OverBudget when it was stopped.
        manyBroken.addImage(1, badPng);
        const QByteArray group = fixtures::groupDirectory({badPng}, {1});
        for (quint16 id = 1; id <= 64; ++id)
            manyBroken.addGroup(fixtures::numbered(id), group);
        QTest::newRow("broken images beyond the budget")
            << manyBroken.build() << int(Thumbnail::Status::OverBudget);
    }
    void noThumbnail() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        const Thumbnail thumbnail = makeThumbnail(file, 128);
        QCOMPARE(int(thumbnail.status), status);
        QVERIFY(thumbnail.image.isNull());
    }

    // Each program gets a folder of its own, so neither can pass by means of a file the other one
    // left.
    void commandWritesThePng() {
        for (const Command& command : commands) {
            QTemporaryDir work;
            const QString input = work.filePath("program.exe");
            QVERIFY(fixtures::writeFileBytes(input, sampleProgram()));
            const QString output = work.filePath("out.png");
            const Run run =
                runProgram(command.program, command.args + QStringList{"-s", "128", input, output});
            QCOMPARE(run.status, 0);
            QCOMPARE(run.err, QByteArray());
            // The format is named, so the file has to be a real PNG and not just something Qt can
            // recognise.
            QImage written(output, "PNG");
            QCOMPARE(argb(written), madeOf(sampleProgram(), 128));
            // Without -s: the normal size.
            QVERIFY(QFile::remove(output));
            // The first output was removed just before, and was 128 wide as well. Without that, a
            // run that wrote nothing would still find a file of the right size.
            QCOMPARE(runProgram(command.program, command.args + QStringList{input, output}).status,
                     0);
            QCOMPARE(QImage(output, "PNG").size(), QSize(128, 128));
            // Only the input and the output may be there. Hidden files are counted too, so a
            // temporary file left behind would show.
            QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
    }

    // A service that makes the output file and reads it through its own
    // handle (tumbler) sees the PNG; a failure leaves that file empty.
    void fillsTheFileAServiceMade() {
        QTemporaryDir work;
        const QString input = work.filePath("program.exe");
        QVERIFY(fixtures::writeFileBytes(input, sampleProgram()));
        const QString output = work.filePath("service-made.png");
        // The handle is opened before the program runs and keeps pointing to this very file. If
        // the program put a new file under the name instead of writing into the one there, the
        // handle would still read as empty.
        QFile held(output);
        QVERIFY(held.open(QIODevice::ReadWrite));
        QCOMPARE(runProgram(thumbnailer, {"-s", "48", input, output}).status, 0);
        QImage seen;
        // Nothing was read or written through this handle before, so it stands at the start and
        // readAll gives the whole PNG.
        QVERIFY(seen.loadFromData(held.readAll(), "PNG"));
        QCOMPARE(argb(seen), madeOf(sampleProgram(), 48));
        held.close();

        const QString failed = work.filePath("failed.png");
        QVERIFY(fixtures::writeFileBytes(failed, {}));
        // The input does not exist, so the run fails. The file made beforehand must remain,
        // neither removed nor holding a message or half a picture.
        const Run run = runProgram(thumbnailer, {work.filePath("none.exe"), failed});
        QCOMPARE(run.status, 1);
        QCOMPARE(QFileInfo(failed).size(), 0);
    }

    // An empty file that has another name, or belongs to someone else, is
    // replaced, not filled: the thumbnail must not appear through that other
    // name or in another user's file.
    void fillsOnlyAFileOfItsOwn_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("second name") << "link";
        QTest::newRow("another user's file") << "owner";
    }
    void fillsOnlyAFileOfItsOwn() {
        QFETCH(QString, kind);
        QTemporaryDir work;
        const QString input = work.filePath("program.exe");
        QVERIFY(fixtures::writeFileBytes(input, sampleProgram()));
        const QString output = work.filePath("out.png");
        const QString other = work.filePath("other");
        QVERIFY(fixtures::writeFileBytes(other, {}));
        // Everybody may read and write the file. The permissions alone would therefore not keep
        // the program from filling it, and the test depends on the program looking at the owner or
        // the number of names.
        QVERIFY(QFile::setPermissions(other, QFileDevice::Permissions(0x6666)));
        if (kind == "link") {
            // A hard link, not a symbolic one: both names now mean the same file, and bytes
            // written to one would appear under the other.
            QCOMPARE(
                ::link(QFile::encodeName(other).constData(), QFile::encodeName(output).constData()),
                0);
        } else {
            // The owner has to differ from the user running the test. A group of -1 leaves the
            // group as it is. Giving a file away takes root's rights, so for other users chown
            // fails and the row is skipped.
            const uid_t stranger = ::geteuid() == 0 ? 65534 : 0;
            if (::chown(QFile::encodeName(other).constData(), stranger, gid_t(-1)) != 0)
                QSKIP("only root can give a file away");
            // The file is renamed after the change of owner, so it arrives under the output name
            // already belonging to the other user. The name other is then gone, which is why its
            // size is looked at only in the link case.
            QVERIFY(QFile::rename(other, output));
        }
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(output).constData(), &before), 0);
        QCOMPARE(runProgram(thumbnailer, {"-s", "48", input, output}).status, 0);
        QCOMPARE(argb(QImage(output, "PNG")), madeOf(sampleProgram(), 48));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(output).constData(), &after), 0);
        // A different inode number means that the name now leads to a new file. In the link case
        // the old one must also still be empty under its other name.
        QVERIFY(after.st_ino != before.st_ino);
        if (kind == "link")
            QCOMPARE(QFileInfo(other).size(), 0);
    }

    // Whatever fails, there is no output file, a status other than 0 and one
    // line on stderr.
    void commandFailures_data() {
        // An @ in the arguments stands for the temporary folder, which does not exist yet when the
        // rows are made. The status tells the kind of failure: 1 for an input that gives no
        // thumbnail, 2 for wrong arguments, 3 for an output that cannot be created. The message is
        // only a part of the line expected.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing input")
            << QStringList{"@/none.exe", "@/out.png"} << 1 << "none.exe: no such file";
        // A line break in a name must not make a second line.
        QTest::newRow("line break in the name")
            << QStringList{"@/new\nline.exe", "@/out.png"} << 1
            << QString::fromUtf8("new\uFFFDline.exe: no such file");
        QTest::newRow("no icons") << QStringList{"@/text.exe", "@/out.png"} << 1
                                  << "text.exe: no icons";
        // The image library's own complaint stays off stderr.
        QTest::newRow("only a broken image")
            << QStringList{"@/broken.exe", "@/out.png"} << 1 << "broken.exe: no icons";
        QTest::newRow("folder as input") << QStringList{"@", "@/out.png"} << 1 << "cannot be read";
        // The path goes through program.exe as if it were a folder. The system reports that
        // differently from a missing file, and the message has to pass the difference on.
        QTest::newRow("file used as a folder")
            << QStringList{"@/program.exe/x.exe", "@/out.png"} << 1
            << "program.exe/x.exe: cannot be read: Not a directory";
        QTest::newRow("size 0") << QStringList{"-s", "0", "@/program.exe", "@/out.png"} << 2
                                << "SIZE must be a number from 1 to 1024";
        // 1025 is the first size past the limit, as 0 is the last one below it.
        QTest::newRow("size too large") << QStringList{"-s", "1025", "@/program.exe", "@/out.png"}
                                        << 2 << "SIZE must be a number";
        QTest::newRow("no output")
            << QStringList{"@/program.exe"} << 2 << "thumbnail takes [-s SIZE] INPUT OUTPUT.png";
        // The input is good, so the run gets as far as writing. The program must not create the
        // missing folder by itself.
        QTest::newRow("missing output folder")
            << QStringList{"@/program.exe", "@/gone/out.png"} << 3 << "Cannot create file";
    }
    void commandFailures() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir work;
        QVERIFY(fixtures::writeFileBytes(work.filePath("program.exe"), sampleProgram()));
        QVERIFY(fixtures::writeFileBytes(work.filePath("text.exe"), "MZ no icons here"));
        QByteArray badPng = fixtures::png(halves(64, 0xFFFF0000, 0xFF0000FF));
        // The changed byte makes the checksum of the image data fail. It is the only image in the
        // program, so no other can take its place.
        badPng[badPng.size() - 20] = char(badPng[badPng.size() - 20] ^ 0x55); // the IDAT's CRC
        fixtures::PeBuilder broken;
        broken.addIcon(fixtures::numbered(1), {badPng});
        QVERIFY(fixtures::writeFileBytes(work.filePath("broken.exe"), broken.build()));
        args.replaceInStrings("@", work.path());
        for (const Command& command : commands) {
            const Run run = runProgram(command.program, command.args + args);
            QCOMPARE(run.status, status);
            QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
            // Exactly one line break, so neither a second message nor a name with a break in it
            // may add a line.
            QCOMPARE(run.err.count('\n'), 1);
            QVERIFY2(run.err.startsWith(command.name), run.err.constData());
            QVERIFY(!QFileInfo::exists(work.filePath("out.png")));
            // Both programs run in the same folder, so whatever the first left behind would also
            // be there for the second. The list comes sorted by name, as QDir does by default, and
            // must hold just the three inputs.
            const QStringList left =
                QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            QCOMPARE(left, (QStringList{"broken.exe", "program.exe", "text.exe"}));
        }
    }

    // Both programs take the same options, "--" ending them; NAME stands for
    // the program's own name.
    void options_data() {
        // An empty text in out or err means that the channel must stay silent, not that anything
        // is allowed. The column made says whether out.png must exist afterwards.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // what standard output starts with
        QTest::addColumn<QString>("err"); // what stderr holds; empty: nothing
        QTest::addColumn<bool>("made");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage:\n"
                                << "" << false;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "Usage:\n"
                            << "" << false;
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "NAME 2.0\n"
                                   << "" << false;
        QTest::newRow("--verbose")
            << QStringList{"--verbose", "-s", "64", "program.exe", "out.png"} << 0 << ""
            << "" << true;
        // The option stands after both names here, so options are also taken behind them. The run
        // fails as it does without the option; only the library's message is added.
        QTest::newRow("--verbose shows the image library")
            << QStringList{"broken.exe", "out.png", "--verbose"} << 1 << ""
            << "NAME: libpng error: " << false;
        // Without the -- the name -program.exe would be read as an option. The option -s before it
        // still counts.
        QTest::newRow("-- before a name with a dash")
            << QStringList{"-s", "64", "--", "-program.exe", "out.png"} << 0 << ""
            << "" << true;
        // Behind the -- even --help is a file name. Such a file does not exist, so the status is 1
        // and no help is printed.
        QTest::newRow("--help after --") << QStringList{"--", "--help", "out.png"} << 1 << ""
                                         << "NAME: --help: no such file" << false;
        QTest::newRow("unknown option")
            << QStringList{"--frob", "program.exe", "out.png"} << 2 << ""
            << "NAME: unknown option --frob\n"
            << false;
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, made);
        QTemporaryDir work;
        QVERIFY(fixtures::writeFileBytes(work.filePath("program.exe"), sampleProgram()));
        QVERIFY(fixtures::writeFileBytes(work.filePath("-program.exe"), sampleProgram()));
        QByteArray badPng = fixtures::png(halves(64, 0xFFFF0000, 0xFF0000FF));
        badPng[badPng.size() - 20] = char(badPng[badPng.size() - 20] ^ 0x55); // the IDAT's CRC
        fixtures::PeBuilder broken;
        broken.addIcon(fixtures::numbered(1), {badPng});
        QVERIFY(fixtures::writeFileBytes(work.filePath("broken.exe"), broken.build()));
        for (const Command& command : commands) {
            // The name in the list ends with a colon and a space for comparing messages; cutting
            // two characters leaves the bare program name that is put in for NAME.
            const QString name = QString::fromUtf8(command.name.chopped(2));
            QProcess process;
            // The rows use plain file names, which the program resolves against its working
            // folder.
            process.setWorkingDirectory(work.path());
            process.start(command.program, command.args + args);
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), status);
            const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
            const QString stdErr = QString::fromUtf8(process.readAllStandardError());
            // replace changes the string it is called on, so it works on a copy; out still has to
            // hold NAME when the second program's turn comes.
            if (out.isEmpty())
                QCOMPARE(stdOut, QString());
            else
                QVERIFY2(stdOut.startsWith(QString(out).replace("NAME", name)), qPrintable(stdOut));
            if (err.isEmpty())
                QCOMPARE(stdErr, QString());
            else
                QVERIFY2(stdErr.contains(QString(err).replace("NAME", name)), qPrintable(stdErr));
            QCOMPARE(QFile::exists(work.filePath("out.png")), made);
            // The output is removed before the next program runs, or that one could pass with the
            // file of the first. When no file was expected there is nothing to remove, and the
            // check is passed over.
            QVERIFY(!made || QFile::remove(work.filePath("out.png")));
        }
    }

    // The file shrinks after it was opened: what was read is not taken for
    // its first icon, and the cut is said as zendrilo-cli says it.
    void fileCutShort() {
        // The function behind the command is called directly with a file already open. With a
        // child process there would be no sure moment between its opening and its reading at which
        // to shorten the file.
        QTemporaryDir work;
        const QString input = work.filePath("program.exe");
        const QByteArray bytes = sampleProgram();
        QVERIFY(fixtures::writeFileBytes(input, bytes));
        std::optional<OpenedFile> opened = OpenedFile::open(QFile::encodeName(input).toStdString());
        QVERIFY(opened);
        // The file is shortened in place, so the open handle refers to the same file, now only 100
        // bytes long. The icons lay beyond that.
        QVERIFY(QFile::resize(input, 100));
        const QString output = work.filePath("out.png");
        const CommandResult result =
            thumbnailOfOpenedFile(std::move(*opened), QFile::encodeName(input).toStdString(),
                                  QFile::encodeName(output).toStdString(), 128);
        // The cut has a status of its own, apart from the 1 for a file without icons, because the
        // missing part might have held one.
        QCOMPARE(result.status, 5);
        QCOMPARE(QString::fromStdString(result.message),
                 input + ": the file was cut short while being read");
        QVERIFY(!QFile::exists(output));
    }

    // SIZE is read as the other commands read numbers.
    void sizeArgument_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("size"); // 0: refused
        QTest::newRow("plain") << QByteArray("48") << 48;
        QTest::newRow("smallest") << QByteArray("1") << 1;
        QTest::newRow("largest") << QByteArray("1024") << 1024;
        // The zeros do not make the number octal, in which an 8 could not even occur.
        QTest::newRow("leading zeros") << QByteArray("0048") << 48;
        QTest::newRow("white space around") << QByteArray(" \t48\n") << 48;
        QTest::newRow("plus sign") << QByteArray("+5") << 0;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-5") << 0;
        QTest::newRow("over the largest") << QByteArray("1025") << 0;
        // This is 2 to the power of 32 plus 48. Read into 32 bits with the overflow ignored, it
        // would pass as 48.
        QTest::newRow("past int") << QByteArray("4294967344") << 0;
        QTest::newRow("trailing letter") << QByteArray("5x") << 0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << 0;
        QTest::newRow("fraction") << QByteArray("48.0") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("only white space") << QByteArray(" ") << 0;
        QTest::newRow("white space inside") << QByteArray("4 8") << 0;
    }
    void sizeArgument() {
        QFETCH(QByteArray, text);
        QFETCH(int, size);
        // A refusal becomes 0 here, which cannot be mistaken for a size since 0 itself is refused.
        QCOMPARE(thumbnailSize(text.toStdString()).value_or(0), size);
    }

    // Messages name a path as Qt's file information shows it, so that both
    // programs and every caller say the same: every short path of these
    // bytes (among them names that are not UTF-8), relative and absolute.
    void pathsInMessages() {
        // The bytes hold a letter, the characters with a meaning in paths, a whole two-byte UTF-8
        // character, a byte that UTF-8 never uses and the start of a three-byte character without
        // its end. Put together in every order they also give stray later bytes and broken pairs.
        const QByteArray bytes("a./\xC3\xA9\xFF\xE2\x82");
        std::vector<QByteArray> paths{{}};
        // The list grows while it is walked: each path shorter than five bytes adds itself with
        // each of the eight bytes appended. Lengths never decrease along the list, so the loop may
        // stop at the first path of five. That makes 1 + 8 + 64 + 512 + 4096 + 32768 = 37449
        // paths.
        for (size_t i = 0; i < paths.size() && paths[i].size() < 5; ++i)
            for (const char byte : bytes)
                paths.push_back(paths[i] + byte);
        // One absolute path outside the system of the loop, with a step up past its own start, a
        // dot and doubled slashes at the end. None of the paths needs to exist.
        paths.push_back(dir.path().toUtf8() + "/x/../../y/./z//");
        for (const QByteArray& path : paths) {
            const std::string_view native(path.constData(), size_t(path.size()));
            const QString expected = QFileInfo(QFile::decodeName(path)).absoluteFilePath();
            // Two steps are checked: first making the path absolute and then showing it, and below
            // it the showing alone, where dots and slashes must stay as they were given.
            QCOMPARE(QString::fromStdString(displayPath(absolutePath(native))), expected);
            QCOMPARE(zendrilo::displayPath(path), QFile::decodeName(path));
        }
    }

    // A real client: tumbler, with our entry found through XDG_DATA_DIRS in
    // an installed prefix, asked over a private session bus.
    void tumblerMakesOurThumbnail_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("program") << sampleProgram() << "program.exe";
        // shared-mime-info knows no type for .icl; its content makes it an
        // executable.
        QTest::newRow("icon library") << sampleLibrary() << "library.icl";
    }
    void tumblerMakesOurThumbnail() {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        const QString daemon = tool("dbus-daemon");
        REQUIRE_TOOL(daemon);
        REQUIRE_TOOL(tumblerd);
        QTemporaryDir work;
        const QString prefix = work.filePath("prefix");
        // The installation goes into a folder of the test, so the entry and the program are found
        // as a package would lay them out, without touching the system.
        const Run install =
            runProgram(tool("cmake"), {"--install", ZENDRILO_BINARY_DIR, "--prefix", prefix});
        QVERIFY2(install.status == 0, install.err.constData());
        const QString input = work.filePath(name);
        QVERIFY(fixtures::writeFileBytes(input, file));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Cache, settings and data are kept apart from those of the user running the test. An old
        // thumbnail or a private entry there could otherwise decide the result.
        environment.insert("HOME", work.filePath("home"));
        environment.insert("XDG_CACHE_HOME", work.filePath("cache"));
        environment.insert("XDG_CONFIG_HOME", work.filePath("config"));
        environment.insert("XDG_DATA_HOME", work.filePath("data"));
        // Our entry alone, since another for the same type (Debian's
        // exe-thumbnailer) would make it a race; and the MIME database, by
        // which tumbler's image loader knows our PNG.
        QVERIFY(QDir(work.path()).mkpath("shared"));
        QVERIFY(QFile::link("/usr/share/mime", work.filePath("shared/mime")));
        environment.insert("XDG_DATA_DIRS", prefix + "/share:" + work.filePath("shared"));
        environment.remove("DISPLAY");
        // The bus is declared before the service and is therefore destroyed after it, so the
        // service still has its bus while it is being ended.
        Child bus;
        bus.process.setProcessEnvironment(environment);
        bus.process.start(daemon, {"--session", "--nofork", "--print-address"});
        // The daemon prints its address once it can be reached. Waiting for that line also tells
        // that the bus is up, and the address in it is needed by the service and by this test.
        QVERIFY(QTest::qWaitFor([&] { return bus.process.canReadLine(); }, 10000));
        const QString address = QString::fromUtf8(bus.process.readLine()).trimmed();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        Child service;
        service.process.setProcessEnvironment(environment);
        service.process.start(tumblerd, {});
        // Qt keeps connections under their names for the whole process. Each row uses a name of
        // its own and closes it at the end, so no row gets the connection to an earlier row's bus.
        QDBusConnection connection = QDBusConnection::connectToBus(address, "tumbler-" + name);
        QVERIFY(connection.isConnected());
        // Starting the process is not enough: until the service has taken its name on the bus, a
        // call to it has no receiver.
        QVERIFY(QTest::qWaitFor(
            [&] { return connection.interface()->isServiceRegistered(thumbnailService).value(); },
            20000));

        // The signals are connected before the request is sent, as an answer that came first would
        // be lost and the wait below would run out.
        ServiceAnswers answers;
        QVERIFY(connection.connect({}, thumbnailPath, thumbnailService, "Ready", &answers,
                                   SLOT(onReady(uint, QStringList))));
        QVERIFY(connection.connect({}, thumbnailPath, thumbnailService, "Error", &answers,
                                   SLOT(onError(uint, QStringList, int, QString))));
        // The encoded form is used both in the request and for the name of the cached file, which
        // is the MD5 of the URI. A difference in a single escape would make the test look for the
        // wrong file.
        const QByteArray uri = QUrl::fromLocalFile(input).toEncoded();
        QDBusMessage queue = QDBusMessage::createMethodCall(thumbnailService, thumbnailPath,
                                                            thumbnailService, "Queue");
        // The order and types of the arguments make up the signature of the D-Bus method:
        // addresses, their MIME types, size class, scheduler and the handle of a request to drop,
        // where 0 means none. The 0u matters, since a signed 0 would give another signature.
        queue << QStringList{QString::fromUtf8(uri)}
              << QStringList{"application/x-ms-dos-executable"} << QString("normal")
              << QString("default") << 0u;
        const QDBusMessage reply = connection.call(queue);
        // The reply says only that the request was queued. Whether a thumbnail was made comes
        // later, by one of the two signals.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(QTest::qWaitFor(
            [&] { return !answers.ready.isEmpty() || !answers.errors.isEmpty(); }, 30000));
        QVERIFY2(answers.errors.isEmpty(), qPrintable(answers.errors.join("; ")));

        const QString cached =
            work.filePath("cache/thumbnails/normal/" +
                          QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png");
        const QImage thumbnail(cached, "PNG");
        QVERIFY2(!thumbnail.isNull(), qPrintable(cached));
        // The size class normal means 128 pixels, hence the reference of that size. For the
        // library it is the 48 x 48 image as stored.
        QCOMPARE(argb(thumbnail), madeOf(file, 128));
        QDBusConnection::disconnectFromBus("tumbler-" + name);
    }

    // As GNOME runs a thumbnailer: no network, no other namespace shared,
    // /usr read-only, the input read-only under another name, only the
    // output folder writable.
    void runsInTheSandbox() {
        const QString bwrap = tool("bwrap");
        REQUIRE_TOOL(bwrap);
        QTemporaryDir work;
        const QString input = work.filePath("program.exe");
        QVERIFY(fixtures::writeFileBytes(input, sampleProgram()));
        QVERIFY(QDir(work.path()).mkdir("out"));
        // Symbolic links are resolved, so the path bound into the sandbox is that of the program
        // file itself and not of a link whose target would be absent there.
        const QString program = QFileInfo(thumbnailer).canonicalFilePath();
        // bwrap carries out its options in the order given. The empty /tmp has to come before the
        // files bound below it, or it would cover them. After the -- follows the command to run,
        // with paths as they are inside the sandbox.
        const Run run = runProgram(bwrap, {"--ro-bind",
                                           "/usr",
                                           "/usr",
                                           "--symlink",
                                           "usr/lib",
                                           "/lib",
                                           "--symlink",
                                           "usr/lib64",
                                           "/lib64",
                                           "--symlink",
                                           "usr/bin",
                                           "/bin",
                                           "--proc",
                                           "/proc",
                                           "--dev",
                                           "/dev",
                                           "--tmpfs",
                                           "/tmp",
                                           "--ro-bind",
                                           program,
                                           program,
                                           "--ro-bind",
                                           input,
                                           "/tmp/gnome-desktop-file-to-thumbnail.exe",
                                           "--bind",
                                           work.filePath("out"),
                                           "/tmp/out",
                                           "--chdir",
                                           "/",
                                           "--setenv",
                                           "GIO_USE_VFS",
                                           "local",
                                           "--unshare-all",
                                           "--die-with-parent",
                                           "--",
                                           program,
                                           "-s",
                                           "256",
                                           "/tmp/gnome-desktop-file-to-thumbnail.exe",
                                           "/tmp/out/thumbnail.png"});
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.err, QByteArray());
        // The only writable folder from outside may hold nothing but the thumbnail. A helper file
        // would stay visible here, even a hidden one.
        QCOMPARE(QDir(work.filePath("out"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"thumbnail.png"});
        QCOMPARE(argb(QImage(work.filePath("out/thumbnail.png"), "PNG")),
                 madeOf(sampleProgram(), 256));
    }
};

// The tests need an application object for processes, D-Bus and waiting, but no display: QImage
// works without a GUI application. The .moc file is included because the classes with Q_OBJECT are
// defined in this source file.
QTEST_GUILESS_MAIN(ThumbnailTest)
#include "tst_thumbnail.moc"

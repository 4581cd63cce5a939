/*
 * Tests icon extraction from whole files: fixtures build them in memory, the engine gets them as
 * bytes or through a temporary path, and the icons that come out are compared with what went in.
 * extractAll asks for index 0, 1, 2 and so on until the answer is not Found, so many tests reduce
 * to a list of source widths, a width serving as the name of an icon. Others drive an
 * ExtractionRun or the decoders directly to check limits, budgets and files that change while in
 * use. wellFormed holds the contract for a finished icon.
 */
#include "controls/iconimage.h"
#include "engine/bytesource.h"
#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "engine/icondecode.h"
#include "engine/picturedecode.h"
#include "fixtures/iconfixtures.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace zendrilo;
using namespace zendrilo::fixtures;

// QTest handles the columns of a test table through the meta-type system, so a type used there has
// to be known to it, as the image format in formats_data is.
Q_DECLARE_METATYPE(zendrilo::ExtractStatus)
Q_DECLARE_METATYPE(zendrilo::IconSource::Format)

namespace {

// Every icon of bytes, asked for as the extraction loop does, with the status
// that ended the loop.
struct Run {
    QList<Icon> icons;
    // Stays Found only when all 65,536 indexes gave an icon; otherwise extractAll puts the status
    // that stopped it here.
    ExtractStatus end = ExtractStatus::Found;
};
Run extractAll(const QByteArray& bytes) {
    Run run;
    // The counter is an int because a quint16 would wrap from FFFF to 0 and the loop would not
    // end. The last call is normally the one that fails, so a file with three icons is asked four
    // times.
    for (int index = 0; index <= 0xFFFF; ++index) {
        Extracted e = extractIconFromBytes(bytes, quint16(index));
        if (e.status != ExtractStatus::Found) {
            run.end = e.status;
            break;
        }
        run.icons.append(e.icon);
    }
    return run;
}

// A PNG built byte by byte, for what no encoder writes.
quint32 crc32Of(const QByteArray& bytes) {
    // The CRC that PNG prescribes: bits reflected, started with all ones and inverted at the end.
    // An empty IEND chunk, for instance, comes to AE426082.
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, which applies the
        // polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    // The length counts the data alone, whereas the checksum covers type and data. An empty chunk
    // such as IEND therefore states length 0 and still has a checksum, over its four letters.
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32Of(body), crc.data());
    return out + body + crc;
}

QByteArray zlibStream(const QByteArray& bytes) {
    return qCompress(bytes, 9).mid(4); // qCompress puts the length first
}

// A zlib stream whose checksum is wrong: an inflater that reaches its end
// says so, one that stops early does not.
QByteArray poisonedStream(const QByteArray& bytes) {
    // The last four bytes of a zlib stream are the Adler-32 checksum of the inflated data.
    // Inverting the final byte makes it wrong whatever it was and leaves the compressed data
    // itself intact, so the fault shows nowhere but at the very end.
    QByteArray stream = zlibStream(bytes);
    stream[stream.size() - 1] = char(stream.back() ^ 0xFF);
    return stream;
}

// Written as ARGB; pngRows stores the same colour as the bytes 20 50 A0 FF in the order red,
// green, blue, alpha. The two have to change together.
constexpr QRgb pngColour = 0xFF2050A0;

// 32 x 32 RGBA rows, each with filter byte 0, in pngColour.
QByteArray pngRows(int side) {
    // A row takes 1 + 4 * side bytes, which is 129 for side 32 and 4,128 for the whole picture.
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        rows += '\0';
        for (int x = 0; x < side; ++x)
            rows += QByteArray("\x20\x50\xA0\xFF", 4);
    }
    return rows;
}

// imageData has to be a finished zlib stream and beforeImage a sequence of finished chunks.
// Neither is checked against the header, which lets a test store too few rows, too many, or a
// stream with a wrong checksum. The extra chunks go ahead of IDAT, where PNG requires a colour
// profile to be.
QByteArray pngWith(const QByteArray& beforeImage, const QByteArray& imageData, quint8 interlace = 0,
                   int side = 32) {
    // The 13 bytes of IHDR: width, height, depth, colour type, compression, filter and interlace.
    // Compression and filter stay 0, the only methods PNG defines.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    header[12] = char(interlace);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + beforeImage +
           pngChunk("IDAT", imageData) + pngChunk("IEND", {});
}

// The width is that of the stored image the engine chose, before it is brought to 32 x 32, so it
// tells which image of which group an icon came from.
QList<int> sourceWidths(const Run& run) {
    QList<int> widths;
    for (const Icon& icon : run.icons)
        widths.append(icon.source.width);
    return widths;
}

// Whether the icon keeps the contract: 32 x 32, ARGB32 whose pixels of alpha
// 0 all have their bit in the Mono mask, or a double-height mask alone.
bool wellFormed(const Icon& icon) {
    if (maskImage(icon.mask).format() != QImage::Format_Mono || maskImage(icon.mask).width() != 32)
        return false;
    // Without colour, the AND plane and the XOR plane lie one above the other in the mask, hence
    // 64 rows for an icon of 32.
    if (!icon.hasColour())
        return maskImage(icon.mask).height() == 64;
    if (toImage(icon.colour).format() != QImage::Format_ARGB32 ||
        toImage(icon.colour).size() != QSize(32, 32) || maskImage(icon.mask).height() != 32)
        return false;
    // One direction alone is checked: alpha 0 demands a mask bit, but a mask bit may lie on an
    // opaque pixel, as alphaAndMask expects for 32-bit images whose AND mask disagrees with their
    // alpha.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(toImage(icon.colour).pixel(x, y)) == 0 &&
                maskImage(icon.mask).pixelIndex(x, y) != 1)
                return false;
    return true;
}

// The widths expected from these groups are 32, 48 and 64. The first group offers 16 and 32, of
// which 32 is the exact size; the other two have a single image.
QByteArray threeIconPe(bool pe32Plus) {
    PeBuilder pe;
    pe.addIcon(numbered(1), {dib(16, 16, 4), dib(32, 32, 8)});
    pe.addIcon(numbered(2), {dib(48, 48, 24)});
    pe.addIcon(numbered(3), {png(64, 64)});
    return pe.build(pe32Plus);
}

// NE files give resource offsets and lengths in units of 1 << shift bytes, so a shift of 4 aligns
// resources to 16 bytes and a shift of 9 to 512.
QByteArray threeIconNe(quint16 shift) {
    NeBuilder ne(shift);
    ne.addIcon(numbered(1), {dib(16, 16, 4), dib(32, 32, 8)});
    ne.addIcon(numbered(2), {dib(48, 48, 4)});
    ne.addIcon(numbered(3), {dib(24, 24, 1)});
    return ne.build();
}

} // namespace

// QTest runs the private slots in the order declared here, and a slot whose name ends in _data
// fills the table for the slot named without it. The definitions below come in another order,
// which has no effect on the run.
class IconExtractTest : public QObject {
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void contentDecidesNotName();
    void peIndexOrder();
    void neIndexOrder();
    void imageChoice_data();
    void imageChoice();
    void directoryOrderBreaksFullTies();
    void depthsDecode_data();
    void depthsDecode();
    void alphaAndMask_data();
    void alphaAndMask();
    void blackAndWhiteIcons();
    void oneBitPalette_data();
    void oneBitPalette();
    void scaledToStandardSize_data();
    void scaledToStandardSize();
    void pictureFitsCentred();
    void picturesReadAsAPictureReaderDoes_data();
    void picturesReadAsAPictureReaderDoes();
    void pictureDecodingWhereReadersDiffer();
    void badEntriesSkippedGoodKept();
    void malformedFiles_data();
    void malformedFiles();
    void truncatedAnywhere_data();
    void truncatedAnywhere();
    void onlyRegularFiles();
    void changedFileIsReadAgain();
    void repeatedRunsGiveTheSameIcons();
    void storedImagesAsInTheFile_data();
    void sharedLanguageDirectory();
    void fileChangedDuringTheRun();
    void realLibrariesExtractCompletely_data();
    void realLibrariesExtractCompletely();
    void abuseEndsTheRunWithALimit();
    void storedImagesAsInTheFile();
    void fullBlockCacheNeverServesAFreedBlock();
    void dibPaddingIsNeitherReadNorFree();
    void iconsPastTheIndexRangeAreALimit();
    void readerLimitStaysInTheEngine();
    void compressedExtrasAreNotInflated_data();
    void compressedExtrasAreNotInflated();
    void interlacedPngDecodes();
};

void IconExtractTest::formats_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("widths"); // source width per icon, in index order
    QTest::addColumn<IconSource::Format>("firstFormat");
    using F = IconSource::Format;
    QTest::newRow("PE32") << threeIconPe(false) << QList<int>{32, 48, 64} << F::Dib;
    QTest::newRow("PE32+") << threeIconPe(true) << QList<int>{32, 48, 64} << F::Dib;
    QTest::newRow("NE, shift 4") << threeIconNe(4) << QList<int>{32, 48, 24} << F::Dib;
    QTest::newRow("NE icon library, shift 9") << threeIconNe(9) << QList<int>{32, 48, 24} << F::Dib;
    // An icon file, unlike a program, gives one icon however many images it holds, so a single
    // width is expected.
    QTest::newRow("ICO") << iconFile({dib(16, 16, 4), dib(32, 32, 32), dib(48, 48, 8)})
                         << QList<int>{32} << F::Dib;
    QTest::newRow("ICO with PNG") << iconFile({png(256, 256), png(32, 32)}) << QList<int>{32}
                                  << F::Png;
    QTest::newRow("CUR") << iconFile({dib(32, 32, 1)}, 2) << QList<int>{32} << F::Dib;
    // The second frame has the exact size 32, so a width of 24 shows that the frame is settled
    // before sizes are compared.
    QTest::newRow("ANI, first frame")
        << aniFile({iconFile({dib(24, 24, 8)}), iconFile({dib(32, 32, 8)})}) << QList<int>{24}
        << F::Dib;
    QTest::newRow("BMP picture") << picture(testPicture(40, 20), "bmp") << QList<int>{40}
                                 << F::Picture;
    QTest::newRow("PNG picture") << picture(testPicture(20, 40), "png") << QList<int>{20}
                                 << F::Picture;
    QTest::newRow("JPEG picture") << picture(testPicture(64, 64), "jpeg") << QList<int>{64}
                                  << F::Picture;
    QTest::newRow("GIF picture") << gif(testPicture(30, 30)) << QList<int>{30} << F::Picture;
}

void IconExtractTest::formats() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, widths);
    QFETCH(IconSource::Format, firstFormat);
    const Run run = extractAll(bytes);
    // The widths are compared ahead of the format because first() needs a list that is not empty,
    // and a failed QCOMPARE leaves the function.
    QCOMPARE(sourceWidths(run), widths);
    // NoSuchIcon after the last icon means that the file was recognised; a file that is no icon
    // source at all ends in NotIconSource.
    QCOMPARE(run.end, ExtractStatus::NoSuchIcon);
    QCOMPARE(run.icons.first().source.format, firstFormat);
    for (const Icon& icon : run.icons)
        QVERIFY(wellFormed(icon));
}

void IconExtractTest::contentDecidesNotName() {
    QTemporaryDir dir;
    const QString peNamedIco = dir.filePath("library.ico");
    const QString icoNamedExe = dir.filePath("picture.exe");
    const QString textNamedIco = dir.filePath("notes.ico");
    for (const auto& [path, bytes] :
         {std::pair{peNamedIco, threeIconPe(false)},
          std::pair{icoNamedExe, iconFile({dib(32, 32, 4)})},
          std::pair{textNamedIco, QByteArray("Hallo, das ist kein Icon.\n")}}) {
        // The QFile goes out of scope with each turn of the loop, which flushes and closes it
        // before anything is extracted.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The program holds three icons and the icon file one, so the first index that fails, 3 or 1,
    // shows which kind of file the engine took each to be despite its name.
    QCOMPARE(extractIcon(zendrilo::nativePathOf(peNamedIco), 2).status, ExtractStatus::Found);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(peNamedIco), 3).status, ExtractStatus::NoSuchIcon);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(icoNamedExe), 0).status, ExtractStatus::Found);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(icoNamedExe), 1).status, ExtractStatus::NoSuchIcon);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(textNamedIco), 0).status,
             ExtractStatus::NotIconSource);
}

void IconExtractTest::peIndexOrder() {
    // Each group's only image has a width that names it. Added out of order:
    // the file stores named entries first, sorted, then IDs ascending.
    PeBuilder pe;
    pe.addIcon(numbered(7), {dib(16, 16, 4)});
    pe.addIcon(named("ZETA"), {dib(20, 20, 4)});
    pe.addIcon(numbered(2), {dib(24, 24, 4)});
    pe.addIcon(named("alpha"), {dib(28, 28, 4)}, 0x409);
    pe.addIcon(named("alpha"), {dib(40, 40, 4)}, 0x407); // the first language stored
    pe.addResource(5, numbered(1), "a dialog, not an icon");
    // Names come before IDs: alpha with 40, ZETA with 20, then ID 2 with 24 and ID 7 with 16.
    // Language 407 sorts below 409, so 40 stands for alpha, and 28 does not appear because a
    // further language is no further icon. alpha precedes ZETA although Z has the lower character
    // code.
    QCOMPARE(sourceWidths(extractAll(pe.build())), (QList<int>{40, 20, 24, 16}));
}

void IconExtractTest::neIndexOrder() {
    NeBuilder ne;
    ne.addIcon(numbered(9), {dib(16, 16, 4)});
    ne.addIcon(named("MAIN"), {dib(20, 20, 4)});
    ne.addIcon(numbered(3), {dib(24, 24, 4)});
    // NE order is the order of the table itself, names and IDs mixed: 9, MAIN, 3 as added, where a
    // PE file would have sorted them.
    QCOMPARE(sourceWidths(extractAll(ne.build())), (QList<int>{16, 20, 24}));
}

void IconExtractTest::imageChoice_data() {
    // Images in directory order as width x height x bits (p for PNG); the
    // expected choice the same way.
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("chosen");
    // Distance from 32 x 32 counts first, then the larger image, then the greater depth. 48 and 24
    // are 16 and 8 away from 32, so 24 wins; 16 and 48 are both 16 away, so the larger one does,
    // even at 4 bits against 32.
    QTest::newRow("exact size wins") << QStringList{"16x16x8", "48x48x8", "32x32x8"} << "32x32x8";
    QTest::newRow("nearer wins") << QStringList{"48x48x8", "24x24x8"} << "24x24x8";
    QTest::newRow("tie: larger (16 or 48)") << QStringList{"16x16x32", "48x48x4"} << "48x48x4";
    QTest::newRow("tie: larger (24 or 40)") << QStringList{"24x24x8", "40x40x8"} << "40x40x8";
    // 32 x 16 misses the standard size by 0 and 16, 24 x 24 by 8 and 8, which is 16 in sum for
    // both. Of the two, 24 x 24 has the larger area, 576 pixels against 512.
    QTest::newRow("tie by distance, not square") << QStringList{"32x16x8", "24x24x8"} << "24x24x8";
    QTest::newRow("same size: deepest")
        << QStringList{"32x32x4", "32x32x32", "32x32x8"} << "32x32x32";
    QTest::newRow("same size: colour over black and white")
        << QStringList{"32x32x1", "32x32x4"} << "32x32x4";
    QTest::newRow("PNG counts as 32 bits") << QStringList{"32x32x24", "32x32xp"} << "32x32xp";
    QTest::newRow("PNG at 32 over deep DIB at 48")
        << QStringList{"48x48x32", "32x32xp"} << "32x32xp";
    QTest::newRow("large PNG loses to small DIB")
        << QStringList{"256x256xp", "16x16x4"} << "16x16x4";
    QTest::newRow("directory sizes ignored")
        << QStringList{"16x16x4 says 32", "32x32x4 says 16"} << "32x32x4";
    // With the 32 unreadable, 16 and 48 tie at a distance of 16 and the larger one is taken. A
    // broken image costs the icon its best picture but not its existence.
    QTest::newRow("best image broken: next best")
        << QStringList{"16x16x8", "32x32x8 cut", "48x48x8"} << "48x48x8";
    QTest::newRow("only 16-bit") << QStringList{"16x16x16", "64x64x16"} << "16x16x16";
}

void IconExtractTest::imageChoice() {
    QFETCH(QStringList, images);
    QFETCH(QString, chosen);
    QList<QByteArray> data;
    for (const QString& entry : images) {
        // section cuts off a remark such as "says 32" or "cut". What is left, for instance
        // 32x32xp, splits into 32, 32 and p.
        const QStringList parts = entry.section(' ', 0, 0).split('x');
        const int w = parts[0].toInt(), h = parts[1].toInt();
        QByteArray image = parts[2] == "p" ? png(w, h) : dib(w, h, parts[2].toInt());
        if (entry.endsWith(" cut"))
            image.chop(image.size() / 2);
        data.append(image);
    }
    QByteArray file = iconFile(data);
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (images[i].contains(" says ")) {
            // The directory starts at byte 6 with 16 bytes per image, and the first two of these
            // are width and height; for entry 1 that is bytes 22 and 23. The image's own header
            // stays true, and the choice has to follow it.
            const char lie = char(images[i].section(' ', 2).toInt());
            file[6 + 16 * i] = lie;
            file[6 + 16 * i + 1] = lie;
        }
    }
    const Run run = extractAll(file);
    QCOMPARE(run.icons.size(), 1);
    const IconSource source = run.icons[0].source;
    // The depth goes back into the notation of the table, where a PNG is p, so that one counted as
    // 32 bits cannot be mistaken for a 32-bit DIB.
    const QString depth =
        source.format == IconSource::Format::Png ? "p" : QString::number(source.bits);
    QCOMPARE(QString("%1x%2x%3").arg(source.width).arg(source.height).arg(depth), chosen);
    QVERIFY(wellFormed(run.icons[0]));
}

void IconExtractTest::directoryOrderBreaksFullTies() {
    const QByteArray first = dib(testPicture(32, 32, 1), {}, 8);
    const QByteArray second = dib(testPicture(32, 32, 2), {}, 8);
    const Icon icon = extractAll(iconFile({first, second})).icons.value(0);
    // Same size and same depth leave nothing but the position. The second check makes sure that
    // the two pictures differ at this pixel at all, without which the first would prove nothing.
    QCOMPARE(toImage(icon.colour).pixel(0, 0), testPicture(32, 32, 1).pixel(0, 0));
    QVERIFY(toImage(icon.colour).pixel(0, 0) != testPicture(32, 32, 2).pixel(0, 0));
}

void IconExtractTest::depthsDecode_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("bitfields");
    QTest::addColumn<int>("tolerance"); // 5-bit channels cannot hold 0x80 or 0xC0
    // A value of 192 cut to its top five bits is 24, and 24 * 255 / 31 gives 197 rather than 192;
    // a tolerance of 8 leaves room for that. The other depths have to come back exactly.
    QTest::newRow("4 bits") << 4 << false << 0;
    QTest::newRow("8 bits") << 8 << false << 0;
    QTest::newRow("16 bits, 5-5-5") << 16 << false << 8;
    QTest::newRow("16 bits, bitfields 5-6-5") << 16 << true << 8;
    QTest::newRow("24 bits") << 24 << false << 0;
    QTest::newRow("32 bits") << 32 << false << 0;
    QTest::newRow("32 bits, bitfields") << 32 << true << 0;
}

void IconExtractTest::depthsDecode() {
    QFETCH(int, bits);
    QFETCH(bool, bitfields);
    QFETCH(int, tolerance);
    const QImage picture = testPicture(32, 32);
    const QImage mask = testMask(32, 32);
    // The source is 32 x 32 already, so no scaling stands in the way of comparing pixel by pixel.
    // Of the two options, the first asks for channel bit masks and the second for an AND mask,
    // which alphaAndMask leaves out in some rows.
    const Run run = extractAll(iconFile({dib(picture, mask, bits, {bitfields, true})}));
    QCOMPARE(run.icons.size(), 1);
    const Icon& icon = run.icons[0];
    QCOMPARE(icon.source.bits, bits);
    QVERIFY(wellFormed(icon));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb want = picture.pixel(x, y), got = toImage(icon.colour).pixel(x, y);
            QCOMPARE(maskImage(icon.mask).pixelIndex(x, y), mask.pixelIndex(x, y));
            // The fixture's alpha is 255 throughout: at 32 bits it alone is
            // drawn, below the mask is.
            QCOMPARE(qAlpha(got), bits < 32 && mask.pixelIndex(x, y) ? 0 : 255);
            QVERIFY2(std::abs(qRed(want) - qRed(got)) <= tolerance &&
                         std::abs(qGreen(want) - qGreen(got)) <= tolerance &&
                         std::abs(qBlue(want) - qBlue(got)) <= tolerance,
                     qPrintable(QString("pixel %1,%2: %3 for %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got, 8, 16)
                                    .arg(want, 8, 16)));
        }
    }
}

void IconExtractTest::alphaAndMask_data() {
    // A 32 x 32 picture whose left half has alpha 0 (or, "faint", alpha 1 to
    // 51, as a drop shadow has); the AND mask as stated. With an alpha
    // channel of its own the picture is drawn by its alpha alone; the mask
    // keeps every pixel of alpha 0 besides its own bits.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("andMask");  // none, zero, cut, corner, left
    QTest::addColumn<QString>("expected"); // the mask: left, corner, left+corner
    QTest::addColumn<bool>("alphaDrawn");  // else the mask is drawn
    QTest::newRow("32 bits, AND all zero: alpha decides") << "dib32"
                                                          << "zero"
                                                          << "left" << true;
    QTest::newRow("32 bits, AND missing: alpha decides") << "dib32"
                                                         << "none"
                                                         << "left" << true;
    QTest::newRow("32 bits, AND cut short: alpha decides") << "dib32"
                                                           << "cut"
                                                           << "left" << true;
    QTest::newRow("32 bits, AND set on opaque pixels: drawn by alpha, kept in the mask")
        << "dib32"
        << "corner"
        << "left+corner" << true;
    QTest::newRow("32 bits, faint alpha under set AND bits: drawn") << "dib32 faint"
                                                                    << "left"
                                                                    << "left" << true;
    // Drawn by its alpha, this icon would be invisible. A channel of zeros throughout is taken as
    // no alpha channel, and the pixels outside the AND mask come out opaque.
    QTest::newRow("32 bits, alpha all zero: AND decides") << "dib32 opaque0"
                                                          << "corner"
                                                          << "corner" << false;
    QTest::newRow("PNG: alpha decides") << "png"
                                        << "none"
                                        << "left" << true;
}

void IconExtractTest::alphaAndMask() {
    QFETCH(QString, kind);
    QFETCH(QString, andMask);
    QFETCH(QString, expected);
    QFETCH(bool, alphaDrawn);
    QImage picture = testPicture(32, 32);
    // Changes the alpha of the left half, or of the whole picture for opaque0, and leaves the RGB
    // in place, because the hidden colours are expected back unchanged. For the faint kind the
    // alpha is at least 1, so the pixel counts as drawn even where its AND bit is set.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (kind == "dib32 opaque0" || x < 16)
                picture.setPixel(x, y,
                                 (picture.pixel(x, y) & 0x00FFFFFF) |
                                     (kind == "dib32 faint" ? QRgb(1 + (x + y) % 51) << 24 : 0));
    QImage mask;
    if (andMask == "corner") {
        mask = testMask(32, 32);
    } else if (andMask == "left") {
        mask = testMask(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                mask.setPixel(x, y, x < 16 ? 1 : 0);
    }
    // For the rows zero, none and cut the mask is still a null QImage here, and the second option
    // tells whether an AND mask is written at all.
    QByteArray image =
        kind == "png" ? png(picture) : dib(picture, mask, 32, {false, andMask != "none"});
    // The AND mask ends the DIB with 32 rows of 4 bytes. Taking 10 bytes off damages its last
    // three rows, which are the topmost of the picture since rows are stored from the bottom up,
    // and leaves the colour data whole.
    if (andMask == "cut")
        image.chop(10);
    const Run run = extractAll(iconFile({image}));
    QCOMPARE(run.icons.size(), 1);
    const Icon& icon = run.icons[0];
    QVERIFY(wellFormed(icon));
    const QImage corner = testMask(32, 32);
    // What every program shows of it: the grid, a PNG, the drag picture.
    const QImage shown = iconPicture(icon);
    // The 16-colour file knows no alpha: its mask alone makes it clear.
    const QImage saved = QImage::fromData(zendrilo::bytesOf(iconFileImage(icon)), "ICO");
    QCOMPARE(saved.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool masked = (expected.contains("left") && x < 16) ||
                                (expected.contains("corner") && corner.pixelIndex(x, y));
            QCOMPARE(maskImage(icon.mask).pixelIndex(x, y), masked ? 1 : 0);
            // The RGB under the mask is kept as stored.
            QCOMPARE(toImage(icon.colour).pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF);
            // Where alpha is drawn, a pixel keeps its own value, faint ones included; otherwise
            // the mask leaves just 0 or 255.
            const int alpha = alphaDrawn ? qAlpha(picture.pixel(x, y)) : masked ? 0 : 255;
            QCOMPARE(qAlpha(toImage(icon.colour).pixel(x, y)), alpha);
            QCOMPARE(shown.pixel(x, y), toImage(icon.colour).pixel(x, y));
            // For an opaque pixel under an AND bit the two outputs differ: iconPicture shows it,
            // while the 16-colour file hides it, because that file follows the mask.
            QCOMPARE(qAlpha(saved.pixel(x, y)), masked ? 0 : 255);
        }
    }
}

void IconExtractTest::blackAndWhiteIcons() {
    const QImage xorPlane = blackAndWhite(testPicture(32, 32));
    const QImage andPlane = testMask(32, 32);
    const Run run = extractAll(iconFile({dib(xorPlane, andPlane, 1)}));
    QCOMPARE(run.icons.size(), 1);
    const Icon& icon = run.icons[0];
    QVERIFY(!icon.hasColour());
    // Rows 0 to 31 hold the AND plane and rows 32 to 63 the XOR plane, while width() and height()
    // still report the icon as 32 x 32.
    QCOMPARE(maskImage(icon.mask).size(), QSize(32, 64));
    QCOMPARE(icon.width(), 32);
    QCOMPARE(icon.height(), 32);
    QCOMPARE(icon.source.bits, 1);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(maskImage(icon.mask).pixelIndex(x, y), andPlane.pixelIndex(x, y));
            // In the XOR plane a 1 stands for white, here any grey value of 128 or more.
            QCOMPARE(maskImage(icon.mask).pixelIndex(x, 32 + y),
                     qGray(xorPlane.pixel(x, y)) >= 128 ? 1 : 0);
        }
    }
    // A 16 x 16 one is brought to 32 x 32 with both planes.
    const Icon small = extractAll(iconFile({dib(16, 16, 1)})).icons.value(0);
    QVERIFY(!small.hasColour());
    QCOMPARE(maskImage(small.mask).size(), QSize(32, 64));
    QCOMPARE(small.source.width, 16);
}

// A 1-bit image is black and white only when its two colours are black and
// white; any other pair makes a colour icon, which saves in 16 colours.
void IconExtractTest::oneBitPalette_data() {
    QTest::addColumn<QRgb>("first");
    QTest::addColumn<QRgb>("second");
    QTest::addColumn<bool>("blackAndWhite");
    QTest::newRow("black, white") << qRgb(0, 0, 0) << qRgb(255, 255, 255) << true;
    // With the palette reversed, a stored 1 bit means black. The result is compared by colour and
    // not by bit, so the plane has to be turned round for this row.
    QTest::newRow("white, black") << qRgb(255, 255, 255) << qRgb(0, 0, 0) << true;
    QTest::newRow("red, blue") << qRgb(255, 0, 0) << qRgb(0, 0, 255) << false;
    QTest::newRow("black, grey") << qRgb(0, 0, 0) << qRgb(128, 128, 128) << false;
}

void IconExtractTest::oneBitPalette() {
    QFETCH(QRgb, first);
    QFETCH(QRgb, second);
    QFETCH(bool, blackAndWhite);
    QImage picture(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixel(x, y, (x / 4 + y / 8) % 2 ? second : first);
    const Icon icon =
        extractAll(iconFile({oneBitDib(picture, testMask(32, 32), first, second)})).icons.value(0);
    QCOMPARE(icon.source.bits, 1);
    QCOMPARE(icon.hasColour(), !blackAndWhite);
    if (blackAndWhite) {
        QCOMPARE(maskImage(icon.mask).size(), QSize(32, 64));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(maskImage(icon.mask).pixelIndex(x, 32 + y),
                         picture.pixel(x, y) == qRgb(255, 255, 255));
        return;
    }
    QCOMPARE(maskImage(icon.mask).size(), QSize(32, 32));
    // Pixels under the mask have lost their alpha, so it is set again before comparing with the
    // opaque original.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(toImage(icon.colour).pixel(x, y) | 0xFF000000, picture.pixel(x, y));
    // Saving throws for an icon without colour, so this also shows that the red and blue one got a
    // colour plane.
    QVERIFY(!zendrilo::bytesOf(iconFileImage(icon)).isEmpty());
}

void IconExtractTest::scaledToStandardSize_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16 up to 32") << 16;
    QTest::newRow("48 down to 32") << 48;
    QTest::newRow("64 down to 32") << 64;
}

void IconExtractTest::scaledToStandardSize() {
    // A 4 x 4 board of plain squares, some transparent: at 32 x 32 the middle
    // of each square keeps its colour and its mask exactly.
    QFETCH(int, size);
    // A square is 4, 12 or 16 pixels wide in the source and 8 in the icon.
    const int square = size / 4;
    QImage picture(size, size, QImage::Format_ARGB32);
    QImage mask = testMask(size, size);
    // Sums divisible by 3 pick six of the sixteen squares: (0,0), (3,0), (1,1), (2,2), (0,3) and
    // (3,3).
    auto transparent = [](int sx, int sy) { return (sx + 2 * sy) % 3 == 0; };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            picture.setPixel(x, y, sixteenColours()[(x / square + 4 * (y / square)) % 16]);
            mask.setPixel(x, y, transparent(x / square, y / square) ? 1 : 0);
        }
    }
    const Icon icon = extractAll(iconFile({dib(picture, mask, 8)})).icons.value(0);
    QCOMPARE(icon.source.width, size);
    QVERIFY(wellFormed(icon));
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // The sample points are 4, 12, 20 and 28, in the middle of an 8-pixel square and away
            // from its edges, where scaling may mix neighbours.
            const int x = 8 * sx + 4, y = 8 * sy + 4;
            QCOMPARE(maskImage(icon.mask).pixelIndex(x, y), transparent(sx, sy) ? 1 : 0);
            QCOMPARE(toImage(icon.colour).pixel(x, y) & 0xFFFFFF,
                     sixteenColours()[(sx + 4 * sy) % 16] & 0xFFFFFF);
        }
    }
}

// Our picture decoders against Qt's readers, over the fuzz seeds: the same
// pixels and depth.
void IconExtractTest::picturesReadAsAPictureReaderDoes_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"24bit.bmp", "32bit-v5-alpha.bmp", "core-header-8bit.bmp", "palette-1bit.bmp",
          "palette-4bit-top-down.bmp", "palette-8bit-20-used.bmp", "colour.jpg", "progressive.jpg",
          "grey.jpg", "cmyk.jpg", "transparent.gif", "interlaced-frame-off-canvas.gif"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void IconExtractTest::picturesReadAsAPictureReaderDoes() {
    QFETCH(QString, name);
    QFile file(QStringLiteral(ZENDRILO_SOURCE_DIR "/fuzz/corpus/picture/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QImage expected = QImage::fromData(bytes);
    QVERIFY(!expected.isNull());
    const std::optional<IconContainer> container = parseIconContainer(bytes);
    QVERIFY(container && container->kind == IconContainer::Kind::Picture);
    DecodeBudget budget(quint64(64) << 20);
    const std::optional<DecodedPicture> picture =
        decodePicture(bytes, container->pictureFormat, budget);
    QVERIFY(picture);
    QCOMPARE(toImage(picture->pixels), expected.convertToFormat(QImage::Format_ARGB32));
    // Qt's depth need not be the stored one: a GIF counts as 8 whatever format the reader returns,
    // and an opaque picture of 24 bits sits in a 32-bit format without alpha. Both are translated
    // before the comparison.
    const int depth = name.endsWith(".gif")        ? 8
                      : expected.depth() <= 8      ? expected.depth()
                      : expected.hasAlphaChannel() ? 32
                                                   : 24;
    QCOMPARE(picture->bits, depth);
}

// Where the BMP format leaves room, our reading is the sound one: 16-bit
// channels reach full strength, and pixels that no run-length code reaches
// take the first palette colour.
void IconExtractTest::pictureDecodingWhereReadersDiffer() {
    const auto read = [](const QString& name) {
        QFile file(QStringLiteral(ZENDRILO_SOURCE_DIR "/fuzz/corpus/picture/") + name);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        DecodeBudget budget(quint64(64) << 20);
        return decodePicture(bytes, "bmp", budget);
    };
    const auto bytesOf = [](const QString& name) {
        QFile file(QStringLiteral(ZENDRILO_SOURCE_DIR "/fuzz/corpus/picture/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // 5-6-5 bits: each channel scaled so that all ones is 255.
    const std::optional<DecodedPicture> wide = read("16bit-565.bmp");
    QVERIFY(wide);
    const QByteArray bits = bytesOf("16bit-565.bmp");
    // BMP rows are padded to 4 bytes: five pixels of 2 bytes take 10 and occupy 12. The file
    // states at byte 10 where its pixels start.
    const int stride = (wide->pixels.width * 2 + 3) / 4 * 4;
    const int offset = int(qFromLittleEndian<quint32>(bits.constData() + 10));
    for (int x = 0; x < wide->pixels.width; ++x) {
        // The top row is stored last.
        const quint16 v = qFromLittleEndian<quint16>(bits.constData() + offset +
                                                     (wide->pixels.height - 1) * stride + 2 * x);
        // Five ones are 31, and 31 * 255 / 31 is 255. Shifting the channel left by three would
        // stop at 248.
        const QRgb want = qRgb((v >> 11) * 255 / 31, (v >> 5 & 63) * 255 / 63, (v & 31) * 255 / 31);
        QCOMPARE(wide->pixels.row(0)[x], want);
    }
    // Bottom row first: a run of three of index 7, a move of (2, 1), a run of
    // two of index 9, the end of the line and of the picture.
    const std::optional<DecodedPicture> runs = read("rle8-delta.bmp");
    QVERIFY(runs);
    const QByteArray coded = bytesOf("rle8-delta.bmp");
    // The colour table follows the 14-byte file header and the 40-byte image header, four bytes to
    // an entry in the order blue, green, red, unused.
    const auto colour = [&coded](int index) {
        const char* entry = coded.constData() + 14 + 40 + 4 * index;
        return qRgb(uchar(entry[2]), uchar(entry[1]), uchar(entry[0]));
    };
    const int bottom = runs->pixels.height - 1;
    // After three pixels the position is x = 3. The move leads to x = 5 one row further up, where
    // the two pixels of index 9 fill columns 5 and 6. Columns 4 to 7 of that row are therefore 0,
    // 9, 9, 0, and column 3 of the bottom row was passed over.
    const QList<QRgb> bottomRow{colour(7), colour(7), colour(7), colour(0)};
    const QList<QRgb> nextRow{colour(0), colour(9), colour(9), colour(0)};
    for (int x = 0; x < 4; ++x) {
        QCOMPARE(runs->pixels.row(bottom)[x], bottomRow[x]);
        QCOMPARE(runs->pixels.row(bottom - 1)[4 + x], nextRow[x]);
    }
    QCOMPARE(runs->pixels.row(0)[0], colour(0));
}

void IconExtractTest::pictureFitsCentred() {
    // 64 x 32 becomes 32 x 16 in rows 8 to 23; a transparent pixel stays masked.
    QImage wide = testPicture(64, 32);
    // Eight clear columns of the source become four in the icon, so column 1 is masked inside the
    // picture as well as in the border above and below it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 8; ++x)
            wide.setPixel(x, y, 0);
    const Icon icon = extractAll(picture(wide, "png")).icons.value(0);
    QCOMPARE(icon.source.format, IconSource::Format::Picture);
    QCOMPARE(QSize(icon.source.width, icon.source.height), QSize(64, 32));
    QVERIFY(wellFormed(icon));
    for (int y = 0; y < 32; ++y) {
        const bool inside = y >= 8 && y < 24;
        QCOMPARE(maskImage(icon.mask).pixelIndex(1, y), 1); // transparent in the picture
        QCOMPARE(maskImage(icon.mask).pixelIndex(20, y), inside ? 0 : 1);
    }
    // The depth reported follows the kind of picture: 32 for a PNG with alpha, 8 for a GIF, 24 for
    // a JPEG in colour.
    QCOMPARE(icon.source.bits, 32);
    QCOMPARE(extractAll(gif(testPicture(8, 8))).icons.value(0).source.bits, 8);
    QCOMPARE(extractAll(picture(testPicture(8, 8), "jpeg")).icons.value(0).source.bits, 24);
    // Tall pictures are centred across.
    const Icon tall = extractAll(picture(testPicture(10, 40), "bmp")).icons.value(0);
    // 10 x 40 shrinks to 8 x 32, which leaves 12 empty columns on either side: column 16 lies in
    // the picture, 2 and 29 in the border.
    QCOMPARE(maskImage(tall.mask).pixelIndex(16, 16), 0);
    QCOMPARE(maskImage(tall.mask).pixelIndex(2, 16), 1);
    QCOMPARE(maskImage(tall.mask).pixelIndex(29, 16), 1);
}

void IconExtractTest::badEntriesSkippedGoodKept() {
    PeBuilder pe;
    pe.addIcon(numbered(1), {dib(16, 16, 4)});
    pe.addGroup(numbered(2), groupDirectory({dib(20, 20, 4)}, {999})); // no such image
    pe.addIcon(numbered(3), {dib(24, 24, 4)});
    pe.addGroup(numbered(4), "\0\0\1\0");                            // directory cut short
    pe.addIcon(numbered(5), {QByteArray(200, 'x'), dib(28, 28, 4)}); // one bad image
    // 30 bytes are fewer than the 40 of the image header alone.
    pe.addIcon(numbered(6), {dib(32, 32, 4).left(30)});              // only a bad image
    pe.addIcon(numbered(7), {dib(36, 36, 4)});
    // Groups 2, 4 and 6 yield nothing and take no index, so 24 follows 16 at once. Group 5
    // survives on its second image, because one readable image is enough.
    QCOMPARE(sourceWidths(extractAll(pe.build())), (QList<int>{16, 24, 28, 36}));

    // A group whose data entry points past the end is skipped the same way.
    PeBuilder broken;
    broken.addIcon(numbered(1), {dib(16, 16, 4)});
    broken.addIcon(numbered(2), {dib(24, 24, 4)});
    QByteArray bytes = broken.build();
    // A resource data entry begins with the address of the data; the size follows 4 bytes later.
    put32(bytes, broken.layout().groupDataEntries[0], 0x7FFFFF00);
    QCOMPARE(sourceWidths(extractAll(bytes)), QList<int>{24});

    NeBuilder ne;
    ne.addIcon(numbered(1), {dib(16, 16, 4)});
    ne.addGroup(numbered(2), groupDirectory({dib(20, 20, 4)}, {77}));
    ne.addIcon(numbered(3), {dib(24, 24, 4)});
    QCOMPARE(sourceWidths(extractAll(ne.build())), (QList<int>{16, 24}));
}

void IconExtractTest::malformedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("icons"); // how many icons must still come out

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("MZ alone") << QByteArray("MZ") << 0;
    QTest::newRow("text") << QByteArray("just some words") << 0;

    PeBuilder builder;
    builder.addIcon(numbered(1), {dib(32, 32, 4)});
    builder.addIcon(numbered(2), {dib(16, 16, 4)});
    const QByteArray pe = builder.build();
    const PeLayout layout = builder.layout();
    // Works on a copy, so that a row has a single field damaged and its count of icons can be put
    // down to that field. wide selects a 32-bit field; otherwise 16 bits are written.
    auto patched = [&](qsizetype at, quint32 value, bool wide = true) {
        QByteArray bytes = pe;
        wide ? put32(bytes, at, value) : put16(bytes, at, quint16(value));
        return bytes;
    };
    const qsizetype root = layout.resourceRoot;
    const qsizetype groupTypeEntry = root + 16 + 8; // ICON (3) sorts before GROUP_ICON (14)
    // A resource directory has a 16-byte header and then 8-byte entries, each an ID or name
    // followed by an offset. The high bit of the offset marks a subdirectory and is masked off to
    // get the position, counted from the root.
    const quint32 groupTypeDirectory = get32(pe, groupTypeEntry + 4) & 0x7FFFFFFF;
    // The field at 0x3C tells where the PE header is, which in the built file is 0x40. From there,
    // 6 bytes in, comes the number of sections at 0x46, and 24 bytes in the magic of the optional
    // header at 0x58.
    QTest::newRow("PE header offset past the end") << patched(0x3C, 0xFFFFFFF0) << 0;
    QTest::newRow("PE signature wrong") << patched(0x40, 0x00004550 + 1) << 0;
    QTest::newRow("PE optional header magic unknown") << patched(0x58, 0x0107, false) << 0;
    QTest::newRow("PE no resource directory") << patched(layout.resourceDataDirectory, 0) << 0;
    QTest::newRow("PE resource address in no section")
        << patched(layout.resourceDataDirectory, 0x90000000) << 0;
    // Byte 20 of a section header holds the file position of the section's data.
    QTest::newRow("PE section data past the end")
        << patched(layout.sectionTable + 20, 0xFFFFF000) << 0;
    QTest::newRow("PE no sections") << patched(0x46, 0, false) << 0;
    // Both icons remain: the section that holds the resources is still found, since it comes ahead
    // of the invented ones.
    QTest::newRow("PE 65535 sections") << patched(0x46, 0xFFFF, false) << 2;
    // The 16-bit counts of named and of numbered entries sit side by side at byte 12, so one
    // 32-bit write sets both.
    QTest::newRow("PE root claims 65535 entries twice, has two")
        << patched(root + 12, 0xFFFFFFFF) << 2;
    // An offset of 0 with the subdirectory bit set is the root itself. The walk has to end instead
    // of circling. Here the loop replaces the way to both groups, so nothing is left; in the next
    // row it replaces one name, and the other icon stays.
    QTest::newRow("PE type directory loops to the root")
        << patched(groupTypeEntry + 4, 0x80000000) << 0;
    QTest::newRow("PE name directory loops to the type directory")
        << patched(root + qsizetype(groupTypeDirectory) + 16 + 4, 0x80000000 | groupTypeDirectory)
        << 1;
    // At the language level an entry should lead to data and not to a further directory. The first
    // icon drops out, the second stays.
    QTest::newRow("PE language entry points at a fourth level")
        << patched(layout.groupLanguageEntries[0] + 4, 0x80000000) << 1;
    QTest::newRow("PE group data size zero") << patched(layout.groupDataEntries[0] + 4, 0) << 1;
    QTest::newRow("PE group data size huge")
        << patched(layout.groupDataEntries[0] + 4, 0xFFFFFFFF) << 1;
    QTest::newRow("PE group data address past the end")
        << patched(layout.groupDataEntries[0], 0xFFFFFFF0) << 1;
    // The count goes far beyond the data of the group. Images are taken as far as the data
    // reaches, so the real one is still found and both icons come out.
    QTest::newRow("PE group claims 65535 images")
        << patched(layout.groupData[0] + 4, 0xFFFF, false) << 2;
    QTest::newRow("PE group with no images") << patched(layout.groupData[0] + 4, 0, false) << 1;
    QTest::newRow("PE group of cursor type") << patched(layout.groupData[0] + 2, 2, false) << 1;
    QTest::newRow("PE group of the whole file")
        << patched(layout.groupDataEntries[0] + 4, quint32(pe.size() - layout.groupData[0])) << 2;

    NeBuilder neBuilder;
    neBuilder.addIcon(numbered(1), {dib(32, 32, 4)});
    const QByteArray ne = neBuilder.build();
    const qsizetype table = neBuilder.resourceTable();
    auto nePatched = [&](qsizetype at, quint16 value) {
        QByteArray bytes = ne;
        put16(bytes, at, value);
        return bytes;
    };
    // The resource table begins with the shift. The first type record follows at 2 with its ID,
    // has its count at 4 and its first resource entry at 10, made of offset and length.
    QTest::newRow("NE shift 40") << nePatched(table, 40) << 0;
    QTest::newRow("NE shift 31") << nePatched(table, 31) << 0;
    QTest::newRow("NE table offset past the end") << nePatched(0x40 + 0x24, 0xFFF0) << 0;
    QTest::newRow("NE count 65535") << nePatched(table + 4, 0xFFFF) << 0;
    QTest::newRow("NE image offset past the end") << nePatched(table + 10, 0xFFFF) << 0;
    QTest::newRow("NE image length zero") << nePatched(table + 12, 0) << 0;
    QTest::newRow("NE image length short: the group's byte count holds")
        << nePatched(table + 12, 1) << 1;
    QTest::newRow("NE no terminating type") << ne.left(table + 8 + 12) << 0;

    const QByteArray ico = iconFile({dib(32, 32, 4), dib(16, 16, 8)});
    auto icoPatched = [&](qsizetype at, quint32 value) {
        QByteArray bytes = ico;
        put32(bytes, at, value);
        return bytes;
    };
    // An ICO entry holds the size of its image at byte 8 and the offset at byte 12; the entries
    // start at byte 6.
    const qsizetype firstImage = get32(ico, 6 + 12);
    QTest::newRow("ICO count zero") << QByteArray("\0\0\1\0\0\0", 6) << 0;
    // The 32-bit write also clears the width and height bytes of the first entry, which the choice
    // of image does not go by.
    QTest::newRow("ICO count 65535, two entries") << icoPatched(4, 0xFFFF) << 1;
    QTest::newRow("ICO offset past the end") << icoPatched(6 + 12, 0xFFFFFFF0) << 1;
    QTest::newRow("ICO size huge") << icoPatched(6 + 8, 0xFFFFFFFF) << 1;
    QTest::newRow("ICO size zero") << icoPatched(6 + 8, 0) << 1;
    // This and the following rows damage the header of the first image: width at 4, height at 8,
    // depth at 14, compression at 16, colours used at 32. The 16 x 16 image beside it is
    // untouched, so the file still gives its one icon.
    QTest::newRow("DIB width zero") << icoPatched(firstImage + 4, 0) << 1;
    QTest::newRow("DIB width 100000") << icoPatched(firstImage + 4, 100000) << 1;
    QTest::newRow("DIB height negative") << icoPatched(firstImage + 8, quint32(-64)) << 1;
    QTest::newRow("DIB height huge") << icoPatched(firstImage + 8, 0x7FFFFFFF) << 1;
    QTest::newRow("DIB depth 7") << icoPatched(firstImage + 14, 7) << 1;
    QTest::newRow("DIB compressed") << icoPatched(firstImage + 16, 1) << 1;
    QTest::newRow("DIB colours used huge") << icoPatched(firstImage + 32, 0xFFFFFFFF) << 1;
    QTest::newRow("DIB header size huge") << icoPatched(firstImage, 0xFFFFFFF0) << 1;
    QByteArray bigPng = png(8, 8);
    // The width in a PNG stands at byte 16, after 8 bytes of signature and 8 of chunk length and
    // type. put32 writes little-endian, so the value is swapped first to land in PNG's big-endian
    // order.
    put32(bigPng, 16, qToBigEndian<quint32>(100000));
    QTest::newRow("PNG claims 100000 wide") << iconFile({bigPng}) << 0;
    QTest::newRow("PNG cut after its header") << iconFile({png(32, 32).left(40)}) << 0;
    QTest::newRow("PNG cut, DIB beside it")
        << iconFile({png(32, 32).left(60), dib(16, 16, 4)}) << 1;

    const QByteArray ani = aniFile({iconFile({dib(32, 32, 4)})});
    // The icon survives a RIFF size that runs past the end of the file. A first chunk of such a
    // size, in the next row, covers the frames behind it and leaves nothing to find.
    QTest::newRow("ANI RIFF size huge") << [&] {
        QByteArray b = ani;
        put32(b, 4, 0xFFFFFFFF);
        return b;
    }() << 1;
    QTest::newRow("ANI first chunk size huge") << [&] {
        QByteArray b = ani;
        put32(b, 16, 0xFFFFFFF0);
        return b;
    }() << 0;
    QTest::newRow("ANI without frames") << [&] {
        QByteArray b = ani;
        b.replace("fram", "xxxx");
        return b;
    }() << 0;
}

void IconExtractTest::malformedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, icons);
    const Run run = extractAll(bytes);
    QCOMPARE(run.icons.size(), icons);
    // A damaged file that still gives an icon ends like an intact one; a file that gives none
    // counts as no icon source.
    QCOMPARE(run.end, icons ? ExtractStatus::NoSuchIcon : ExtractStatus::NotIconSource);
    for (const Icon& icon : run.icons)
        QVERIFY(wellFormed(icon));
}

void IconExtractTest::truncatedAnywhere_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PE32") << threeIconPe(false);
    QTest::newRow("PE32+") << threeIconPe(true);
    QTest::newRow("NE") << threeIconNe(4);
    QTest::newRow("ICO") << iconFile({dib(16, 16, 4), png(32, 32)});
    QTest::newRow("ANI") << aniFile({iconFile({dib(16, 16, 8)})});
}

void IconExtractTest::truncatedAnywhere() {
    // Cut at every length: through every header, table and image. Whatever
    // remains gives a clean answer; the sanitizer build checks every read.
    QFETCH(QByteArray, bytes);
    // The whole file has to give icons first. With a total of 0 the comparisons below would also
    // hold for an engine that finds nothing.
    const int total = int(extractAll(bytes).icons.size());
    QVERIFY(total > 0);
    // 7 is odd, so successive cuts fall at different positions within fields of 2, 4, 8 and 16
    // bytes. The first cut leaves an empty file.
    for (qsizetype length = 0; length < bytes.size(); length += 7) {
        const Run run = extractAll(bytes.left(length));
        QVERIFY(run.icons.size() <= total);
        QCOMPARE(run.end,
                 run.icons.isEmpty() ? ExtractStatus::NotIconSource : ExtractStatus::NoSuchIcon);
    }
}

void IconExtractTest::onlyRegularFiles() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.ico");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody writes to the FIFO: opening it for reading would wait for ever.
    QCOMPARE(extractIcon(zendrilo::nativePathOf(fifo), 0).status, ExtractStatus::NotIconSource);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(dir.path()), 0).status,
             ExtractStatus::NotIconSource);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(dir.filePath("missing.exe")), 0).status,
             ExtractStatus::NotIconSource);
    QCOMPARE(extractIcon(zendrilo::nativePathOf("/dev/zero"), 0).status,
             ExtractStatus::NotIconSource);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(QString()), 0).status,
             ExtractStatus::NotIconSource);

    // Nor is anything else opened at all: opening a device may act (a
    // terminal allocated). inotify reports every open of a watched node.
    QStringList nodes{fifo};
    const QString device = dir.filePath("null.ico");
    // Creating a device node usually needs privileges, so this one joins the list only if the call
    // succeeds. 1 and 3 are the numbers of /dev/null on Linux.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        nodes << device;
    // Non-blocking, because the expected outcome is that there is nothing to read: read then
    // returns -1 with EAGAIN instead of waiting. The watches are added after the checks above and
    // so see just the extractions that follow them.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    for (const QString& node : nodes)
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(node).constData(), IN_OPEN) >= 0);
    for (const QString& node : nodes)
        QCOMPARE(extractIcon(zendrilo::nativePathOf(node), 0).status, ExtractStatus::NotIconSource);
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    // Saved at once, since close may change errno.
    const int error = errno;
    ::close(watch);
    QCOMPARE(got, ssize_t(-1));
    QCOMPARE(error, EAGAIN);
}

void IconExtractTest::changedFileIsReadAgain() {
    QTemporaryDir dir;
    const QString path = dir.filePath("changing.ico");
    // The file is closed, and so written out, when the lambda returns. A failing QVERIFY in here
    // leaves the lambda but not the test.
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write(iconFile({dib(16, 16, 4)}));
    QCOMPARE(extractIcon(zendrilo::nativePathOf(path), 0).icon.source.width, 16);
    // The same path now holds a program, so even the kind of source has to be found anew: index 1
    // did not exist before, and index 0 is another icon.
    write(threeIconPe(false));
    QCOMPARE(extractIcon(zendrilo::nativePathOf(path), 1).icon.source.width, 48);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(path), 0).icon.source.width, 32);
    QFile::remove(path);
    QCOMPARE(extractIcon(zendrilo::nativePathOf(path), 0).status, ExtractStatus::NotIconSource);
}

void IconExtractTest::repeatedRunsGiveTheSameIcons() {
    // 1,000 groups share one large image: every run decodes it 1,000 times,
    // which once used up a budget that outlived the run.
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.dll");
    const QByteArray image = dib(256, 256, 32);
    PeBuilder pe;
    pe.addImage(1, image);
    for (int i = 0; i < 1000; ++i)
        pe.addGroup(numbered(quint16(i + 1)), groupDirectory({image}, {1}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pe.build());
    // Closed here because QFile buffers what it writes, while the runs open the path on their own.
    file.close();
    for (int run = 1; run <= 5; ++run) {
        int last = -1;
        // forEachIcon returns how many icons it handed over, and the callback returns true to get
        // the next. last is checked besides the count because it shows that the final icon, too,
        // was made from the 256-pixel image.
        const int count =
            forEachIcon(zendrilo::nativePathOf(path), [&last](quint16 index, Icon icon) {
                if (icon.source.width == 256)
                    last = index;
                return true;
            });
        QCOMPARE(count, 1000);
        QCOMPARE(last, 999);
    }
}

void IconExtractTest::storedImagesAsInTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QByteArray>>("images");

    const QList<QByteArray> two = {dib(16, 16, 4), png(256, 256)};
    PeBuilder pe;
    pe.addIcon(numbered(1), {dib(48, 48, 8)});
    pe.addIcon(numbered(2), two);
    // A group naming a missing image keeps the images it has.
    pe.addImage(40, dib(24, 24, 24));
    // Image 40 exists, 99 does not, so of the two that the directory names one remains.
    pe.addGroup(numbered(3), groupDirectory({dib(24, 24, 24), dib(32, 32, 4)}, {40, 99}));
    const QByteArray peFile = pe.build();
    QTest::newRow("pe second group") << peFile << 1 << two;
    QTest::newRow("pe missing image left out") << peFile << 2 << QList<QByteArray>{dib(24, 24, 24)};
    QTest::newRow("pe past the last icon") << peFile << 3 << QList<QByteArray>{};
    NeBuilder ne;
    ne.addIcon(numbered(1), two);
    QTest::newRow("ne") << ne.build() << 0 << two;
    QTest::newRow("ico") << iconFile(two) << 0 << two;
    QTest::newRow("ani first frame")
        << aniFile({iconFile(two), iconFile({dib(32, 32, 8)})}) << 0 << two;
    // A picture has no icon directory and hence no stored images, although it does give an icon.
    QTest::newRow("picture has none")
        << picture(testPicture(20, 10), "png") << 0 << QList<QByteArray>{};
}

void IconExtractTest::storedImagesAsInTheFile() {
    QFETCH(QByteArray, file);
    QFETCH(int, index);
    QFETCH(QList<QByteArray>, images);
    QTemporaryDir dir;
    const QString path = dir.filePath("stored");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    // One run serves both kinds of request below, first for the stored bytes and then for the
    // icon.
    ExtractionRun run = ExtractionRun::fromNativePath(zendrilo::nativePathOf(path));
    const std::vector<StoredImage> stored = run.storedImages(quint16(index));
    QCOMPARE(int(stored.size()), images.size());
    for (int i = 0; i < images.size(); ++i) {
        QCOMPARE(zendrilo::bytesOf(stored[size_t(i)].bytes), images[i]);
        // The directory entry's own fields, as the fixture writes them.
        const std::optional<IconSource> source = probeIconImage(images[i]);
        QVERIFY(source);
        // A directory byte holds 256 as 0, which applies to both sides of the large PNG.
        QCOMPARE(int(stored[size_t(i)].width), source->width & 0xFF);
        QCOMPARE(int(stored[size_t(i)].height), source->height & 0xFF);
        // The colour count is a byte as well: 16 for 4 bits, but 0 from 8 bits up, where 256 no
        // longer fits.
        QCOMPARE(int(stored[size_t(i)].colourCount), source->bits < 8 ? 1 << source->bits : 0);
        QCOMPARE(int(stored[size_t(i)].planes), 1);
        QCOMPARE(int(stored[size_t(i)].bitCount), source->bits);
    }
    // Asking for stored images and icons in either order gives the same.
    if (!images.isEmpty())
        QCOMPARE(run.icon(quint16(index)).status, ExtractStatus::Found);
}

void IconExtractTest::sharedLanguageDirectory() {
    // Linkers may let names share one language directory; that is no loop.
    PeBuilder builder;
    builder.addIcon(numbered(1), {dib(32, 32, 4)});
    builder.addIcon(numbered(2), {dib(16, 16, 4)});
    builder.addIcon(numbered(3), {dib(48, 48, 4)});
    QByteArray pe = builder.build();
    const qsizetype root = builder.layout().resourceRoot;
    const quint32 groupTypeDirectory = get32(pe, root + 16 + 8 + 4) & 0x7FFFFFFF;
    const qsizetype names = root + qsizetype(groupTypeDirectory) + 16;
    // Entry n of the type directory is at names + 8 * n, with its offset 4 bytes in. The first
    // name's offset is copied over the second and third, so all three lead to the 32 x 32 image. A
    // loop guard that refused any directory seen before would lose two icons here.
    put32(pe, names + 8 + 4, get32(pe, names + 4));
    put32(pe, names + 16 + 4, get32(pe, names + 4));
    QCOMPARE(sourceWidths(extractAll(pe)), (QList<int>{32, 32, 32}));
}

void IconExtractTest::fileChangedDuringTheRun() {
    QTemporaryDir dir;
    const QString path = dir.filePath("changing.dll");
    PeBuilder builder;
    for (int i = 0; i < 200; ++i)
        builder.addIcon(numbered(quint16(i + 1)), {dib(32, 32, 4), dib(16, 16, 8)});
    const QByteArray pe = builder.build();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pe);
    file.close();

    // Touched between every two icons: nothing is parsed again, every icon
    // still comes out.
    int touches = 0;
    // A failed touch returns false and ends the run early, which the count of 200 would reveal.
    // The offset grows by a second with every icon, so that neighbouring icons do not meet the
    // same modification time.
    const int count = forEachIcon(zendrilo::nativePathOf(path), [&](quint16, Icon) {
        QFile touched(path);
        return touched.open(QIODevice::ReadWrite) &&
               touched.setFileTime(QDateTime::currentDateTime().addSecs(++touches),
                                   QFileDevice::FileModificationTime);
    });
    QCOMPARE(count, 200);

    // Cut short half way: the icons read before stay, the rest are skipped
    // as bad, and the run ends as after the last icon.
    ExtractionRun run = ExtractionRun::fromNativePath(zendrilo::nativePathOf(path));
    // The file position of the directory of group 101; everything from there on is cut off.
    const qsizetype half = builder.layout().groupData[100];
    // The bound lies above the 200 icons on purpose of the check further down: a run that gave all
    // of them despite the cut would get to index 200, answer NoSuchIcon there and fail the test on
    // index.
    for (int index = 0; index < 300; ++index) {
        if (index == 50)
            QVERIFY(QFile::resize(path, half));
        const Extracted extracted = run.icon(quint16(index));
        if (index < 50)
            QCOMPARE(extracted.status, ExtractStatus::Found);
        if (extracted.status != ExtractStatus::Found) {
            QCOMPARE(extracted.status, ExtractStatus::NoSuchIcon);
            QVERIFY2(index < 200, qPrintable(QString::number(index)));
            break;
        }
        QVERIFY(wellFormed(extracted.icon));
    }
    // The status is NoSuchIcon after a regular end as well, so the limit is what tells that icons
    // were lost to the cut.
    QCOMPARE(run.limit(), RunLimit::FileCutShort);
    // Rewritten in place with other bytes: bad images are skipped, nothing
    // breaks, and the next run reads the new file.
    ExtractionRun rewritten = ExtractionRun::fromNativePath(zendrilo::nativePathOf(path));
    QCOMPARE(rewritten.icon(0).status, ExtractStatus::Found);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The same length as before, so no read falls short and the limit stays None. What the run
    // learnt of the file earlier now leads to bytes that are no icon images, and no index from 10
    // on gives an icon.
    file.write(QByteArray(pe.size(), '\xAB'));
    file.close();
    QCOMPARE(rewritten.icon(10).status, ExtractStatus::NoSuchIcon);
    QCOMPARE(rewritten.limit(), RunLimit::None);
    QCOMPARE(ExtractionRun::fromNativePath(zendrilo::nativePathOf(path)).icon(0).status,
             ExtractStatus::NotIconSource);
}

void IconExtractTest::realLibrariesExtractCompletely_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("icons");
    // Each group its own 256 x 256 PNG: an earlier decode budget stopped
    // this at 4,089 icons, silently.
    {
        PeBuilder pe;
        const QByteArray image = png(256, 256);
        for (int i = 0; i < 5000; ++i)
            pe.addIcon(numbered(quint16(i + 1)), {image});
        QTest::newRow("5,000 PNG icons") << pe.build() << 5000;
    }
    // The whole index range pointing at one 256 x 256 image.
    {
        PeBuilder pe;
        const QByteArray image = dib(256, 256, 32);
        pe.addImage(1, image);
        // The named group makes up the number: IDs run from 1 to 65,535, which is one short of the
        // 65,536 indexes from 0 to 65,535.
        pe.addGroup(named("MAIN"), groupDirectory({image}, {1}));
        for (int i = 1; i < 65536; ++i)
            pe.addGroup(numbered(quint16(i)), groupDirectory({image}, {1}));
        QTest::newRow("65,536 groups of one image") << pe.build() << 65536;
    }
}

void IconExtractTest::realLibrariesExtractCompletely() {
    QFETCH(QByteArray, file);
    QFETCH(int, icons);
    // The run is given a view, which does not own its bytes, so the array has to outlive the run.
    ExtractionRun run{QByteArrayView(file)};
    int last = -1;
    QCOMPARE(forEachIcon(run,
                         [&last](quint16 index, const Icon& icon) {
                             if (icon.source.width == 256)
                                 last = index;
                             return true;
                         }),
             icons);
    QCOMPARE(last, icons - 1);
    QCOMPARE(run.limit(), RunLimit::None);
}

void IconExtractTest::abuseEndsTheRunWithALimit() {
    // Groups taking turns between two 1024 x 1024 PNGs, larger than any icon
    // directory can state: each decode costs far more than a real icon.
    PeBuilder pe;
    const QByteArray a = png(1024, 1024);
    const QByteArray b = png(QImage(testPicture(1024, 1024, 3)));
    pe.addImage(1, a);
    pe.addImage(2, b);
    // Even i points to image 1 and odd i to image 2, so no two neighbouring groups share an image.
    // The pixels of one decode take 1024 * 1024 * 4 bytes, 4 MiB, against 256 KiB for a 256 x 256
    // icon.
    for (int i = 0; i < 400; ++i)
        pe.addGroup(numbered(quint16(i + 1)),
                    groupDirectory({i % 2 ? b : a}, {quint16(1 + i % 2)}));
    const QByteArray file = pe.build();
    ExtractionRun run{QByteArrayView(file)};
    const int count = forEachIcon(run, [](quint16, const Icon&) { return true; });
    // Where exactly the budget runs out is left open. Some icons have to come first, and the limit
    // then names the reason for stopping.
    QVERIFY2(count > 0 && count < 400, qPrintable(QString::number(count)));
    QCOMPARE(run.limit(), RunLimit::DecodeBudget);
}

void IconExtractTest::fullBlockCacheNeverServesAFreedBlock() {
    // One block past what the cache holds, sparse: the file takes no space.
    constexpr qint64 block = 16 * 1024;
    // The cache takes 4,096 blocks of 16 KiB, 64 MiB in all. Block 4096 is thus the first that
    // does not fit, and it lies inside the file until the file is cut.
    constexpr qint64 blocks = 4096 + 2;
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.dll");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(block * blocks));
    file.close();
    std::optional<OpenedFile> opened = OpenedFile::open(QFile::encodeName(path).toStdString());
    QVERIFY(opened);
    ByteSource source(std::move(*opened));
    char byte = 'x';
    // Asking for a single byte is enough to bring in the block around it, so this fills the cache.
    for (qint64 index = 0; index < 4096; ++index)
        QVERIFY(source.copy(quint64(index * block), 1, &byte));
    QVERIFY(!source.cutShort());
    // Cut while the cache is full: the next new block clears it and then
    // fails to read; the block read just before must be gone with the rest.
    QVERIFY(QFile::resize(path, 0));
    QVERIFY(!source.copy(quint64(4096 * block), 1, &byte));
    // Block 4095 was the last one read with success. Getting it now would mean that a reference to
    // it had outlived the clearing of the cache.
    QVERIFY(!source.copy(quint64(4095 * block), 1, &byte));
    QVERIFY(source.cutShort());
}

void IconExtractTest::dibPaddingIsNeitherReadNorFree() {
    // A 32 x 32 DIB whose entry claims 8 MB: padding is never read.
    constexpr quint64 claimed = quint64(8) << 20;
    // Plays a stored image whose size is given as 8 MiB and counts the bytes that are asked for.
    // Whatever lies past the real image reads as zeros, because make_unique clears the array.
    class Padded : public IconImages {
    public:
        explicit Padded(QByteArray image) : image_(std::move(image)) {}
        size_t count() const override { return 1; }
        std::uint64_t size(size_t) const override { return claimed; }
        std::optional<SourceBytes> read(size_t, std::uint64_t length) override {
            bytesRead += length;
            auto bytes = std::make_unique<char[]>(size_t(length));
            std::copy_n(image_.constData(), std::min(image_.size(), qsizetype(length)),
                        bytes.get());
            return SourceBytes(std::move(bytes), size_t(length));
        }
        quint64 bytesRead = 0;

    private:
        QByteArray image_;
    };
    const QByteArray image = dib(32, 32, 4);
    Padded padded(image);
    DecodeBudget budget(quint64(1) << 30);
    const std::optional<Icon> icon = iconFromImages(padded, budget);
    QVERIFY(icon);
    QCOMPARE(icon->source.width, 32);
    // The allowance of iconImageHeadBytes covers a read of the head on its own, which is needed to
    // learn the real size before the image is read. Nothing is left over for padding.
    QVERIFY2(padded.bytesRead <= quint64(image.size()) + iconImageHeadBytes,
             qPrintable(QString::number(padded.bytesRead)));
    // With a full table of 16 colours, a 32 x 32 DIB of 4 bits is 40 + 64 + 512 + 128 = 744 bytes,
    // whatever size its entry claims.
    QCOMPARE(iconImageBytesNeeded(image.left(int(iconImageHeadBytes)), claimed),
             quint64(image.size()));

    // Bytes handed to the decoder are paid for, padding and all: a budget
    // the image alone fits in is too small for the image with 1 MiB after it.
    DecodeBudget exact(32 * 32 * 4 + 4 * 32 * 2 + quint64(image.size()));
    // The budget is the sum of 4,096 bytes for the pixels, 256 for mask rows of 4 bytes and the
    // bytes of the image itself.
    QVERIFY(decodeIconPixels(image, exact));
    // A fresh budget of the same amount, since decoding has drawn on the first.
    DecodeBudget same(32 * 32 * 4 + 4 * 32 * 2 + quint64(image.size()));
    QVERIFY(!decodeIconPixels(image + QByteArray(1 << 20, '\0'), same));
}

void IconExtractTest::iconsPastTheIndexRangeAreALimit() {
    // One image shared by 65,537 groups: the last one has no index.
    PeBuilder pe;
    const QByteArray image = dib(16, 16, 4);
    pe.addImage(1, image);
    pe.addGroup(named("A"), groupDirectory({image}, {1}));
    pe.addGroup(named("B"), groupDirectory({image}, {1}));
    for (int i = 1; i < 65536; ++i)
        pe.addGroup(numbered(quint16(i)), groupDirectory({image}, {1}));
    const QByteArray file = pe.build();
    ExtractionRun run{QByteArrayView(file)};
    // A, B and the IDs 1 to 65,535 make 65,537 groups for 65,536 indexes. The count alone would
    // look like a complete run; the limit tells that something was left over.
    QCOMPARE(forEachIcon(run, [](quint16, const Icon&) { return true; }), 65536);
    QCOMPARE(run.limit(), RunLimit::IndexRange);
}

// The image reader's allocation limit is process-wide. The engine's own
// limits hold for its reads only: the file dialog, the artwork and the help
// keep whatever the process has.
void IconExtractTest::readerLimitStaysInTheEngine() {
    // Qt raised its default from 128 MiB to 256 MiB in 6.5.
    constexpr int qtDefaultMiB = QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) ? 256 : 128;
    QCOMPARE(QImageReader::allocationLimit(), qtDefaultMiB);
    DecodeBudget budget(quint64(1) << 30);
    QVERIFY(decodeIconPixels(png(48, 48), budget));
    QCOMPARE(QImageReader::allocationLimit(), qtDefaultMiB);

    // More than a PNG icon may take (16 MiB), well within a picture's.
    QImage large(2100, 2100, QImage::Format_ARGB32);
    // 2100 * 2100 * 4 is 17,640,000 bytes or 16.8 MiB, just above the 16 MiB and also above the 8
    // MiB set further down.
    large.fill(0xFF3366CC);
    const QByteArray picture = png(large);
    QVERIFY(iconFromPicture(picture, "png", budget));
    QCOMPARE(QImageReader::allocationLimit(), qtDefaultMiB);

    // A lower limit outside neither stops the engine nor is lost by it.
    QImageReader::setAllocationLimit(8);
    // The results are kept in variables and judged once the limit is back at its default. A
    // failing QVERIFY returns at once and would otherwise leave 8 MiB in force for the tests that
    // follow.
    const bool decoded = decodeIconPixels(png(48, 48), budget) &&
                         iconFromPicture(picture, "png", budget).has_value();
    const int after = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(qtDefaultMiB);
    QVERIFY(decoded);
    QCOMPARE(after, 8);
}

// Text, colour profiles and data after the last row are never inflated: a
// few KB of them would inflate to gigabytes. Each bomb below ends in a bad
// checksum, which libpng reports only when it has inflated all of it. Data
// past the last row is noticed, by our own decoder for pictures too.
void IconExtractTest::compressedExtrasAreNotInflated_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dataAfterRows");
    // 16 MiB of zeros shrink to about 16 KB in a zlib stream.
    const QByteArray bomb(16 << 20, '\0');
    const QByteArray rows = zlibStream(pngRows(32));
    // A zTXt chunk is a keyword, a zero byte, the method 0 and then the stream. The length 9 is
    // given because the text contains zero bytes, and a plain C string would end at the first of
    // them.
    const QByteArray ztxt =
        pngWith(pngChunk("zTXt", QByteArray("Comment\0\0", 9) + poisonedStream(bomb)), rows);
    QTest::newRow("zTXt in an icon file") << iconFile({ztxt}) << false;
    // iTXt puts more before the stream: the keyword and a zero byte, 1 for compressed, method 0,
    // the language de and a zero byte, and an empty translated keyword with its own, 14 bytes in
    // all.
    QTest::newRow("iTXt in an icon file")
        << iconFile({pngWith(
               pngChunk("iTXt", QByteArray("Comment\0\1\0de\0\0", 14) + poisonedStream(bomb)),
               rows)})
        << false;
    QTest::newRow("iCCP in an icon file")
        << iconFile({pngWith(pngChunk("iCCP", QByteArray("Profil\0\0", 8) + poisonedStream(bomb)),
                             rows)})
        << false;
    // No single chunk is large here, but 64 of 1 MiB add up to 64 MiB. The wrong checksum is in
    // the small chunk after them, so a reader that inflates text chunks runs into it there.
    QTest::newRow("many text chunks")
        << iconFile({pngWith(
               pngChunk("zTXt", QByteArray("A\0\0", 3) + zlibStream(QByteArray(1 << 20, 'a')))
                       .repeated(64) +
                   pngChunk("zTXt", QByteArray("B\0\0", 3) + poisonedStream("b")),
               rows)})
        << false;
    // The rows are whole and the bomb follows them within the same stream, so a decoder that stops
    // at its last row does not get as far as the wrong checksum.
    QTest::newRow("data after the last row")
        << iconFile({pngWith({}, poisonedStream(pngRows(32) + bomb))}) << true;
    PeBuilder pe;
    pe.addIcon(numbered(1), {ztxt});
    QTest::newRow("in a program's icon") << pe.build() << false;
    QTest::newRow("as a picture") << ztxt << false;
    QTest::newRow("picture, data after the last row")
        << pngWith({}, poisonedStream(pngRows(32) + bomb)) << true;
}

namespace {
// At namespace scope because the message handler is a lambda without captures, which can reach the
// list only if it has static storage.
QStringList libraryMessages;
}

void IconExtractTest::compressedExtrasAreNotInflated() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dataAfterRows);
    // The list outlives a row of the table, so what the previous row left is dropped first. The
    // handler is taken off again before the first check, since a failing check leaves the
    // function.
    libraryMessages.clear();
    setImageLibraryMessages([](const char* message) { libraryMessages << message; });
    const Run run = extractAll(bytes);
    setImageLibraryMessages(nullptr);
    QCOMPARE(run.icons.size(), 1);
    QCOMPARE(toImage(run.icons[0].colour).pixel(16, 16), pngColour);
    // Noticing data past the last row is fine; inflating it is not.
    const QStringList noticed{"libpng warning: Extra compressed data in IDAT"};
    // How often the warning is repeated does not matter, only that no other text, such as one
    // about a checksum, is among the messages.
    libraryMessages.removeDuplicates();
    QCOMPARE(libraryMessages, dataAfterRows ? noticed : QStringList());
}

// Adam7 rows come pass by pass; the picture is the same as stored plainly.
void IconExtractTest::interlacedPngDecodes() {
    constexpr int side = 13; // passes of every shape, one of them empty at 1 x 1
    QImage picture = testPicture(side, side);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    auto rgba = [&](int x, int y) {
        const QRgb p = picture.pixel(x, y);
        const char bytes[4] = {char(qRed(p)), char(qGreen(p)), char(qBlue(p)), char(qAlpha(p))};
        return QByteArray(bytes, 4);
    };
    // First column and first row of the seven passes, then the distance to the next ones. At side
    // 13 the passes hold 4, 4, 8, 12, 21, 42 and 78 pixels, together the 169 of the picture.
    static constexpr int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static constexpr int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    QByteArray adam7, plain;
    for (int pass = 0; pass < 7; ++pass) {
        // A pass without columns stores no rows either; without this test it would leave filter
        // bytes with no pixels behind them. A pass without rows needs no test, as the loop over y
        // then does not run.
        if (start[pass][0] >= side)
            continue;
        for (int y = start[pass][1]; y < side; y += step[pass][1]) {
            // A row of a pass begins with a filter byte of its own, just like a row of a plain
            // picture; 0 means no filtering.
            adam7 += '\0';
            for (int x = start[pass][0]; x < side; x += step[pass][0])
                adam7 += rgba(x, y);
        }
    }
    for (int y = 0; y < side; ++y) {
        plain += '\0';
        for (int x = 0; x < side; ++x)
            plain += rgba(x, y);
    }
    const Run interlaced = extractAll(iconFile({pngWith({}, zlibStream(adam7), 1, side)}));
    const Run stored = extractAll(iconFile({pngWith({}, zlibStream(plain), 0, side)}));
    QCOMPARE(interlaced.icons.size(), 1);
    QCOMPARE(stored.icons.size(), 1);
    // Both icons have been scaled from 13 x 13 to 32 x 32 in the same way, so any pixel put in the
    // wrong place by a pass would show as a difference between them.
    QCOMPARE(toImage(interlaced.icons[0].colour), toImage(stored.icons[0].colour));
    // Rows missing from the last pass: no icon.
    const Run cut =
        extractAll(iconFile({pngWith({}, zlibStream(adam7.chopped(side * 4 + 1)), 1, side)}));
    // The 53 bytes taken off are one filter byte and 13 pixels. The last pass covers every column,
    // so that is one full row here and in the plain picture below. A picture that lacks a row is
    // refused and not filled up.
    QCOMPARE(cut.icons.size(), 0);
    const Run cutPlain =
        extractAll(iconFile({pngWith({}, zlibStream(plain.chopped(side * 4 + 1)), 0, side)}));
    QCOMPARE(cutPlain.icons.size(), 0);
}

QTEST_MAIN(IconExtractTest)
#include "tst_iconextract.moc"

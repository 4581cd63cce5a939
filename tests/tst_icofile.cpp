/*
 * Checks the 16-colour ICO image that iconFileImage writes, first byte by byte and then through
 * Qt's own ICO reader. patternIcon builds an icon of a given size from palette colours with known
 * masked pixels, and u16At and u32At read little-endian fields of the written bytes at fixed
 * offsets. Those offsets come from one layout: 6 bytes of file header, a 16-byte directory entry,
 * a 40-byte image header, 64 bytes of colour table, then the colour rows and the mask rows. An
 * icon without colour must be refused with a PlatformError.
 */
#include "controls/iconimage.h"
#include "engine/icofile.h"
#include "fixtures/iconfixtures.h"
#include "platform/io/error.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

using namespace zendrilo;

namespace {

// A colour icon whose pixel (x, y) is palette colour (x + 3y) % 16, with
// every fifth pixel masked.
Icon patternIcon(int w, int h) {
    Icon icon;
    QImage colour;
    QImage mask;
    colour = QImage(w, h, QImage::Format_ARGB32);
    mask = QImage(w, h, QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are counted row by row, so unless the width is a multiple of 5 the masked
            // columns shift from row to row: at width 32, row 0 masks x = 0, 5, 10 and so on, and
            // row 1 starts at x = 3.
            const bool masked = (x + y * w) % 5 == 0;
            const QRgb c = iconPalette[(x + 3 * y) % 16];
            // A masked pixel keeps its RGB and loses its alpha, so colour and mask agree on what
            // is transparent.
            colour.setPixel(x, y, masked ? (c & 0xFFFFFF) : (c | 0xFF000000));
            mask.setPixel(x, y, masked ? 1 : 0);
        }
    }
    icon.colour = zendrilo::pixelsOf(colour);
    icon.mask = zendrilo::maskBitsOf(mask);
    return icon;
}

quint16 u16At(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint32 u32At(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

} // namespace

class IcoFileTest : public QObject {
    Q_OBJECT

private slots:
    void layout_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("r4");
        QTest::addColumn<int>("r1");
        QTest::addColumn<int>("fileSize");
        // r4 and r1 are the bytes of one colour row and one mask row, both rounded up to a
        // multiple of 4. For 33 pixels, 4 bits each need 17 bytes and take 20, and 1 bit each
        // needs 5 and takes 8. The size is 22 + 104 + (r4 + r1) * h: for 32 x 32 that is 126 + 20
        // * 32 = 766.
        QTest::newRow("32x32, the standard size") << 32 << 32 << 16 << 4 << 766;
        QTest::newRow("16x16") << 16 << 16 << 8 << 4 << 318;
        QTest::newRow("48x48") << 48 << 48 << 24 << 8 << 1662;
        QTest::newRow("33 wide pads both rows") << 33 << 33 << 20 << 8 << 22 + 104 + 28 * 33;
        QTest::newRow("256 wide is 0 in the entry")
            << 256 << 256 << 128 << 32 << 22 + 104 + 160 * 256;
        QTest::newRow("1x1") << 1 << 1 << 4 << 4 << 22 + 104 + 8;
        QTest::newRow("not square") << 24 << 7 << 12 << 4 << 22 + 104 + 16 * 7;
    }
    void layout() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, r4);
        QFETCH(int, r1);
        QFETCH(int, fileSize);
        const QByteArray b = zendrilo::bytesOf(iconFileImage(patternIcon(w, h)));
        QCOMPARE(b.size(), fileSize);
        const int d = fileSize - 22;
        // File header and directory entry.
        QCOMPARE(u16At(b, 0), 0);
        QCOMPARE(u16At(b, 2), 1);
        QCOMPARE(u16At(b, 4), 1);
        // One byte per side, so 256 wraps to 0, which is how the format writes it.
        QCOMPARE(quint8(b[6]), quint8(w & 0xFF));
        QCOMPARE(quint8(b[7]), quint8(h & 0xFF));
        QCOMPARE(quint8(b[8]), 4);
        QCOMPARE(quint8(b[9]), 0);
        QCOMPARE(u16At(b, 10), 0);
        QCOMPARE(u16At(b, 12), 0);
        QCOMPARE(u32At(b, 14), quint32(d));
        QCOMPARE(u32At(b, 18), 22u);
        // Image header.
        QCOMPARE(u32At(b, 22), 40u);
        QCOMPARE(u32At(b, 26), quint32(w));
        // The stated height covers the colour rows and the mask rows together, hence twice h.
        QCOMPARE(u32At(b, 30), quint32(2 * h));
        QCOMPARE(u16At(b, 34), 1);
        QCOMPARE(u16At(b, 36), 4);
        QCOMPARE(u32At(b, 38), 0u);
        QCOMPARE(u32At(b, 42), quint32(r4 * h));
        QCOMPARE(u32At(b, 46), 0u);
        QCOMPARE(u32At(b, 50), 0u);
        QCOMPARE(u32At(b, 54), 16u);
        QCOMPARE(u32At(b, 58), 0u);
        QCOMPARE(d, 104 + r4 * h + r1 * h);
    }

    void headerOfStandardIconIsByteExact() {
        // fromHex skips the blanks.
        const QByteArray expected = QByteArray::fromHex(
            "00 00 01 00 01 00 20 20 04 00 00 00 00 00 E8 02 00 00 16 00 00 00"
            "28 00 00 00 20 00 00 00 40 00 00 00 01 00 04 00 00 00 00 00 00 02 00 00"
            "00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00");
        // The same fields as numbers: E8 02 is 744, the 766 bytes less the 22 before the image; 40
        // 00 00 00 is the doubled height 64; 00 02 00 00 is 512, 32 colour rows of 16 bytes.
        QCOMPARE(expected.size(), 62);
        const QByteArray b = zendrilo::bytesOf(iconFileImage(patternIcon(32, 32)));
        QCOMPARE(b.size(), 766);
        QCOMPARE(b.left(62).toHex(' '), expected.toHex(' '));
    }

    void colourTableIsTheFixedPalette() {
        // Entries are stored blue, green, red, zero, so the second one, 00008000, is the dark red
        // 800000. The table starts at 62, after the first 22 bytes and the 40-byte image header.
        const QByteArray expected = QByteArray::fromHex("00000000"
                                                        "00008000"
                                                        "00800000"
                                                        "00808000"
                                                        "80000000"
                                                        "80008000"
                                                        "80800000"
                                                        "80808000"
                                                        "C0C0C000"
                                                        "0000FF00"
                                                        "00FF0000"
                                                        "00FFFF00"
                                                        "FF000000"
                                                        "FF00FF00"
                                                        "FFFF0000"
                                                        "FFFFFF00");
        QCOMPARE(zendrilo::bytesOf(iconFileImage(patternIcon(16, 16))).mid(62, 64).toHex(' '),
                 expected.toHex(' '));
    }

    void nearestColour_data() {
        QTest::addColumn<uint>("rgb");
        QTest::addColumn<int>("index");
        // The squares of the channel differences decide. 65AACB is 27, 42 and 75 away from 808080,
        // 8118 in squares, and 91, 22 and 11 from C0C0C0, 8886. Adding up plain differences would
        // give 144 against 124 and the other answer. On a tie the lower index wins.
        QTest::newRow("65AACB is grey 808080, not C0C0C0") << 0x65AACBu << 7;
        QTest::newRow("tie 404040 takes black") << 0x404040u << 0;
        QTest::newRow("tie A0A0A0 takes 808080 over C0C0C0") << 0xA0A0A0u << 7;
        QTest::newRow("tie 400000 takes black over 800000") << 0x400000u << 0;
        QTest::newRow("E0E0E0 is white") << 0xE0E0E0u << 15;
        QTest::newRow("C00000 is red FF0000") << 0xC00000u << 9;
        QTest::newRow("alpha is ignored") << 0x00FFFF00u << 11;
        for (int i = 0; i < 16; ++i)
            QTest::addRow("palette colour %d is itself", i) << uint(iconPalette[i]) << i;
    }
    void nearestColour() {
        QFETCH(uint, rgb);
        QFETCH(int, index);
        QCOMPARE(nearestPaletteIndex(rgb), index);
    }

    void pixelsAndMaskRows() {
        // 3 x 2: top row red, 65AACB, blue; bottom row white, black, C0C0C0.
        Icon icon;
        QImage colour;
        QImage mask;
        colour = QImage(3, 2, QImage::Format_ARGB32);
        const QRgb top[3] = {0xFFFF0000, 0x0065AACB, 0xFF0000FF}; // the middle one is masked
        const QRgb bottom[3] = {0xFFFFFFFF, 0xFF000000, 0x80C0C0C0};
        for (int x = 0; x < 3; ++x) {
            colour.setPixel(x, 0, top[x]);
            colour.setPixel(x, 1, bottom[x]);
        }
        // Filled with 1 bits, then cleared: the stored row must still be
        // padded with zeros whatever lies past the width in memory.
        mask = QImage(3, 2, QImage::Format_Mono);
        mask.fill(1);
        mask.setPixel(0, 0, 0);
        mask.setPixel(2, 0, 0);
        mask.setPixel(1, 1, 0);
        icon.colour = zendrilo::pixelsOf(colour);
        icon.mask = zendrilo::maskBitsOf(mask);
        const QByteArray b = zendrilo::bytesOf(iconFileImage(icon));
        // At 3 pixels a colour row needs 2 bytes and a mask row 1, each padded to 4, so two rows
        // of both make 8 + 8.
        QCOMPARE(b.size(), 22 + 104 + 8 + 8);
        // Bottom row first: F, 0, 8 -> F0 80; then 9, 7, C -> 97 C0.
        QCOMPARE(b.mid(126, 8).toHex(' '), QByteArray("f0 80 00 00 97 c0 00 00"));
        // Bottom row masked at 0 and 2 -> 101 -> A0; top row at 1 -> 010 -> 40.
        QCOMPARE(b.mid(134, 8).toHex(' '), QByteArray("a0 00 00 00 40 00 00 00"));
    }

    void roundTripThroughQImageReader_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("32x32") << 32 << 32;
        QTest::newRow("33x17, padded rows") << 33 << 17;
        QTest::newRow("256x256") << 256 << 256;
    }
    void roundTripThroughQImageReader() {
        QFETCH(int, w);
        QFETCH(int, h);
        const Icon icon = patternIcon(w, h);
        QByteArray bytes = zendrilo::bytesOf(iconFileImage(icon));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "ico");
        const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(read.size(), QSize(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb got = read.pixel(x, y);
                if (maskImage(icon.mask).pixelIndex(x, y) == 1) {
                    QCOMPARE(qAlpha(got), 0);
                } else {
                    // An exact match is possible because patternIcon draws with palette colours
                    // alone, so nothing is lost in going to 16 colours.
                    QCOMPARE(got, toImage(icon.colour).pixel(x, y));
                }
            }
        }
    }

    void blackAndWhiteIsNotValid() {
        Icon icon;
        // A mask of double height and no colour is how a black-and-white icon is held. The second
        // attempt expects the same refusal as the first.
        icon.mask = newMaskBits(32, 64);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                iconFileImage(icon);
                QFAIL("a black-and-white icon gave a file image");
            } catch (const PlatformError& e) {
                QCOMPARE(e.message(), QStringLiteral("Bitmap image is not valid"));
            }
        }
    }
};

// The .moc file is included below because Q_OBJECT stands in a .cpp file: the meta-object code
// needs the class definition before it.
QTEST_MAIN(IcoFileTest)
#include "tst_icofile.moc"

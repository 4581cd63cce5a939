#include "controls/iconimage.h"
#include "engine/extractionrun.h"
#include "engine/icondecode.h"
#include "engine/originalicon.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;
using namespace zendrilo::fixtures;

namespace {

QList<QByteArray> payloads(const OriginalIcon& original) {
    QList<QByteArray> list;
    for (const OriginalImage& image : original.images)
        list.append(zendrilo::bytesOf(image.stored.bytes));
    return list;
}

bool sameIcon(const Icon& a, const Icon& b) {
    return toImage(a.colour) == toImage(b.colour) && maskImage(a.mask) == maskImage(b.mask);
}

// Every image Qt's own reader finds in an icon file, in order.
QList<QSize> qtSizes(QByteArray file) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<QSize> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            return {};
        const QImage image = reader.read();
        sizes.append(image.size());
    }
    return sizes;
}

QList<QSize> storedSizes(const QList<QByteArray>& images) {
    QList<QSize> sizes;
    for (const QByteArray& image : images) {
        const std::optional<IconSource> source = probeIconImage(image);
        sizes.append(source ? QSize(source->width, source->height) : QSize());
    }
    return sizes;
}

// The icon's images, each from a different writer's habits: true colour,
// a PNG, 16 colours and black and white.
const QList<QByteArray>& mixedImages() {
    static const QList<QByteArray> images{dib(48, 48, 32), png(64, 64), dib(32, 32, 4),
                                          dib(16, 16, 1)};
    return images;
}

// A DIB followed by more bytes than are read at a time while it is copied,
// each telling its place, so a piece out of order or lost shows.
QByteArray paddedDib(int width, int height, int bits, qsizetype padding) {
    QByteArray image = dib(width, height, bits);
    const qsizetype start = image.size();
    image.resize(start + padding);
    for (qsizetype i = start; i < image.size(); ++i)
        image[i] = char(i * 7 + i / 4093);
    return image;
}

// An icon file whose images lie in reverse order, with gaps between them.
QByteArray scatteredIconFile(const QList<QByteArray>& images) {
    QByteArray file = iconFile(images);
    const qsizetype directory = 6 + 16 * images.size();
    QByteArray body;
    QList<quint32> offsets(images.size());
    for (qsizetype i = images.size() - 1; i >= 0; --i) {
        body.append("gap");
        offsets[i] = quint32(directory + body.size());
        body.append(images[i]);
    }
    file.truncate(directory);
    for (qsizetype i = 0; i < images.size(); ++i)
        put32(file, 6 + 16 * i + 12, offsets[i]);
    return file + body;
}

} // namespace

class OriginalIconTest : public QObject {
    Q_OBJECT

private slots:
    // input: the file; images: the payloads icon 0 must be written with;
    // expected: the whole file written.
    void writtenAsStored_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("images");
        QTest::addColumn<QByteArray>("expected");
        const QList<QByteArray>& mixed = mixedImages();

        QTest::newRow("icon file, every depth and a PNG")
            << iconFile(mixed) << mixed << iconFile(mixed);
        QTest::newRow("icon file, images scattered")
            << scatteredIconFile(mixed) << mixed << iconFile(mixed);
        {
            QByteArray cursor = iconFile(mixed.mid(0, 2), 2);
            put16(cursor, 6 + 4, 5); // hot spot x, y of the first image
            put16(cursor, 6 + 6, 7);
            QTest::newRow("cursor keeps its hot spots") << cursor << mixed.mid(0, 2) << cursor;
        }
        QTest::newRow("animated cursor: the first frame's icon")
            << aniFile({iconFile(mixed.mid(1, 2)), iconFile({dib(32, 32, 8)})}) << mixed.mid(1, 2)
            << iconFile(mixed.mid(1, 2));
        for (bool plus : {false, true}) {
            PeBuilder pe;
            pe.addIcon(numbered(1), mixed);
            QTest::newRow(plus ? "PE32+" : "PE32") << pe.build(plus) << mixed << iconFile(mixed);
        }
        {
            // The group entry states a wrong size and an odd colour count:
            // the size is recomputed, the rest kept as stated.
            QByteArray directory = groupDirectory(mixed.mid(0, 2), {1, 2});
            put32(directory, 6 + 8, 12);
            directory[6 + 2] = char(7);
            PeBuilder pe;
            pe.addImage(1, mixed[0]);
            pe.addImage(2, mixed[1]);
            pe.addGroup(numbered(1), directory);
            QByteArray expected = iconFile(mixed.mid(0, 2));
            expected[6 + 2] = char(7);
            QTest::newRow("PE group entry fields kept, size recomputed")
                << pe.build() << mixed.mid(0, 2) << expected;
        }
        {
            // ID 9 is missing and ID 3 holds no image: both are left out.
            PeBuilder pe;
            pe.addImage(1, mixed[2]);
            pe.addImage(3, "not an icon image");
            pe.addGroup(numbered(1), groupDirectory({mixed[2], mixed[2], mixed[3]}, {1, 9, 3}));
            QByteArray expected = iconFile({mixed[2]});
            QTest::newRow("PE bad entries left out") << pe.build() << QList{mixed[2]} << expected;
        }
        {
            // NE pads each resource to its alignment; the group's byte count
            // tells where the image ends.
            NeBuilder ne(6);
            ne.addIcon(numbered(1), {mixed[2], mixed[3]});
            QTest::newRow("NE, padding cut off")
                << ne.build() << QList{mixed[2], mixed[3]} << iconFile({mixed[2], mixed[3]});
        }
        QTest::newRow("black and white alone")
            << iconFile({mixed[3]}) << QList{mixed[3]} << iconFile({mixed[3]});
        {
            const QList<QByteArray> large{paddedDib(32, 32, 8, (qsizetype(5) << 19) + 7), mixed[2],
                                          paddedDib(48, 48, 32, 1 << 20)};
            QTest::newRow("images larger than a piece copied at a time")
                << scatteredIconFile(large) << large << iconFile(large);
        }
    }
    void writtenAsStored() {
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, images);
        QFETCH(QByteArray, expected);
        ExtractionRun run{QByteArrayView(input)};
        const Extracted extracted = run.icon(0);
        QCOMPARE(extracted.status, ExtractStatus::Found);
        const OriginalIcon original = originalIcon(run, 0);
        QCOMPARE(payloads(original), images);
        const QByteArray written =
            zendrilo::bytesOf(originalIconFile(original, extracted.icon).value());
        QCOMPARE(written, expected);
        // Copied in pieces as the images are read, the file is the same.
        QByteArray streamed;
        QVERIFY(writeIconFile(run, originalLayout(run, 0),
                              [&](QByteArrayView piece) { streamed.append(piece); }));
        QCOMPARE(streamed, expected);

        // Read back: our reader makes the same icon of it, and Qt's reader
        // finds every image at its size.
        const Extracted back = extractIconFromBytes(written, 0);
        QCOMPARE(back.status, ExtractStatus::Found);
        QVERIFY(sameIcon(back.icon, extracted.icon));
        QCOMPARE(qtSizes(written), storedSizes(images));
    }

    void storedImagesReportTheirOwnData() {
        PeBuilder pe;
        QByteArray lying = groupDirectory(mixedImages(), {1, 2, 3, 4});
        put16(lying, 6 + 6, 8); // the first entry claims 8 bits
        for (int i = 0; i < 4; ++i)
            pe.addImage(quint16(i + 1), mixedImages()[i]);
        pe.addGroup(numbered(1), lying);
        ExtractionRun run{QByteArrayView(pe.build())};
        QCOMPARE(run.icon(0).status, ExtractStatus::Found);
        const OriginalIcon original = originalIcon(run, 0);
        QCOMPARE(original.images.size(), size_t(4));
        const struct {
            int width, height, bits;
            IconSource::Format format;
            quint16 entryBits;
        } expected[] = {{48, 48, 32, IconSource::Format::Dib, 8},
                        {64, 64, 32, IconSource::Format::Png, 32},
                        {32, 32, 4, IconSource::Format::Dib, 4},
                        {16, 16, 1, IconSource::Format::Dib, 1}};
        for (int i = 0; i < 4; ++i) {
            const OriginalImage& image = original.images[size_t(i)];
            QCOMPARE(image.source.width, expected[i].width);
            QCOMPARE(image.source.height, expected[i].height);
            QCOMPARE(image.source.bits, expected[i].bits);
            QCOMPARE(image.source.format, expected[i].format);
            QCOMPARE(image.stored.bitCount, expected[i].entryBits);
        }
    }

    // A picture holds no icon images: the icon made from it is written at
    // 32 bits, with its transparency.
    void pictureAsTrueColour() {
        QImage wide(64, 32, QImage::Format_ARGB32);
        wide.fill(0xFF20A040);
        for (int x = 0; x < 64; ++x)
            wide.setPixel(x, 31, 0x80FF0000); // half-transparent bottom row
        const QByteArray file = png(wide);
        ExtractionRun run{QByteArrayView(file)};
        const Extracted extracted = run.icon(0);
        QCOMPARE(extracted.status, ExtractStatus::Found);
        const OriginalIcon original = originalIcon(run, 0);
        QVERIFY(original.images.empty());

        const QByteArray written =
            zendrilo::bytesOf(originalIconFile(original, extracted.icon).value());
        QCOMPARE(get16(written, 2), quint16(1));
        QCOMPARE(get16(written, 4), quint16(1));
        QCOMPARE(written.mid(6, 8), QByteArray("\x20\x20\x00\x00\x01\x00\x20\x00", 8));
        QCOMPARE(get32(written, 14), quint32(written.size() - 22));
        QCOMPARE(get32(written, 18), quint32(22));
        QCOMPARE(probeIconImage(written.mid(22))->bits, 32);

        const Extracted back = extractIconFromBytes(written, 0);
        QCOMPARE(back.status, ExtractStatus::Found);
        QVERIFY(sameIcon(back.icon, extracted.icon));
        QBuffer buffer(const_cast<QByteArray*>(&written));
        QImageReader reader(&buffer, "ico");
        const QImage qt = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qt.size(), QSize(32, 32));
        QCOMPARE(qAlpha(qt.pixel(16, 2)), 0);    // above the picture
        QCOMPARE(qt.pixel(16, 12), 0xFF20A040u); // inside it
        QCOMPARE(qt.pixel(16, 12), toImage(extracted.icon.colour).pixel(16, 12));
        // Qt's reader goes through premultiplied pixels, which round a
        // half-transparent colour: ours, rounded the same way.
        const QImage rounded = toImage(extracted.icon.colour)
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                   .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qt.pixel(5, 23), rounded.pixel(5, 23)); // half-transparent edge
        // The alpha-weighted average of the last two rows, rounded.
        QCOMPARE(toImage(extracted.icon.colour).pixel(5, 23), 0xC06B6B2Bu);
    }

    // The file loses its end while an image is copied: the copy fails and
    // the run says why, instead of handing out a file with a short image.
    void fileCutShortWhileCopying() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cut.ico");
        const QByteArray small = dib(16, 16, 4);
        const QByteArray file = iconFile({small, paddedDib(32, 32, 32, 3 << 20)});
        QVERIFY(writeFileBytes(path, file));
        ExtractionRun run = ExtractionRun::fromNativePath(zendrilo::nativePathOf(path));
        QCOMPARE(run.icon(0).status, ExtractStatus::Found);
        const OriginalLayout layout = originalLayout(run, 0);
        QCOMPARE(layout.images.size(), size_t(2));
        qsizetype handed = 0;
        const bool whole = writeIconFile(run, layout, [&](QByteArrayView piece) {
            handed += piece.size();
            // Past the small image the large one is being copied.
            if (handed > 6 + 2 * 16 + small.size() && QFileInfo(path).size() == file.size())
                QVERIFY(QFile::resize(path, file.size() - 1));
        });
        QVERIFY(!whole);
        QVERIFY(handed < file.size());
        QCOMPARE(run.limit(), RunLimit::FileCutShort);
    }

    // Icon indices count the groups that give an icon, so the stored images
    // of index 0 are those of the first good group.
    void indexSkipsBadGroups() {
        PeBuilder pe;
        pe.addImage(1, "junk");
        pe.addGroup(numbered(1), groupDirectory({dib(32, 32, 4)}, {1}));
        pe.addIcon(numbered(2), {dib(16, 16, 8)});
        ExtractionRun run{QByteArrayView(pe.build())};
        QCOMPARE(payloads(originalIcon(run, 0)), QList{dib(16, 16, 8)});
        QVERIFY(originalIcon(run, 1).images.empty());
        ExtractionRun none{QByteArrayView("no icons")};
        QVERIFY(originalIcon(none, 0).images.empty());
    }

    // The picture a drag hands out: the largest image that decodes, the
    // deeper of two the same size; one that doesn't decode is passed over.
    // images: the icon's; expected: which of them gives the picture.
    void largestPictureChoice_data() {
        QTest::addColumn<QList<QByteArray>>("images");
        QTest::addColumn<int>("expected");
        QByteArray broken = png(48, 48);
        // The image data's checksum no longer matches.
        broken[broken.indexOf("IDAT") + 10] = char(broken[broken.indexOf("IDAT") + 10] ^ 0x55);
        QTest::newRow("largest last") << QList{dib(16, 16, 4), dib(32, 32, 8)} << 1;
        QTest::newRow("largest broken, next one taken")
            << QList{dib(16, 16, 4), broken, dib(32, 32, 8)} << 2;
        QTest::newRow("same size, the deeper one")
            << QList{dib(32, 32, 4), dib(32, 32, 24), dib(32, 32, 8)} << 1;
    }
    void largestPictureChoice() {
        QFETCH(QList<QByteArray>, images);
        QFETCH(int, expected);
        const QByteArray file = iconFile(images);
        ExtractionRun run{QByteArrayView(file)};
        const OriginalLayout layout = originalLayout(run, 0);
        // A broken image passes the glance at its header.
        QCOMPARE(layout.images.size(), size_t(images.size()));
        const QImage picture = toImage(largestPicture(run, layout));
        DecodeBudget budget(quint64(1) << 24);
        const std::optional<DecodedPixels> decoded = decodeIconPixels(images[expected], budget);
        QVERIFY(decoded);
        QCOMPARE(picture, toImage(pictureOf(*decoded)));
    }
};

QTEST_MAIN(OriginalIconTest)
#include "tst_originalicon.moc"

#include "icons/iconexchange.h"

#include "engine/extractionrun.h"
#include "engine/icondecode.h"
#include "engine/originalicon.h"
#include "platform/io/error.h"
#include "platform/io/filewrite.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace zendrilo {

QList<QByteArray> droppedFiles(const QMimeData& data) {
    QList<QByteArray> files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        // A file on another machine's share is no local file.
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        // A name that is not UTF-8 arrives percent-encoded: its bytes are kept.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.isEmpty() || QFileInfo(QFile::decodeName(path)).isDir())
            continue;
        files.append(path);
    }
    return files;
}

namespace {

bool maskBit(const QImage& mask, int x, int y) {
    return (mask.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

// A black-and-white image as a picture: black and white where it is opaque,
// and clear where the screen would show, inverted or not.
QImage blackAndWhitePicture(const QImage& mask, int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!maskBit(mask, x, y))
                picture.setPixel(x, y, maskBit(mask, x, y + height) ? 0xffffffffu : 0xff000000u);
    return picture;
}

QImage pictureOf(const QImage& colour, const QImage& mask, bool alpha, int width, int height) {
    if (colour.isNull())
        return mask.format() == QImage::Format_Mono ? blackAndWhitePicture(mask, width, height)
                                                    : QImage();
    QImage picture = colour.convertToFormat(QImage::Format_ARGB32);
    // Without an alpha channel of its own the mask says what is clear.
    if (!alpha && mask.format() == QImage::Format_Mono && mask.size() == picture.size()) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (maskBit(mask, x, y))
                    line[x] = 0;
        }
    }
    return picture;
}

QImage pictureOf(const Icon& icon) {
    // A held icon's alpha is already clear wherever its mask is.
    return pictureOf(icon.colour, icon.mask, true, icon.width(), icon.height());
}

// The largest stored image that decodes, at its own size; the deeper one of
// two the same size.
QImage largestPicture(const OriginalIcon& original) {
    std::vector<const OriginalImage*> images;
    for (const OriginalImage& image : original.images)
        images.push_back(&image);
    const auto area = [](const OriginalImage* image) {
        return qint64(image->source.width) * image->source.height;
    };
    std::stable_sort(images.begin(), images.end(), [&](const auto* a, const auto* b) {
        return area(a) != area(b) ? area(a) > area(b) : a->source.bits > b->source.bits;
    });
    for (const OriginalImage* image : images) {
        // One image of the largest size the decoder takes, and its mask.
        DecodeBudget budget(quint64(maxPngSide) * maxPngSide * 8);
        const std::optional<DecodedImage> decoded = decodeIconImage(image->stored.bytes, budget);
        if (!decoded)
            continue;
        const int width = decoded->mask.width();
        const int height =
            decoded->colour.isNull() ? decoded->mask.height() / 2 : decoded->colour.height();
        const QImage picture =
            pictureOf(decoded->colour, decoded->mask, decoded->alpha, width, height);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

bool sameIcon(const Icon& a, const Icon& b) {
    return a.colour == b.colour && a.mask == b.mask;
}

} // namespace

IconOffer iconOffer(const IconObject& object) {
    const Icon& shown = object.icon();
    const IconObject::Origin& origin = object.origin();
    if (!origin.nativePath.isEmpty()) {
        ExtractionRun run = ExtractionRun::fromNativePath(origin.nativePath);
        const Extracted again = run.icon(origin.index);
        if (again.status == ExtractStatus::Found && sameIcon(again.icon, shown)) {
            const OriginalIcon original = originalIcon(run, origin.index);
            if (std::optional<QByteArray> file = originalIconFile(original, again.icon)) {
                QImage picture = largestPicture(original);
                return {*file, picture.isNull() ? pictureOf(again.icon) : picture};
            }
        }
    }
    // What the cell shows, as a picture made into an icon is written.
    IconOffer offer;
    offer.picture = pictureOf(shown);
    if (offer.picture.isNull())
        return offer;
    Icon asPicture = shown;
    asPicture.colour = offer.picture;
    asPicture.mask = shown.mask.copy(0, 0, shown.width(), shown.height());
    asPicture.source.format = IconSource::Format::Picture;
    offer.iconFile = originalIconFile({}, asPicture).value_or(QByteArray());
    return offer;
}

namespace {

QString lockPath(const QString& folder) {
    return folder + QStringLiteral(".lock");
}

void removeFolder(const QString& path) {
    QDir(path).removeRecursively();
}

} // namespace

QString OfferFolder::defaultBase() {
    // Without a session's runtime folder Qt would make one in /tmp.
    const QString root =
        qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return root + QStringLiteral("/zendrilo-offers");
}

OfferFolder::OfferFolder(const QString& base) {
    QDir().mkpath(base);
    // A run's lock comes before its folder, so a folder without a lock that
    // can be taken belongs to no running copy.
    const QDir dir(base);
    for (const QString& name : dir.entryList({QStringLiteral("run-*")}, QDir::Dirs)) {
        const QString folder = dir.filePath(name);
        QLockFile owner(lockPath(folder));
        owner.setStaleLockTime(0);
        if (owner.tryLock(0)) {
            removeFolder(folder);
            owner.unlock();
        }
    }
    for (int attempt = 0; attempt < 8 && !lock_; ++attempt) {
        const QString folder = dir.filePath(
            QStringLiteral("run-%1").arg(QRandomGenerator::system()->generate64(), 0, 36));
        auto lock = std::make_unique<QLockFile>(lockPath(folder));
        lock->setStaleLockTime(0);
        if (!QFileInfo::exists(folder) && lock->tryLock(0)) {
            lock_ = std::move(lock);
            runFolder_ = folder;
        }
    }
    if (lock_)
        QDir().mkpath(runFolder_);
}

OfferFolder::~OfferFolder() {
    if (!runFolder_.isEmpty())
        removeFolder(runFolder_);
}

QString OfferFolder::write(Use use, const QString& name, const QByteArray& bytes) {
    if (runFolder_.isEmpty())
        throw PlatformError(QStringLiteral("Cannot create file ") + name);
    // One folder per file: two icons may share a caption.
    const QString folder = runFolder_ + QLatin1Char('/') + QString::number(++written_);
    const QString path = folder + QLatin1Char('/') + name;
    if (!makeFolders(QFile::encodeName(folder)))
        throw PlatformError(QStringLiteral("Cannot create file ") + path);
    // A tmpfs file read by a drop moments later needs no sync.
    writeFileAtomically(
        QFile::encodeName(path), [&bytes] { return bytes; }, Durability::Deferred);
    QString& last = last_[use == Use::Drag ? 0 : 1];
    if (!last.isEmpty())
        removeFolder(last);
    last = folder;
    return path;
}

std::unique_ptr<QMimeData> iconMimeData(const IconObject& object, const QString& caption,
                                        OfferFolder& folder, OfferFolder::Use use) {
    const IconOffer offer = iconOffer(object);
    auto data = std::make_unique<QMimeData>();
    if (!offer.iconFile.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(
            folder.write(use, caption + QStringLiteral(".ico"), offer.iconFile));
        data->setUrls({url});
        data->setData(QStringLiteral("x-special/gnome-copied-files"),
                      QByteArrayLiteral("copy\n") + url.toEncoded());
    }
    if (!offer.picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        offer.picture.save(&buffer, "PNG");
        data->setData(QStringLiteral("image/png"), png);
    }
    return data;
}

} // namespace zendrilo

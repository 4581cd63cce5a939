#include "icons/iconexchange.h"

#include "controls/iconimage.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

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

// Compares contents, so a file that was replaced but still gives the same pixels counts as
// unchanged.
bool sameIcon(const Icon& a, const Icon& b) {
    return a.colour == b.colour && a.mask == b.mask;
}

} // namespace

IconOffer::IconOffer(const IconObject& object) {
    const Icon& shown = object.icon();
    const IconObject::Origin& origin = object.origin();
    if (!origin.nativePath.isEmpty()) {
        ExtractionRun run = ExtractionRun::fromNativePath(origin.nativePath.toStdString());
        const Extracted again = run.icon(origin.index);
        if (again.status == ExtractStatus::Found && sameIcon(again.icon, shown)) {
            if (again.icon.source.format == IconSource::Format::Picture) {
                picture_ = iconPicture(again.icon);
                madeFile_ = originalIconFile({}, again.icon).value_or(std::vector<char>());
                return;
            }
            layout_ = originalLayout(run, origin.index);
            // Past the run's cap on stored bytes: far more than an offer
            // carries, so the picture goes alone.
            const bool cut =
                run.limit() == RunLimit::StoredBytes || run.limit() == RunLimit::FileCutShort;
            if (cut || !layout_.images.empty()) {
                picture_ = toImage(largestPicture(run, layout_));
                if (picture_.isNull())
                    picture_ = iconPicture(again.icon);
                if (cut)
                    layout_ = {};
                else
                    run_.emplace(std::move(run));
                return;
            }
        }
    }
    // What the cell shows, as a picture made into an icon is written.
    layout_ = {};
    picture_ = iconPicture(shown);
    if (picture_.isNull())
        return;
    Icon asPicture;
    asPicture.colour = pictureOf(shown);
    // A black-and-white icon's AND rows: where its picture is transparent.
    asPicture.mask = newMaskBits(shown.width(), shown.height());
    if (asPicture.mask.isNull())
        return;
    for (int y = 0; y < shown.height(); ++y)
        copyMonoRow(asPicture.mask.row(y), shown.mask.row(y), shown.width());
    asPicture.source = shown.source;
    asPicture.source.format = IconSource::Format::Picture;
    madeFile_ = originalIconFile({}, asPicture).value_or(std::vector<char>());
}

quint64 IconOffer::iconFileSize() const {
    const quint64 size = run_ ? zendrilo::iconFileSize(layout_) : quint64(madeFile_.size());
    // 8388608 bytes still pass; one more gives 0.
    return size <= maxOfferedIconFileBytes ? size : 0;
}

bool IconOffer::writeIconFile(const std::function<void(std::span<const char>)>& write) {
    if (iconFileSize() == 0)
        return false;
    if (!run_) {
        write(madeFile_);
        return true;
    }
    // The writer zendrilo-cli's "save --original" streams with.
    return zendrilo::writeIconFile(*run_, layout_, write);
}

std::unique_ptr<QMimeData> iconMimeData(const IconObject& object, const QString& caption,
                                        OfferFolder& folder, OfferFolder::Use use) {
    IconOffer offer(object);
    auto data = std::make_unique<QMimeData>();
    if (offer.iconFileSize() > 0) {
        const std::string name = QFile::encodeName(caption + QStringLiteral(".ico")).toStdString();
        const std::string path = folder.write(use, name, [&offer](const OfferFolder::Sink& sink) {
            return offer.writeIconFile(sink);
        });
        // Empty when the file changed while it was copied: the picture goes
        // alone.
        if (!path.empty()) {
            const QUrl url =
                QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
            data->setUrls({url});
            data->setData(QStringLiteral("x-special/gnome-copied-files"),
                          QByteArrayLiteral("copy\n") + url.toEncoded());
        }
    }
    if (!offer.picture().isNull()) {
        if (std::optional<QByteArray> png = pngFile(offer.picture()))
            data->setData(QStringLiteral("image/png"), *png);
    }
    return data;
}

} // namespace zendrilo

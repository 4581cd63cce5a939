#include "engine/thumbnail.h"

#include "engine/iconcontainer.h"
#include "engine/icondecode.h"
#include "engine/iconpicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <numeric>

namespace zendrilo {

namespace {

// Every group and every image looked at costs at least this much, so that a
// file of many tiny or broken entries runs out of budget quickly.
constexpr quint64 lookCost = 4096;

int longerSide(const IconSource& image) {
    return std::max(image.width, image.height);
}

struct Candidate {
    GroupEntry entry;
    IconSource source;
};

// The images of one group that probe as sound, best for size first.
std::vector<Candidate> candidates(ByteSource& source, const std::vector<GroupEntry>& entries,
                                  DecodeBudget& budget, int size) {
    std::vector<IconSource> probed;
    std::vector<GroupEntry> kept;
    for (const GroupEntry& entry : entries) {
        if (!budget.take(lookCost))
            break;
        const std::optional<QByteArray> head =
            source.bytes(entry.span.offset, std::min(entry.span.size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> probe = probeIconImage(*head, entry.span.size)) {
            probed.push_back(*probe);
            kept.push_back(entry);
        }
    }
    std::vector<Candidate> ordered;
    for (const size_t i : thumbnailOrder(probed, size))
        ordered.push_back({kept[i], probed[i]});
    return ordered;
}

QImage fitted(const QImage& picture, int size) {
    if (longerSide({picture.width(), picture.height(), 0, {}}) <= size)
        return picture;
    const QSize fit = picture.size().scaled(size, size, Qt::KeepAspectRatio).expandedTo({1, 1});
    // Premultiplied, so that the colour under transparent pixels does not
    // bleed into the edges.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool servesThumbnailBetter(const IconSource& a, const IconSource& b, int size) {
    const int sideA = longerSide(a);
    const int sideB = longerSide(b);
    const bool servesA = sideA >= size;
    const bool servesB = sideB >= size;
    if (servesA != servesB)
        return servesA;
    if (sideA != sideB)
        return servesA ? sideA < sideB : sideA > sideB;
    if (a.width * a.height != b.width * b.height)
        return a.width * a.height > b.width * b.height;
    return a.bits > b.bits;
}

std::vector<size_t> thumbnailOrder(const std::vector<IconSource>& images, int size) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return servesThumbnailBetter(images[a], images[b], size);
    });
    return order;
}

Thumbnail makeThumbnail(ByteSource& source, int size) {
    Thumbnail result;
    const std::optional<IconContainer> container = parseIconContainer(source);
    if (!container || container->kind == IconContainer::Kind::Picture)
        return result;
    DecodeBudget budget(thumbnailBudget);
    for (size_t group = 0; group < container->groups.size(); ++group) {
        if (!budget.take(lookCost)) {
            result.status = Thumbnail::Status::OverBudget;
            return result;
        }
        // The first group whose images decode, as the program's icon 0; an
        // image that fails to decode gives way to the next best one.
        for (const Candidate& candidate :
             candidates(source, groupEntries(*container, source, group), budget, size)) {
            if (!budget.take(candidate.entry.span.size))
                break;
            const std::optional<QByteArray> bytes =
                source.bytes(candidate.entry.span.offset, candidate.entry.span.size);
            if (!bytes)
                continue;
            const std::optional<DecodedImage> image = decodeIconImage(*bytes, budget);
            if (!image)
                continue;
            result.status = Thumbnail::Status::Made;
            // A decoded colour image already has alpha 0 wherever its mask
            // is transparent.
            result.image = fitted(image->colour.isNull()
                                      ? iconPicture({image->colour, image->mask, image->source})
                                      : image->colour,
                                  size);
            return result;
        }
        if (budget.exhausted()) {
            result.status = Thumbnail::Status::OverBudget;
            return result;
        }
    }
    return result;
}

std::optional<QByteArray> thumbnailPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's quality 80 is zlib's fastest level: half the time of the default
    // for a sixth more bytes, and a thumbnailer is waited for.
    writer.setQuality(80);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

Thumbnail makeThumbnail(QByteArrayView bytes, int size) {
    ByteSource source(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return makeThumbnail(source, size);
}

} // namespace zendrilo

#include "cli/thumbnailcommand.h"

#include "engine/bytesource.h"
#include "engine/thumbnail.h"
#include "platform/io/error.h"
#include "platform/io/filebytes.h"
#include "platform/io/filefill.h"
#include "platform/io/filewrite.h"

#include <optional>
#include <unistd.h>

namespace zendrilo {

namespace {

// The exit statuses of the other commands, kept for the same causes.
enum Exit { Done = 0, NoIcons = 1, Usage = 2, CannotWrite = 3, LimitReached = 4 };

std::optional<int> parseSize(const QByteArray& text) {
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    if (!ok || text.startsWith('+') || size < 1 || size > maxThumbnailSize)
        return std::nullopt;
    return size;
}

} // namespace

CommandResult thumbnailCommand(const QList<QByteArray>& args) {
    QList<QByteArray> files = args;
    int size = defaultThumbnailSize;
    if (files.size() == 4 && files[0] == "-s") {
        const std::optional<int> asked = parseSize(files[1]);
        if (!asked)
            return {Usage,
                    QStringLiteral("SIZE must be a number from 1 to %1").arg(maxThumbnailSize)};
        size = *asked;
        files = files.mid(2);
    }
    if (files.size() != 2)
        return {Usage, QStringLiteral("thumbnail takes [-s SIZE] INPUT OUTPUT.png")};
    const QByteArray& input = files[0];
    const QByteArray& output = files[1];

    QString reason;
    std::optional<OpenedFile> opened = OpenedFile::open(input, &reason);
    if (!opened) {
        if (::access(input.constData(), F_OK) != 0)
            return {NoIcons, displayPath(input) + ": no such file"};
        return {NoIcons, displayPath(input) + ": cannot be read: " + reason};
    }
    if (opened->size() > quint64(maxIconSourceBytes))
        return {LimitReached,
                displayPath(input) +
                    QStringLiteral(": larger than %1 MiB, not read").arg(maxIconSourceBytes >> 20)};
    ByteSource source(std::move(*opened));
    const Thumbnail thumbnail = makeThumbnail(source, size);
    if (thumbnail.status == Thumbnail::Status::OverBudget)
        return {LimitReached,
                displayPath(input) + ": costs more than any real file before its first icon"};
    if (thumbnail.status == Thumbnail::Status::NoIcon)
        return {NoIcons, displayPath(input) + ": no icons"};

    const std::optional<QByteArray> png = thumbnailPng(thumbnail.image);
    if (!png)
        return {CannotWrite, QStringLiteral("Stream write error")};
    try {
        // A thumbnail service may make OUTPUT itself and read it through the
        // handle it holds (tumbler does): a file put in its place would go
        // unseen, so an empty file is filled. Otherwise the file is replaced
        // whole or not at all. A thumbnail is a cache entry, made again when
        // missing, so it is not synced to the disk, which would cost more
        // than making it.
        if (isEmptyRegularFile(output))
            fillEmptyFile(output, *png);
        else
            writeFileAtomically(
                output, [&] { return *png; }, Durability::Deferred);
    } catch (const PlatformError& error) {
        return {CannotWrite, error.message()};
    }
    return {Done, {}};
}

} // namespace zendrilo

#pragma once

#include "engine/extractionrun.h"
#include "engine/originalicon.h"
#include "icons/iconobject.h"
#include "platform/io/offerfolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace zendrilo {

// The files a drop from a file manager names, in its order, as the file
// system's bytes: local file addresses only, folders left out.
QList<QByteArray> droppedFiles(const QMimeData& data);

// The largest .ico a drag or copy hands out: 8 MiB. A real icon with every
// size up to a 1024-pixel PNG takes a few MiB; a file that lists a large
// image many times could make one of gigabytes, in the runtime folder,
// which is memory. Above this the offer carries the picture alone.
inline constexpr quint64 maxOfferedIconFileBytes = quint64(8) << 20;

// A grid icon as it is handed to other programs. The images are read again
// from the file the icon came from. When that file no longer gives the icon
// the cell shows (changed or removed since), the icon shown is handed out
// instead, as one 32-bit image.
class IconOffer {
public:
    explicit IconOffer(const IconObject& object);

    // The largest stored image that decodes, at its own size; else the icon
    // shown. Null when there is no colour image to fall back on either.
    const QImage& picture() const { return picture_; }

    // The bytes writeIconFile hands over; 0 when no icon file goes out
    // (nothing to write, or more than maxOfferedIconFileBytes).
    quint64 iconFileSize() const;

    // Every image the icon's file stores for it, as zendrilo-cli's
    // "save --original" writes them, read from the file and handed to write
    // in pieces, never held whole. False when the images can no longer be
    // read in full (the file changed meanwhile); what was handed over is
    // then no icon file.
    bool writeIconFile(const std::function<void(std::span<const char>)>& write);

private:
    std::optional<ExtractionRun> run_;
    OriginalLayout layout_;
    // The icon file of a picture or of the icon shown, which is small.
    std::vector<char> madeFile_;
    QImage picture_;
};

// Both forms at once: the .ico file, named after the caption, as a file
// address (also in the form file managers paste), and the picture as
// image/png. Drag and copy hand out the same data.
std::unique_ptr<QMimeData> iconMimeData(const IconObject& object, const QString& caption,
                                        OfferFolder& folder, OfferFolder::Use use);

} // namespace zendrilo

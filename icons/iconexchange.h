#pragma once

#include "icons/iconobject.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <array>
#include <memory>

class QLockFile;
class QMimeData;

namespace zendrilo {

// The files a drop from a file manager names, in its order, as the file
// system's bytes: local file addresses only, folders left out.
QList<QByteArray> droppedFiles(const QMimeData& data);

// A grid icon as it is handed to other programs.
struct IconOffer {
    // Every image the icon's file stores for it, as zendrilo-cli's
    // "save --original" writes them. Empty when there is no colour image to
    // fall back on either.
    QByteArray iconFile;
    // The largest of those images at its own size.
    QImage picture;
};

// The images are read again from the file the icon came from. When that
// file no longer gives the icon the cell shows (changed or removed since),
// the icon shown is handed out instead, as one 32-bit image.
IconOffer iconOffer(const IconObject& object);

// The files handed out by drag and copy, in a folder of their own per run
// under base. A file must outlive the drop or paste that reads it, so each
// use keeps its last one until the next of the same use; the rest of the
// run's files go when the run ends. Folders of runs that ended without
// removing theirs (a crash) are removed when the next run starts.
class OfferFolder {
public:
    enum class Use { Drag, Copy };

    explicit OfferFolder(const QString& base = defaultBase());
    ~OfferFolder();
    OfferFolder(const OfferFolder&) = delete;
    OfferFolder& operator=(const OfferFolder&) = delete;

    // The user's runtime folder (a private tmpfs), else the cache folder.
    static QString defaultBase();

    // Writes bytes as name in a new folder and returns the file's path; the
    // last file of the same use is removed. Throws PlatformError.
    QString write(Use use, const QString& name, const QByteArray& bytes);

    const QString& runFolder() const { return runFolder_; }

private:
    QString runFolder_;
    std::unique_ptr<QLockFile> lock_;
    std::array<QString, 2> last_;
    quint64 written_ = 0;
};

// Both forms at once: the .ico file, named after the caption, as a file
// address (also in the form file managers paste), and the picture as
// image/png. Drag and copy hand out the same data.
std::unique_ptr<QMimeData> iconMimeData(const IconObject& object, const QString& caption,
                                        OfferFolder& folder, OfferFolder::Use use);

} // namespace zendrilo

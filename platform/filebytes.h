#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zendrilo {

// What identifies one version of a file: a changed file gets a new stamp.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file (links followed); nullopt for anything else,
// which is never opened.
std::optional<FileStamp> regularFileStamp(const QString& path);

// The whole content of a regular file of at most maxBytes, read into memory
// (never mapped: a file cut short under us must not bring us down). Opening a
// FIFO or device neither blocks nor reads; it gives nullopt like a missing,
// unreadable or too large file.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FileStamp& stamp);

} // namespace zendrilo

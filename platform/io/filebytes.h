#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zendrilo {

// A path as the file system takes it: its bytes. Names that are not valid
// UTF-8 only survive as bytes, so the command line keeps them this way.
QByteArray nativePath(const QString& path);
// The path as text for messages; bytes that are not UTF-8 show as U+FFFD.
QString displayPath(const QByteArray& native);

// One regular file opened for reading, read piece by piece (pread, never
// mapped: a file cut short under us must not bring us down). What it holds
// is checked against the size it had when opened; a read past what the file
// still holds fails cleanly.
class OpenedFile {
public:
    // Opening a FIFO or device neither blocks nor reads; it fails like a
    // missing or unreadable file. reason, when given, receives the system's
    // reason ("Permission denied", "Not a regular file", ...).
    static std::optional<OpenedFile> open(const QByteArray& nativePath, QString* reason = nullptr);

    OpenedFile(OpenedFile&& other) noexcept
        : fd_(other.fd_), size_(other.size_), cutShort_(other.cutShort_) {
        other.fd_ = -1;
    }
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    // The size when opened.
    quint64 size() const { return size_; }
    // Exactly length bytes from offset into out; false when they lie beyond
    // the size or the file no longer holds them.
    bool read(quint64 offset, quint64 length, char* out) const;
    // Whether a read found the file shorter than when it was opened.
    bool cutShort() const { return cutShort_; }

private:
    OpenedFile(int fd, quint64 size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    quint64 size_ = 0;
    mutable bool cutShort_ = false;
};

} // namespace zendrilo

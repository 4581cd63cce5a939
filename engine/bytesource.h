#pragma once

#include "platform/filebytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <unordered_map>

namespace zendrilo {

// The bytes of one icon source: an opened file, read piece by piece, or bytes
// in memory. Only what is asked for is read: parsing touches the headers and
// the resource directory, decoding the images it chooses.
class ByteSource {
public:
    explicit ByteSource(QByteArray bytes);
    explicit ByteSource(OpenedFile file);

    quint64 size() const { return size_; }

    // Exactly length bytes from offset; nullopt beyond the end or when the
    // file no longer holds them. In memory this is a view of the bytes, not a
    // copy.
    std::optional<QByteArray> bytes(quint64 offset, quint64 length);

    // Small reads for parsing. They go through a cache of file blocks, so a
    // resource tree of many small entries costs few system calls.
    bool copy(quint64 offset, quint64 length, char* out);

    // Whether a read found the file shorter than when it was opened.
    bool cutShort() const { return file_ && file_->cutShort(); }

private:
    const QByteArray* block(quint64 index);

    std::optional<OpenedFile> file_;
    QByteArray memory_;
    quint64 size_ = 0;
    std::unordered_map<quint64, QByteArray> blocks_;
    quint64 lastIndex_ = ~quint64(0);
    const QByteArray* last_ = nullptr;
};

// Field-by-field reading of a ByteSource, as ByteReader reads a span: a read
// outside the source (or of bytes the file no longer holds) returns 0 and
// marks the reader failed.
class SourceReader {
public:
    explicit SourceReader(ByteSource& source) : source_(source) {}

    quint64 size() const { return source_.size(); }
    bool ok() const { return ok_; }
    bool contains(quint64 offset, quint64 length) const {
        return offset <= size() && length <= size() - offset;
    }
    quint8 u8(quint64 offset) { return quint8(little(offset, 1)); }
    quint16 u16(quint64 offset) { return quint16(little(offset, 2)); }
    quint32 u32(quint64 offset) { return quint32(little(offset, 4)); }
    bool matches(quint64 offset, QByteArrayView expected);

private:
    quint64 little(quint64 offset, int length);

    ByteSource& source_;
    bool ok_ = true;
};

} // namespace zendrilo

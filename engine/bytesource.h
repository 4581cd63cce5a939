#pragma once

#include "engine/bytereader.h"
#include "platform/io/filebytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <unordered_map>

namespace zendrilo {

// Files larger than this are not read: icons of bigger files are not worth
// the work, and a picture is read whole.
inline constexpr qint64 maxIconSourceBytes = qint64(128) << 20;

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

// Field-by-field reading of a ByteSource: a read of bytes the file no longer
// holds fails like one outside it.
using SourceReader = LittleEndianReader<ByteSource&>;

} // namespace zendrilo

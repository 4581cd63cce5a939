#include "engine/bytesource.h"

#include <cstring>

namespace zendrilo {

namespace {

// Big enough that a resource directory takes a few reads, small enough that
// the image data beside it is mostly not read.
constexpr quint64 blockSize = 16 * 1024;
// A hostile directory spread over the whole file must not keep all of it in
// memory; past this the cache starts over.
constexpr size_t maxBlocks = 4096;

} // namespace

ByteSource::ByteSource(QByteArray bytes)
    : memory_(std::move(bytes)), size_(quint64(memory_.size())) {}

ByteSource::ByteSource(OpenedFile file) : file_(std::move(file)), size_(file_->size()) {}

std::optional<QByteArray> ByteSource::bytes(quint64 offset, quint64 length) {
    if (!spanFits(offset, length, size_))
        return std::nullopt;
    if (!file_)
        return QByteArray::fromRawData(memory_.constData() + offset, qsizetype(length));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (!file_->read(offset, length, out.data()))
        return std::nullopt;
    return out;
}

const QByteArray* ByteSource::block(quint64 index) {
    if (index == lastIndex_)
        return last_;
    auto found = blocks_.find(index);
    if (found == blocks_.end()) {
        if (blocks_.size() >= maxBlocks) {
            // The block last handed out goes with the others: a failed read
            // below must not leave it served from freed memory.
            blocks_.clear();
            lastIndex_ = ~quint64(0);
            last_ = nullptr;
        }
        const quint64 start = index * blockSize;
        const quint64 length = std::min(blockSize, size_ - start);
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        if (!file_->read(start, length, bytes.data()))
            return nullptr;
        found = blocks_.emplace(index, std::move(bytes)).first;
    }
    lastIndex_ = index;
    last_ = &found->second;
    return last_;
}

bool ByteSource::copy(quint64 offset, quint64 length, char* out) {
    if (!spanFits(offset, length, size_))
        return false;
    if (!file_) {
        std::memcpy(out, memory_.constData() + offset, size_t(length));
        return true;
    }
    while (length > 0) {
        const QByteArray* bytes = block(offset / blockSize);
        if (!bytes)
            return false;
        const quint64 within = offset % blockSize;
        const quint64 n = std::min(length, quint64(bytes->size()) - within);
        std::memcpy(out, bytes->constData() + within, size_t(n));
        out += n;
        offset += n;
        length -= n;
    }
    return true;
}

} // namespace zendrilo

#include "engine/bytesource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zendrilo {

namespace {

// Big enough that a resource directory takes a few reads, small enough that
// the image data beside it is mostly not read.
constexpr std::uint64_t blockSize = 16 * 1024;
// A hostile directory spread over the whole file must not keep all of it in
// memory; past this the cache starts over.
constexpr size_t maxBlocks = 4096;

} // namespace

ByteSource::ByteSource(std::span<const char> view) : memory_(view), size_(view.size()) {}

ByteSource::ByteSource(std::vector<char> bytes)
    : owned_(std::move(bytes)), memory_(owned_), size_(owned_.size()) {}

ByteSource::ByteSource(OpenedFile file)
    : file_(std::move(file)), size_(file_->size()),
      readAheadLeft_(2 * std::max<std::uint64_t>(size_, std::uint64_t(1) << 20)) {}

bool ByteSource::spendReadAhead(std::uint64_t bytes) {
    if (bytes > readAheadLeft_)
        return false;
    readAheadLeft_ -= bytes;
    return true;
}

// Moving the owned vector keeps its buffer, and with it the view.
ByteSource::ByteSource(ByteSource&&) noexcept = default;
ByteSource& ByteSource::operator=(ByteSource&&) noexcept = default;
ByteSource::~ByteSource() = default;

std::optional<SourceBytes> ByteSource::bytes(std::uint64_t offset, std::uint64_t length) {
    if (!spanFits(offset, length, size_))
        return std::nullopt;
    if (!file_)
        return SourceBytes(memory_.subspan(size_t(offset), size_t(length)));
    // Not zeroed first: the read fills every byte, and a picture may be
    // large.
    auto out = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length));
    if (!file_->read(offset, length, out.get()))
        return std::nullopt;
    return SourceBytes(std::move(out), static_cast<size_t>(length));
}

bool ByteSource::read(std::uint64_t offset, std::uint64_t length, char* out) {
    if (!spanFits(offset, length, size_))
        return false;
    if (file_)
        return file_->read(offset, length, out);
    if (length > 0)
        std::memcpy(out, memory_.data() + offset, size_t(length));
    return true;
}

const std::vector<char>* ByteSource::block(std::uint64_t index) {
    if (index == lastIndex_)
        return last_;
    auto found = blocks_.find(index);
    if (found == blocks_.end()) {
        if (blocks_.size() >= maxBlocks) {
            // The block last handed out goes with the others: a failed read
            // below must not leave it served from freed memory.
            blocks_.clear();
            lastIndex_ = ~std::uint64_t(0);
            last_ = nullptr;
        }
        const std::uint64_t start = index * blockSize;
        const std::uint64_t length = std::min(blockSize, size_ - start);
        std::vector<char> bytes(static_cast<size_t>(length));
        if (!file_->read(start, length, bytes.data()))
            return nullptr;
        found = blocks_.emplace(index, std::move(bytes)).first;
    }
    lastIndex_ = index;
    last_ = &found->second;
    return last_;
}

bool ByteSource::copy(std::uint64_t offset, std::uint64_t length, char* out) {
    if (!spanFits(offset, length, size_))
        return false;
    if (!file_) {
        if (length > 0)
            std::memcpy(out, memory_.data() + offset, size_t(length));
        return true;
    }
    while (length > 0) {
        const std::vector<char>* bytes = block(offset / blockSize);
        if (!bytes)
            return false;
        const std::uint64_t within = offset % blockSize;
        const std::uint64_t n = std::min<std::uint64_t>(length, bytes->size() - within);
        std::memcpy(out, bytes->data() + within, size_t(n));
        out += n;
        offset += n;
        length -= n;
    }
    return true;
}

} // namespace zendrilo

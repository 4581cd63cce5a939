#pragma once

#include "engine/bytereader.h"
#include "platform/io/filebytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace zendrilo {

// Files larger than this are not read: icons of bigger files are not worth
// the work, and a picture is read whole.
inline constexpr std::int64_t maxIconSourceBytes = std::int64_t(128) << 20;

// Bytes a source handed out: a view of the bytes in memory, or a buffer of
// their own read from a file. Either way they read as one contiguous range.
class SourceBytes {
public:
    explicit SourceBytes(std::span<const char> view) : view_(view) {}
    // size bytes that the object keeps.
    SourceBytes(std::unique_ptr<char[]> owned, size_t size)
        : owned_(std::move(owned)), view_(owned_.get(), size) {}
    // A move keeps the buffer, so the view stays right; a copy would not.
    SourceBytes(SourceBytes&&) noexcept = default;
    SourceBytes& operator=(SourceBytes&&) noexcept = default;
    SourceBytes(const SourceBytes&) = delete;
    SourceBytes& operator=(const SourceBytes&) = delete;

    const char* data() const { return view_.data(); }
    size_t size() const { return view_.size(); }
    const char* begin() const { return view_.data(); }
    const char* end() const { return view_.data() + view_.size(); }
    operator std::span<const char>() const { return view_; }

private:
    std::unique_ptr<char[]> owned_;
    std::span<const char> view_;
};

// The bytes of one icon source: an opened file, read piece by piece, or bytes
// in memory. Only what is asked for is read: parsing touches the headers and
// the resource directory, decoding the images it chooses.
class ByteSource {
public:
    // Bytes in memory, which must outlive the source.
    explicit ByteSource(std::span<const char> view);
    // Bytes in memory that the source keeps.
    explicit ByteSource(std::vector<char> bytes);
    explicit ByteSource(OpenedFile file);
    ByteSource(ByteSource&&) noexcept;
    ByteSource& operator=(ByteSource&&) noexcept;
    ~ByteSource();

    std::uint64_t size() const { return size_; }
    // Whether the bytes come from a file, where each read is a system call.
    bool fromFile() const { return file_.has_value(); }
    // Takes bytes from what a caller may read ahead of what it needs, over
    // the source's life: twice the file's size, at least 2 MiB. False, and
    // nothing taken, when that is used up, so that a file built to have
    // every read of a few bytes pull in a large piece costs no more than
    // reading it a few times over.
    bool spendReadAhead(std::uint64_t bytes);

    // Exactly length bytes from offset; nullopt beyond the end or when the
    // file no longer holds them. In memory this is a view of the bytes, not a
    // copy.
    std::optional<SourceBytes> bytes(std::uint64_t offset, std::uint64_t length);

    // Exactly length bytes from offset into out, past the block cache: for
    // a caller that keeps large pieces in a buffer of its own.
    bool read(std::uint64_t offset, std::uint64_t length, char* out);

    // Small reads for parsing. They go through a cache of file blocks, so a
    // resource tree of many small entries costs few system calls.
    bool copy(std::uint64_t offset, std::uint64_t length, char* out);

    // Whether a read found the file shorter than when it was opened.
    bool cutShort() const { return file_ && file_->cutShort(); }

private:
    const std::vector<char>* block(std::uint64_t index);

    std::optional<OpenedFile> file_;
    std::vector<char> owned_;
    std::span<const char> memory_;
    std::uint64_t size_ = 0;
    std::unordered_map<std::uint64_t, std::vector<char>> blocks_;
    std::uint64_t readAheadLeft_ = 0;
    std::uint64_t lastIndex_ = ~std::uint64_t(0);
    const std::vector<char>* last_ = nullptr;
};

// Field-by-field reading of a ByteSource: a read of bytes the file no longer
// holds fails like one outside it.
using SourceReader = LittleEndianReader<ByteSource&>;

} // namespace zendrilo

#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace zendrilo {

// Whether [offset, offset + length) lies within size bytes. 64-bit and
// written so that offset + length can never wrap.
constexpr bool spanFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Bytes in memory, for a reader.
class MemoryBytes {
public:
    MemoryBytes(std::span<const char> data) : data_(data) {}

    std::uint64_t size() const { return data_.size(); }
    bool copy(std::uint64_t offset, std::uint64_t length, char* out) const {
        if (!spanFits(offset, length, size()))
            return false;
        if (length > 0)
            std::memcpy(out, data_.data() + offset, size_t(length));
        return true;
    }
    std::span<const char> view() const { return data_; }

private:
    std::span<const char> data_;
};

// What a reader reads from: a size, and a copy that fails outside it (or
// when the bytes can no longer be had).
template <typename Bytes>
concept ReadableBytes = requires(const Bytes& constBytes, Bytes& bytes, char* out) {
    requires std::is_same_v<decltype(constBytes.size()), std::uint64_t>;
    requires std::is_same_v<decltype(bytes.copy(std::uint64_t(), std::uint64_t(), out)), bool>;
};

// Bounds-checked, field-by-field reading of untrusted bytes, in memory or in
// a file source. A read outside the bytes returns 0 and marks the reader
// failed; callers read a run of fields and check ok() once.
template <typename Bytes>
requires ReadableBytes<std::remove_reference_t<Bytes>>
class LittleEndianReader {
public:
    // Bytes is a view (MemoryBytes) or a reference to a source.
    explicit LittleEndianReader(Bytes bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return spanFits(offset, length, size());
    }

    std::uint8_t u8(std::uint64_t offset) { return std::uint8_t(field(offset, 1, false)); }
    std::uint16_t u16(std::uint64_t offset) { return std::uint16_t(field(offset, 2, false)); }
    std::uint32_t u32(std::uint64_t offset) { return std::uint32_t(field(offset, 4, false)); }
    std::int32_t i32(std::uint64_t offset) { return std::int32_t(u32(offset)); }
    // PNG stores its numbers big-endian.
    std::uint32_t be32(std::uint64_t offset) { return std::uint32_t(field(offset, 4, true)); }

    // Whether the bytes at offset are expected, a signature of at most 16
    // bytes; bytes outside are not, and a failed read marks the reader
    // failed.
    bool matches(std::uint64_t offset, std::string_view expected) {
        char bytes[16];
        if (expected.size() > sizeof bytes || !contains(offset, expected.size()))
            return false;
        if (!bytes_.copy(offset, expected.size(), bytes)) {
            ok_ = false;
            return false;
        }
        return std::string_view(bytes, expected.size()) == expected;
    }

    // The bytes [offset, offset + length) of memory, or an empty view and
    // failure.
    std::span<const char> slice(std::uint64_t offset,
                                std::uint64_t length) requires std::is_same_v<Bytes, MemoryBytes> {
        if (!contains(offset, length)) {
            ok_ = false;
            return {};
        }
        return bytes_.view().subspan(size_t(offset), size_t(length));
    }

private:
    std::uint64_t field(std::uint64_t offset, int length, bool bigEndian) {
        unsigned char bytes[4] = {};
        if (!bytes_.copy(offset, std::uint64_t(length), reinterpret_cast<char*>(bytes))) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < length; ++i)
            value = value << 8 | bytes[bigEndian ? i : length - 1 - i];
        return value;
    }

    Bytes bytes_;
    bool ok_ = true;
};

// A reader over bytes in memory.
using ByteReader = LittleEndianReader<MemoryBytes>;

} // namespace zendrilo

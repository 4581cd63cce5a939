/*
 * Stores integers byte by byte through an advancing pointer, so the result doesn't depend on the
 * host's byte order; nothing checks the buffer's end.
 */
#pragma once

#include <cstdint>

namespace zendrilo {

// Field-by-field little-endian writing into a buffer the caller has sized.
class ByteWriter {
public:
    explicit ByteWriter(char* out) : out_(reinterpret_cast<unsigned char*>(out)) {}
    explicit ByteWriter(unsigned char* out) : out_(out) {}
    void u8(std::uint8_t v) { *out_++ = v; }
    void u16(std::uint16_t v) {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        // Low half first: 0x11223344 is stored as 44 33 22 11.
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    unsigned char* here() const { return out_; }
    void skip(std::ptrdiff_t n) { out_ += n; }

private:
    unsigned char* out_;
};

} // namespace zendrilo

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <QtGlobal>
#include <concepts>
#include <cstring>
#include <type_traits>

namespace zendrilo {

// Whether [offset, offset + length) lies within size bytes. 64-bit and
// written so that offset + length can never wrap.
constexpr bool spanFits(quint64 offset, quint64 length, quint64 size) {
    return offset <= size && length <= size - offset;
}

// Bytes in memory, for a reader.
class MemoryBytes {
public:
    MemoryBytes(QByteArrayView data) : data_(data) {}
    MemoryBytes(const QByteArray& data) : data_(data) {}

    quint64 size() const { return quint64(data_.size()); }
    bool copy(quint64 offset, quint64 length, char* out) const {
        if (!spanFits(offset, length, size()))
            return false;
        std::memcpy(out, data_.data() + offset, size_t(length));
        return true;
    }
    QByteArrayView view() const { return data_; }

private:
    QByteArrayView data_;
};

// What a reader reads from: a size, and a copy that fails outside it (or
// when the bytes can no longer be had).
template <typename Bytes>
concept ReadableBytes = requires(const Bytes& constBytes, Bytes& bytes, char* out) {
    { constBytes.size() } -> std::same_as<quint64>;
    { bytes.copy(quint64(), quint64(), out) } -> std::same_as<bool>;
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

    quint64 size() const { return bytes_.size(); }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    bool contains(quint64 offset, quint64 length) const { return spanFits(offset, length, size()); }

    quint8 u8(quint64 offset) { return quint8(field(offset, 1, false)); }
    quint16 u16(quint64 offset) { return quint16(field(offset, 2, false)); }
    quint32 u32(quint64 offset) { return quint32(field(offset, 4, false)); }
    qint32 i32(quint64 offset) { return qint32(u32(offset)); }
    // PNG stores its numbers big-endian.
    quint32 be32(quint64 offset) { return quint32(field(offset, 4, true)); }

    // Whether the bytes at offset are expected; bytes outside are not, and a
    // failed read marks the reader failed.
    bool matches(quint64 offset, QByteArrayView expected) {
        const quint64 length = quint64(expected.size());
        if (!contains(offset, length))
            return false;
        QVarLengthArray<char, 16> bytes(expected.size());
        if (!bytes_.copy(offset, length, bytes.data())) {
            ok_ = false;
            return false;
        }
        return QByteArrayView(bytes.data(), bytes.size()) == expected;
    }

    // The bytes [offset, offset + length) of memory, or an empty view and
    // failure.
    QByteArrayView slice(quint64 offset, quint64 length) requires std::same_as<Bytes, MemoryBytes> {
        if (!contains(offset, length)) {
            ok_ = false;
            return {};
        }
        return bytes_.view().sliced(qsizetype(offset), qsizetype(length));
    }

private:
    quint64 field(quint64 offset, int length, bool bigEndian) {
        unsigned char bytes[4] = {};
        if (!bytes_.copy(offset, quint64(length), reinterpret_cast<char*>(bytes))) {
            ok_ = false;
            return 0;
        }
        quint64 value = 0;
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

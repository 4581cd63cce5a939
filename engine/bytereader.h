#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace zendrilo {

// Bounds-checked, field-by-field reading of untrusted bytes. Offsets and sizes
// are 64-bit so that offset + size can never wrap. A read outside the span
// returns 0 and marks the reader failed; callers read a run of fields and check
// ok() once.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView data) : data_(data) {}

    quint64 size() const { return quint64(data_.size()); }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }

    bool contains(quint64 offset, quint64 length) const {
        return offset <= size() && length <= size() - offset;
    }

    quint8 u8(quint64 offset) {
        if (!need(offset, 1))
            return 0;
        return byte(offset);
    }
    quint16 u16(quint64 offset) {
        if (!need(offset, 2))
            return 0;
        return quint16(byte(offset) | byte(offset + 1) << 8);
    }
    quint32 u32(quint64 offset) {
        if (!need(offset, 4))
            return 0;
        return quint32(byte(offset)) | quint32(byte(offset + 1)) << 8 |
               quint32(byte(offset + 2)) << 16 | quint32(byte(offset + 3)) << 24;
    }
    qint32 i32(quint64 offset) { return qint32(u32(offset)); }
    // PNG stores its numbers big-endian.
    quint32 be32(quint64 offset) {
        if (!need(offset, 4))
            return 0;
        return quint32(byte(offset)) << 24 | quint32(byte(offset + 1)) << 16 |
               quint32(byte(offset + 2)) << 8 | quint32(byte(offset + 3));
    }
    bool matches(quint64 offset, QByteArrayView expected) const {
        return contains(offset, quint64(expected.size())) &&
               data_.sliced(qsizetype(offset), expected.size()) == expected;
    }
    // The bytes [offset, offset + length), or an empty view and failure.
    QByteArrayView slice(quint64 offset, quint64 length) {
        if (!need(offset, length))
            return {};
        return data_.sliced(qsizetype(offset), qsizetype(length));
    }
    // From offset to the end, or an empty view and failure.
    QByteArrayView from(quint64 offset) {
        if (!need(offset, 0))
            return {};
        return data_.sliced(qsizetype(offset));
    }

private:
    bool need(quint64 offset, quint64 length) {
        if (contains(offset, length))
            return true;
        ok_ = false;
        return false;
    }
    quint32 byte(quint64 offset) const { return quint8(data_[qsizetype(offset)]); }

    QByteArrayView data_;
    bool ok_ = true;
};

} // namespace zendrilo

/*
 * Converts between text and REG_SZ bytes, little-endian whatever the machine's own order.
 */
#include "platform/io/registry.h"

#include <QtEndian>

namespace zendrilo {

QByteArray registryStringData(QStringView text) {
    // One extra unit for the NUL: "ab" takes (2 + 1) * 2 = 6 bytes, all written below.
    QByteArray data((text.size() + 1) * 2, Qt::Uninitialized);
    char* out = data.data();
    for (const QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), out);
        out += 2;
    }
    qToLittleEndian<quint16>(0, out);
    return data;
}

QString registryStringText(const QByteArray& data) {
    // An odd last byte is half a character: it is dropped.
    const qsizetype units = data.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(data.constData() + 2 * i);
        // Data without a NUL is read to its last whole unit.
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace zendrilo

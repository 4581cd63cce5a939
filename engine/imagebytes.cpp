/*
 * Points a Qt image writer at a buffer over a local byte array, so encoding needs no file on disk.
 */
#include "engine/imagebytes.h"

#include <QBuffer>
#include <QImageWriter>

namespace zendrilo {

std::optional<QByteArray> encodeImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace zendrilo

#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace zendrilo {

// A picture encoded as a file of the given format ("PNG", "BMP", ...) in
// memory; nullopt when Qt cannot write it.
std::optional<QByteArray> encodeImage(const QImage& image, const char* format = "PNG");

} // namespace zendrilo

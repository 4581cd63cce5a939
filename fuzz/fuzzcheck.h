#pragma once

#include "platform/icon.h"
#include "platform/icondecode.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>

namespace zendrilo::fuzz {

inline QByteArrayView bytes(const uint8_t* data, size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// libpng and the picture readers complain about every broken input; that is
// expected here and would only slow the run.
inline void quiet() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// An icon handed out must keep the contract whatever the input was.
inline void check(const Icon& icon) {
    constexpr int s = standardIconSize;
    bool good = icon.mask.format() == QImage::Format_Mono && icon.mask.width() == s;
    if (!icon.hasColour()) {
        good = good && icon.mask.height() == 2 * s;
    } else {
        good = good && icon.mask.height() == s && icon.colour.size() == QSize(s, s) &&
               icon.colour.format() == QImage::Format_ARGB32;
        for (int y = 0; good && y < s; ++y)
            for (int x = 0; good && x < s; ++x)
                good = (qAlpha(icon.colour.pixel(x, y)) == 0) == (icon.mask.pixelIndex(x, y) == 1);
    }
    if (!good)
        std::abort();
}

} // namespace zendrilo::fuzz

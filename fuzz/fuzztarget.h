#pragma once

// Shared by the fuzz targets; each target's source includes it once, and it
// defines the targets' common initialisation.

#include "engine/icon.h"
#include "engine/iconcontainer.h"
#include "engine/icondecode.h"

#include <QtGlobal>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace zendrilo::fuzz {

inline std::span<const char> bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// An icon handed out must keep the contract whatever the input was.
inline void check(const Icon& icon) {
    constexpr int s = standardIconSize;
    bool good = icon.mask.width == s;
    if (!icon.hasColour()) {
        good = good && icon.mask.height == 2 * s;
    } else {
        good = good && icon.mask.height == s && icon.colour.width == s && icon.colour.height == s;
        // Every clear pixel is masked, so the 16-colour form keeps it clear.
        // Only an image that may carry an alpha channel of its own (a PNG, a
        // picture, or a DIB of 16 or 32 bits, whose masks may name one) may
        // have a faint pixel under a set mask bit.
        const bool ownAlpha = icon.source.format != IconSource::Format::Dib ||
                              icon.source.bits == 16 || icon.source.bits == 32;
        for (int y = 0; good && y < s; ++y)
            for (int x = 0; good && x < s; ++x) {
                const bool clear = icon.colour.row(y)[x] >> 24 == 0;
                const bool under = icon.mask.transparent(x, y);
                good = ownAlpha ? (!clear || under) : clear == under;
            }
    }
    if (!good)
        std::abort();
}

// Every icon of a parsed container, checked.
inline void checkEveryIcon(const std::optional<IconContainer>& container,
                           std::span<const char> file) {
    if (!container)
        return;
    DecodeBudget budget(quint64(1) << 30);
    for (size_t group = 0; group < container->groups.size(); ++group)
        if (const std::optional<Icon> icon =
                iconFromImages(groupImages(*container, file, group), budget))
            check(*icon);
}

} // namespace zendrilo::fuzz

// The picture readers complain about every broken input through Qt's log;
// that is expected here and would only slow the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

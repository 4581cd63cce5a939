/*
 * Turns a path into a caption in steps, each function building on the one before it.
 */
#include "engine/caption.h"

namespace zendrilo {

std::string iconBaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    // A path that ends in "/" gives an empty name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string iconShortName(std::string_view path) {
    constexpr int maxCharacters = 13;
    const std::string base = iconBaseName(path);
    // A code point starts at every byte but a continuation byte (10xxxxxx).
    int characters = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        // Stops where the 14th code point starts: 14 two-byte letters are cut at byte 26.
        if ((static_cast<unsigned char>(base[i]) & 0xC0) != 0x80 && characters++ == maxCharacters)
            return base.substr(0, i);
    }
    return base;
}

std::string iconCaption(std::string_view path, std::uint16_t index) {
    return iconShortName(path) + " Icon " + std::to_string(index);
}

} // namespace zendrilo

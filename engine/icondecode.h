#pragma once

#include "engine/icon.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace zendrilo {

// Every icon handed out has this size: the shell's standard icon size.
inline constexpr int standardIconSize = 32;
// Caps checked before anything is allocated.
inline constexpr int maxDibSide = 256;
inline constexpr int maxPngSide = 1024;

// Bounds the decoded bytes of one file, so that a file whose groups all point
// at the same large image cannot make us decode without end.
class DecodeBudget {
public:
    explicit DecodeBudget(quint64 bytes) : remaining_(bytes) {}
    bool take(quint64 bytes) {
        if (bytes > remaining_)
            return false;
        remaining_ -= bytes;
        return true;
    }

private:
    quint64 remaining_;
};

// One stored image of an icon at its own size, before scaling.
struct DecodedImage {
    QImage colour;      // Format_ARGB32; null for a black-and-white image
    QImage mask;        // Format_Mono, 1 = transparent; w x 2h for black-and-white
    bool alpha = false; // whether the colour image's alpha channel carries data
    IconSource source;
};

// Width, height and depth as an icon image's own data states them (a DIB's
// header, a PNG's IHDR); nullopt for data that is neither or breaks a cap.
std::optional<IconSource> probeIconImage(QByteArrayView data);

// A DIB icon image (header, colour table, XOR rows, AND rows) or a PNG.
std::optional<DecodedImage> decodeIconImage(QByteArrayView data, DecodeBudget& budget);

// Whether image a is preferred to image b by the image choice rule; equal
// images are left in directory order.
bool preferredImage(const IconSource& a, const IconSource& b);

// The icon made from the best decodable image among one icon's stored images,
// given in directory order; nullopt when none decodes.
std::optional<Icon> iconFromImages(const std::vector<QByteArrayView>& images, DecodeBudget& budget);

// A decoded image brought to the standard size.
Icon toStandardSize(const DecodedImage& image);

// A BMP, GIF, JPEG or PNG picture as one icon: scaled to fit the standard
// size with its aspect kept, centred; the area around it and its fully
// transparent pixels are masked. format is Qt's name for the file's format.
std::optional<Icon> iconFromPicture(QByteArrayView file, const char* format, DecodeBudget& budget);

} // namespace zendrilo

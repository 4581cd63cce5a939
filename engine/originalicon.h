#pragma once

#include "engine/icon.h"
#include "engine/iconcontainer.h"

#include <QByteArray>
#include <vector>

namespace zendrilo {

// One image of an icon exactly as its file stores it.
struct StoredImage {
    DirectoryEntry entry; // as the icon's directory states it
    IconSource source;    // width, height and depth from the image's own data
    QByteArray data;
};

// An icon's images as stored, in directory order. A picture holds no icon
// images: it is one image of format Picture whose data is the whole file.
struct StoredIcon {
    quint16 type = 1; // 2 for a cursor, whose entries carry the hot spot
    std::vector<StoredImage> images;
    // False when the run's cap on image bytes handed out left images out.
    bool complete = true;
};

// An icon file holding these images byte for byte, in their order: each
// directory entry takes the image's stored fields, with its size and offset
// recomputed for the file written. The images follow the directory without
// gaps. The caller keeps the total well below 4 GiB (the 32-bit offsets).
QByteArray iconFileFromImages(const StoredIcon& icon);

// A 32-bit DIB icon image of an icon: header with doubled height, BGRA rows
// with the icon's alpha and RGB as held, AND rows from its mask.
QByteArray trueColourIconImage(const Icon& icon);

// What the full-fidelity commands write for one icon: its stored images; for
// a picture, which holds none, the icon made from it at 32 bits.
QByteArray originalIconFile(const StoredIcon& stored, const Icon& icon);

} // namespace zendrilo

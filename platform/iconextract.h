#pragma once

#include "platform/icon.h"

#include <QByteArrayView>
#include <QString>

namespace zendrilo {

// The shell's icon extraction. Found stands for an icon handle, NoSuchIcon for
// the shell's 0 (the index is past the last icon), NotIconSource for its 1
// (the file holds no usable icon, or is no file we read).
enum class ExtractStatus { Found, NoSuchIcon, NotIconSource };

struct Extracted {
    ExtractStatus status = ExtractStatus::NotIconSource;
    Icon icon; // set when Found: always standardIconSize square
};

// Files larger than this are not read: icons of bigger files are not worth
// holding that much memory for.
inline constexpr qint64 maxIconSourceBytes = qint64(128) << 20;

// Icon index of the file at path. The file's content decides what it is: PE32
// or PE32+, NE (also .icl), ICO, CUR, ANI, or a BMP, GIF, JPEG or PNG picture.
// The parsed file is kept for the next call while its path, size and
// modification time stay the same, so asking for icons 0, 1, 2, … parses it
// once and decodes each icon once.
Extracted extractIcon(const QString& path, quint16 index);

// The same for a file's bytes, uncached.
Extracted extractIconFromBytes(QByteArrayView bytes, quint16 index);

} // namespace zendrilo

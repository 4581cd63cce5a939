#pragma once

#include "engine/icon.h"
#include "engine/originalicon.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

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

// Image bytes that one run hands out as stored, over all its icons. Real
// files hold far less; a file whose groups all list the same large images
// would otherwise make a copy of them for every group.
inline constexpr quint64 maxStoredBytesPerRun = quint64(1) << 30;

class ParsedFile;

// One pass over the icons of one file: the file is read and parsed once when
// the run starts, and asking for icons 0, 1, 2, ... decodes each group once.
// The run owns its decode budget, so a second run over the same file gives
// the same icons as the first. The file's content decides what it is: PE32
// or PE32+, NE (also .icl), ICO, CUR, ANI, or a BMP, GIF, JPEG or PNG picture.
class ExtractionRun {
public:
    explicit ExtractionRun(const QString& path);
    // The same over bytes already in memory.
    explicit ExtractionRun(QByteArrayView bytes);
    ~ExtractionRun();
    ExtractionRun(ExtractionRun&&) noexcept;
    ExtractionRun& operator=(ExtractionRun&&) noexcept;

    Extracted icon(quint16 index);
    // The images icon index was made from, exactly as the file stores them,
    // in directory order; nullopt when the run has no such icon. Images that
    // our reader refuses at a glance (no DIB or PNG header, or beyond the
    // size caps) are left out, as are those past maxStoredBytesPerRun.
    std::optional<StoredIcon> storedImages(quint16 index);
    void setStoredBytesLimit(quint64 bytes);

private:
    std::unique_ptr<ParsedFile> file_;
};

// Icon index of the file at path, in a run of its own. Callers that walk a
// file's icons hold an ExtractionRun or use forEachIcon instead.
Extracted extractIcon(const QString& path, quint16 index);
Extracted extractIconFromBytes(QByteArrayView bytes, quint16 index);

// Asks for icon 0, 1, 2 ... of the file in one run and hands each one over,
// until none comes back, the 16-bit index runs out or take returns false.
// One icon is held at a time, so a file of 65,536 icons costs linear time and
// little memory. Returns how many icons were handed over.
int forEachIcon(const QString& path, const std::function<bool(quint16 index, Icon icon)>& take);
// The same in a run the caller holds, to ask it more about each icon.
int forEachIcon(ExtractionRun& run, const std::function<bool(quint16 index, Icon icon)>& take);

} // namespace zendrilo

#pragma once

#include "engine/bytesource.h"
#include "engine/icon.h"
#include "engine/iconcontainer.h"
#include "engine/imagechoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zendrilo {

// The shell's icon extraction. Found stands for an icon handle, NoSuchIcon for
// the shell's 0 (the index is past the last icon), NotIconSource for its 1
// (the file holds no usable icon, or is no file we read).
enum class ExtractStatus { Found, NoSuchIcon, NotIconSource };

struct Extracted {
    ExtractStatus status = ExtractStatus::NotIconSource;
    Icon icon; // set when Found: always standardIconSize square
};

// One image of an icon exactly as the file stores it, with the fields of its
// group (or icon file) directory entry. A cursor's entry holds the hotspot in
// planes (x) and bitCount (y).
struct StoredImage {
    std::vector<char> bytes;      // the DIB or PNG data as stored
    std::uint8_t width = 0;       // 0 stands for 256
    std::uint8_t height = 0;      // 0 stands for 256
    std::uint8_t colourCount = 0; // 0 for 256 colours or more
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
};

// Where one stored image lies in the file, with the fields of its directory
// entry as StoredImage has them: the image before it is read.
using StoredImagePlace = GroupEntry;

// Why a run handed out fewer icons than the file may hold.
enum class RunLimit {
    None,
    FileTooLarge,    // over maxIconSourceBytes: not read at all
    ResourceEntries, // the resource tree is larger than any real file's
    DecodeBudget,    // decoding cost more than any real file of this size
    StoredBytes,     // storedImages handed out maxStoredBytesPerRun
    FileCutShort,    // the file shrank while the run read it
    IndexRange,      // icons past the last index (65,535) are not handed out
    ImagesPerGroup,  // a program's icon group lists more than maxImagesPerIcon images
};

// Image bytes that storedImages hands out over one run. Real files hold far
// less; groups that all list the same large images would otherwise cost a
// copy of them per group.
inline constexpr std::uint64_t maxStoredBytesPerRun = std::uint64_t(1) << 30;

class ParsedFile;

// One pass over the icons of one file: the file is opened and its structure
// parsed once when the run starts, and both are kept to the end. A change to
// the file during the run costs nothing extra: images read after it are at
// worst skipped as bad, and the next run sees the new file. Only the headers,
// the resource directory and the images looked at are read, never the whole
// file (a picture excepted).
//
// Asking for icons 0, 1, 2, ... decodes each group once. The run owns its
// decode budget, sized by the file's icon count so that any file within the
// formats' limits extracts completely (up to 65,536 groups of 256 x 256
// images); a file built to cost more ends early, and limit() says why. The
// file's content decides what it is: PE32 or PE32+, NE (also .icl), ICO, CUR,
// ANI, or a BMP, GIF, JPEG or PNG picture.
class ExtractionRun {
public:
    // A path as the file system's bytes: names need not be UTF-8.
    static ExtractionRun fromNativePath(const std::string& path);
    // The same over bytes already in memory.
    explicit ExtractionRun(std::span<const char> bytes);
    ~ExtractionRun();
    ExtractionRun(ExtractionRun&&) noexcept;
    ExtractionRun& operator=(ExtractionRun&&) noexcept;

    Extracted icon(std::uint16_t index);
    // Icon index as icon() finds it, made for size x size pixels by the same
    // image choice: for a denser screen. nullopt where icon() finds none, or
    // for a size outside 1 to 256.
    // Costs a decode under a budget of its own, never the run's.
    std::optional<Icon> iconAtSize(std::uint16_t index, int size);

    // The stored images of icon index (the index icon() takes), in directory
    // order; an image that can't be found or read now is left out. Empty for
    // a picture, which has no stored icon images, and past the last icon.
    // For an animated cursor: its first frame's images.
    // Past maxStoredBytesPerRun it hands out no more images, and limit()
    // says so. A group that lists more images than are read hands out none:
    // limit() is then ImagesPerGroup.
    std::vector<StoredImage> storedImages(std::uint16_t index);
    // Where the images storedImages would hand out lie, with nothing of them
    // read: they count against maxStoredBytesPerRun all the same, as they
    // are there to be read. None, as above, past maxImagesPerIcon.
    std::vector<StoredImagePlace> storedImagePlaces(std::uint16_t index);
    // The same places with nothing counted, for a caller that counts what it
    // reads itself (countStoredBytes); still none past maxImagesPerIcon.
    std::vector<StoredImagePlace> uncountedImagePlaces(std::uint16_t index);
    // Counts bytes against maxStoredBytesPerRun: false, with limit() then
    // StoredBytes, when they don't fit.
    bool countStoredBytes(std::uint64_t bytes);
    // length bytes of a stored image from its byte from on; nullopt when the
    // file no longer holds them.
    std::optional<std::vector<char>> storedImageBytes(const StoredImagePlace& image,
                                                      std::uint64_t from, std::uint64_t length);
    // Those of places whose heads probe as sound (probeImages), with what
    // each is; nothing counts against maxStoredBytesPerRun.
    std::vector<ProbedImage> probedImages(const std::vector<StoredImagePlace>& places);
    // The best of places that decodes by choice (chooseImage), read from
    // the run's file under the budget given.
    std::optional<ChosenImage> chooseImage(const std::vector<StoredImagePlace>& places,
                                           DecodeBudget& budget, const ImageChoice& choice);
    // The type a file of the stored images takes: 2 for a cursor (also an
    // animated cursor's frame), otherwise 1.
    std::uint16_t storedType();

    // The system's reason when the file could not be opened ("Permission
    // denied"); empty when it was, or for bytes in memory.
    const std::string& openError() const { return openError_; }
    RunLimit limit() const;
    // Called once the last index (65,535) has given an icon: a usable group
    // after it sets limit() to IndexRange.
    void lookPastLastIndex();

private:
    ExtractionRun() = default;
    void open(const std::string& nativePath);

    std::unique_ptr<ParsedFile> file_;
    std::string openError_;
};

// Icon index of the file at path, in a run of its own. Callers that walk a
// file's icons hold an ExtractionRun or use forEachIcon instead.
Extracted extractIcon(const std::string& nativePath, std::uint16_t index);
Extracted extractIconFromBytes(std::span<const char> bytes, std::uint16_t index);

// Asks for icon 0, 1, 2 ... of the run and hands each one over, until none
// comes back, the 16-bit index runs out or take returns false. One icon is
// held at a time, so a file of 65,536 icons costs linear time and little
// memory. Returns how many icons were handed over. Icons the index can't
// reach are reported through the run's limit().
int forEachIcon(ExtractionRun& run,
                const std::function<bool(std::uint16_t index, Icon icon)>& take);
// One step of such a walk: the icon at index, which then moves on by one.
// Nullopt at the end: where none comes back, or once the 16-bit index has
// run out (the run's limit() then says whether icons were left).
std::optional<Icon> nextIcon(ExtractionRun& run, int& index);
int forEachIcon(const std::string& nativePath,
                const std::function<bool(std::uint16_t index, Icon icon)>& take);

} // namespace zendrilo

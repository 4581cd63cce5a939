#pragma once

// Which of an icon's stored images a use takes: each image's head is read and
// probed, the sound ones are ordered by the use's rule, and the best one that
// decodes wins.

#include "engine/bytesource.h"
#include "engine/iconcontainer.h"
#include "engine/iconpixels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zendrilo {

// Every icon handed out has this size: the shell's standard icon size.
inline constexpr int standardIconSize = 32;

// Whether image a is preferred to image b by the image choice rule for an
// icon of size x size pixels; equal images are left in directory order.
bool preferredImage(const IconSource& a, const IconSource& b, int size = standardIconSize);

// The stored images of one icon, in directory order, read when needed:
// choosing among them takes the first bytes of each, decoding the chosen one
// all of it.
class IconImages {
public:
    virtual ~IconImages() = default;
    virtual size_t count() const = 0;
    virtual std::uint64_t size(size_t image) const = 0;
    // The first length bytes of the image (length <= size); nullopt when they
    // can't be read.
    virtual std::optional<SourceBytes> read(size_t image, std::uint64_t length) = 0;
};

// Images held as views of bytes in memory.
class ImageViews : public IconImages {
public:
    explicit ImageViews(const std::vector<std::span<const char>>& views) : views_(views) {}
    size_t count() const override { return views_.size(); }
    std::uint64_t size(size_t image) const override { return views_[image].size(); }
    std::optional<SourceBytes> read(size_t image, std::uint64_t length) override {
        return SourceBytes(views_[image].first(size_t(length)));
    }

private:
    const std::vector<std::span<const char>>& views_;
};

// The images of one group (or icon file) as its directory lists them, read
// from the file; the entries must outlive it. When an image is first asked
// for, the heads and small images that lie close together in the file, as a
// group's usually do, are read in a few pieces: choosing and decoding then
// cost a system call or two, not one per image.
class GroupImages : public IconImages {
public:
    GroupImages(ByteSource& source, const std::vector<GroupEntry>& entries)
        : source_(source), entries_(entries) {}
    size_t count() const override { return entries_.size(); }
    std::uint64_t size(size_t image) const override { return entries_[image].span.size; }
    std::optional<SourceBytes> read(size_t image, std::uint64_t length) override;

private:
    void readPieces();

    ByteSource& source_;
    const std::vector<GroupEntry>& entries_;
    struct Piece {
        std::uint64_t start;
        SourceBytes bytes;
    };
    bool piecesRead_ = false;
    std::vector<Piece> pieces_;
};

// An image whose head probes as sound: what it is, and how many of its bytes
// decoding reads.
struct ProbedImage {
    size_t image = 0;
    IconSource source;
    std::uint64_t length = 0;
};

// The images whose heads probe as sound, in directory order. With a budget,
// each head read costs lookCost first, and looking ends once it runs out.
std::vector<ProbedImage> probeImages(IconImages& images, DecodeBudget* budget = nullptr,
                                     std::uint64_t lookCost = 0);

// Whether image a serves a use better than image b.
using ImageRule = std::function<bool(const IconSource& a, const IconSource& b)>;

// The order in which images are tried by a rule: best first, equal ones in
// directory order.
std::vector<size_t> imageOrder(const std::vector<IconSource>& images, const ImageRule& better);

// How one use chooses.
struct ImageChoice {
    ImageRule better;
    // Paid for every head read.
    std::uint64_t lookCost = 0;
    // Whether the bytes read for a decode are paid for before they are read,
    // besides what the decoder charges.
    bool payReads = false;
};

struct ChosenImage {
    size_t image = 0;
    DecodedPixels pixels;
};

// The best image that decodes. An image whose head looks right may still
// fail to decode (or be cut short since); the next best one then stands in.
std::optional<ChosenImage> chooseImage(IconImages& images, DecodeBudget& budget,
                                       const ImageChoice& choice);

} // namespace zendrilo

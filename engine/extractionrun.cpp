/*
 * Opens one file or byte buffer, parses it once and hands out its icons, its stored image bytes
 * and the reason a walk ended early. ExtractionRun forwards to a ParsedFile, and gives an empty
 * answer when the file could not be opened. Lookups by index go through usableGroup(), which
 * decodes groups in file order until enough of them have given an icon. That scan, the decode
 * budget, the stored-byte allowance and the limit are shared by the calls on a run, so an earlier
 * call affects what a later one costs and can still give. nextIcon() and forEachIcon() walk the
 * indices from 0 up on top of this.
 */
#include "engine/extractionrun.h"

#include "engine/iconcontainer.h"
#include "engine/icondecode.h"
#include "platform/io/filebytes.h"

#include <limits>

namespace zendrilo {

namespace {

// Granted to every run besides its share per group: room for a few PNG
// icons larger than an icon directory can state (up to 1024 x 1024).
constexpr std::uint64_t decodeCostPerRun = std::uint64_t(64) << 20;
// A picture is one decode of up to 256 MiB of pixels, and the reading of its
// bytes.
constexpr std::uint64_t decodeCostPerPicture = std::uint64_t(260) << 20;

// Nothing to decode means no budget. Three groups get decodeCostPerRun plus three times
// decodeCostPerGroup, so the allowance grows with the group count, not with the file's size.
std::uint64_t budgetFor(const std::optional<IconContainer>& container, std::uint64_t size) {
    if (!container)
        return 0;
    if (container->kind == IconContainer::Kind::Picture)
        return decodeCostPerPicture + size;
    return decodeCostPerRun + container->groups.size() * decodeCostPerGroup;
}

// The four-iterator form also compares lengths, so a list that is only the start of the other
// doesn't match. Only the spans count: entries that differ in width or bit count but point at the
// same bytes are the same images.
bool sameImages(const std::vector<GroupEntry>& a, const std::vector<GroupEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GroupEntry& x, const GroupEntry& y) { return x.span == y.span; });
}

} // namespace

// One file's source and structure, and how far its icons have been looked at.
// Index i is the i-th icon group that gives an icon: a bad group is skipped
// and the good ones after it move up.
class ParsedFile {
public:
    explicit ParsedFile(ByteSource source)
        : source_(std::move(source)), container_(parseIconContainer(source_)),
          budget_(budgetFor(container_, source_.size())) {
        // Only noted here: the groups that were parsed are still handed out.
        if (container_ && container_->entriesCapped)
            limit_ = RunLimit::ResourceEntries;
    }
    // For a file that is refused unread. container_ stays empty, so usableGroup() finds nothing
    // and icon() answers NotIconSource, while limit() gives the reason.
    explicit ParsedFile(RunLimit limit)
        : source_(std::span<const char>()), budget_(0), limit_(limit) {}

    RunLimit limit() const {
        // A file cut short is the first thing to know: its icons may be wrong.
        return source_.cutShort() ? RunLimit::FileCutShort : limit_;
    }

    // After the last index was handed out: whether a later group would have
    // given an icon, which then counts as a limit.
    void lookPastLastIndex() {
        // A limit found earlier is kept: it already says that icons may be missing.
        if (!container_ || limit_ != RunLimit::None)
            return;
        // Goes on from where usableGroup() stopped, but does not add what it finds to usable_. A
        // group passed here can't be reached by index any more, so this must wait until the last
        // index has been handed out.
        while (scanned_ < container_->groups.size()) {
            const std::optional<Icon> icon = groupIcon(scanned_++);
            // Asked before the icon is looked at: with the budget gone, a missing icon doesn't
            // show that the group is bad.
            if (budget_.exhausted()) {
                limit_ = RunLimit::DecodeBudget;
                return;
            }
            if (icon) {
                limit_ = RunLimit::IndexRange;
                return;
            }
        }
    }

    Extracted icon(std::uint16_t index) {
        const std::optional<size_t> group = usableGroup(index);
        // usable_ tells the two failures apart. With three usable groups, index 5 scans to the end
        // and gives NoSuchIcon; with none, index 0 gives NotIconSource.
        if (!group)
            return {usable_.empty() ? ExtractStatus::NotIconSource : ExtractStatus::NoSuchIcon, {}};
        // A walk in order takes this path: usableGroup() has just decoded the group to learn
        // whether it is usable.
        if (lastIcon_ && lastIconGroup_ == *group)
            return {ExtractStatus::Found, *lastIcon_};
        // An index before the last one found is decoded again on the run's budget, unless its
        // images are those groupIcon() saw last. This can fail for a group that was usable before,
        // when the budget has run out or the bytes can't be read any more.
        std::optional<Icon> icon = groupIcon(*group);
        if (!icon)
            return {ExtractStatus::NoSuchIcon, {}};
        return {ExtractStatus::Found, std::move(*icon)};
    }

    std::optional<Icon> iconAtSize(std::uint16_t index, int size) {
        // A group found here also proves that container_ is set, which the code below relies on.
        const std::optional<size_t> group = usableGroup(index);
        if (!group || size < 1 || size > 256)
            return {};
        // A budget of its own: the run's is sized for one decode per group.
        if (container_->kind == IconContainer::Kind::Picture) {
            const std::optional<SourceBytes> bytes = source_.bytes(0, source_.size());
            DecodeBudget budget(decodeCostPerPicture);
            if (!bytes)
                return {};
            return iconFromPicture(*bytes, container_->pictureFormat, budget, size);
        }
        const std::vector<GroupEntry> entries = groupEntries(*container_, source_, *group);
        GroupImages images(source_, entries);
        DecodeBudget budget(decodeCostPerGroup);
        return iconFromImages(images, budget, nullptr, size);
    }

    std::vector<StoredImagePlace> storedImagePlaces(std::uint16_t index) {
        std::vector<StoredImagePlace> places;
        for (const GroupEntry& entry : uncountedImagePlaces(index)) {
            // Stops at the first image that doesn't fit, so the result is an unbroken start of the
            // directory. With 100 bytes left and images of 60, 50 and 30, only the first is given,
            // though the third would still fit.
            if (!countStoredBytes(entry.span.size))
                break;
            places.push_back(entry);
        }
        return places;
    }

    std::vector<StoredImagePlace> uncountedImagePlaces(std::uint16_t index) {
        const std::optional<size_t> group = usableGroup(index);
        // The order matters: a group proves that container_ is set, and overImageCap() comes last
        // because it records a limit when it says yes.
        if (!group || container_->kind == IconContainer::Kind::Picture || overImageCap(*group))
            return {};
        return groupEntries(*container_, source_, *group);
    }

    bool countStoredBytes(std::uint64_t bytes) {
        // Compared before subtracting, as the unsigned allowance would wrap below zero. A request
        // for exactly what is left fits; a refused one takes nothing, so a smaller one can pass
        // later.
        if (bytes > storedBytesLeft_) {
            limit_ = RunLimit::StoredBytes;
            return false;
        }
        storedBytesLeft_ -= bytes;
        return true;
    }

    std::optional<std::vector<char>> storedImageBytes(const StoredImagePlace& image,
                                                      std::uint64_t from, std::uint64_t length) {
        // Written as a subtraction because from + length could overflow. For an image of 100
        // bytes, from 90 with length 20 fails as 20 > 10; from 100 with length 0 passes and gives
        // an empty vector.
        if (from > image.span.size || length > image.span.size - from)
            return std::nullopt;
        // A copy of its own: a view of bytes in memory must not outlive the
        // run.
        std::vector<char> bytes(static_cast<size_t>(length));
        if (!source_.read(image.span.offset + from, length, bytes.data()))
            return std::nullopt;
        return bytes;
    }

    std::vector<ProbedImage> probedImages(const std::vector<StoredImagePlace>& places) {
        GroupImages images(source_, places);
        return probeImages(images);
    }

    std::optional<ChosenImage> chooseImage(const std::vector<StoredImagePlace>& places,
                                           DecodeBudget& budget, const ImageChoice& choice) {
        GroupImages images(source_, places);
        // The qualified name is needed: inside the class, the member of the same name hides the
        // free function.
        return zendrilo::chooseImage(images, budget, choice);
    }

    std::uint16_t storedType() {
        if (!container_ || container_->kind != IconContainer::Kind::IconFile)
            return 1;
        SourceReader r(source_);
        // The type is the second 16-bit field of an icon file's header, hence the 2 bytes past its
        // start. Any value but 2 is taken as 1.
        return r.u16(container_->groups.front().offset + 2) == 2 ? 2 : 1;
    }

private:
    // A copy of an icon that lacks some of its images would pass for whole.
    bool overImageCap(size_t group) {
        if (!groupOverImageCap(*container_, source_, group))
            return false;
        limit_ = RunLimit::ImagesPerGroup;
        return true;
    }

    // The group that gives icon index. Groups are tried in order, each once,
    // so the loop over all indices decodes every group once: n icons cost
    // O(n).
    std::optional<size_t> usableGroup(std::uint16_t index) {
        if (!container_)
            return {};
        // Already scanned: answered without decoding, even after the budget has run out.
        if (index < usable_.size())
            return usable_[index];
        // With groups bad, good, bad, good, usable_ becomes {1, 3}, so index 1 gives group 3.
        // scanned_ moves on before the decode, so a bad group is not tried again by a later call.
        while (scanned_ < container_->groups.size()) {
            const size_t group = scanned_++;
            std::optional<Icon> icon = groupIcon(group);
            // Ends the scan for good: with scanned_ at the end, later calls for new indices return
            // at once. An icon that came back with the budget exhausted is dropped too.
            if (budget_.exhausted()) {
                limit_ = RunLimit::DecodeBudget;
                scanned_ = container_->groups.size();
                return {};
            }
            if (!icon)
                continue;
            usable_.push_back(group);
            lastIcon_ = std::move(icon);
            lastIconGroup_ = group;
            // usable_ held at most index groups on entry and grows by one at a time, so it can't
            // step over this size.
            if (usable_.size() == size_t(index) + 1)
                return group;
        }
        return {};
    }

    // Decodes one group on the run's budget, without touching scanned_ or usable_: the callers
    // keep those.
    std::optional<Icon> groupIcon(size_t group) {
        if (container_->kind == IconContainer::Kind::Picture) {
            const std::optional<SourceBytes> bytes = source_.bytes(0, source_.size());
            if (!bytes)
                return {};
            return iconFromPicture(*bytes, container_->pictureFormat, budget_);
        }
        std::vector<GroupEntry> entries = groupEntries(*container_, source_, group);
        // Groups that list the same images as the one before (a file may
        // point many groups at one image) cost one decode.
        if (previousEntries_ && sameImages(entries, *previousEntries_))
            return previousIcon_;
        GroupImages images(source_, entries);
        std::optional<Icon> icon = iconFromImages(images, budget_);
        previousEntries_ = std::move(entries);
        // A failure is remembered as well: a following group with the same images is then skipped
        // without a second decode.
        previousIcon_ = icon;
        return icon;
    }

    // The constructor parses container_ from source_ and sizes budget_ from both, and members are
    // initialised in the order declared here, so these three must keep their order.
    ByteSource source_;
    std::optional<IconContainer> container_;
    DecodeBudget budget_;
    RunLimit limit_ = RunLimit::None;
    std::uint64_t storedBytesLeft_ = maxStoredBytesPerRun;
    // usable_[i] is the group that gives icon i. It only grows, so an index keeps its group for
    // the whole run.
    std::vector<size_t> usable_;
    // The groups before this one have been tried, whether they gave an icon or not.
    size_t scanned_ = 0;
    std::optional<std::vector<GroupEntry>> previousEntries_;
    std::optional<Icon> previousIcon_;
    // The icon just found while scanning, handed out without a second decode.
    std::optional<Icon> lastIcon_;
    // Means something only while lastIcon_ is set.
    size_t lastIconGroup_ = 0;
};

// Returns a run even when opening fails: file_ is then null and openError() holds the reason.
ExtractionRun ExtractionRun::fromNativePath(const std::string& path) {
    ExtractionRun run;
    run.open(path);
    return run;
}

void ExtractionRun::open(const std::string& path) {
    std::string reason;
    std::optional<OpenedFile> opened = OpenedFile::open(path, &reason);
    if (!opened) {
        openError_ = reason;
        return;
    }
    // The size is checked before a ByteSource is made. A file of exactly maxIconSourceBytes is
    // still taken, and one refused here leaves openError_ empty, as it did open.
    if (opened->size() > std::uint64_t(maxIconSourceBytes))
        file_ = std::make_unique<ParsedFile>(RunLimit::FileTooLarge);
    else
        file_ = std::make_unique<ParsedFile>(ByteSource(std::move(*opened)));
}

// Copies the bytes, so the caller's buffer need not outlive the run.
ExtractionRun::ExtractionRun(std::span<const char> bytes)
    : file_(
          std::make_unique<ParsedFile>(ByteSource(std::vector<char>(bytes.begin(), bytes.end())))) {
}

// Defined here, where ParsedFile is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it. A run that was moved from has a null file_ and answers like one
// that never opened.
ExtractionRun::~ExtractionRun() = default;
ExtractionRun::ExtractionRun(ExtractionRun&&) noexcept = default;
ExtractionRun& ExtractionRun::operator=(ExtractionRun&&) noexcept = default;

Extracted ExtractionRun::icon(std::uint16_t index) {
    return file_ ? file_->icon(index) : Extracted{};
}

std::optional<Icon> ExtractionRun::iconAtSize(std::uint16_t index, int size) {
    return file_ ? file_->iconAtSize(index, size) : std::nullopt;
}

// The places are counted before anything is read, so an image that then fails to read is left out
// but stays counted.
std::vector<StoredImage> ExtractionRun::storedImages(std::uint16_t index) {
    std::vector<StoredImage> images;
    for (const StoredImagePlace& place : storedImagePlaces(index)) {
        std::optional<std::vector<char>> bytes = storedImageBytes(place, 0, place.span.size);
        if (bytes)
            images.push_back({std::move(*bytes), place.width, place.height, place.colourCount,
                              place.planes, place.bitCount});
    }
    return images;
}

std::vector<StoredImagePlace> ExtractionRun::storedImagePlaces(std::uint16_t index) {
    return file_ ? file_->storedImagePlaces(index) : std::vector<StoredImagePlace>{};
}

std::vector<StoredImagePlace> ExtractionRun::uncountedImagePlaces(std::uint16_t index) {
    return file_ ? file_->uncountedImagePlaces(index) : std::vector<StoredImagePlace>{};
}

bool ExtractionRun::countStoredBytes(std::uint64_t bytes) {
    return file_ ? file_->countStoredBytes(bytes) : true;
}

std::optional<std::vector<char>> ExtractionRun::storedImageBytes(const StoredImagePlace& image,
                                                                 std::uint64_t from,
                                                                 std::uint64_t length) {
    return file_ ? file_->storedImageBytes(image, from, length) : std::nullopt;
}

std::vector<ProbedImage> ExtractionRun::probedImages(const std::vector<StoredImagePlace>& places) {
    return file_ ? file_->probedImages(places) : std::vector<ProbedImage>{};
}

std::optional<ChosenImage> ExtractionRun::chooseImage(const std::vector<StoredImagePlace>& places,
                                                      DecodeBudget& budget,
                                                      const ImageChoice& choice) {
    return file_ ? file_->chooseImage(places, budget, choice) : std::nullopt;
}

std::uint16_t ExtractionRun::storedType() {
    return file_ ? file_->storedType() : 1;
}

void ExtractionRun::lookPastLastIndex() {
    if (file_)
        file_->lookPastLastIndex();
}

RunLimit ExtractionRun::limit() const {
    return file_ ? file_->limit() : RunLimit::None;
}

// Scans from the first group each time: in a file without bad groups, index 9 looks at ten groups
// to return one icon.
Extracted extractIcon(const std::string& nativePath, std::uint16_t index) {
    return ExtractionRun::fromNativePath(nativePath).icon(index);
}

Extracted extractIconFromBytes(std::span<const char> bytes, std::uint16_t index) {
    return ExtractionRun(bytes).icon(index);
}

std::optional<Icon> nextIcon(ExtractionRun& run, int& index) {
    constexpr int lastIndex = std::numeric_limits<std::uint16_t>::max();
    // index is an int so that it can pass 65,535. At 65,536 the groups left over are looked at
    // once, and the step to 65,537 makes further calls return at once.
    if (index > lastIndex) {
        if (index == lastIndex + 1) {
            run.lookPastLastIndex();
            ++index;
        }
        return {};
    }
    Extracted extracted = run.icon(std::uint16_t(index));
    // index stays where it is, so a further call asks for the same icon again.
    if (extracted.status != ExtractStatus::Found)
        return {};
    ++index;
    return std::move(extracted.icon);
}

int forEachIcon(ExtractionRun& run,
                const std::function<bool(std::uint16_t index, Icon icon)>& take) {
    int count = 0;
    int index = 0;
    while (std::optional<Icon> icon = nextIcon(run, index)) {
        ++count;
        // nextIcon() has already moved index on, hence the 1 taken off. The icon was counted
        // before take() saw it, so one that take() stops at is included: stopping at the first
        // icon returns 1.
        if (!take(std::uint16_t(index - 1), std::move(*icon)))
            break;
    }
    return count;
}

int forEachIcon(const std::string& nativePath,
                const std::function<bool(std::uint16_t index, Icon icon)>& take) {
    // The run ends with this call, and its limit() and openError() with it: a file that can't be
    // opened just gives 0. Callers that need the reason hold a run themselves.
    ExtractionRun run = ExtractionRun::fromNativePath(nativePath);
    return forEachIcon(run, take);
}

} // namespace zendrilo

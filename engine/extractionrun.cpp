#include "engine/extractionrun.h"

#include "engine/iconcontainer.h"
#include "engine/icondecode.h"
#include "platform/filebytes.h"

#include <limits>

namespace zendrilo {

namespace {
// Decoded bytes allowed per file: 65,536 true-colour 32 x 32 icons need a
// quarter of it; a file that points every group at one large image runs out.
constexpr quint64 maxDecodedBytesPerFile = quint64(1) << 30;

} // namespace

// One file's bytes and structure, and how far its icons have been looked at.
// Index i is the i-th icon group that gives an icon: a bad group is skipped
// and the good ones after it move up.
class ParsedFile {
public:
    explicit ParsedFile(QByteArray bytes)
        : bytes_(std::move(bytes)), container_(parseIconContainer(bytes_)) {}

    Extracted icon(quint16 index) {
        if (!container_)
            return {};
        if (index < usable_.size())
            return found(groupIcon(usable_[index]));
        // Groups are tried in order, each once, so the loop over all indices
        // decodes every group once: n icons cost O(n).
        while (scanned_ < container_->groups.size()) {
            const size_t group = scanned_++;
            std::optional<Icon> icon = groupIcon(group);
            if (!icon)
                continue;
            usable_.push_back(group);
            if (usable_.size() == size_t(index) + 1)
                return found(std::move(icon));
        }
        return {usable_.empty() ? ExtractStatus::NotIconSource : ExtractStatus::NoSuchIcon, {}};
    }

    std::optional<StoredIcon> stored(quint16 index) {
        if (!container_ || (index >= usable_.size() && icon(index).status != ExtractStatus::Found))
            return {};
        StoredIcon result;
        if (container_->kind == IconContainer::Kind::Picture) {
            if (!pictureSource_)
                return {};
            // Shares the file's bytes; nothing is copied.
            result.images.push_back({{}, *pictureSource_, bytes_});
            return result;
        }
        const GroupDirectory directory = groupDirectory(*container_, bytes_, usable_[index]);
        result.type = directory.type;
        for (const GroupEntry& entry : directory.entries) {
            const std::optional<IconSource> source = probeIconImage(entry.image);
            if (!source)
                continue;
            if (quint64(entry.image.size()) > storedBytesLeft_) {
                result.complete = false;
                break;
            }
            storedBytesLeft_ -= quint64(entry.image.size());
            result.images.push_back({entry.entry, *source, entry.image.toByteArray()});
        }
        return result;
    }

    void setStoredBytesLimit(quint64 bytes) { storedBytesLeft_ = bytes; }

private:
    static Extracted found(std::optional<Icon> icon) {
        if (!icon)
            return {ExtractStatus::NoSuchIcon, {}};
        return {ExtractStatus::Found, std::move(*icon)};
    }

    std::optional<Icon> groupIcon(size_t group) {
        if (container_->kind == IconContainer::Kind::Picture) {
            std::optional<Icon> icon = iconFromPicture(bytes_, container_->pictureFormat, budget_);
            if (icon)
                pictureSource_ = icon->source;
            return icon;
        }
        return iconFromImages(groupImages(*container_, bytes_, group), budget_);
    }

    QByteArray bytes_;
    std::optional<IconContainer> container_;
    std::vector<size_t> usable_;
    size_t scanned_ = 0;
    DecodeBudget budget_{maxDecodedBytesPerFile};
    std::optional<IconSource> pictureSource_;
    quint64 storedBytesLeft_ = maxStoredBytesPerRun;
};

ExtractionRun::ExtractionRun(const QString& path) {
    FileStamp stamp;
    if (std::optional<QByteArray> bytes = readRegularFile(path, maxIconSourceBytes, stamp))
        file_ = std::make_unique<ParsedFile>(std::move(*bytes));
}

ExtractionRun::ExtractionRun(QByteArrayView bytes)
    : file_(std::make_unique<ParsedFile>(bytes.toByteArray())) {}

ExtractionRun::~ExtractionRun() = default;
ExtractionRun::ExtractionRun(ExtractionRun&&) noexcept = default;
ExtractionRun& ExtractionRun::operator=(ExtractionRun&&) noexcept = default;

Extracted ExtractionRun::icon(quint16 index) {
    return file_ ? file_->icon(index) : Extracted{};
}

std::optional<StoredIcon> ExtractionRun::storedImages(quint16 index) {
    return file_ ? file_->stored(index) : std::nullopt;
}

void ExtractionRun::setStoredBytesLimit(quint64 bytes) {
    if (file_)
        file_->setStoredBytesLimit(bytes);
}

Extracted extractIcon(const QString& path, quint16 index) {
    return ExtractionRun(path).icon(index);
}

Extracted extractIconFromBytes(QByteArrayView bytes, quint16 index) {
    return ExtractionRun(bytes).icon(index);
}

int forEachIcon(const QString& path, const std::function<bool(quint16 index, Icon icon)>& take) {
    ExtractionRun run(path);
    return forEachIcon(run, take);
}

int forEachIcon(ExtractionRun& run, const std::function<bool(quint16 index, Icon icon)>& take) {
    constexpr int lastIndex = std::numeric_limits<quint16>::max();
    int count = 0;
    for (int index = 0; index <= lastIndex; ++index) {
        Extracted extracted = run.icon(quint16(index));
        if (extracted.status != ExtractStatus::Found)
            break;
        ++count;
        if (!take(quint16(index), std::move(extracted.icon)))
            break;
    }
    return count;
}

} // namespace zendrilo

#include "engine/iconcontainer.h"

#include <algorithm>

namespace zendrilo {

namespace {

constexpr quint32 rtIcon = 3;
constexpr quint32 rtGroupIcon = 14;
constexpr quint32 highBit = 0x80000000;
constexpr quint64 maxSections = 256;

struct Section {
    quint32 address = 0;
    quint32 extent = 0;
    quint32 rawOffset = 0;
};

// Where a relative virtual address lies in the file, through the section that
// holds it.
std::optional<quint64> fileOffset(const std::vector<Section>& sections, quint32 address) {
    for (const Section& section : sections)
        if (address >= section.address && address - section.address < section.extent)
            return quint64(section.rawOffset) + (address - section.address);
    return {};
}

// The resource tree: type, name, language. Exactly three levels are read, and
// at most maxResourceEntries entries in all. Directories may be shared (many
// names pointing at one language directory is legal); only a directory that
// is its own ancestor is a loop and is refused.
class ResourceTree {
public:
    struct Entry {
        quint32 name;
        quint32 target;
    };

    ResourceTree(ByteSource& file, quint64 root, std::vector<Section> sections)
        : file_(file), root_(root), sections_(std::move(sections)) {}

    bool capped() const { return capped_; }

    // ancestors: the offsets of the directories above this one.
    std::vector<Entry> directory(quint32 offset, std::initializer_list<quint32> ancestors = {}) {
        if (std::find(ancestors.begin(), ancestors.end(), offset) != ancestors.end())
            return {};
        SourceReader r(file_);
        const quint64 at = root_ + offset;
        const quint64 count = quint64(r.u16(at + 12)) + r.u16(at + 14);
        if (!r.ok())
            return {};
        if (count > maxResourceEntries - entries_) {
            capped_ = true;
            return {};
        }
        entries_ += count;
        // One read for the whole table; a cut-short directory keeps the
        // entries it has.
        const quint64 whole = std::min(count, (r.size() - std::min(r.size(), at + 16)) / 8);
        std::optional<QByteArray> table = file_.bytes(at + 16, 8 * whole);
        if (!table)
            return {};
        ByteReader t(*table);
        std::vector<Entry> entries;
        entries.reserve(whole);
        for (quint64 i = 0; i < whole; ++i)
            entries.push_back({t.u32(8 * i), t.u32(8 * i + 4)});
        return entries;
    }

    // The data of a name entry's first language that points at data.
    std::optional<ByteSpan> firstLanguage(const Entry& name, quint32 typeDirectory) {
        if (!(name.target & highBit))
            return {};
        for (const Entry& language : directory(name.target & ~highBit, {0, typeDirectory})) {
            if (language.target & highBit)
                continue; // a fourth level does not exist
            SourceReader r(file_);
            const quint32 address = r.u32(root_ + language.target);
            const quint32 size = r.u32(root_ + language.target + 4);
            if (!r.ok() || size == 0)
                continue;
            if (const std::optional<quint64> offset = fileOffset(sections_, address);
                offset && r.contains(*offset, size))
                return ByteSpan{*offset, size};
        }
        return {};
    }

private:
    ByteSource& file_;
    quint64 root_;
    std::vector<Section> sections_;
    quint64 entries_ = 0;
    bool capped_ = false;
};

} // namespace

std::optional<IconContainer> parsePeResources(ByteSource& file) {
    const std::optional<quint64> header = newExecutableHeader(file, QByteArrayView("PE\0\0", 4));
    if (!header)
        return {};
    const quint64 pe = *header;
    SourceReader r(file);
    const quint16 sectionCount = r.u16(pe + 6);
    const quint16 optionalSize = r.u16(pe + 20);
    const quint64 optional = pe + 24;
    // The data directories sit at different places in PE32 and PE32+.
    quint64 directories = 0;
    switch (r.u16(optional)) {
    case 0x10B:
        directories = optional + 92;
        break;
    case 0x20B:
        directories = optional + 108;
        break;
    default:
        return {};
    }
    const quint32 directoryCount = r.u32(directories);
    const quint32 resourceAddress = r.u32(directories + 4 + 2 * 8);
    if (!r.ok() || directoryCount <= 2 || resourceAddress == 0)
        return {};

    std::vector<Section> sections;
    const quint64 table = optional + optionalSize;
    // The loader takes at most 96 sections; a few more cost nothing, thousands
    // would make every address lookup slow.
    const quint64 sectionsRead = std::min<quint64>(sectionCount, maxSections);
    for (quint64 i = 0; i < sectionsRead && r.contains(table + 40 * i, 40); ++i) {
        const quint64 at = table + 40 * i;
        const quint32 virtualSize = r.u32(at + 8);
        const quint32 rawSize = r.u32(at + 16);
        sections.push_back({r.u32(at + 12), std::max(virtualSize, rawSize), r.u32(at + 20)});
    }

    const std::optional<quint64> root = fileOffset(sections, resourceAddress);
    if (!root)
        return {};
    ResourceTree tree(file, *root, std::move(sections));

    std::optional<ResourceTree::Entry> groupType, iconType;
    for (const ResourceTree::Entry& type : tree.directory(0)) {
        if (type.name == rtGroupIcon && !groupType)
            groupType = type;
        else if (type.name == rtIcon && !iconType)
            iconType = type;
    }
    if (!groupType || !(groupType->target & highBit))
        return {};

    IconContainer container;
    container.kind = IconContainer::Kind::Resources;
    // Index order is the directory's stored order: named entries first, then
    // IDs ascending. One icon per name, its first language.
    const quint32 groupDirectory = groupType->target & ~highBit;
    for (const ResourceTree::Entry& name : tree.directory(groupDirectory, {0}))
        if (const std::optional<ByteSpan> data = tree.firstLanguage(name, groupDirectory))
            container.groups.push_back(*data);
    if (iconType && (iconType->target & highBit)) {
        const quint32 imageDirectory = iconType->target & ~highBit;
        for (const ResourceTree::Entry& name : tree.directory(imageDirectory, {0})) {
            if (name.name > 0xFFFF)
                continue; // images are referred to by ID only
            if (const std::optional<ByteSpan> data = tree.firstLanguage(name, imageDirectory))
                container.images.emplace(quint16(name.name), *data);
        }
    }
    container.entriesCapped = tree.capped();
    if (container.groups.empty())
        return {};
    return container;
}

std::optional<IconContainer> parsePeResources(QByteArrayView file) {
    ByteSource source(QByteArray::fromRawData(file.data(), file.size()));
    return parsePeResources(source);
}

} // namespace zendrilo

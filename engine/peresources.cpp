#include "engine/iconcontainer.h"

#include <algorithm>

namespace zendrilo {

namespace {

constexpr std::uint32_t rtIcon = 3;
constexpr std::uint32_t rtGroupIcon = 14;
constexpr std::uint32_t highBit = 0x80000000;
constexpr std::uint64_t maxSections = 256;

struct Section {
    std::uint32_t address = 0;
    std::uint32_t extent = 0;
    std::uint32_t rawOffset = 0;
};

// Where a relative virtual address lies in the file, through the section that
// holds it.
std::optional<std::uint64_t> fileOffset(const std::vector<Section>& sections,
                                        std::uint32_t address) {
    for (const Section& section : sections)
        if (address >= section.address && address - section.address < section.extent)
            return std::uint64_t(section.rawOffset) + (address - section.address);
    return {};
}

// The resource tree: type, name, language. Exactly three levels are read, and
// at most maxResourceEntries entries in all. Directories may be shared (many
// names pointing at one language directory is legal); only a directory that
// is its own ancestor is a loop and is refused.
class ResourceTree {
public:
    struct Entry {
        std::uint32_t name;
        std::uint32_t target;
    };

    ResourceTree(ByteSource& file, std::uint64_t root, std::vector<Section> sections)
        : file_(file), root_(root), sections_(std::move(sections)) {}

    bool capped() const { return capped_; }

    // ancestors: the offsets of the directories above this one.
    std::vector<Entry> directory(std::uint32_t offset,
                                 std::initializer_list<std::uint32_t> ancestors = {}) {
        if (std::find(ancestors.begin(), ancestors.end(), offset) != ancestors.end())
            return {};
        SourceReader r(file_);
        const std::uint64_t at = root_ + offset;
        const std::uint64_t count = std::uint64_t(r.u16(at + 12)) + r.u16(at + 14);
        if (!r.ok())
            return {};
        if (count > maxResourceEntries - entries_) {
            capped_ = true;
            return {};
        }
        entries_ += count;
        // A directory cut short by the file's end keeps the entries it has.
        // They are read through the source's block cache: most tables hold
        // one entry, and a system call each would cost a file of many
        // resources thousands of them.
        const std::uint64_t whole = std::min(count, (r.size() - std::min(r.size(), at + 16)) / 8);
        std::vector<Entry> entries;
        entries.reserve(whole);
        for (std::uint64_t i = 0; i < whole; ++i)
            entries.push_back({r.u32(at + 16 + 8 * i), r.u32(at + 20 + 8 * i)});
        if (!r.ok())
            return {};
        return entries;
    }

    // The data of a name entry's first language that points at data.
    std::optional<ByteSpan> firstLanguage(const Entry& name, std::uint32_t typeDirectory) {
        if (!(name.target & highBit))
            return {};
        for (const Entry& language : directory(name.target & ~highBit, {0, typeDirectory})) {
            if (language.target & highBit)
                continue; // a fourth level does not exist
            SourceReader r(file_);
            const std::uint32_t address = r.u32(root_ + language.target);
            const std::uint32_t size = r.u32(root_ + language.target + 4);
            if (!r.ok() || size == 0)
                continue;
            if (const std::optional<std::uint64_t> offset = fileOffset(sections_, address);
                offset && r.contains(*offset, size))
                return ByteSpan{*offset, size};
        }
        return {};
    }

private:
    ByteSource& file_;
    std::uint64_t root_;
    std::vector<Section> sections_;
    std::uint64_t entries_ = 0;
    bool capped_ = false;
};

} // namespace

std::optional<IconContainer> parsePeResources(ByteSource& file) {
    const std::optional<std::uint64_t> header =
        newExecutableHeader(file, std::string_view("PE\0\0", 4));
    if (!header)
        return {};
    const std::uint64_t pe = *header;
    SourceReader r(file);
    const std::uint16_t sectionCount = r.u16(pe + 6);
    const std::uint16_t optionalSize = r.u16(pe + 20);
    const std::uint64_t optional = pe + 24;
    // The data directories sit at different places in PE32 and PE32+.
    std::uint64_t directories = 0;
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
    const std::uint32_t directoryCount = r.u32(directories);
    const std::uint32_t resourceAddress = r.u32(directories + 4 + 2 * 8);
    if (!r.ok() || directoryCount <= 2 || resourceAddress == 0)
        return {};

    std::vector<Section> sections;
    const std::uint64_t table = optional + optionalSize;
    // The loader takes at most 96 sections; a few more cost nothing, thousands
    // would make every address lookup slow.
    const std::uint64_t sectionsRead = std::min<std::uint64_t>(sectionCount, maxSections);
    for (std::uint64_t i = 0; i < sectionsRead && r.contains(table + 40 * i, 40); ++i) {
        const std::uint64_t at = table + 40 * i;
        const std::uint32_t virtualSize = r.u32(at + 8);
        const std::uint32_t rawSize = r.u32(at + 16);
        sections.push_back({r.u32(at + 12), std::max(virtualSize, rawSize), r.u32(at + 20)});
    }

    const std::optional<std::uint64_t> root = fileOffset(sections, resourceAddress);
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
    const std::uint32_t groupDirectory = groupType->target & ~highBit;
    for (const ResourceTree::Entry& name : tree.directory(groupDirectory, {0}))
        if (const std::optional<ByteSpan> data = tree.firstLanguage(name, groupDirectory))
            container.groups.push_back(*data);
    if (iconType && (iconType->target & highBit)) {
        const std::uint32_t imageDirectory = iconType->target & ~highBit;
        for (const ResourceTree::Entry& name : tree.directory(imageDirectory, {0})) {
            if (name.name > 0xFFFF)
                continue; // images are referred to by ID only
            if (const std::optional<ByteSpan> data = tree.firstLanguage(name, imageDirectory))
                container.images.emplace(std::uint16_t(name.name), *data);
        }
    }
    container.entriesCapped = tree.capped();
    if (container.groups.empty())
        return {};
    return container;
}

std::optional<IconContainer> parsePeResources(std::span<const char> file) {
    ByteSource source(file);
    return parsePeResources(source);
}

} // namespace zendrilo

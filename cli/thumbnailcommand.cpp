#include "cli/thumbnailcommand.h"

#include "cli/exitstatus.h"
#include "engine/bytesource.h"
#include "engine/thumbnail.h"
#include "platform/io/atomicwrite.h"
#include "platform/io/error.h"
#include "platform/io/filebytes.h"
#include "platform/io/filefill.h"
#include "platform/io/pathtext.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unistd.h>

namespace zendrilo {

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            line += "\xEF\xBF\xBD";
        else
            line += c;
    }
    return line;
}

Arguments splitArguments(const std::vector<std::string>& args,
                         const std::vector<std::string_view>& withValue) {
    Arguments split;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (!optionsEnded && i + 1 < args.size() &&
                 std::find(withValue.begin(), withValue.end(), arg) != withValue.end())
            split.options.push_back(arg + "=" + args[++i]);
        else if (!optionsEnded && arg == "-h")
            split.options.push_back("--help");
        else if (!optionsEnded && arg.starts_with("--"))
            split.options.push_back(arg);
        else
            split.positional.push_back(arg);
    }
    return split;
}

std::optional<unsigned> commandNumber(std::string_view text, unsigned most) {
    if (text.starts_with('+'))
        return std::nullopt;
    constexpr std::string_view space = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    // A sign after the white space is read like the number's own.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size() || value > most)
        return std::nullopt;
    return value;
}

std::optional<int> thumbnailSize(std::string_view text) {
    const std::optional<unsigned> size = commandNumber(text, maxThumbnailSize);
    if (!size || *size < 1)
        return std::nullopt;
    return int(*size);
}

namespace {

CommandResult makeThumbnailFile(const std::vector<std::string>& args) {
    std::span<const std::string> files = args;
    int size = defaultThumbnailSize;
    if (files.size() == 4 && files[0] == "-s") {
        const std::optional<int> asked = thumbnailSize(files[1]);
        if (!asked)
            return {Usage, "SIZE must be a number from 1 to " + std::to_string(maxThumbnailSize)};
        size = *asked;
        files = files.subspan(2);
    }
    if (files.size() != 2)
        return {Usage, "thumbnail takes [-s SIZE] INPUT OUTPUT.png"};
    const std::string& input = files[0];
    const std::string& output = files[1];

    std::string reason;
    std::optional<OpenedFile> opened = OpenedFile::open(input, &reason);
    if (!opened) {
        if (noSuchFile(input))
            return {NoIcons, displayPath(input) + ": no such file"};
        return {NoIcons, displayPath(input) + ": cannot be read: " + reason};
    }
    return thumbnailOfOpenedFile(std::move(*opened), input, output, size);
}

} // namespace

CommandResult thumbnailOfOpenedFile(OpenedFile&& opened, const std::string& input,
                                    const std::string& output, int size) {
    if (opened.size() > std::uint64_t(maxIconSourceBytes))
        return {LimitReached, displayPath(input) + ": larger than " +
                                  std::to_string(maxIconSourceBytes >> 20) + " MiB, not read"};
    ByteSource source(std::move(opened));
    const Thumbnail thumbnail = makeThumbnail(source, size);
    // What was read before the cut may not be the file's first icon, and
    // what was not read may have held it.
    if (source.cutShort())
        return {CutShort, displayPath(input) + ": the file was cut short while being read"};
    if (thumbnail.status == Thumbnail::Status::OverBudget)
        return {LimitReached,
                displayPath(input) + ": costs more than any real file before its first icon"};
    if (thumbnail.status == Thumbnail::Status::NoIcon)
        return {NoIcons, displayPath(input) + ": no icons"};

    const std::optional<std::vector<char>> png = thumbnailPng(thumbnail.image);
    if (!png)
        return {CannotWrite, streamWriteError().message()};
    try {
        // A thumbnail service may make OUTPUT itself and read it through the
        // handle it holds (tumbler does): a file put in its place would go
        // unseen, so an empty file is filled. Otherwise the file is replaced
        // whole or not at all. A thumbnail is a cache entry, made again when
        // missing, so it is not synced to the disk, which would cost more
        // than making it.
        if (isEmptyRegularFile(output))
            fillEmptyFile(output, *png);
        else
            writeFileAtomically(
                output, [&] { return std::span<const char>(*png); }, Durability::Deferred);
    } catch (const PlatformError& error) {
        return {CannotWrite, error.message()};
    }
    return {Done, {}};
}

CommandResult thumbnailCommand(const std::vector<std::string>& args) {
    CommandResult result = makeThumbnailFile(args);
    result.message = oneLine(result.message);
    return result;
}

} // namespace zendrilo

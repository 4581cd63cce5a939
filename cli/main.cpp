// zendrilo-cli: the program's extraction and saving for scripts and batch
// work, on the same engine and icon file writer as the windows.

#include "cli/exitstatus.h"
#include "cli/thumbnailcommand.h"
#include "engine/caption.h"
#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "engine/iconcontainer.h"
#include "engine/originalicon.h"
#include "platform/io/atomicwrite.h"
#include "platform/io/error.h"
#include "platform/io/filebytes.h"
#include "platform/io/pathtext.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zendrilo {

namespace {

constexpr std::string_view usageText =
    "Usage:\n"
    "  zendrilo-cli list FILE... [--json]\n"
    "  zendrilo-cli list --files-from LIST [--null] [FILE...] [--json]\n"
    "  zendrilo-cli save FILE INDEX OUT.ico [--original]\n"
    "  zendrilo-cli extract FILE... DIR [--png | --original [--by-hash]]\n"
    "  zendrilo-cli extract --files-from LIST [--null] [FILE...] DIR [...]\n"
    "  zendrilo-cli thumbnail [-s SIZE] FILE OUT.png\n"
    "  zendrilo-cli -h | --help | --version\n"
    "\n"
    "list     one line per icon of FILE, in index order: index, caption,\n"
    "         width x height, the source image it was made from (width x\n"
    "         height, bits per pixel, dib, png or picture), colour or mono;\n"
    "         tab-separated, or a JSON array with --json, which also lists\n"
    "         each icon's stored images and the sha256 of what --original\n"
    "         writes for it. In a line, a caption's backslash,\n"
    "         tab, newline and carriage return are written as \\\\, \\t, \\n and\n"
    "         \\r, any other control character as \\xHH, and the line and\n"
    "         paragraph separators as \\u2028 and \\u2029. With several\n"
    "         FILEs, or with --files-from, each line starts with its FILE's\n"
    "         path, and --json writes one JSON object per FILE per line:\n"
    "         path, status (ok or error, then with error and exit), icons\n"
    "save     writes icon INDEX of FILE as a 16-colour .ico file; a black-\n"
    "         and-white icon has no such form (status 3): --original saves\n"
    "         it as stored\n"
    "extract  writes every icon of each FILE as DIR/<name>-<index>.ico in 16\n"
    "         colours, or with --png as full-colour PNG files\n"
    "thumbnail writes FILE's first icon as a PNG for a file manager: the\n"
    "         image that serves SIZE (default 128) best, scaled down to fit\n"
    "         SIZE x SIZE, never up\n"
    "\n"
    "--original  save and extract write each icon as stored: all its images\n"
    "            byte for byte; a picture as its icon at 32 bits\n"
    "--by-hash   extract --original writes each distinct icon once, as\n"
    "            DIR/<sha256>.ico, one already there is not written again;\n"
    "            DIR/index.jsonl has each FILE's indices and their sha256\n"
    "--files-from LIST  also takes the FILEs named in LIST (- for standard\n"
    "            input), one a line, or separated by NUL bytes with --null\n"
    "--verbose   also shows the image libraries' own messages about broken\n"
    "            images, which are hidden otherwise\n"
    "\n"
    "Exit status: 0 done, 1 FILE yields no icons or can't be read, or standard\n"
    "output can't be written, 2 usage error, 3 an output can't be written\n"
    "(nothing partial is left), 4 FILE costs more than any real file and was\n"
    "handled only in part, 5 FILE was cut short while being read and was\n"
    "handled only in part. With several FILEs, the highest of their statuses.\n";

// Where a command's results and messages go. The libraries' stderr may be
// closed off (see main), so messages go to a copy of it taken at the start.
// Each message is written at once, keeping its place among the libraries'
// own when those are shown.
struct Console {
    explicit Console(FILE* messages) : err(messages) {}
    void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
    void message(std::string_view text) {
        const std::string line = "zendrilo-cli: " + std::string(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), err);
        std::fflush(err);
    }
    FILE* err;
};

int usageError(Console& console, const std::string& what) {
    console.message(what + "\n" + std::string(usageText.substr(0, usageText.size() - 1)));
    return Usage;
}

int noIcons(Console& console, const std::string& message) {
    console.message(message);
    return NoIcons;
}

int cannotWrite(Console& console, const PlatformError& error) {
    console.message(error.message());
    return CannotWrite;
}

// File names are the file system's bytes; they are shown as text.
std::string shown(const std::string& path) {
    return displayPath(path);
}

std::string noIconsMessage(const std::string& file, const ExtractionRun& run) {
    if (!run.openError().empty()) {
        if (noSuchFile(file))
            return shown(file) + ": no such file";
        return shown(file) + ": cannot be read: " + run.openError();
    }
    return shown(file) + ": no icons";
}

// A file's result: its exit status, and what is said of it on stderr (empty
// when nothing is).
struct Outcome {
    int status = Done;
    std::string message;
};

int report(Console& console, const Outcome& outcome) {
    if (!outcome.message.empty())
        console.message(outcome.message);
    return outcome.status;
}

// A run that a limit ended early: what is said, and the exit status.
Outcome limitOutcome(const std::string& file, const ExtractionRun& run, int icons) {
    std::string why;
    switch (run.limit()) {
    case RunLimit::None:
        return {};
    case RunLimit::FileTooLarge:
        why = "larger than " + std::to_string(maxIconSourceBytes >> 20) + " MiB, not read";
        break;
    case RunLimit::ResourceEntries:
        why = "more resource entries than " + std::to_string(maxResourceEntries) +
              ", the rest not read";
        break;
    case RunLimit::DecodeBudget:
        why = "decoding its images costs more than any real file of its size";
        break;
    case RunLimit::StoredBytes:
        why = "more than " + std::to_string(maxStoredBytesPerRun >> 20) + " MiB of stored images";
        break;
    case RunLimit::IndexRange:
        why = "more icons than the index reaches (0 to 65535)";
        break;
    case RunLimit::FileCutShort:
        why = "the file was cut short while being read";
        break;
    case RunLimit::ImagesPerGroup:
        why = "an icon lists more than " + std::to_string(maxImagesPerIcon) + " images";
        break;
    }
    return {run.limit() == RunLimit::FileCutShort ? CutShort : LimitReached,
            shown(file) + ": stopped after " + std::to_string(icons) + " icons: " + why};
}

int limitReached(Console& console, const std::string& file, const ExtractionRun& run, int icons) {
    return report(console, limitOutcome(file, run, icons));
}

std::string unreadableImages(const std::string& file, std::uint16_t index) {
    return shown(file) + ": icon " + std::to_string(index) + ": its images can no longer be read";
}

std::string hex(unsigned value, int digits) {
    static constexpr char digitsOf[] = "0123456789abcdef";
    std::string out(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[size_t(i)] = digitsOf[value & 0xF];
    return out;
}

// A caption in a tab-separated line: every field stays on its line and in
// its column, and the text can be got back. C1 controls and the Unicode line
// and paragraph separators count as control characters too, as tools that
// split lines may break at them. The caption is UTF-8 (displayPath).
std::string escapedField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](size_t n) {
            return i + n < text.size() ? static_cast<unsigned char>(text[i + n]) : 0;
        };
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x" + hex(c, 2);
        } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            out += "\\x" + hex(next(1), 2); // U+0080 to U+009F
            ++i;
        } else if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            out += "\\u" + hex(0x2000u | (next(2) - 0x80u), 4); // U+2028, U+2029
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out;
}

const char* formatName(IconSource::Format format) {
    switch (format) {
    case IconSource::Format::Dib:
        return "dib";
    case IconSource::Format::Png:
        return "png";
    case IconSource::Format::Picture:
        return "picture";
    }
    return "";
}

// Text in a JSON string: quotes, backslashes and control characters
// escaped, the rest as its UTF-8.
void appendJsonText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u" + hex(static_cast<unsigned char>(c), 4);
            else
                out += c;
        }
    }
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    appendJsonText(out, text);
    return out + '"';
}

// A file name's bytes as a JSON string: valid UTF-8 as text, and any other
// byte as the lone surrogate U+DC80 to U+DCFF of its value, the form
// Python's "surrogateescape" reads back into the same bytes.
std::string jsonPath(std::string_view path) {
    std::string out = "\"";
    while (!path.empty()) {
        size_t valid = 0;
        while (valid < path.size()) {
            const size_t length = utf8SequenceLength(path.substr(valid));
            if (length == 0)
                break;
            valid += length;
        }
        appendJsonText(out, path.substr(0, valid));
        path.remove_prefix(valid);
        if (!path.empty()) {
            out += "\\udc" + hex(static_cast<unsigned char>(path.front()), 2);
            path.remove_prefix(1);
        }
    }
    return out + '"';
}

// One JSON object, its members in the order given: callers give them sorted
// by key, so the same icon always reads the same.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::int64_t value) {
        return raw(key, std::to_string(value));
    }
    JsonObject& flag(std::string_view key, bool value) {
        return raw(key, value ? "true" : "false");
    }
    JsonObject& add(std::string_view key, const char* value) { return raw(key, jsonString(value)); }
    JsonObject& add(std::string_view key, const std::string& value) {
        return raw(key, jsonString(value));
    }
    JsonObject& raw(std::string_view key, const std::string& json) {
        text_ += (text_.empty() ? "{" : ",") + jsonString(key) + ":" + json;
        return *this;
    }
    std::string text() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    std::string text_;
};

std::string storedImagesJson(const OriginalLayout& layout) {
    std::string images = "[";
    for (const PlacedImage& image : layout.images) {
        if (images.size() > 1)
            images += ",";
        images += JsonObject()
                      .add("bits", image.source.bits)
                      .add("bytes", std::int64_t(image.place.span.size))
                      .add("format", formatName(image.source.format))
                      .add("height", image.source.height)
                      .add("width", image.source.width)
                      .text();
    }
    return images + "]";
}

// How list writes. For one FILE, lines or a JSON array, which goes out one
// object a line as the icons come, so a file of many icons is never held as
// one document. For several, or names from a list: each line starts with its
// file's path, and JSON is one object a file, on a line of its own.
enum class ListForm { Lines, Json, PathLines, JsonLines };

// One file's line of JSON Lines.
std::string fileRecord(const std::string& file, const Outcome& outcome, const std::string& icons) {
    JsonObject record;
    if (outcome.status != Done)
        record.add("error", outcome.message).add("exit", outcome.status);
    return record.raw("icons", "[" + icons + "]")
               .raw("path", jsonPath(file))
               .add("status", outcome.status == Done ? "ok" : "error")
               .text() +
           "\n";
}

Outcome list(Console& console, const std::string& file, ListForm form) {
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    const std::string name = shown(file);
    const bool json = form == ListForm::Json || form == ListForm::JsonLines;
    const std::string linePath = form == ListForm::PathLines ? escapedField(name) + '\t' : "";
    std::string icons;
    int listed = 0;
    OriginalDigests digests;
    std::optional<std::uint16_t> unreadable;
    const int count = forEachIcon(run, [&](std::uint16_t index, const Icon& icon) {
        const std::string caption = iconCaption(name, index);
        const IconSource& source = icon.source;
        if (json) {
            // The digest reads the images, and counts them against the
            // run's cap itself.
            const OriginalLayout layout = originalLayout(run, index, Counted::ByCaller);
            if (run.limit() == RunLimit::ImagesPerGroup)
                return false;
            const std::optional<Sha256::Digest> digest = digests.of(run, layout, icon);
            if (!digest) {
                unreadable = index;
                return false;
            }
            const std::string sourceJson = JsonObject()
                                               .add("bits", source.bits)
                                               .add("format", formatName(source.format))
                                               .add("height", source.height)
                                               .add("width", source.width)
                                               .text();
            const std::string object = JsonObject()
                                           .add("caption", caption)
                                           .flag("colour", icon.hasColour())
                                           .add("height", icon.height())
                                           .raw("images", storedImagesJson(layout))
                                           .add("index", index)
                                           .add("sha256", Sha256::hex(*digest))
                                           .raw("source", sourceJson)
                                           .add("width", icon.width())
                                           .text();
            if (form == ListForm::JsonLines) {
                icons += (listed == 0 ? "" : ",") + object;
            } else {
                console.print(listed == 0 ? "[\n" : ",\n");
                console.print(object);
            }
        } else {
            console.print(linePath + std::to_string(index) + '\t' + escapedField(caption) + '\t' +
                          std::to_string(icon.width()) + 'x' + std::to_string(icon.height()) +
                          '\t' + std::to_string(source.width) + 'x' +
                          std::to_string(source.height) + '\t' + std::to_string(source.bits) +
                          '\t' + formatName(source.format) + '\t' +
                          (icon.hasColour() ? "colour" : "mono") + '\n');
        }
        ++listed;
        return true;
    });
    if (form == ListForm::Json && count > 0)
        console.print(listed > 0 ? "\n]\n" : "[\n]\n");
    Outcome outcome;
    if (run.limit() != RunLimit::None)
        outcome = limitOutcome(file, run, listed);
    else if (unreadable)
        outcome = {NoIcons, unreadableImages(file, *unreadable)};
    else if (count == 0)
        outcome = {NoIcons, noIconsMessage(file, run)};
    if (form == ListForm::JsonLines)
        console.print(fileRecord(file, outcome, icons));
    return outcome;
}

// The files a command works on: those named on the command line, then
// those of a list (--files-from), read a name at a time, so that a corpus
// of any size costs the memory of one name. Names are bytes; an empty one
// is skipped.
class FileNames {
public:
    explicit FileNames(std::vector<std::string> given) : given_(std::move(given)) {}
    ~FileNames() {
        close();
        std::free(line_);
    }
    FileNames(const FileNames&) = delete;
    FileNames& operator=(const FileNames&) = delete;

    // Also the names of path ("-" for standard input), separated by
    // separator. False, with error() saying why, when it can't be opened.
    bool readFrom(const std::string& path, char separator) {
        separator_ = separator;
        listName_ = path == "-" ? std::string("standard input") : shown(path);
        list_ = path == "-" ? stdin : std::fopen(path.c_str(), "rbe");
        if (!list_)
            error_ = listName_ + ": cannot be read: " + std::strerror(errno);
        return list_ != nullptr;
    }

    std::optional<std::string> next() {
        if (nextGiven_ < given_.size())
            return given_[nextGiven_++];
        while (list_) {
            const ssize_t length = ::getdelim(&line_, &capacity_, separator_, list_);
            if (length < 0) {
                if (std::ferror(list_))
                    error_ = listName_ + ": cannot be read: " + std::strerror(errno);
                close();
                break;
            }
            std::string name(line_, size_t(length));
            if (!name.empty() && name.back() == separator_)
                name.pop_back();
            if (!name.empty())
                return name;
        }
        return std::nullopt;
    }

    // Why the list could not be read to its end; empty when it was.
    const std::string& error() const { return error_; }

private:
    void close() {
        if (list_ && list_ != stdin)
            std::fclose(list_);
        list_ = nullptr;
    }

    std::vector<std::string> given_;
    size_t nextGiven_ = 0;
    FILE* list_ = nullptr;
    std::string listName_;
    char separator_ = '\n';
    char* line_ = nullptr;
    size_t capacity_ = 0;
    std::string error_;
};

// Each file in turn: one that fails is said and counted, and the run goes
// on. The status is the highest of the files'.
int listAll(Console& console, FileNames& files, ListForm form) {
    int worst = Done;
    while (const std::optional<std::string> file = files.next())
        worst = std::max(worst, report(console, list(console, *file, form)));
    if (!files.error().empty())
        worst = std::max(worst, report(console, {NoIcons, files.error()}));
    return worst;
}

// Icon index as stored, written to target as its images are read from the
// run: an icon that lists a large image many times makes a file far larger
// than what it is read from, and it is never held whole. False, with nothing
// written, when its images can no longer be read.
bool writeOriginal(ExtractionRun& run, const OriginalLayout& layout, const Icon& icon,
                   const std::string& target, Durability durability, Links links) {
    // Nothing to copy: said before a temporary file is made for it.
    if (icon.source.format != IconSource::Format::Picture && layout.images.empty())
        return false;
    AtomicFile out(target, durability, links);
    if (!writeOriginalIcon(run, layout, icon,
                           [&out](std::span<const char> bytes) { out.write(bytes); }))
        return false;
    out.commit();
    return true;
}

// The file image the program saves. A black-and-white icon has none, and
// the writer's own message for it names no cause and no way out.
std::vector<char> sixteenColourFile(const Icon& icon, std::uint16_t index) {
    try {
        return iconFileImage(icon);
    } catch (const PlatformError& error) {
        if (icon.hasColour())
            throw;
        throw PlatformError(std::string(error.message()) + ": icon " + std::to_string(index) +
                            " is black and white and has no 16-colour form; --original saves "
                            "it as stored");
    }
}

int save(Console& console, const std::string& file, std::uint16_t index, const std::string& target,
         bool original) {
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    Extracted extracted = run.icon(index);
    if (extracted.status != ExtractStatus::Found && run.limit() != RunLimit::None)
        return limitReached(console, file, run, 0);
    if (extracted.status == ExtractStatus::NotIconSource)
        return noIcons(console, noIconsMessage(file, run));
    if (extracted.status == ExtractStatus::NoSuchIcon)
        return noIcons(console, shown(file) + ": no icon " + std::to_string(index));
    // Groups before it may have been lost to the cut: the icon found may not
    // be the one asked for.
    if (run.limit() == RunLimit::FileCutShort)
        return limitReached(console, file, run, 0);
    try {
        if (original) {
            const OriginalLayout layout = originalLayout(run, index);
            if (run.limit() == RunLimit::StoredBytes || run.limit() == RunLimit::FileCutShort ||
                run.limit() == RunLimit::ImagesPerGroup)
                return limitReached(console, file, run, 0);
            if (!writeOriginal(run, layout, extracted.icon, target, Durability::Now,
                               Links::Follow)) {
                // Cut short while its images were copied.
                if (run.limit() == RunLimit::FileCutShort)
                    return limitReached(console, file, run, 0);
                return noIcons(console, unreadableImages(file, index));
            }
        } else {
            writeFileAtomically(
                target, [&] { return sixteenColourFile(extracted.icon, index); }, Durability::Now);
        }
    } catch (const PlatformError& error) {
        return cannotWrite(console, error);
    }
    return Done;
}

std::vector<char> pngBytes(const Icon& icon) {
    std::optional<std::vector<char>> bytes = encodePng(pictureOf(icon), 9);
    if (!bytes)
        throw streamWriteError();
    return std::move(*bytes);
}

// The part of a path after the last "/", as the captions take it: a
// backslash or colon is part of a name here.
std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

enum class Output { SixteenColours, Png, Original, OriginalByHash };

// Where extract writes, over all the files of a run. The folder is synced
// once, at the end of the run, not once per file. With --by-hash, index.jsonl
// is written beside the icons as the run goes and takes the place of the one
// before only at its end.
struct ExtractTarget {
    ExtractTarget(std::string folder, Output how)
        : dir(std::move(folder)), stem(dir.ends_with('/') ? dir : dir + '/'), output(how) {}
    std::string dir;
    std::string stem; // the folder with its closing '/'
    Output output;
    OriginalDigests digests;
    std::unique_ptr<AtomicFile> index;
    bool written = false;
    bool failed = false; // a write failed: the folder or disk will refuse the rest too
};

// An icon file already in place under its digest: a regular file of the size
// it would be written at. Anything else there is replaced, a link included.
bool alreadyThere(const std::string& target, const OriginalLayout& layout, const Icon& icon) {
    const std::optional<std::uint64_t> size = regularFileSize(target);
    if (!size)
        return false;
    if (icon.source.format != IconSource::Format::Picture)
        return *size == iconFileSize(layout);
    const std::optional<std::vector<char>> made = originalIconFile({}, icon);
    return made && *size == made->size();
}

// One file's icons into the target. A write failure ends the run: the rest
// would be refused too. An icon that can't be held in 16 colours (black and
// white) is reported and skipped, and the others are still written; the exit
// status says so. Messages are said as they come; the outcome holds the
// file's status and the first of them.
//
// Each file is replaced atomically as it is written, so nothing partial is
// ever left under an icon's name. A symbolic link under an icon's name is
// replaced, never followed: the folder may be shared, and the link someone
// else's.
Outcome extract(Console& console, const std::string& file, ExtractTarget& target) {
    const Output output = target.output;
    const bool png = output == Output::Png;
    const std::string stem = target.stem + baseName(file) + "-";
    Outcome result;
    const auto say = [&](int status, const std::string& message) {
        console.message(message);
        result.status = std::max(result.status, status);
        if (result.message.empty())
            result.message = message;
    };
    std::string hashes; // the index's entries for this file
    int handled = 0;
    ExtractionRun run = ExtractionRun::fromNativePath(file);
    // The file changed under the run: the others are still written.
    const auto passUnreadable = [&](std::uint16_t index) {
        say(NoIcons, unreadableImages(file, index));
        ++handled;
        return true;
    };
    const int count = forEachIcon(run, [&](std::uint16_t index, const Icon& icon) {
        // A missing folder is made; one that can't be made fails on the
        // first file with "Cannot create file".
        if (index == 0)
            makeFolders(target.dir);
        std::string name = stem + std::to_string(index) + (png ? ".png" : ".ico");
        try {
            if (png) {
                writeFileAtomically(
                    name, [&] { return pngBytes(icon); }, Durability::Deferred, Links::Replace);
            } else if (output == Output::OriginalByHash) {
                // Counted once for each set of images, as the digest reads
                // them; the same icon after it is not written again.
                const OriginalLayout layout = originalLayout(run, index, Counted::ByCaller);
                if (run.limit() == RunLimit::ImagesPerGroup)
                    return false;
                const std::optional<Sha256::Digest> digest = target.digests.of(run, layout, icon);
                if (!digest && run.limit() != RunLimit::None)
                    return false;
                if (!digest)
                    return passUnreadable(index);
                const std::string hex = Sha256::hex(*digest);
                name = target.stem + hex + ".ico";
                if (!alreadyThere(name, layout, icon) &&
                    !writeOriginal(run, layout, icon, name, Durability::Deferred, Links::Replace))
                    return passUnreadable(index);
                hashes += (hashes.empty() ? "" : ",") +
                          JsonObject().add("index", index).add("sha256", hex).text();
            } else if (output == Output::Original) {
                const OriginalLayout layout = originalLayout(run, index);
                if (run.limit() == RunLimit::StoredBytes || run.limit() == RunLimit::ImagesPerGroup)
                    return false;
                if (!writeOriginal(run, layout, icon, name, Durability::Deferred, Links::Replace))
                    return passUnreadable(index);
            } else {
                writeFileAtomically(
                    name, [&] { return sixteenColourFile(icon, index); }, Durability::Deferred,
                    Links::Replace);
            }
            target.written = true;
        } catch (const PlatformError& error) {
            if (output != Output::SixteenColours || icon.hasColour()) {
                say(CannotWrite, error.message());
                target.failed = true;
                return false;
            }
            say(CannotWrite, shown(name) + ": " + error.message());
        }
        ++handled;
        return true;
    });
    // A cut outweighs icons whose images could not be read: it is why.
    const bool cut = run.limit() == RunLimit::FileCutShort && result.status != CannotWrite;
    if (cut || (result.status == Done && run.limit() != RunLimit::None)) {
        const Outcome limit = limitOutcome(file, run, handled);
        say(limit.status, limit.message);
    } else if (count == 0) {
        say(NoIcons, noIconsMessage(file, run));
    }
    if (target.index && !target.failed)
        target.index->write(fileRecord(file, result, hashes));
    return result;
}

// Each file in turn into one folder; the status is the highest of the
// files'. Everything written is on the disk before success is reported.
int extractAll(Console& console, FileNames& files, ExtractTarget& target) {
    int worst = Done;
    try {
        if (target.output == Output::OriginalByHash) {
            makeFolders(target.dir);
            target.index = std::make_unique<AtomicFile>(target.stem + "index.jsonl",
                                                        Durability::Deferred, Links::Replace);
        }
        while (!target.failed) {
            const std::optional<std::string> file = files.next();
            if (!file)
                break;
            worst = std::max(worst, extract(console, *file, target).status);
        }
        if (!files.error().empty())
            worst = std::max(worst, report(console, {NoIcons, files.error()}));
        if (target.index && !target.failed) {
            target.index->commit();
            target.written = true;
        }
    } catch (const PlatformError& error) {
        return std::max(worst, cannotWrite(console, error));
    }
    if (target.written && !syncFileSystem(target.dir) && worst == Done)
        worst = cannotWrite(console, streamWriteError());
    return worst;
}

std::optional<std::uint16_t> parseIndex(std::string_view text) {
    const std::optional<unsigned> index =
        commandNumber(text, std::numeric_limits<std::uint16_t>::max());
    return index ? std::optional<std::uint16_t>(std::uint16_t(*index)) : std::nullopt;
}

bool has(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

int run(Console& console, const std::vector<std::string>& args) {
    // Names stay the bytes they were given: a file name need not be UTF-8.
    Arguments split = splitArguments(args, {"--files-from"});
    std::vector<std::string>& options = split.options;
    std::vector<std::string>& positional = split.positional;
    if (has(options, "--help")) {
        console.print(usageText);
        return Done;
    }
    if (has(options, "--version")) {
        console.print("zendrilo-cli " ZENDRILO_VERSION "\n");
        return Done;
    }
    std::erase(options, "--verbose");
    if (positional.empty())
        return usageError(console, "no command given");

    const std::string command = positional.front();
    positional.erase(positional.begin());
    // The list of names, taken out of the options before they are checked.
    std::optional<std::string> fileList;
    for (auto option = options.begin(); option != options.end();) {
        if (!option->starts_with("--files-from=")) {
            ++option;
            continue;
        }
        if (fileList)
            return usageError(console, "--files-from is given twice");
        fileList = option->substr(std::string_view("--files-from=").size());
        option = options.erase(option);
    }
    const std::vector<std::string> allowed =
        command == "list"   ? std::vector<std::string>{"--json", "--files-from", "--null"}
        : command == "save" ? std::vector<std::string>{"--original"}
        : command == "extract"
            ? std::vector<std::string>{"--png", "--original", "--by-hash", "--files-from", "--null"}
            : std::vector<std::string>{};
    for (const std::string& option : options)
        if (!has(allowed, option))
            return usageError(console, "unknown option " + displayPath(option));
    if (fileList && !has(allowed, "--files-from"))
        return usageError(console, "unknown option --files-from");
    const bool original = has(options, "--original");
    if (original && has(options, "--png"))
        return usageError(console, "--png and --original exclude each other");

    if (has(options, "--files-from"))
        return usageError(console, "--files-from needs a LIST");
    if (has(options, "--null") && !fileList)
        return usageError(console, "--null goes with --files-from");
    // The FILEs given, then those of the list; null, with the reason said,
    // when the list can't be opened.
    const auto namedFiles = [&](std::vector<std::string> given) {
        auto files = std::make_unique<FileNames>(std::move(given));
        if (fileList && !files->readFrom(*fileList, has(options, "--null") ? '\0' : '\n')) {
            report(console, {NoIcons, files->error()});
            files.reset();
        }
        return files;
    };
    if (command == "list") {
        if (positional.empty() && !fileList)
            return usageError(console, "list takes a FILE");
        const bool json = has(options, "--json");
        const bool many = positional.size() > 1 || fileList;
        const ListForm form = many ? (json ? ListForm::JsonLines : ListForm::PathLines)
                                   : (json ? ListForm::Json : ListForm::Lines);
        const std::unique_ptr<FileNames> files = namedFiles(positional);
        if (!files)
            return NoIcons;
        return listAll(console, *files, form);
    }
    if (command == "save") {
        if (positional.size() != 3)
            return usageError(console, "save takes FILE INDEX OUT.ico");
        const auto index = parseIndex(positional[1]);
        if (!index)
            return usageError(console, "INDEX must be a number from 0 to 65535");
        return save(console, positional[0], *index, positional[2], original);
    }
    if (command == "extract") {
        if (positional.size() < (fileList ? 1u : 2u))
            return usageError(console, "extract takes FILE... DIR");
        const bool byHash = has(options, "--by-hash");
        if (byHash && !original)
            return usageError(console, "--by-hash goes with --original");
        // An empty name is no folder; taken as one it would be the root.
        const std::string dir = positional.back();
        positional.pop_back();
        if (dir.empty())
            return usageError(console, "DIR must not be empty");
        ExtractTarget target(dir, byHash                  ? Output::OriginalByHash
                                  : original              ? Output::Original
                                  : has(options, "--png") ? Output::Png
                                                          : Output::SixteenColours);
        const std::unique_ptr<FileNames> files = namedFiles(std::move(positional));
        if (!files)
            return NoIcons;
        return extractAll(console, *files, target);
    }
    if (command == "thumbnail") {
        const CommandResult result = thumbnailCommand(positional);
        if (result.status != Done)
            console.message(result.message);
        return result.status;
    }
    return usageError(console, "unknown command " + displayPath(command));
}

// The image libraries' own complaints about a broken image ("libpng error:
// ...") would stand beside our one line per problem; they are shown with
// --verbose only, through the engine's hook that main installs. Without
// --verbose stderr is still pointed at /dev/null, in case a library writes
// to it itself, and our messages go to a copy of it. Returns where our own
// messages go then.
FILE* hideLibraryMessages() {
    const int copy = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    FILE* stream = copy >= 0 ? ::fdopen(copy, "w") : nullptr;
    FILE* messages = stderr;
    if (stream && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0)
        messages = stream;
    else if (stream)
        ::fclose(stream);
    if (null >= 0)
        ::close(null);
    return messages;
}

// With --verbose stderr is left as it is, and the libraries' messages go
// there in the form of ours.
void showImageLibraryMessage(const char* message) {
    std::fprintf(stderr, "zendrilo-cli: %s\n", message);
    std::fflush(stderr);
}

} // namespace

} // namespace zendrilo

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Image-sized buffers go to the system and back one by one. glibc would
    // otherwise raise this bound after the first large free and keep what a
    // large picture or image is decoded into in its heap to the end.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    const bool verbose = std::find(args.begin(), optionsEnd, "--verbose") != optionsEnd;
    zendrilo::Console console(verbose ? stderr : zendrilo::hideLibraryMessages());
    if (verbose)
        zendrilo::setImageLibraryMessages(zendrilo::showImageLibraryMessage);
    int status = zendrilo::NoIcons;
    try {
        status = zendrilo::run(console, args);
    } catch (const std::bad_alloc&) {
        console.message("Out of memory");
    } catch (const std::exception& error) {
        console.message(error.what());
    }
    // A listing cut short by a full disk must not pass for a whole one; stdio
    // keeps the error until the last flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        console.message(std::string("cannot write to standard output: ") + std::strerror(errno));
        status = zendrilo::NoIcons;
    }
    std::fflush(console.err);
    return status;
}
